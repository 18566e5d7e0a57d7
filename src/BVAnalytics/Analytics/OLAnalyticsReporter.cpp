/*
 * Gathers usage events into one in-memory container and sends it as a single document when the run
 * ends. Event methods take m_threadLock and change the software record, the latest login, or the
 * current polling session and polled slide; those two stay in the container's lists after their
 * "current" pointers are reset. The replaceable collaborators sit behind m_fieldsMutex and are
 * copied out before use. endLogging() writes a refused document to the folder, and the next
 * startLogging() on that folder sends it again.
 */
#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/FileSystem/OLFileSystem.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVWebService/WebServices/Analytics/OLAnalyticsWebService.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLClock.h"
#include "platform/OLQueue.h"
#include "platform/OLSemaphore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QDir>

namespace {
const QString kComponent = QStringLiteral("OLAnalyticsReporter");

std::atomic<std::shared_ptr<OLAnalyticsReporter>> &sharedSlot()
{
    // The slot is allocated once and never deleted, so code that runs during static destruction
    // can still load from it.
    static auto *slot = new std::atomic<std::shared_ptr<OLAnalyticsReporter>>();
    return *slot;
}

QString defaultCourseFromSettings()
{
    // Settings are read at each call, not when the reporter is built. Missing settings give an
    // empty name, which userLoggedIn() records as no default course.
    const auto settings = OLSettingsController::sharedInstance()->softwareSettings();
    return settings ? settings->defaultCourse() : QString();
}

std::optional<OLPXSession> runningMobileSession()
{
    // A missing service and a service without a session look the same to callers: no value.
    const auto service = OLMobileResponsesWebService::sharedInstance();
    return service ? service->currentSession() : std::nullopt;
}

// Uploads one body and waits for the client's answer on this (non-main) thread.
// The client calls back exactly once; a second call is ignored all the same.
bool uploadAndWait(const std::shared_ptr<OLAnalyticsWebService> &service, const QByteArray &body,
                   const std::function<void(bool)> &onAnswer = {})
{
    // Having no service counts as a refused upload. The callback still runs, so endLogging() gets
    // its chance to store the document.
    if (!service) {
        if (onAnswer)
            onAnswer(false);
        return false;
    }
    // The three objects are shared with the callback because a late second call may arrive after
    // this function has returned and its locals are gone.
    auto semaphore = std::make_shared<OLSemaphore>(0);
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto accepted = std::make_shared<std::atomic<bool>>(false);
    service->createAnalytics(body, [semaphore, answered, accepted, onAnswer](bool success) {
        // exchange() hands back the previous value, so the first call passes and a repeat leaves
        // before it can change the result or signal again.
        if (answered->exchange(true))
            return;
        accepted->store(success);
        // The callback runs before the signal, so whatever it does, such as saving a file, is
        // finished when uploadAndWait() returns.
        if (onAnswer)
            onAnswer(success);
        semaphore->signal();
    });
    // This wait has no time limit of its own. A caller that needs one has to wait elsewhere, as
    // endLoggingWithin() does by leaving this call to a worker.
    semaphore->wait();
    return accepted->load();
}
} // namespace

std::shared_ptr<OLAnalyticsReporter> OLAnalyticsReporter::sharedReporter()
{
    // The usual case is served by the atomic load alone; the mutex is needed only while no
    // reporter exists.
    auto &slot = sharedSlot();
    if (auto reporter = slot.load())
        return reporter;
    static std::mutex creation;
    std::lock_guard lock(creation);
    // Another thread may have created the reporter while this one waited for the mutex. Without
    // the second look, two callers could end up with different reporters.
    if (auto reporter = slot.load())
        return reporter;
    auto reporter = std::make_shared<OLAnalyticsReporter>();
    slot.store(reporter);
    return reporter;
}

void OLAnalyticsReporter::setSharedReporter(const std::shared_ptr<OLAnalyticsReporter> &reporter)
{
    // Holders of the previous reporter keep it alive and go on logging to it. Storing null makes
    // the next sharedReporter() call build a new one.
    sharedSlot().store(reporter);
}

// The path starts empty, and until setPath() is called no stored file is resent and a failed
// upload is not kept. The container exists from the start, so events can be logged right away.
OLAnalyticsReporter::OLAnalyticsReporter()
    : m_fileSystem(std::make_shared<OLFileSystem>()), m_analyticsWebService(OLAnalyticsWebService::sharedService()),
      m_defaultCourseSource(defaultCourseFromSettings), m_mobileSessionSource(runningMobileSession),
      m_currentAnalyticsContainer(std::make_shared<OLAnalyticsContainer>())
{}

