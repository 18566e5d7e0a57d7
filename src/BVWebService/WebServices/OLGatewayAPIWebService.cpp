/*
 * Runs the gateway API calls: it picks endpoint, version and body, passes them to the base class's
 * request functions and reduces the replies to what the completions take. Sign-in runs from
 * checkAuthentication through completeSignIn to getCourseList, or to signOut when the second read
 * of the user record fails. Paged lists go through readAllPages, which blocks, so getCourseList
 * and getParticipants move that work to the global queue. The service itself keeps the sorted
 * courses, guarded by a mutex, while cookies and the account sit in shared stores. Callbacks that
 * need this instance again capture self().
 */
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVWebService/WebServices/OLCourseListResponse.h"
#include "BVWebService/WebServices/OLCreateResultsSessionRequest.h"
#include "BVWebService/WebServices/OLCreateResultsSessionResponse.h"
#include "BVWebService/WebServices/OLMobileResponsesHooks.h"
#include "BVWebService/WebServices/OLParticipantListResponse.h"
#include "BVWebService/WebServices/OLRenameResultsSessionRequest.h"
#include "BVWebService/WebServices/OLResultsQuestionList.h"
#include "BVWebService/WebServices/OLServerCreateCourseRequest.h"
#include "BVWebService/WebServices/OLServerCreateCourseResponse.h"
#include "BVWebService/WebServices/OLSharedClient.h"
#include "BVWebService/WebServices/OLSignOutResponse.h"
#include "platform/OLClock.h"
#include "platform/OLCookieStore.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"
#include "platform/OLSemaphore.h"

#include <QCollator>
#include <QUrl>

#include <algorithm>

