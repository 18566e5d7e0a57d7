/*
 * Closes an open poll, ends the hosted session and then runs a callback, without blocking the main
 * loop. Each wait is a repeating timer that checks a condition and goes on when it holds, when the
 * step's time is up or when the quit is hurried. The steps are chained through callbacks, so the
 * caller's callback follows even if a step did not finish.
 */
#include "BVPolling/Polling/OLSystemQuit.h"

#include "BVDataObjects/Logger/OLLogger.h"
#include "BVPolling/Polling/OLPollingSession.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>

#include <atomic>

namespace {

const QString kComponent = QStringLiteral("OLSystemQuit");
std::atomic<bool> g_hurried{false};

// Calls next once done() holds, the step's time is up or the quit hurries.
void waitThen(std::function<bool()> done, std::function<void()> next)
{
    // The application as parent deletes the timer if the program ends during the wait; otherwise
    // the timer deletes itself below.
    auto *timer = new QTimer(QCoreApplication::instance());
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed, done = std::move(done), next = std::move(next)] {
        // Asked before the time and the hurry flag, so a step that is done by its last check logs
        // no warning. Checks come about every 20 ms, so the limit may be overrun by about one
        // interval.
        const bool finished = done();
        if (!finished && elapsed->elapsed() < OLSystemQuit::kStepMs && !g_hurried.load())
            return;
        if (!finished)
            OLLogger::sharedLogger()->logMessage(QStringLiteral("A quit step did not finish in time; quitting"), kComponent,
                                                 OLLogLevel::warning);
        // Stopped before next() runs: if next() ran an event loop, another timeout could call it
        // twice. The deletion is deferred because this closure belongs to the timer's own
        // connection.
        timer->stop();
        timer->deleteLater();
        next();
    });
    timer->start();
}

void endSession(std::function<void()> then)
{
    const auto service = OLMobileResponsesWebService::sharedInstance();
    const std::optional<OLPXSession> current = service->currentSession();
    if (!current) {
        then();
        return;
    }
    // Shared with the completion callback, which may still arrive after the wait has given up.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    if (!service->polledQuestion()) {
        // Nothing was polled: ended as the prompt ends it then, its empty results removed.
        service->endSession(QString(), true, [ended] { ended->store(true); });
    } else {
        // Ended as the presenter's End would end it, the results kept under the session's name.
        QString name = current->sessionName;
        if (name.isEmpty())
            name = QLocale().toString(OLClock::now().toLocalTime(), QLocale::ShortFormat);
        service->endSession(name, false, [ended] { ended->store(true); });
    }
    waitThen([ended] { return ended->load(); }, std::move(then));
}

} // namespace

void OLSystemQuit::closePollAndEndSession(const std::shared_ptr<OLPollingSession> &session, std::function<void()> then)
{
    OLLogger::sharedLogger()->logMessage(QStringLiteral("Quit asked by the system"), kComponent, OLLogLevel::info);
    if (session && session->polling())
        session->closePolling();
    // Without a session, or with one that is not polling, this holds at the first check.
    waitThen([session] { return !session || !session->polling(); },
             [then = std::move(then)]() mutable { endSession(std::move(then)); });
}

// The flag is not cleared again, so a step begun later still starts its work but is waited for
// only until its first check.
void OLSystemQuit::hurry() { g_hurried.store(true); }

bool OLSystemQuit::isHurried() { return g_hurried.load(); }
