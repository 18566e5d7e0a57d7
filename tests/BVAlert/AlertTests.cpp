/*
 * Checks that a modal alert gives its caller the index of the pressed button, or -1 when it ends
 * without one. Showing an alert blocks until its modal session ends, so a test sets up its click
 * beforehand: a timer fires inside the session, presses a button, and the blocked call returns.
 * Alerts shown through OLAlertHandler are found by polling its current controller; tests that run
 * a controller of their own aim a single-shot timer at it. What can be read only while the alert
 * is up is copied into locals there and compared after the call returns.
 */
#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertNotifications.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "BVUI/UI/Windows/OLWindowLevel.h"
#include "platform/OLNotificationCenter.h"

#include "../BVUI/ModalWatchdog.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {
// Acts on the innermost alert once the handler shows it, from a timer on the main
// thread, while the alert's modal session runs.
void whenAlertShows(std::function<void(OLAlertWindowController &)> action, int depth = 1)
{
    // On the heap, because this function returns before the alert is up. The callback disposes of
    // the timer once its action is due.
    auto *timer = new QTimer();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action = std::move(action), depth] {
        const auto controller = OLAlertHandler::currentController();
        // With depth 2 the outer alert, which runs at depth 1, is passed over until a second modal
        // session is open.
        if (!controller || !controller->window() || !controller->window()->isVisible() || OLModalSession::depth() < depth)
            return;
        // Stopped before the action runs, since the action may open another alert whose event loop
        // would fire this timer again. deleteLater keeps the timer, and with it the captured
        // action, alive while this callback is still running.
        timer->stop();
        timer->deleteLater();
        action(*controller);
    });
    timer->start();
}

// Records the alert notifications together with what the window looked like then.
struct NotificationLog {
    std::vector<QString> entries;
    // Declared after entries, so both guards are destroyed before the vector their callback
    // appends to.
    OLObserverGuard showing;
    OLObserverGuard hiding;
    NotificationLog()
    {
        // The callback holds this object's address, so a log has to stay where it was built.
        auto record = [this](const OLNotification &n) {
            const auto controller = OLAlertHandler::currentController();
            // "hidden" also covers the case where the handler has no current controller or the
            // controller has no window.
            const bool visible = controller && controller->window() && controller->window()->isVisible();
            entries.push_back(n.name + (visible ? QStringLiteral(" visible") : QStringLiteral(" hidden")));
        };
        showing = OLObserverGuard(
            OLNotificationCenter::defaultCenter().addObserver(QString::fromLatin1(kNotificationShowingModalAlert), record));
        hiding = OLObserverGuard(
            OLNotificationCenter::defaultCenter().addObserver(QString::fromLatin1(kNotificationHideModalAlert), record));
    }
};
} // namespace

// Runs one alert per title list and compares which buttons show, their texts and the answer. For
// {"Yes", "No"} the third button is hidden, the second is clicked and the call returns 1.
TEST(AlertHandler, answersIndexOfPressedButton)
{
    ModalWatchdog watchdog;
    struct Case {
        QStringList titles;
        std::vector<bool> shown;
        int press;
    } cases[] = {
        {{"Ok"}, {true, false, false}, 0},
        {{"Yes", "No"}, {true, true, false}, 1},
        {{"A", "B", "C", "D"}, {true, true, true}, 2}, // a fourth title is ignored
    };
    for (const Case &c : cases) {
        std::vector<bool> shown;
        QStringList texts;
        // Capturing locals by reference works because showAlert below does not return until this
        // click has ended the run.
        whenAlertShows([&](OLAlertWindowController &alert) {
            OLButton *buttons[] = {alert.button1(), alert.button2(), alert.button3()};
            for (OLButton *b : buttons) {
                shown.push_back(b->isVisible());
                if (b->isVisible())
                    texts << b->text();
            }
            buttons[c.press]->click();
        });
        EXPECT_EQ(OLAlertHandler::showAlert(QStringLiteral("Brevano web"), QStringLiteral("Continue?"), c.titles), c.press);
        EXPECT_EQ(shown, c.shown);
        // mid(0, 3) caps the expected texts as the alert does: A, B, C, D gives A, B, C, while
        // shorter lists stay whole.
        EXPECT_EQ(texts, c.titles.mid(0, 3));
        EXPECT_EQ(OLAlertHandler::currentController(), nullptr);
    }
}