namespace {
const QString kComponent = QStringLiteral("OLGatewayAPIWebService");
// Shared by checkAuthentication, getSignedInUserInfo and completeSignIn, which read the same user
// record; endpoint and version have to change together.
const QString kUsersEndPoint = QStringLiteral("account-api/users");
const QString kUsersApiVersion = QStringLiteral("04");

OLSharedClient<OLGatewayAPIWebService> &shared()
{
    // The holder is allocated once and never deleted, so late callbacks can still reach it while
    // static objects are being destroyed. Initialisation of a local static is thread-safe.
    static auto *client = new OLSharedClient<OLGatewayAPIWebService>(
        [] { return std::make_shared<OLGatewayAPIWebService>(OLServerURLs::apiServerURL()); });
    return *client;
}

void logError(const QString &message) { OLLogger::sharedLogger()->logMessage(message, kComponent, OLLogLevel::error); }

// The cookies the shared store holds for a URL text; none when it does not parse.
QList<QNetworkCookie> storedCookies(const QString &urlText)
{
    const QUrl url(urlText, QUrl::StrictMode);
    // A relative text such as "account/home" parses as a valid URL but has no host, so the host is
    // tested separately.
    if (urlText.isEmpty() || !url.isValid() || url.host().isEmpty())
        return {};
    return OLCookieStore::shared().cookies(url);
}

// A cookie as the store keeps it once received from url: without a domain it is the
// URL's host's, without a path the URL's folder's.
QNetworkCookie storedForm(QNetworkCookie cookie, const QUrl &url)
{
    // checkAuthentication keeps these completed copies so that a later deletion names the same
    // domain and path as the stored cookie.
    if (cookie.domain().isEmpty())
        cookie.setDomain(url.host());
    if (cookie.path().isEmpty()) {
        const QString path = url.path();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // The folder is the text before the last slash: "/a/b" gives "/a". For "/login" the slash
        // is at 0, and for an empty path it is -1, so both give "/".
        cookie.setPath(slash > 0 ? path.left(slash) : QStringLiteral("/"));
    }
    return cookie;
}

QString resultsSessionsEndPoint(const QString &sessionId)
{
    // The ID is encoded as one path segment, so a slash inside it can't add a level to the path.
    // Deleting and renaming use this path as it is; the question calls append to it.
    return QStringLiteral("results/sessions/") + OLURLEncoding::pathSegment(sessionId);
}

// One page's outcome, written on the callback thread before the worker wakes.
template <typename Item>
struct PageResult {
    // Starts at zero, so the worker's wait blocks until the callback signals.
    OLSemaphore done{0};
    bool failed = false;
    std::optional<QList<Item>> items;
    // Copied from the page's paging record; readAllPages treats it as the size of the whole
    // listing, not of one page.
    qint64 maxResults = 0;
};

// Reads a paged listing from offset 0 until maxResults items are held, a page
// fails or a page adds nothing. Runs on a worker, waiting for each page.
template <typename Page, typename Item>
QList<Item> readAllPages(OLBaseAPIWebService &service, const QString &endPoint, const QString &apiVersion,
                         const std::function<QList<Item>(const Page &)> &itemsOf, const QString &errorPrefix)
{
    QList<Item> gathered;
    qint64 maxResults = 0;
    for (;;) {
        // Each pass gets a fresh result, so nothing from the previous page can be taken for this
        // one. Worker and callback share ownership, which keeps it valid for whichever finishes
        // last.
        auto page = std::make_shared<PageResult<Item>>();
        // The number of items already held is the next offset. With maxResults 120 and pages of
        // 50, the requests start at 0, 50 and 100, and the loop ends once 120 items are held.
        service.performRequest<Page>(
            endPoint, apiVersion, QStringLiteral("GET"), service.paginationParameters(int(gathered.size())), std::nullopt,
            [page, itemsOf, errorPrefix](int status, const std::optional<Page> &reply, const std::optional<OLError> &error) {
                // An error object or a status other than success fails the page, but only an error
                // object has a description to log.
                if (status != kHTTPStatusSuccess || error) {
                    page->failed = true;
                    if (error)
                        logError(errorPrefix + error->description);
                } else if (reply) {
                    page->items = itemsOf(*reply);
                    page->maxResults = reply->pagingInfo.maxResults;
                }
                // Signalled on every branch and after the last write to the result. Without it the
                // worker would wait for ever, because the wait has no time limit.
                page->done.signal();
            });
        // This blocks, so the loop must not run on the thread that delivers the callbacks.
        page->done.wait();
        qsizetype added = 0;
        // Items are unset after a failure or a success without a reply; added then stays 0 and
        // ends the loop.
        if (page->items) {
            added = page->items->size();
            gathered += *page->items;
            maxResults = page->maxResults;
        }
        // The test for an empty page prevents an endless loop when maxResults promises more items
        // than the server delivers: the offset would not move and the same page would be asked for
        // again.
        if (page->failed || added == 0 || gathered.size() >= maxResults)
            break;
    }
    // Items from pages before a failed one are still returned, so the caller can't tell a partial
    // listing from a complete one.
    return gathered;
}
} // namespace

OLGatewayAPIWebService::OLGatewayAPIWebService(const QString &baseServiceURL) : OLBaseAPIWebService(baseServiceURL) {}

std::shared_ptr<OLGatewayAPIWebService> OLGatewayAPIWebService::sharedInstance() { return shared().get(); }

void OLGatewayAPIWebService::setSharedInstance(const std::shared_ptr<OLGatewayAPIWebService> &instance)
{
    shared().set(instance);
}

std::shared_ptr<OLGatewayAPIWebService> OLGatewayAPIWebService::self()
{
    // Work that outlives the call captures this pointer to keep the service alive. The lock
    // succeeds only when a shared pointer owns the object.
    if (auto owner = weak_from_this().lock())
        return owner;
    // Not owned by a shared pointer: its owner keeps it alive for the calls it makes.
    return std::shared_ptr<OLGatewayAPIWebService>(std::shared_ptr<OLGatewayAPIWebService>(), this);
}

QList<OLServerCourse> OLGatewayAPIWebService::courses() const
{
    // The lock covers the copying of the list, as a reload may replace it on a worker thread at
    // the same time.
    std::lock_guard lock(m_coursesMutex);
    return m_courses;
}

void OLGatewayAPIWebService::setCourses(const QList<OLServerCourse> &courses)
{
    std::lock_guard lock(m_coursesMutex);
    m_courses = courses;
}

