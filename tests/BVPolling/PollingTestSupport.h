/*
 * Provides what the polling tests share: a fake hosted service, a session subclass that records
 * its hooks, question builders and a fixture that puts it all in place. The service, the session
 * and the notification observers write to one EventLog, so a test can compare a single ordered
 * list. Switches on the service and the session decide success, timing and the path a close takes,
 * and must be set before the call they are meant to steer. The fixture replaces process-wide
 * objects in SetUp, and TearDown first ends a running poll and then restores them.
 */
#pragma once

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"
#include "BVDataObjects/Extensions/OLImage.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVPolling/Polling/OLPollingService.h"
#include "BVPolling/Polling/OLPollingSession.h"
#include "BVPolling/Polling/OLSimulatedPolling.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXInfoSlide.h"
#include "platform/OLClock.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLRunLoopThread.h"
#include "support/Outcome.h"
#include "support/RecordingLogger.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <ostream>
#include <memory>
#include <mutex>
#include <thread>

// One ordered record of what the engine did: hooks, service calls, notifications.
class EventLog {
public:
    void add(const QString &event)
    {
        // Events come from the test's thread, the engine's and the fake service's; the lock gives
        // them one order.
        std::lock_guard lock(m_mutex);
        m_events.append(event);
    }
    // Returns a copy, so the caller can compare it while other threads go on adding.
    QStringList events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // Compares whole strings: "hook.closeResult" does not count "hook.closeResult 1". Locking is
    // left to events(), because the mutex cannot be taken twice by one thread.
    int count(const QString &event) const { return int(events().count(event)); }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    QStringList m_events;
};

// The hosted services as the engine sees them. Completions run at once on the calling
// thread, or later on a thread of their own when `async` is set.
class FakePollingService : public OLPollingServiceProtocol {
public:
    explicit FakePollingService(std::shared_ptr<EventLog> log) : m_log(std::move(log)) {}

    // The switches are atomic because a test may change them while the engine reads them on
    // another thread.
    std::atomic<bool> connected{true};
    std::atomic<bool> openSucceeds{true};
    std::atomic<bool> async{false};
    // Used only when openSucceeds is false; left empty, the open fails without an error. Like
    // uploadUrl and uploadError it is read without the lock, so set it while no service call is
    // running.
    std::optional<OLError> openError;
    std::optional<QImage> capture = QImage(64, 48, QImage::Format_RGB32);
    QString uploadUrl = QStringLiteral("https://files.example/screenshot");
    std::optional<OLError> uploadError;

    // Guards the records below and the reading of capture. A test that holds it blocks service
    // calls which record something, so it should wait for the engine's work first.
    std::mutex mutex;
    std::vector<QString> uploadedNames;
    std::vector<QString> uploadedTypes;
    std::vector<QByteArray> uploadedData;
    // Whether each upload came from the picture-drawing thread, where screenshots are encoded.
    std::vector<bool> uploadedFromDrawingThread;
    // Shared ownership keeps slides and questions available for inspection after the session has
    // let go of them.
    std::vector<std::shared_ptr<OLPXInfoSlide>> openedSlides;
    std::vector<std::shared_ptr<OLQuestion>> openedQuestions;
    int captures = 0;