TEST(AlertHandler, simpleAlertOffersOneOkButton)
{
    ModalWatchdog watchdog;
    NotificationLog log;
    QStringList visibleTitles;
    QString windowTitle;
    int level = 0;
    // Title and level are read here, during the run, because the handler has no current controller
    // once showAlert returns.
    whenAlertShows([&](OLAlertWindowController &alert) {
        for (OLButton *b : {alert.button1(), alert.button2(), alert.button3()})
            if (b->isVisible())
                visibleTitles << b->text();
        windowTitle = alert.window()->windowTitle();
        level = OLWindowLevel::level(alert.window());
        alert.button1()->click();
    });
    OLAlertHandler::showAlert(QStringLiteral("Brevano web for PowerPoint"), QStringLiteral("Saved."));
    EXPECT_EQ(visibleTitles, QStringList{QStringLiteral("Ok")});
    EXPECT_EQ(windowTitle, QStringLiteral("Brevano web for PowerPoint"));
    EXPECT_EQ(level, OLWindowLevel::popUpMenu);
    // Showing before the alert can be answered, hiding once its window has closed.
    EXPECT_EQ(log.entries, (std::vector<QString>{QStringLiteral("OLShowingModalAlertNotification visible"),
                                                 QStringLiteral("OLHideModalAlertNotification hidden")}));
}

TEST(AlertWindowController, windowLooksAndSuppressBox)
{
    ModalWatchdog watchdog;
    OLAlertWindowController alert;
    ASSERT_NE(alert.window(), nullptr);
    // -1 means no button has been pressed; a real answer starts at 0.
    EXPECT_EQ(alert.clickedButton(), -1);
    auto cellOf = [](OLButton *b) { return std::dynamic_pointer_cast<OLThemeButtonCell>(b->cell()); };
    EXPECT_TRUE(cellOf(alert.button1())->drawsBackground());
    EXPECT_FALSE(cellOf(alert.button2())->drawsBackground());
    EXPECT_FALSE(cellOf(alert.button3())->drawsBackground());

    alert.setAlertTitle(QStringLiteral("Brevano web"), QStringLiteral("Sign in?"), {QStringLiteral("Ok")},
                        QStringLiteral("Do not show this message again"));
    // The window is never shown in this test, so isVisible() would be false for every child.
    // isHidden() tells whether the box itself was hidden.
    EXPECT_FALSE(alert.suppressCheckbox()->isHidden());
    EXPECT_FALSE(alert.suppressed());
    EXPECT_EQ(alert.suppressCheckboxTopConstraint(), 20);
    EXPECT_EQ(alert.suppressCheckboxHeightConstraint(), 14);
    // Checked by hand so that the refill below has a set state to clear.
    alert.suppressCheckbox()->setChecked(true);
    EXPECT_TRUE(alert.suppressed());

    // Filling the same controller again starts the box off.
    alert.setAlertTitle(QStringLiteral("Brevano web"), QStringLiteral("Again?"), {QStringLiteral("Ok")},
                        QStringLiteral("Do not show this message again"));
    EXPECT_FALSE(alert.suppressed());

    // Without a label the box is hidden and takes no space.
    alert.setAlertTitle(QStringLiteral("Brevano web"), QStringLiteral("No box"), {QStringLiteral("Ok")}, std::nullopt);
    EXPECT_TRUE(alert.suppressCheckbox()->isHidden());
    EXPECT_EQ(alert.suppressCheckboxTopConstraint(), 0);
    EXPECT_EQ(alert.suppressCheckboxHeightConstraint(), 0);
    EXPECT_EQ(alert.suppressCheckbox()->height(), 0);
}