// Sign-in, user record, sign-out

void OLGatewayAPIWebService::checkAuthentication(const QList<QNetworkCookie> &cookies, SignInCompletion completion)
{
    // The region is read once here, and its account URL is also captured for the callback, so
    // storing and reading back use the same URL even if the region changes meanwhile.
    const OLRegionPtr region = OLServerURLs::currentRegion();
    const QString accountUrl = region ? region->osterlinAccountUrl() : QString();
    const QUrl parsedAccountUrl(accountUrl, QUrl::StrictMode);
    QList<QNetworkCookie> added;
    if (!accountUrl.isEmpty() && parsedAccountUrl.isValid() && !parsedAccountUrl.host().isEmpty()) {
        // The cookies enter the store before the user record is requested; that request's outcome
        // decides whether they stay.
        OLCookieStore::shared().setCookies(cookies, parsedAccountUrl);
        for (const QNetworkCookie &cookie : cookies)
            added << storedForm(cookie, parsedAccountUrl);
    } else {
        // Without a usable account URL nothing is put in the store, and the cookies are remembered
        // just as they were passed.
        added = cookies;
    }

    performApiRequest<OLServerUserInfoPtr>(
        kUsersEndPoint, kUsersApiVersion, QStringLiteral("GET"),
        [added, accountUrl, completion = std::move(completion)](int, const std::optional<OLServerUserInfoPtr> &user,
                                                                const std::optional<OLError> &) {
            // A decoded user record is the proof of sign-in. The cookies passed on are those the
            // store now holds for the account URL, which may differ from the ones given to this
            // method.
            if (user) {
                OLGatewayAPIWebService::sharedInstance()->completeSignIn(storedCookies(accountUrl), completion);
                return;
            }
            // Takes back what was added above, so a failed check doesn't leave its cookies behind.
            for (const QNetworkCookie &cookie : added)
                OLCookieStore::shared().deleteCookie(cookie);
            if (completion)
                completion(false, {});
        });
}

void OLGatewayAPIWebService::getSignedInUserInfo(std::function<void(const OLServerUserInfoPtr &)> completion)
{
    // Without a completion the step stays an empty function, yet the request is still sent. With
    // one, a missing user is reported as a null pointer.
    Completion<OLServerUserInfoPtr> step;
    if (completion)
        step = [completion = std::move(completion)](int, const std::optional<OLServerUserInfoPtr> &user,
                                                    const std::optional<OLError> &) { completion(user ? *user : nullptr); };
    performApiRequest<OLServerUserInfoPtr>(kUsersEndPoint, kUsersApiVersion, QStringLiteral("GET"), step);
}

void OLGatewayAPIWebService::completeSignIn(const QList<QNetworkCookie> &cookies, SignInCompletion completion)
{
    // The request goes through the shared instance, while the follow-up course reload or sign-out
    // runs on the object this method was called on.
    auto receiver = self();
    sharedInstance()->performApiRequest<OLServerUserInfoPtr>(
        kUsersEndPoint, kUsersApiVersion, QStringLiteral("GET"),
        [receiver, cookies, completion = std::move(completion)](int, const std::optional<OLServerUserInfoPtr> &user,
                                                                const std::optional<OLError> &) {
            // Set before the branches, so the account is already in place when the course reload
            // posts its notification; without a user it is cleared.
            OLAccountInfo::sharedInfo()->setAccount(user ? *user : nullptr);
            if (user) {
                // Success is reported only after the course list has been read. Its content is
                // ignored, so an empty list still counts as signed in.
                receiver->getCourseList([cookies, completion](const QList<OLServerCourse> &) {
                    if (completion)
                        completion(true, cookies);
                });
                return;
            }
            // Failure is reported from the sign-out's completion, when the cookies and the account
            // have already been cleared.
            receiver->signOut([completion] {
                if (completion)
                    completion(false, {});
            });
        });
}