std::shared_ptr<OLFileSystemProtocol> OLAnalyticsReporter::fileSystem() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_fileSystem;
}

void OLAnalyticsReporter::setFileSystem(const std::shared_ptr<OLFileSystemProtocol> &fileSystem)
{
    std::lock_guard lock(m_fieldsMutex);
    // Null is ignored and the old file system stays, because startLogging() and endLogging() use
    // the pointer without testing it.
    if (fileSystem)
        m_fileSystem = fileSystem;
}

QString OLAnalyticsReporter::path() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_path;
}

void OLAnalyticsReporter::setPath(const QString &path)
{
    std::lock_guard lock(m_fieldsMutex);
    m_path = path;
}

std::shared_ptr<OLAnalyticsWebService> OLAnalyticsReporter::analyticsWebService() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_analyticsWebService;
}

void OLAnalyticsReporter::setAnalyticsWebService(const std::shared_ptr<OLAnalyticsWebService> &service)
{
    std::lock_guard lock(m_fieldsMutex);
    // Unlike the file system, the service may be null; uploadAndWait() then reports failure.
    m_analyticsWebService = service;
}

OLAnalyticsContainerPtr OLAnalyticsReporter::currentAnalyticsContainer() const
{
    OLBlockingLock lock(m_threadLock);
    return m_currentAnalyticsContainer;
}

void OLAnalyticsReporter::setCurrentAnalyticsContainer(const OLAnalyticsContainerPtr &container)
{
    // Event methods use the container without a null test, so null must never get in.
    if (!container)
        return;
    OLBlockingLock lock(m_threadLock);
    m_currentAnalyticsContainer = container;
    // The two current records belong to the container being replaced. Kept, they would collect
    // events that the new document never contains.
    m_currentPollingSession.reset();
    m_currentPolledSlideInfo.reset();
}

void OLAnalyticsReporter::setDefaultCourseSource(DefaultCourseSource source)
{
    std::lock_guard lock(m_fieldsMutex);
    // An empty function is accepted; userLoggedIn() tests for it and then records that no default
    // course is set.
    m_defaultCourseSource = std::move(source);
}

void OLAnalyticsReporter::setMobileSessionSource(MobileSessionSource source)
{
    std::lock_guard lock(m_fieldsMutex);
    // An empty function is accepted here too and means that there is no hosted session.
    m_mobileSessionSource = std::move(source);
}

QString OLAnalyticsReporter::analyticsFileName()
{
    // The local time makes names sort by age, and the UUID keeps two files from the same second
    // apart. The extension must stay the one that startLogging() filters on.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + QLatin1Char(' ')
           + OLString::stringWithNewUnhyphenatedUUID() + kStoredFileExtension;
}

void OLAnalyticsReporter::startLogging()
{
    // The task gets its own copies of everything it uses. It never touches the reporter, which may
    // be replaced or destroyed while files are still being sent.
    const auto files = fileSystem();
    const QString folder = path();
    const auto service = analyticsWebService();
    files->checkDirectory(folder, true);

    // Counted before the task is queued, so isResending() is true as soon as this returns.
    auto running = m_resendsRunning;
    // A counter and not a flag, because startLogging() may be called again before the first task
    // is done: two calls give 2, and isResending() turns false only after both have counted down.
    // The task shares ownership of the counter, so it outlives the reporter if needed.
    running->fetch_add(1);
    OLQueue::global()->async([files, folder, service, running] {
        // One file at a time; a file leaves the folder only once the service took it.
        // Files are sent as stored, never parsed, so a damaged one cannot hurt us.
        const QStringList entries = folder.isEmpty() ? QStringList() : files->files(folder);
        for (const QString &entry : entries) {
            // Other files in the folder are left alone. The comparison is case-sensitive, so the
            // name must end exactly as analyticsFileName() writes it.
            if (!entry.endsWith(kStoredFileExtension, Qt::CaseSensitive))
                continue;
            // A file that can't be read is passed over and stays for a later start.
            const auto body = files->contentsOfFile(entry);
            if (!body)
                continue;
            // Waiting here is what keeps the uploads one after another. A refused file stays where
            // it is, and the loop goes on with the next.
            if (uploadAndWait(service, *body))
                files->removeItem(entry);
        }
        running->fetch_sub(1);
    });
}