    bool isConnected() override { return connected.load(); }
    void openPolling(const std::shared_ptr<OLQuestion> &question, OpenCompletion completion) override
    {
        // Logged when the call is made, not when it is answered, so the log shows the order of
        // requests even with async set.
        m_log->add(QStringLiteral("service.openPolling"));
        {
            // The lock ends before run(), because a completion that runs at once may call back
            // into the service, and this mutex is not recursive.
            std::lock_guard lock(mutex);
            openedQuestions.push_back(question);
        }
        const bool ok = openSucceeds.load();
        auto error = ok ? std::nullopt : openError;
        // The answer is settled here and captured by value. A delayed completion thus reports the
        // state at the time of the call, even if the test has changed the switches since.
        run([completion, ok, error] { completion(ok, error); });
    }
    void openInfoSlide(const std::shared_ptr<OLPXInfoSlide> &slide, OpenCompletion completion) override
    {
        m_log->add(QStringLiteral("service.openInfoSlide"));
        {
            std::lock_guard lock(mutex);
            openedSlides.push_back(slide);
        }
        // Unlike openPolling this also fails when not connected, and it reports no error in either
        // case.
        const bool ok = connected.load() && openSucceeds.load();
        run([completion, ok] { completion(ok, std::nullopt); });
    }
    void closePolling(BoolCompletion completion) override
    {
        m_log->add(QStringLiteral("service.closePolling"));
        run([completion] { completion(true); });
    }
    void closePollingWithReview(BoolCompletion completion) override
    {
        m_log->add(QStringLiteral("service.closePollingWithReview"));
        run([completion] { completion(true); });
    }
    void reviewResults(const std::shared_ptr<OLResults> &results, const std::shared_ptr<OLQuestion> &, bool showCount,
                       bool useBullets, const QList<QColor> &colors, BoolCompletion completion) override
    {
        // The arguments become part of the event, so a comparison of the log checks them too.
        // Flags print as 1 or 0, and missing results as rows=-1.
        m_log->add(QStringLiteral("service.reviewResults rows=%1 count=%2 bullets=%3 colors=%4")
                       .arg(results ? results->results().size() : -1)
                       .arg(showCount)
                       .arg(useBullets)
                       .arg(colors.size()));
        run([completion] { completion(true); });
    }
    void reviewCorrectAnswer(const std::shared_ptr<OLQuestion> &, BoolCompletion completion) override
    {
        m_log->add(QStringLiteral("service.reviewCorrectAnswer"));
        run([completion] { completion(true); });
    }
    void uploadImage(const QString &contentType, const QString &fileName, const QByteArray &data,
                     UploadCompletion completion) override
    {
        m_log->add(QStringLiteral("service.uploadImage"));
        {
            std::lock_guard lock(mutex);
            uploadedNames.push_back(fileName);
            uploadedTypes.push_back(contentType);
            uploadedData.push_back(data);
            // Has to be asked here, on the calling thread; inside run() it could be the fake
            // service's own thread.
            uploadedFromDrawingThread.push_back(OLImage::drawingThread()->isCurrent());
        }
        // An upload answers with either an address or an error: with uploadError set the address
        // is empty.
        auto url = uploadError ? QString() : uploadUrl;
        auto error = uploadError;
        run([completion, url, error] { completion(url, error); });
    }
    std::optional<QImage> captureScreenRect(const QRect &) override
    {
        m_log->add(QStringLiteral("service.capture"));
        std::lock_guard lock(mutex);
        ++captures;
        return capture;
    }

private:
    // Without async the completion has finished before the service call returns. With it, a
    // detached thread waits 30 ms and then runs fn. Nobody joins that thread, so fn must own what
    // it uses, and tests have to wait for an effect they can see.
    void run(std::function<void()> fn)
    {
        if (async.load())
            std::thread([fn = std::move(fn)] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                fn();
            }).detach();
        else
            fn();
    }
    std::shared_ptr<EventLog> m_log;
};

// A subclass that records every hook in the shared log, with switches for the hooks
// whose answers steer the engine.
class RecordingSession : public OLPollingSession {
public:
    explicit RecordingSession(std::shared_ptr<EventLog> log) : m_log(std::move(log)) {}

    std::atomic<bool> liveResults{false};
    std::atomic<bool> sendChart{false};
    // True lets the engine carry out the close itself, false sends it through reviewHandler().
    std::atomic<bool> transitionToReview{true};
    // How often reviewHandler() calls its completion; more than one checks that the engine
    // finishes a close once.
    std::atomic<int> reviewCompletionCalls{1};
    std::atomic<int> liveChartCalls{0};
    // Guards the vectors and question pointers below, which the hooks may write from the engine's
    // threads.
    std::mutex mutex;
    std::vector<double> liveChartTimes;
    std::vector<qint64> liveChartResponseCounts;
    std::vector<qint64> countdownReports;
    std::shared_ptr<OLQuestion> reviewedQuestion;
    std::shared_ptr<OLQuestion> resultQuestion;

    void openPollingSuccessHandler(const std::shared_ptr<OLQuestion> &) override { m_log->add("hook.openSuccess"); }
    void closePollingWithResponsesHandler(const std::shared_ptr<OLQuestion> &) override { m_log->add("hook.closeWithResponses"); }
    void closePollingResultHandler(const std::shared_ptr<OLQuestion> &question, bool showCorrect) override
    {
        {
            std::lock_guard lock(mutex);
            resultQuestion = question;
        }
        // The flag prints as 1 or 0, as in "hook.closeResult 1".
        m_log->add(QStringLiteral("hook.closeResult %1").arg(showCorrect));
    }
    void updateCountdownTimeHandler(qint64 seconds) override
    {
        std::lock_guard lock(mutex);
        countdownReports.push_back(seconds);
    }
    bool shouldStartLiveResults(const std::shared_ptr<OLQuestion> &) override { return liveResults.load(); }
    void updateLiveChartHandler(const std::shared_ptr<OLQuestion> &question) override
    {
        // threadLock is held here: the copy cannot change while it is read.
        std::lock_guard lock(mutex);
        // Time and count are added under the same lock, so the same index in both vectors
        // describes one redraw.
        liveChartTimes.push_back(OLClock::nowSeconds());
        liveChartResponseCounts.push_back(question->responseCount());
        ++liveChartCalls;
    }
    void updateCountdownTimeRemainingHandler() override { m_log->add("hook.adjustCountdown"); }
    bool sendChartToParticipants() override { return sendChart.load(); }
    bool shouldTransitionToReview(const std::shared_ptr<OLQuestion> &) override { return transitionToReview.load(); }
    void reviewHandler(const std::shared_ptr<OLQuestion> &question, std::function<void()> completion) override
    {
        m_log->add("hook.review");
        {
            // Must be released before the completion runs: that goes on to
            // closePollingResultHandler(), which takes the same mutex on the same thread.
            std::lock_guard lock(mutex);
            reviewedQuestion = question;
        }
        for (int i = 0; i < reviewCompletionCalls.load(); ++i)
            completion();
    }