void OLGatewayAPIWebService::signOut(std::function<void()> completion)
{
    // Runs at once, before the request is sent and whatever its reply will be.
    OLMobileResponsesHooks::clearLastRunSession();
    performApiRequest<OLSignOutResponse>(
        QStringLiteral("authentication/signOut"), QStringLiteral("01"), QStringLiteral("GET"),
        [completion = std::move(completion)](int, const std::optional<OLSignOutResponse> &, const std::optional<OLError> &) {
            // The local clean-up ignores status, reply and error, so the user is signed out here
            // even when the server call fails. The region is the one current when the reply
            // arrives, not when the call was made.
            const OLRegionPtr region = OLServerURLs::currentRegion();
            QList<QNetworkCookie> cookies;
            if (region) {
                // Both servers' cookies are collected before the deletion starts.
                cookies += storedCookies(region->apiServerUrl());
                cookies += storedCookies(region->osterlinAccountUrl());
            }
            for (const QNetworkCookie &cookie : cookies)
                OLCookieStore::shared().deleteCookie(cookie);
            OLAccountInfo::sharedInfo()->setAccount(nullptr);
            if (completion)
                completion();
        });
}

// Courses and participants

QList<OLServerCourse> OLGatewayAPIWebService::sortedCourses(const QList<OLServerCourse> &courses)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<OLServerCourse> sorted = courses;
    // Take "Biology", "algebra" and the favourite "Zoology": the result is Zoology, algebra,
    // Biology. Names that differ only in case compare equal and keep the order they came in.
    std::stable_sort(sorted.begin(), sorted.end(), [&collator](const OLServerCourse &a, const OLServerCourse &b) {
        if (a.isFavorite != b.isFavorite)
            return a.isFavorite;
        return collator.compare(a.name, b.name) < 0;
    });
    return sorted;
}

void OLGatewayAPIWebService::reloadCourses(const std::function<void(const QList<OLServerCourse> &)> &completion)
{
    // Blocks until the last page is read. A failed page leaves a shorter or empty list, which is
    // sorted, stored and announced like a full one.
    const QList<OLServerCourse> gathered = readAllPages<OLCourseListResponse, OLServerCourse>(
        *this, QStringLiteral("courses"), QStringLiteral("03"), [](const OLCourseListResponse &page) { return page.courses; },
        QStringLiteral("Error retrieving course list: "));
    const QList<OLServerCourse> sorted = sortedCourses(gathered);
    // Stored before the notification is posted, so an observer that calls courses() gets the new
    // list; the completion comes last.
    setCourses(sorted);
    OLNotificationCenter::defaultCenter().post(kNotificationCourseListUpdated);
    if (completion)
        completion(sorted);
}

void OLGatewayAPIWebService::getCourseList(std::function<void(const QList<OLServerCourse> &)> completion)
{
    // Captured by the queued work so that a shared service lives until the reload is done.
    auto receiver = self();
    OLQueue::global()->async([receiver, completion = std::move(completion)] { receiver->reloadCourses(completion); });
}

OLGatewayAPIWebService::Participants OLGatewayAPIWebService::readParticipants(ParticipantRetrieveType type,
                                                                              const OLServerCourse &course)
{
    // Holds the path with %1 in the place of the course ID; caseName appears only in the log text.
    QString kind;
    QString caseName;
    switch (type) {
    case ParticipantRetrieveType::managedEnrolled:
        kind = QStringLiteral("courses/managed/%1/participants/enrolled");
        caseName = QStringLiteral("managedEnrolled");
        break;
    case ParticipantRetrieveType::managedPending:
        kind = QStringLiteral("courses/managed/%1/participants/pending");
        caseName = QStringLiteral("managedPending");
        break;
    case ParticipantRetrieveType::manualEnrolled:
        kind = QStringLiteral("courses/manual/%1/participants/enrolled");
        caseName = QStringLiteral("manualEnrolled");
        break;
    case ParticipantRetrieveType::manualPending:
        kind = QStringLiteral("courses/manual/%1/participants/pending");
        caseName = QStringLiteral("manualPending");
        break;
    }
    // The API version depends on the course kind alone: "02" for managed and "01" for manual, for
    // enrolled and pending lists alike.
    const bool managed = type == ParticipantRetrieveType::managedEnrolled || type == ParticipantRetrieveType::managedPending;
    return readAllPages<OLParticipantListResponse, std::shared_ptr<OLParticipant>>(
        *this, kind.arg(OLURLEncoding::pathSegment(course.courseId)), managed ? QStringLiteral("02") : QStringLiteral("01"),
        [](const OLParticipantListResponse &page) { return page.participants; },
        QStringLiteral("Error retrieving ") + caseName + QStringLiteral(" participants: "));
}