bool OLAnalyticsReporter::endLoggingWithin(const std::shared_ptr<OLAnalyticsReporter> &reporter, qint64 limitMs,
                                           const std::function<bool()> &giveUp)
{
    // The worker may finish long after this function has given up, so it shares the flag and holds
    // its own reference to the reporter.
    auto done = std::make_shared<std::atomic<bool>>(false);
    OLQueue::global()->async([reporter, done] {
        reporter->endLogging();
        // The flag has to be set before the empty task is posted. In the other order, the main
        // loop could wake, find the flag still false and go back to sleep until the next tick.
        done->store(true);
        // Wakes the wait below at once.
        OLQueue::main()->async([] {});
    });
    QElapsedTimer waited;
    waited.start();
    // The tick bounds each sleep, so that the limit and giveUp() are seen in time without
    // spinning the processor meanwhile.
    QTimer tick;
    // With a tick every 20 ms, a limit of 1000 ms is noticed about 20 ms late at worst, unless an
    // event handler runs for longer than that.
    tick.start(20);
    // The conditions are tested in order, so giveUp() is not asked once the upload is answered or
    // the time is up.
    while (!done->load() && waited.elapsed() < limitMs && !(giveUp && giveUp()))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // True means answered, not accepted: a refused upload that was put on disk counts as well.
    // False leaves the worker running, and it may still complete the upload or store the file.
    return done->load();
}

void OLAnalyticsReporter::endLogging()
{
    // The collaborators are copied before m_threadLock is taken, so the two mutexes are never held
    // together here.
    const auto files = fileSystem();
    const QString folder = path();
    const auto service = analyticsWebService();

    OLBlockingLock lock(m_threadLock);
    // The end time must be set before the document is made, or the sent record would still look
    // like a running one.
    m_currentAnalyticsContainer->softwareRecord()->setEndTime(OLClock::now());
    // The same bytes are uploaded and, on failure, stored, so a later resend sends exactly what
    // was refused.
    const QByteArray body = m_currentAnalyticsContainer->documentData();

    // The answer may come on the calling thread (no region) or on a client thread;
    // neither needs this lock.
    uploadAndWait(service, body, [files, folder, body](bool success) {
        if (success)
            return;
        if (folder.isEmpty()) {
            OLLogger::sharedLogger()->logMessage(QStringLiteral("No analytics folder; the run's analytics are not kept"),
                                                 kComponent, OLLogLevel::warning);
            return;
        }
        // The folder is ensured again, since startLogging() may not have run or may have used a
        // different path.
        files->checkDirectory(folder, true);
        files->saveData(body, QDir(folder).filePath(analyticsFileName()));
    });
}

QByteArray OLAnalyticsReporter::documentData() const
{
    OLBlockingLock lock(m_threadLock);
    return m_currentAnalyticsContainer->documentData();
}

void OLAnalyticsReporter::logPowerPointVersion(const QString &version)
{
    OLBlockingLock lock(m_threadLock);
    m_currentAnalyticsContainer->softwareRecord()->setPowerPointVersion(version);
}

void OLAnalyticsReporter::logInsertedQuestion(const OLQuestion &question)
{
    OLBlockingLock lock(m_threadLock);
    const auto record = m_currentAnalyticsContainer->softwareRecord();
    // One insert moves at most one counter, and a question of another kind moves none. A word
    // cloud is a short-answer question with a flag, so it is told apart inside that branch.
    if (dynamic_cast<const OLMultipleChoiceQuestion *>(&question))
        record->setMultipleChoiceInserts(record->multipleChoiceInserts() + 1);
    else if (dynamic_cast<const OLNumericResponseQuestion *>(&question))
        record->setNumericResponseInserts(record->numericResponseInserts() + 1);
    else if (const auto *shortAnswer = dynamic_cast<const OLShortAnswerQuestion *>(&question)) {
        if (shortAnswer->wordCloud())
            record->setWordCloudInserts(record->wordCloudInserts() + 1);
        else
            record->setShortAnswerInserts(record->shortAnswerInserts() + 1);
    }
}