    // Returns a copy made under the lock, as the countdown may still be reporting.
    std::vector<qint64> reports()
    {
        std::lock_guard lock(mutex);
        return countdownReports;
    }
    using OLPollingSession::liveResultsTimerFired;
    using OLPollingSession::runningTimerCount;

private:
    std::shared_ptr<EventLog> m_log;
};

class RecordingDelegate : public OLPollingSessionCountdownDelegate {
public:
    explicit RecordingDelegate(std::shared_ptr<EventLog> log) : m_log(std::move(log)) {}
    void startedCountdownTimer() override { m_log->add("delegate.started"); }
    void countdownTimerStopped() override { m_log->add("delegate.stopped"); }
    // Left out of the log, so that countdown ticks do not turn up among the events a test
    // compares.
    void updatedCountdownTime(qint64) override {}

private:
    std::shared_ptr<EventLog> m_log;
};

// Builds a question with exactly the given number of answers, named "Answer 1" onwards; limit is
// passed on as the response limit.
inline std::shared_ptr<OLMultipleChoiceQuestion> makeChoiceQuestion(const QString &guid, int answers, qint64 limit = 1)
{
    auto q = std::make_shared<OLMultipleChoiceQuestion>();
    q->setGuid(guid);
    // Takes out any answers the new question already has, so that the count depends on the
    // argument alone.
    while (q->answerCount() > 0)
        q->removeAnswer(0);
    for (int i = 0; i < answers; ++i)
        q->addAnswer(std::make_shared<OLAnswer>(QStringLiteral("Answer %1").arg(i + 1)));
    q->setResponseLimit(limit);
    // Without a countdown no timer can close the poll or add events during a test.
    q->setHasCountdownTimer(false);
    return q;
}

inline std::shared_ptr<OLShortAnswerQuestion> makeShortAnswerQuestion(const QString &guid)
{
    auto q = std::make_shared<OLShortAnswerQuestion>();
    q->setGuid(guid);
    q->setHasCountdownTimer(false);
    return q;
}

inline void postResponse(const QString &device, const QString &text)
{
    // Takes the same way into the session as responses from the service, through the notification
    // center. Observers have run by the time post() returns, so a test may check the count on the
    // next line.
    OLNotificationCenter::defaultCenter().post(QStringLiteral("OLMobileResponsesResponse"),
                                               std::make_shared<OLResponse>(device, text));
}

// A session over a fake service and a capturing logger, put back afterwards.
class PollingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because the service, the session and the observers are all given this log.
        log = std::make_shared<EventLog>();
        service = std::make_shared<FakePollingService>(log);
        OLPollingService::setSharedService(service);
        logger = std::make_shared<RecordingLogger>();
        previousLogger = OLLogger::sharedLogger();
        OLLogger::setSharedLogger(logger);
        session = std::make_shared<RecordingSession>(log);
        // The observers capture the pointer to the log, not the fixture, so the log stays alive as
        // long as they do.
        observers.emplace_back(OLNotificationCenter::defaultCenter().addObserver(
            kNotificationPollingOpened, [log = log](const OLNotification &) { log->add("posted.opened"); }));
        observers.emplace_back(OLNotificationCenter::defaultCenter().addObserver(
            kNotificationPollingClosed, [log = log](const OLNotification &) { log->add("posted.closed"); }));
        observers.emplace_back(OLNotificationCenter::defaultCenter().addObserver(
            kNotificationCountdownAdded, [log = log](const OLNotification &) { log->add("posted.countdownAdded"); }));
    }
    void TearDown() override
    {
        // Does nothing if the test has already closed its poll.
        session->closePolling();
        // With async set the close is answered on another thread. Waiting for it keeps a late
        // completion from running into the next test's setup.
        waitFor([&] { return !session->polling(); }, 2000);
        // The simulated polling is one instance for the whole process, so it is stopped here even
        // if a test left it answering.
        OLSimulatedPolling::sharedInstance()->closePolling();
        observers.clear();
        // The session is let go while the test's logger and service are still in place; the shared
        // ones change after that.
        session.reset();
        OLLogger::setSharedLogger(previousLogger);
        OLPollingService::setSharedService(nullptr);
        // Scale and offset are process-wide too, and tests such as the live results ones change
        // them.
        OLClock::setScale(1.0);
        OLClock::resetOffset();
    }
    // Opens a question and waits for the completion.
    bool open(const QString &guid)
    {
        Outcome<bool> ok;
        session->openPolling(guid, [ok](bool success, const std::optional<OLError> &) { ok.set(success); });
        // False means a refused or failed open as well as no answer within 3 s.
        return ok.wait(3000) && ok.get();
    }

    std::shared_ptr<EventLog> log;
    std::shared_ptr<FakePollingService> service;
    std::shared_ptr<RecordingLogger> logger;
    // The logger found at SetUp, kept so that TearDown can put it back.
    std::shared_ptr<OLLoggerProtocol> previousLogger;
    std::shared_ptr<RecordingSession> session;
    std::vector<OLObserverGuard> observers;
};