void OLGatewayAPIWebService::getParticipants(const OLServerCourse &course, std::function<void(const Participants &)> completion)
{
    auto receiver = self();
    OLQueue::global()->async([receiver, course, completion = std::move(completion)] {
        const bool managed = course.isManaged();
        // The two lists are read one after the other on the same worker, so enrolled participants
        // come before pending ones in the result.
        Participants participants = receiver->readParticipants(
            managed ? ParticipantRetrieveType::managedEnrolled : ParticipantRetrieveType::manualEnrolled, course);
        participants += receiver->readParticipants(
            managed ? ParticipantRetrieveType::managedPending : ParticipantRetrieveType::manualPending, course);
        if (completion)
            completion(participants);
    });
}

void OLGatewayAPIWebService::requestCreateCourse(const QString &name,
                                                 std::function<void(const std::optional<OLServerCourse> &)> step)
{
    // The step is called without a test for an empty function, so callers must pass a real one. It
    // runs exactly once on each path of the callback, which synchronousCreateCourse relies on to
    // wake up.
    auto receiver = self();
    performApiRequest<OLServerCreateCourseResponse, OLServerCreateCourseRequest>(
        QStringLiteral("/courses/manual"), QStringLiteral("01"), QStringLiteral("POST"), std::nullopt,
        std::optional<OLServerCreateCourseRequest>(OLServerCreateCourseRequest{name}),
        [receiver, name, step = std::move(step)](int status, const std::optional<OLServerCreateCourseResponse> &reply,
                                                 const std::optional<OLError> &error) {
            if (error) {
                logError(QStringLiteral("Error creating manual course: ") + error->description);
                step(std::nullopt);
                return;
            }
            if (status != kHTTPStatusSuccess || !reply) {
                step(std::nullopt);
                return;
            }
            // The reply supplies just the ID here; the name is the requested one and the time is
            // the local clock's.
            OLServerCourse course;
            course.name = name;
            course.courseId = reply->courseId;
            course.lastUpdated = OLClock::now();
            // Only starts a reload on the queue. The step does not wait for it, so courses() may
            // not include the new course yet.
            receiver->getCourseList({});
            step(course);
        });
}

void OLGatewayAPIWebService::createManualCourse(const QString &name,
                                                std::function<void(const std::optional<OLServerCourse> &)> completion)
{
    // The wrapper supplies the non-empty step that requestCreateCourse needs, even when the caller
    // gave no completion.
    requestCreateCourse(name, [completion = std::move(completion)](const std::optional<OLServerCourse> &course) {
        if (completion)
            completion(course);
    });
}

std::optional<OLServerCourse> OLGatewayAPIWebService::synchronousCreateCourse(const QString &name)
{
    struct Holder {
        OLSemaphore done{0};
        std::optional<OLServerCourse> course;
    };
    // Shared with the callback, so the semaphore stays valid until the signalling thread has
    // finished with it.
    auto holder = std::make_shared<Holder>();
    requestCreateCourse(name, [holder](const std::optional<OLServerCourse> &course) {
        // Written before the signal, so the waiting thread reads a finished value; after a failed
        // creation that value is nullopt.
        holder->course = course;
        holder->done.signal();
    });
    holder->done.wait();
    return holder->course;
}

// Results sessions and question edits