void OLAnalyticsReporter::logPresentationOpened(bool isBrevano)
{
    OLBlockingLock lock(m_threadLock);
    const auto record = m_currentAnalyticsContainer->softwareRecord();
    record->setPresentationsOpened(record->presentationsOpened() + 1);
    // Brevano presentations are counted in both totals: three opened, one of them Brevano, gives 3
    // and 1.
    if (isBrevano)
        record->setBrevanoPresentationsOpened(record->brevanoPresentationsOpened() + 1);
}

void OLAnalyticsReporter::userLoggedIn(const QString &userId, bool remembered)
{
    // The source is copied under the fields mutex and called outside both locks, because it runs
    // foreign code that may take time or call back into the reporter.
    DefaultCourseSource defaultCourse;
    {
        std::lock_guard lock(m_fieldsMutex);
        defaultCourse = m_defaultCourseSource;
    }
    auto record = std::make_shared<OLAnalyticsLoginRecord>();
    record->setUserId(userId);
    record->setWasRemembered(remembered);
    // Only the fact that a course is set goes into the record, not its name.
    record->setDefaultCourseSet(defaultCourse && !defaultCourse().isEmpty());

    OLBlockingLock lock(m_threadLock);
    // The software id ties the sign-in to this run's software record.
    record->setSoftwareId(m_currentAnalyticsContainer->softwareRecord()->softwareId());
    m_currentAnalyticsContainer->loginRecords() << record;
}

void OLAnalyticsReporter::userLoggedOut()
{
    OLBlockingLock lock(m_threadLock);
    // Only the latest sign-in is ended. A sign-out without one does nothing, and a repeated
    // sign-out moves the end time forward.
    const auto &records = m_currentAnalyticsContainer->loginRecords();
    if (!records.isEmpty())
        records.last()->setEndTime(OLClock::now());
}

void OLAnalyticsReporter::startPollingSession()
{
    MobileSessionSource mobileSession;
    {
        std::lock_guard lock(m_fieldsMutex);
        mobileSession = m_mobileSessionSource;
    }
    // The record is filled from the hosted session and the account before m_threadLock is taken,
    // so no outside call is made under it.
    auto record = std::make_shared<OLAnalyticsPollingSessionRecord>();
    if (const auto session = mobileSession ? mobileSession() : std::nullopt) {
        // Empty ids are skipped, so the record keeps the values it was created with.
        if (!session->pollingSessionId.isEmpty())
            record->setPollingSessionId(session->pollingSessionId);
        if (session->course && !session->course->courseId.isEmpty())
            record->setCourseId(session->course->courseId);
    }
    if (const auto account = OLAccountInfo::sharedInfo()->account())
        record->setUserId(account->osterlinId());

    OLBlockingLock lock(m_threadLock);
    record->setSoftwareId(m_currentAnalyticsContainer->softwareRecord()->softwareId());
    // A session that was never ended is closed here, so at most one is current and it is the
    // newest in the list.
    if (m_currentPollingSession)
        m_currentPollingSession->setEndTime(OLClock::now());
    m_currentPollingSession = record;
    m_currentAnalyticsContainer->pollingSessions() << record;
}

void OLAnalyticsReporter::endPollingSession()
{
    OLBlockingLock lock(m_threadLock);
    if (m_currentPollingSession)
        m_currentPollingSession->setEndTime(OLClock::now());
    // This drops only the current pointer; the container keeps the record for the upload. Session
    // events are then ignored until the next startPollingSession().
    m_currentPollingSession.reset();
}

void OLAnalyticsReporter::logRedozivMinimized(bool minimized)
{
    OLBlockingLock lock(m_threadLock);
    if (m_currentPollingSession)
        m_currentPollingSession->setRedozivMinimized(minimized);
}

void OLAnalyticsReporter::logMobileResponseInfoToCurrentSession()
{
    MobileSessionSource mobileSession;
    {
        std::lock_guard lock(m_fieldsMutex);
        mobileSession = m_mobileSessionSource;
    }
    // Asked for outside m_threadLock, as in startPollingSession(). This call brings in the ids of
    // a hosted session that was not yet there when the polling session began.
    const auto session = mobileSession ? mobileSession() : std::nullopt;
    if (!session)
        return;
    OLBlockingLock lock(m_threadLock);
    if (!m_currentPollingSession)
        return;
    if (!session->pollingSessionId.isEmpty())
        m_currentPollingSession->setPollingSessionId(session->pollingSessionId);
    if (session->course && !session->course->courseId.isEmpty())
        m_currentPollingSession->setCourseId(session->course->courseId);
}

