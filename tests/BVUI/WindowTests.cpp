/*
 * Runs real modal sessions and ends them from timers, checking what runModal and run return and
 * how deep the sessions nest. Each run call blocks in its own event loop, so the action that ends
 * it is queued beforehand. The session state is static, so each test must leave the depth at 0 for
 * the next, and a watchdog stops sessions that fail to end.
 */
#include "ModalWatchdog.h"

#include "BVUI/UI/Windows/OLModalSession.h"
#include "BVUI/UI/Windows/OLModalWindowController.h"
#include "BVUI/UI/Windows/OLWindowLevel.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <memory>
#include <vector>

namespace {
// The window passes into the controller, which owns it from then on; tests reach it through
// window().
std::unique_ptr<OLModalWindowController> makeDialog()
{
    auto window = std::make_unique<QWidget>();
    window->resize(200, 100);
    return std::make_unique<OLModalWindowController>(std::move(window));
}
} // namespace

TEST(ModalWindowController, dialogLevelAndCloseEndsSession)
{
    ModalWatchdog watchdog;
    auto dialog = makeDialog();
    EXPECT_EQ(OLWindowLevel::level(dialog->window()), OLWindowLevel::modalDialog);
    EXPECT_TRUE(dialog->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    bool wasModalWhileRunning = false;
    QTimer::singleShot(20, [&] {
        // Noted here and checked after the run, since these facts hold just while the session is
        // running.
        wasModalWhileRunning = OLModalSession::depth() == 1 && dialog->window()->isVisible()
                               && dialog->window()->windowModality() == Qt::ApplicationModal;
        dialog->window()->close();
    });
    EXPECT_TRUE(dialog->runModal());
    EXPECT_TRUE(wasModalWhileRunning);
    EXPECT_EQ(OLModalSession::depth(), 0);
    EXPECT_FALSE(dialog->window()->isVisible());

    // Without a window there is nothing to run, and the call returns false at once.
    OLModalWindowController empty;
    EXPECT_FALSE(empty.runModal());
}

TEST(ModalWindowController, closingOuterDialogLeavesNestedSessionRunning)
{
    ModalWatchdog watchdog;
    auto outer = makeDialog();
    auto inner = makeDialog();
    std::vector<QString> events;
    QTimer::singleShot(10, [&] {
        QTimer::singleShot(10, [&] {
            // The outer dialog closes while the inner one runs on top of it.
            outer->window()->close();
            QTimer::singleShot(20, [&] {
                // The depth is still 2: the outer session's loop lies beneath the inner one on the
                // stack and cannot return before it.
                events.push_back(QStringLiteral("inner still running: %1").arg(OLModalSession::depth()));
                inner->window()->close();
            });
        });
        inner->runModal();
        events.push_back(QStringLiteral("inner ended"));
    });
    EXPECT_TRUE(outer->runModal());
    events.push_back(QStringLiteral("outer ended"));
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("inner still running: 2"), QStringLiteral("inner ended"),
                                            QStringLiteral("outer ended")}));
}

TEST(ModalSession, destroyedWindowEndsItsSession)
{
    ModalWatchdog watchdog;
    auto window = std::make_unique<QWidget>();
    QTimer::singleShot(10, [&] { window.reset(); });
    // The timer destroys the window during the run, which ends the session with false, unlike a
    // normal close or stop.
    EXPECT_FALSE(OLModalSession::run(window.get()));
    EXPECT_EQ(OLModalSession::depth(), 0);
    EXPECT_FALSE(OLModalSession::run(nullptr));
    OLModalSession::stop(); // none running: nothing happens
}

TEST(ModalSession, RefusedWhileQuittingShowsNothingAndReturnsAtOnce)
{
    ModalWatchdog watchdog;
    QWidget window;
    OLModalSession::refuseNewSessions(true);
    EXPECT_FALSE(OLModalSession::run(&window));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(OLModalSession::depth(), 0);
    // The refusal is shared state and would block later tests if left on.
    OLModalSession::refuseNewSessions(false);
    QTimer::singleShot(10, [] { OLModalSession::stop(); });
    EXPECT_TRUE(OLModalSession::run(&window));
}
