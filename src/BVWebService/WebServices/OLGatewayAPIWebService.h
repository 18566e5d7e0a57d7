#pragma once

#include "BVDataObjects/DataObjects/Participants/OLParticipant.h"
#include "BVWebService/WebServices/OLBaseAPIWebService.h"
#include "BVWebService/WebServices/OLEmptyCodable.h"
#include "BVWebService/WebServices/OLResultsQuestion.h"
#include "BVWebService/WebServices/OLServerCourse.h"
#include "BVWebService/WebServices/OLServerUserInfo.h"
#include "BVWebService/WebServices/OLURLEncoding.h"
#include "BVWebService/WebServices/Updates/OLGatewayProductUpdates.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QNetworkCookie>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

inline const QString kNotificationCourseListUpdated = QStringLiteral("OLNotificationCourseListUpdated");

// The hosted gateway API on the current region's API server: sign-in from the
// account server's cookies, the user record, sign-out, per-user settings documents,
// courses and participants, results sessions and their question edits.
// Completions run on background threads; callers move user-interface work to the
// main queue themselves.
class OLGatewayAPIWebService : public OLBaseAPIWebService, public std::enable_shared_from_this<OLGatewayAPIWebService> {
public:
    using SignInCompletion = std::function<void(bool success, const QList<QNetworkCookie> &cookies)>;
    using Participants = QList<std::shared_ptr<OLParticipant>>;
    using BoolCompletion = std::function<void(bool success)>;

    explicit OLGatewayAPIWebService(const QString &baseServiceURL);

    // Created on first use with the current region's API server URL.
    static std::shared_ptr<OLGatewayAPIWebService> sharedInstance();
    static void setSharedInstance(const std::shared_ptr<OLGatewayAPIWebService> &instance);

    // A copy of the courses of the last reload: favourites first, then by name.
    virtual QList<OLServerCourse> courses() const;
    virtual void setCourses(const QList<OLServerCourse> &courses);

    // Sign-in, user record, sign-out.
    virtual void checkAuthentication(const QList<QNetworkCookie> &cookies, SignInCompletion completion);
    virtual void getSignedInUserInfo(std::function<void(const OLServerUserInfoPtr &user)> completion);
    virtual void completeSignIn(const QList<QNetworkCookie> &cookies, SignInCompletion completion);
    virtual void signOut(std::function<void()> completion);

    // The per-user settings document `name`: true exactly for status 200.
    template <typename O>
    void writeSettings(const O &object, const QString &name, BoolCompletion completion)
    {
        performApiRequest<OLEmptyCodable, O>(
            settingsEndPoint(name), QStringLiteral("01"), QStringLiteral("POST"), std::nullopt, std::optional<O>(object),
            [completion = std::move(completion)](int status, const std::optional<OLEmptyCodable> &,
                                                 const std::optional<OLError> &) {
                if (completion)
                    completion(status == kHTTPStatusSuccess);
            });
    }
    // The document decoded into R when the status is 200, else nothing.
    template <typename R>
    void readSettings(const QString &name, std::function<void(const std::optional<R> &record)> completion)
    {
        Completion<R> step;
        if (completion)
            step = [completion](int status, const std::optional<R> &record, const std::optional<OLError> &) {
                completion(status == kHTTPStatusSuccess ? record : std::nullopt);
            };
        performApiRequest<R>(settingsEndPoint(name), QStringLiteral("01"), QStringLiteral("GET"), step);
    }

    // Courses and participants.
    virtual void getCourseList(std::function<void(const QList<OLServerCourse> &courses)> completion);
    virtual void getParticipants(const OLServerCourse &course, std::function<void(const Participants &)> completion);
    virtual void createManualCourse(const QString &name,
                                    std::function<void(const std::optional<OLServerCourse> &course)> completion);
    // Blocks the calling thread until the creation's result step has run; call it from
    // a background thread.
    virtual std::optional<OLServerCourse> synchronousCreateCourse(const QString &name);

    // Results sessions and question edits.
    virtual void createResultsSession(std::function<void(const QString &pollingSessionId, const QString &name)> completion);
    virtual void deleteResultsSession(const QString &sessionId, BoolCompletion completion);
    virtual void renameResultsSession(const QString &sessionId, const QString &name, BoolCompletion completion);
    virtual void getLastPolledQuestion(const QString &resultsSessionId, const QString &questionId,
                                       std::function<void(const std::optional<OLResultsQuestion> &question)> completion);
    virtual void editMultipleChoiceQuestion(const QString &resultsSessionId, const OLResultsQuestion &question,
                                            BoolCompletion completion);
    virtual void editHotspotQuestion(const QString &resultsSessionId, const OLResultsQuestion &question,
                                     BoolCompletion completion);
    virtual void editNumericResponseQuestion(const QString &resultsSessionId, const OLResultsQuestion &question,
                                             BoolCompletion completion);
    virtual void editShortAnswerQuestion(const QString &resultsSessionId, const OLResultsQuestion &question,
                                         BoolCompletion completion);

    // The catalogue entry of the add-in newer than currentVersion (see OLGatewayProductUpdates).
    virtual void checkForUpdates(const QString &currentVersion, OLGatewayProductUpdates::Completion completion);

    // The name of a new results session: "MM-dd-yyyy hh:mm a" in the zone of date,
    // with the locale's AM/PM marker.
    static QString resultsSessionName(const QDateTime &date, const QLocale &locale = QLocale());
    // Stable: favourites first, then by name, localised and without regard to case.
    static QList<OLServerCourse> sortedCourses(const QList<OLServerCourse> &courses);

private:
    enum class ParticipantRetrieveType { managedEnrolled, managedPending, manualEnrolled, manualPending };

    static QString settingsEndPoint(const QString &name)
    {
        return QStringLiteral("userSettings/") + OLURLEncoding::pathSegment(name);
    }
    std::shared_ptr<OLGatewayAPIWebService> self();
    void requestCreateCourse(const QString &name, std::function<void(const std::optional<OLServerCourse> &)> step);
    void editQuestion(const QString &kindPath, const QString &messagePrefix, const QString &resultsSessionId,
                      const OLResultsQuestion &question, BoolCompletion completion);
    // Runs on a worker: reads the courses page by page, sorts, stores, posts.
    void reloadCourses(const std::function<void(const QList<OLServerCourse> &)> &completion);
    // Runs on a worker: every page of one participant list.
    Participants readParticipants(ParticipantRetrieveType type, const OLServerCourse &course);

    mutable std::mutex m_coursesMutex;
    QList<OLServerCourse> m_courses;
};