void OLAnalyticsReporter::logSlidePresented(OLSlideType type)
{
    const QString raw = toRawValue(type);
    OLBlockingLock lock(m_threadLock);
    if (!m_currentPollingSession)
        return;
    const auto &record = m_currentPollingSession;
    // Result and unknown slides are counted a second time on top of the general total: five slides
    // with one of each give a slide count of 5, 1 result slide and 1 unsupported slide.
    if (raw == QLatin1String("MultiChoiceResultSlide"))
        record->setResultSlidesShown(record->resultSlidesShown() + 1);
    else if (raw == QLatin1String("Unknown"))
        record->setUnsupportedSlideCount(record->unsupportedSlideCount() + 1);
    record->setSlideCount(record->slideCount() + 1);
}

void OLAnalyticsReporter::logCustomQuestionInsert()
{
    OLBlockingLock lock(m_threadLock);
    if (m_currentPollingSession)
        m_currentPollingSession->setCustomQuestionInserts(m_currentPollingSession->customQuestionInserts() + 1);
}

void OLAnalyticsReporter::logRepoll()
{
    OLBlockingLock lock(m_threadLock);
    if (m_currentPollingSession)
        m_currentPollingSession->setRepollClicks(m_currentPollingSession->repollClicks() + 1);
}

void OLAnalyticsReporter::startPolling(const OLQuestion &question) { startPolling(question, -1, false); }

void OLAnalyticsReporter::startPolling(const OLQuestion &question, qint64 countdownTimeInitialValue, bool zephylPolling)
{
    OLBlockingLock lock(m_threadLock);
    // The session id links the slide to its polling session. A question polled outside a session
    // gets none.
    const std::optional<QString> bvSessionId =
        m_currentPollingSession ? std::optional<QString>(m_currentPollingSession->bvSessionId()) : std::nullopt;
    auto record =
        std::make_shared<OLAnalyticsPolledSlideInfoRecord>(question, bvSessionId, countdownTimeInitialValue, zephylPolling);
    // A poll that was never stopped ends when the next one starts.
    if (m_currentPolledSlideInfo)
        m_currentPolledSlideInfo->setPollingEndTime(OLClock::now());
    m_currentPolledSlideInfo = record;
    m_currentAnalyticsContainer->polledSlides() << record;
}

void OLAnalyticsReporter::stopPolling(bool pagingAvailable, qint64 chartGenerationTime)
{
    OLBlockingLock lock(m_threadLock);
    if (!m_currentPolledSlideInfo)
        return;
    m_currentPolledSlideInfo->setPollingEndTime(OLClock::now());
    m_currentPolledSlideInfo->setChartGenerationTime(chartGenerationTime);
    // Zero marks paging as offered but not yet used; logPagingUsed() counts up from there, so two
    // calls give 2.
    if (pagingAvailable)
        m_currentPolledSlideInfo->setPagingUsed(0);
    // The record stays last in polledSlides(), which is how logPagingUsed() and
    // logChartGenerationTime() still reach it after polling has stopped.
    m_currentPolledSlideInfo.reset();
}

void OLAnalyticsReporter::logCountdownModified()
{
    OLBlockingLock lock(m_threadLock);
    if (m_currentPolledSlideInfo)
        m_currentPolledSlideInfo->setCountdownModified(m_currentPolledSlideInfo->countdownModified() + 1);
}

void OLAnalyticsReporter::logPagingUsed(const QString &questionId)
{
    OLBlockingLock lock(m_threadLock);
    const auto &records = m_currentAnalyticsContainer->polledSlides();
    // Only the latest polled slide is considered. The id check drops an event that belongs to an
    // earlier question instead of charging it to the wrong one.
    if (!records.isEmpty() && records.last()->questionId() == questionId)
        records.last()->setPagingUsed(records.last()->pagingUsed() + 1);
}

void OLAnalyticsReporter::logChartGenerationTime(const QString &questionId, qint64 chartGenerationTime)
{
    OLBlockingLock lock(m_threadLock);
    const auto &records = m_currentAnalyticsContainer->polledSlides();
    // A matching call replaces the time given to stopPolling(), so the last reported value counts.
    if (!records.isEmpty() && records.last()->questionId() == questionId)
        records.last()->setChartGenerationTime(chartGenerationTime);
}