QString OLGatewayAPIWebService::resultsSessionName(const QDateTime &date, const QLocale &locale)
{
    const QDate day = date.date();
    const QTime time = date.time();
    // Hours 0 and 12 both become 12, and 13 becomes 1: 00:07 is written as 12:07 with the AM text,
    // 13:05 as 01:05 with the PM text.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QString::asprintf("%02d-%02d-%04d %02d:%02d ", day.month(), day.day(), day.year(), hour12, time.minute())
           + (time.hour() < 12 ? locale.amText() : locale.pmText());
}

void OLGatewayAPIWebService::createResultsSession(std::function<void(const QString &, const QString &)> completion)
{
    // Built once, so the name sent to the server and the one given to the completion are the same
    // even if the minute changes meanwhile.
    const QString name = resultsSessionName(OLClock::now().toLocalTime());
    performApiRequest<OLCreateResultsSessionResponse, OLCreateResultsSessionRequest>(
        QStringLiteral("results/sessions"), QStringLiteral("03"), QStringLiteral("POST"), std::nullopt,
        std::optional<OLCreateResultsSessionRequest>(OLCreateResultsSessionRequest{name}),
        [name, completion = std::move(completion)](int status, const std::optional<OLCreateResultsSessionResponse> &reply,
                                                   const std::optional<OLError> &error) {
            if (error)
                logError(QStringLiteral("Error creating results session: ") + error->description);
            const bool created = !error && status == kHTTPStatusSuccess && reply;
            // On failure the ID is an empty string, but the name is still passed. The reply is
            // read only when created is true, which includes the test that it exists.
            if (completion)
                completion(created ? reply->pollingSessionId : QString(), name);
        });
}

void OLGatewayAPIWebService::deleteResultsSession(const QString &sessionId, BoolCompletion completion)
{
    // The reply body carries nothing of use, so success rests on status and error. The session ID
    // is captured for the log text alone.
    performApiRequest<OLEmptyCodable>(resultsSessionsEndPoint(sessionId), QStringLiteral("01"), QStringLiteral("DELETE"),
                                      [sessionId, completion = std::move(completion)](int status,
                                                                                      const std::optional<OLEmptyCodable> &,
                                                                                      const std::optional<OLError> &error) {
                                          if (error)
                                              logError(QStringLiteral("Error deleting results session ") + sessionId
                                                       + QStringLiteral(": ") + error->description);
                                          if (completion)
                                              completion(!error && status == kHTTPStatusSuccess);
                                      });
}

void OLGatewayAPIWebService::renameResultsSession(const QString &sessionId, const QString &name, BoolCompletion completion)
{
    // Sends the new name as the body of a PUT to the path that deleteResultsSession uses with
    // DELETE.
    performApiRequest<OLEmptyCodable, OLRenameResultsSessionRequest>(
        resultsSessionsEndPoint(sessionId), QStringLiteral("01"), QStringLiteral("PUT"), std::nullopt,
        std::optional<OLRenameResultsSessionRequest>(OLRenameResultsSessionRequest{name}),
        [sessionId, name, completion = std::move(completion)](int status, const std::optional<OLEmptyCodable> &,
                                                              const std::optional<OLError> &error) {
            if (error)
                logError(QStringLiteral("Error renaming session ") + sessionId + QStringLiteral(" to ") + name
                         + QStringLiteral(": ") + error->description);
            if (completion)
                completion(!error && status == kHTTPStatusSuccess);
        });
}

