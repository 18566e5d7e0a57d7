#pragma once

#include "BVAnalytics/Analytics/OLAnalyticsContainer.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXSession.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class OLAnalyticsWebService;
class OLFileSystemProtocol;
class OLQuestion;
enum class OLSlideType;

// Records the usage analytics of one run, uploads them when the run ends, keeps a
// failed upload as a file in `path` and resends such files at the next start.
//
// Every event call may come from any thread; each takes the reporter's lock for its
// changes. endLogging() keeps the lock until the upload has been answered, so events
// made meanwhile wait for it. No call blocks on the main thread's event loop.
class OLAnalyticsReporter {
public:
    inline static const QString kStoredFileExtension = QStringLiteral(".olanalytics");

    using DefaultCourseSource = std::function<QString()>;
    using MobileSessionSource = std::function<std::optional<OLPXSession>()>;

    static std::shared_ptr<OLAnalyticsReporter> sharedReporter();
    static void setSharedReporter(const std::shared_ptr<OLAnalyticsReporter> &reporter);

    OLAnalyticsReporter();
    OLAnalyticsReporter(const OLAnalyticsReporter &) = delete;
    OLAnalyticsReporter &operator=(const OLAnalyticsReporter &) = delete;

    std::shared_ptr<OLFileSystemProtocol> fileSystem() const;
    void setFileSystem(const std::shared_ptr<OLFileSystemProtocol> &fileSystem);
    QString path() const;
    void setPath(const QString &path);
    std::shared_ptr<OLAnalyticsWebService> analyticsWebService() const;
    void setAnalyticsWebService(const std::shared_ptr<OLAnalyticsWebService> &service);
    // The run's records. Read them only while no event call runs, or through documentData().
    OLAnalyticsContainerPtr currentAnalyticsContainer() const;
    void setCurrentAnalyticsContainer(const OLAnalyticsContainerPtr &container);

    // Where the sign-in record reads the default course (the settings by default) and
    // where the polling-session record finds the running hosted session.
    void setDefaultCourseSource(DefaultCourseSource source);
    void setMobileSessionSource(MobileSessionSource source);

    // Creates the folder and resends the stored files in the background; returns at once.
    void startLogging();
    // True from startLogging() until its resend has tried every stored file.
    bool isResending() const { return m_resendsRunning->load() > 0; }
    // Ends the run's software record, uploads the document and waits for the answer;
    // a failed upload is stored as a file. Call it off the network thread.
    void endLogging();
    // reporter->endLogging() on a worker while the calling thread's event loop runs, asleep
    // between its events, until the upload has been answered, `limitMs` have passed or
    // `giveUp()` says so; true when the upload was answered in that time. For the quit's
    // main thread.
    static bool endLoggingWithin(const std::shared_ptr<OLAnalyticsReporter> &reporter, qint64 limitMs,
                                 const std::function<bool()> &giveUp);
    // The upload document as it would be sent now, made under the lock.
    QByteArray documentData() const;

    void logPowerPointVersion(const QString &version);
    void logInsertedQuestion(const OLQuestion &question);
    void logPresentationOpened(bool isBrevano);
    void userLoggedIn(const QString &userId, bool remembered);
    void userLoggedOut();
    void startPollingSession();
    void endPollingSession();
    void logRedozivMinimized(bool minimized);
    void logMobileResponseInfoToCurrentSession();
    void logSlidePresented(OLSlideType type);
    void logCustomQuestionInsert();
    void logRepoll();
    void startPolling(const OLQuestion &question);
    // A negative countdownTimeInitialValue takes the question's own countdown.
    void startPolling(const OLQuestion &question, qint64 countdownTimeInitialValue, bool zephylPolling);
    void stopPolling(bool pagingAvailable, qint64 chartGenerationTime);
    void logCountdownModified();
    void logPagingUsed(const QString &questionId);
    void logChartGenerationTime(const QString &questionId, qint64 chartGenerationTime);

private:
    // "yyyy-MM-dd HH-mm-ss", a blank, 32 hexadecimal digits and the extension.
    static QString analyticsFileName();

    // Guards the settable collaborators; never held across a call out.
    mutable std::mutex m_fieldsMutex;
    std::shared_ptr<OLFileSystemProtocol> m_fileSystem;
    QString m_path;
    std::shared_ptr<OLAnalyticsWebService> m_analyticsWebService;
    DefaultCourseSource m_defaultCourseSource;
    MobileSessionSource m_mobileSessionSource;

    // Guards the container and the two current records.
    mutable std::mutex m_threadLock;
    OLAnalyticsContainerPtr m_currentAnalyticsContainer;
    OLAnalyticsPollingSessionRecordPtr m_currentPollingSession;
    OLAnalyticsPolledSlideInfoRecordPtr m_currentPolledSlideInfo;

    std::shared_ptr<std::atomic<int>> m_resendsRunning = std::make_shared<std::atomic<int>>(0);
};