TEST(AlertWindowController, suppressResultAfterModalRun)
{
    ModalWatchdog watchdog;
    OLAlertWindowController alert;
    alert.setAlertTitle(QStringLiteral("Brevano web"), QStringLiteral("Remember me?"),
                        {QStringLiteral("Yes"), QStringLiteral("No")}, QStringLiteral("Do not show this message again"));
    // The alert is the timer's context: should the run end first, nothing fires into a
    // test that has returned.
    QTimer::singleShot(10, &alert, [&] {
        // The box comes first, because the button click ends the modal run.
        alert.suppressCheckbox()->click();
        alert.button2()->click();
    });
    alert.showModalAlert();
    // Index and box state stay readable on the controller after its window has gone.
    EXPECT_EQ(alert.clickedButton(), 1);
    EXPECT_TRUE(alert.suppressed());
    EXPECT_FALSE(alert.window()->isVisible());
}

TEST(AlertWindowController, endsWithoutAnswer)
{
    ModalWatchdog watchdog;
    // No window: returns at once, posts nothing.
    {
        NotificationLog log;
        OLAlertWindowController alert{OLAlertWindowController::WithoutWindow{}};
        alert.setAlertTitle(QStringLiteral("t"), QStringLiteral("m"), {QStringLiteral("Ok")}, std::nullopt);
        alert.showModalAlert();
        EXPECT_EQ(alert.clickedButton(), -1);
        EXPECT_TRUE(log.entries.empty());
    }
    // Closed by other means: -1, the session ends, and the hide notice still comes.
    {
        NotificationLog log;
        whenAlertShows([](OLAlertWindowController &alert) { alert.window()->close(); });
        EXPECT_EQ(OLAlertHandler::showAlert(QStringLiteral("t"), QStringLiteral("m"), {QStringLiteral("Ok")}), -1);
        // Stops the test here if an entry is missing, since the next line indexes the second one.
        ASSERT_EQ(log.entries.size(), 2u);
        EXPECT_TRUE(log.entries[1].startsWith(QStringLiteral("OLHideModalAlertNotification")));
    }
    // A sender that is not one of the buttons leaves the index unchanged.
    {
        OLAlertWindowController alert;
        alert.setAlertTitle(QStringLiteral("t"), QStringLiteral("m"), {QStringLiteral("Ok")}, std::nullopt);
        // The run must still end, or showModalAlert below would not return; only the index stays
        // at -1.
        QTimer::singleShot(10, &alert, [&] { alert.buttonClicked(nullptr); });
        alert.showModalAlert();
        EXPECT_EQ(alert.clickedButton(), -1);
    }
}

// The inner showAlert blocks inside the outer alert's timer callback. The second timer waits for
// depth 2 and clicks B, so the inner call returns 1; a later timer clicks X and the outer call
// returns 0.
TEST(AlertHandler, nestedAlertsAnswerTheirOwnCaller)
{
    ModalWatchdog watchdog;
    // -2 is neither a button index nor the -1 of an unanswered alert, so it shows up if the inner
    // call never stored its result.
    int innerAnswer = -2;
    whenAlertShows([&](OLAlertWindowController &outer) {
        OLAlertWindowController *outerAlert = &outer;
        // Inner alert opened from main-queue work while the outer one runs.
        whenAlertShows(
            [outerAlert](OLAlertWindowController &inner) {
                EXPECT_NE(&inner, outerAlert);
                inner.button2()->click();
                // The outer click comes from a later timer event, not from within the handling of
                // the inner click.
                QTimer::singleShot(10, [outerAlert] { outerAlert->button1()->click(); });
            },
            2);
        innerAnswer =
            OLAlertHandler::showAlert(QStringLiteral("inner"), QStringLiteral("m"), {QStringLiteral("A"), QStringLiteral("B")});
    });
    const int outerAnswer =
        OLAlertHandler::showAlert(QStringLiteral("outer"), QStringLiteral("m"), {QStringLiteral("X"), QStringLiteral("Y")});
    EXPECT_EQ(innerAnswer, 1);
    EXPECT_EQ(outerAnswer, 0);
    // Both sessions must have been closed, or the depth would stay above 0.
    EXPECT_EQ(OLModalSession::depth(), 0);
}

// The level and the stay-on-top flag come from construction alone; the window is neither shown nor
// filled.
TEST(AlertWindow, floatsAtPopUpMenuLevel)
{
    OLAlertWindow window;
    EXPECT_EQ(OLWindowLevel::level(&window), OLWindowLevel::popUpMenu);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