void OLGatewayAPIWebService::getLastPolledQuestion(const QString &resultsSessionId, const QString &questionId,
                                                   std::function<void(const std::optional<OLResultsQuestion> &)> completion)
{
    // The question ID travels as a query parameter and there is no body; OLEmptyCodable merely
    // fills the body type.
    performApiRequest<OLResultsQuestionList, OLEmptyCodable>(
        resultsSessionsEndPoint(resultsSessionId) + QStringLiteral("/questions"), QStringLiteral("17"), QStringLiteral("GET"),
        OLQueryParameters{{QStringLiteral("questionId"), questionId}}, std::nullopt,
        [completion = std::move(completion)](int status, const std::optional<OLResultsQuestionList> &reply,
                                             const std::optional<OLError> &error) {
            if (error) {
                logError(QStringLiteral("Error retrieving last polled question: ") + error->description);
                if (completion)
                    completion(std::nullopt);
                return;
            }
            // The test for an empty list must come before last(), which requires at least one
            // element.
            if (status != kHTTPStatusSuccess || !reply || reply->questions.isEmpty()) {
                if (completion)
                    completion(std::nullopt);
                return;
            }
            // A copy, since the reply is const and missing html is filled in below.
            OLResultsQuestion question = reply->questions.last();
            // Callers can count on html holding a value, in the question and in its answers; a
            // missing answers list stays missing.
            if (!question.html)
                question.html = QString();
            if (question.answers) {
                for (OLResultsAnswer &answer : *question.answers)
                    if (!answer.html)
                        answer.html = QString();
            }
            if (completion)
                completion(question);
        });
}

void OLGatewayAPIWebService::editQuestion(const QString &kindPath, const QString &messagePrefix, const QString &resultsSessionId,
                                          const OLResultsQuestion &question, BoolCompletion completion)
{
    // Nothing can be sent without the question's ID; the caller still learns that.
    if (!question.questionId) {
        if (completion)
            completion(false);
        return;
    }
    // Unwrapped once after the check above, for both the path and the log text.
    const QString questionId = *question.questionId;
    // The kind path must begin and end with a slash, as the pieces are simply joined: session S1,
    // "/questions/hotspot/" and question Q7 give "results/sessions/S1/questions/hotspot/Q7".
    performApiRequest<OLEmptyCodable, OLResultsQuestion>(
        resultsSessionsEndPoint(resultsSessionId) + kindPath + OLURLEncoding::pathSegment(questionId), QStringLiteral("16"),
        QStringLiteral("PUT"), std::nullopt, std::optional<OLResultsQuestion>(question),
        [messagePrefix, questionId, resultsSessionId, completion = std::move(completion)](
            int status, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &error) {
            if (completion)
                completion(status == kHTTPStatusSuccess);
            if (error)
                logError(messagePrefix + questionId + QStringLiteral(" for results session ") + resultsSessionId
                         + QStringLiteral(": ") + error->description);
        });
}

void OLGatewayAPIWebService::editMultipleChoiceQuestion(const QString &resultsSessionId, const OLResultsQuestion &question,
                                                        BoolCompletion completion)
{
    // The four edit methods differ only in path and log prefix; the check for a question ID and
    // the request itself are in editQuestion.
    editQuestion(QStringLiteral("/questions/multipleChoice/"), QStringLiteral("Error editing multiple choice question "),
                 resultsSessionId, question, std::move(completion));
}

void OLGatewayAPIWebService::editHotspotQuestion(const QString &resultsSessionId, const OLResultsQuestion &question,
                                                 BoolCompletion completion)
{
    editQuestion(QStringLiteral("/questions/hotspot/"), QStringLiteral("Error editing hotspot question "), resultsSessionId,
                 question, std::move(completion));
}

void OLGatewayAPIWebService::editNumericResponseQuestion(const QString &resultsSessionId, const OLResultsQuestion &question,
                                                         BoolCompletion completion)
{
    // The path segment is "numeric", shorter than the method's name suggests.
    editQuestion(QStringLiteral("/questions/numeric/"), QStringLiteral("Error editing numeric question "), resultsSessionId,
                 question, std::move(completion));
}

void OLGatewayAPIWebService::editShortAnswerQuestion(const QString &resultsSessionId, const OLResultsQuestion &question,
                                                     BoolCompletion completion)
{
    editQuestion(QStringLiteral("/questions/shortAnswer/"), QStringLiteral("Error editing short answer question "),
                 resultsSessionId, question, std::move(completion));
}

void OLGatewayAPIWebService::checkForUpdates(const QString &currentVersion, OLGatewayProductUpdates::Completion completion)
{
    // Passes self() rather than a bare pointer, so the update check can share ownership of the
    // service while it runs.
    OLGatewayProductUpdates::checkForUpdates(self(), currentVersion, std::move(completion));
}
