/*
 * Drives the settings window the way a user does, by choosing tabs, typing, and clicking Save,
 * Reset and Close, in each of its three modes. The fixture swaps the base fixture's memory-backed
 * controller for one on a preferences domain, so tests can compare what is stored before and after
 * an action. Notification recorders show which reset or save was announced. The mode is a static
 * setting read when a window is made, so it is set before each window and put back at the end. The
 * last tests run the window modally and measure its layout page by page.
 */
#include "SettingsPageTestSupport.h"

#include "BVClikra/Clikra/OLClikraController.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "BVSettings/Settings/SettingStorageObjects/OLSettingStorage.h"
#include "BVSettings/Settings/ViewControllers/OLPollingSettingsContainerViewController.h"
#include "BVSettings/Settings/ViewControllers/OLPowerPointPollingSettingsViewController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsNotifications.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsViewController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsWindowController.h"
#include "BVSettings/Settings/ViewControllers/OLZephylPollingSettingsViewController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLSegmentedControl.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "platform/OLPreferences.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTimer>

namespace {

// Settings in this test's own preferences domain, so stored values and registered
// defaults stay apart as in the product.
class SettingsWindow : public SettingsPageTest {
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        // Replaces the controller made by the base set-up, which still runs first because it
        // clears the account.
        controller = std::make_shared<OLSettingsController>();
        controller->setSettingsGroup(testDomainName());
        controller->registerDefaults();
        prefs = controller->userDefaultsObject();
        ASSERT_TRUE(prefs);
        // Listening on port 0 lets the system pick a free port. The number is saved for the link
        // and the probe closed so that the link can bind it, which keeps tests from clashing over
        // one fixed port.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        OLClikraController::standardPreferences()->setValue(OLClikraController::kClikraPortKey, probe.serverPort());
        probe.close();
        clikra = OLClikraController::create();
    }
    void TearDown() override
    {
        clikra->stopClikra();
        // The mode is static and would carry over into the next test.
        OLSettingsViewController::setSettingsMode(OLSettingsMode::zephyl);
        SettingsPageTest::TearDown();
    }
    std::unique_ptr<OLSettingsViewController> makeWindow(OLSettingsMode mode)
    {
        // The mode has to be set first, since the window reads it while being built.
        OLSettingsViewController::setSettingsMode(mode);
        return std::make_unique<OLSettingsViewController>(nullptr, controller, clikra);
    }
    // A snapshot of the stored values alone, without registered defaults, so that two of them can
    // be compared to prove that nothing was written.
    QVariantMap stored() const
    {
        QVariantMap values;
        for (const QString &key : prefs->storedKeys())
            values.insert(key, prefs->storedValue(key));
        return values;
    }

    std::shared_ptr<OLPreferences> prefs;
    OLClikraControllerPtr clikra;
};

} // namespace

TEST_F(SettingsWindow, ModeDecidesThePollingPageAndTheFirstSegment)
{
    struct Case {
        OLSettingsMode mode;
        const char *pageName;
        int segment;
    };
    const Case cases[] = {
        {OLSettingsMode::powerPoint, "powerPointPollingSettings", 0},
        {OLSettingsMode::zephyl, "zephylPollingSettings", 0},
        {OLSettingsMode::dashboard, nullptr, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        auto window = makeWindow(c.mode);
        QWidget *page = window->pollingContainer()->page();
        // Dashboard has no polling page: the missing page and the null name both turn into empty
        // strings, which compare equal.
        EXPECT_EQ(page ? page->objectName() : QString(), QString::fromLatin1(c.pageName));
        EXPECT_EQ(window->segmentedControl()->cell().selectedSegment(), c.segment);
        EXPECT_EQ(window->tabView()->currentIndex(), c.segment);
        // The mode is read when a window is made: changing it later leaves this one alone.
        OLSettingsViewController::setSettingsMode(OLSettingsMode::powerPoint);
        // In the first case the mode set here is the one already in use, so the check says
        // something only for the other two.
        EXPECT_EQ(window->mode(), c.mode);
    }
    // Close and Reset draw no fill; Save keeps it.
    auto window = makeWindow(OLSettingsMode::zephyl);
    // drawsBackground belongs to the theme cell, so the cell has to be cast to that type first.
    const auto cellOf = [](OLButton *b) { return std::dynamic_pointer_cast<OLThemeButtonCell>(b->cell()); };
    EXPECT_FALSE(cellOf(window->closeButton())->drawsBackground());
    EXPECT_FALSE(cellOf(window->resetToDefaultsButton())->drawsBackground());
    EXPECT_TRUE(cellOf(window->saveButton())->drawsBackground());
}

TEST_F(SettingsWindow, DashboardNeverShowsOrResetsThePollingSegment)
{
    auto window = makeWindow(OLSettingsMode::dashboard);
    EXPECT_TRUE(window->segmentedControl()->cell().label(0).isEmpty());
    // Segment 0 is tried both ways, through the control's change handler and through the tab call
    // below; each must leave control and page on segment 1.
    window->segmentedControlChanged(0);
    window->selectSettingsTab(OLSettingsTab::polling);
    EXPECT_EQ(window->tabView()->currentIndex(), 1);
    EXPECT_EQ(window->segmentedControl()->cell().selectedSegment(), 1);

    window->selectSettingsTab(OLSettingsTab::admin);
    EXPECT_EQ(window->tabView()->currentIndex(), 2);
    // 3 lies past the last tab, so the conversion gives nothing instead of some tab.
    EXPECT_FALSE(fromRawValueSettingsTab(3).has_value());
    EXPECT_EQ(fromRawValueSettingsTab(1), OLSettingsTab::clickers);
}

TEST_F(SettingsWindow, ResetsAreBySegmentAndPollingResetThenCloseStoresNothing)
{
    NotificationRecorder powerPoint(kNotificationPowerPointSettingsReset);
    NotificationRecorder zephyl(kNotificationZephylSettingsReset);
    NotificationRecorder admin(kNotificationAdminSettingsReset);
    NotificationRecorder clicker(kNotificationClickerSettingsReset);

    // Both values are stored up front so that a reset has something it could wrongly overwrite:
    // the page must go from 15 to 60 while 15 stays stored.
    prefs->setValue(kResultsDisplayKey, QStringLiteral("HIDE"));
    prefs->setValue(kCountdownTimeKey, 15);
    const QVariantMap before = stored();

    auto window = makeWindow(OLSettingsMode::powerPoint);
    window->show();
    click(window.get(), "resetToDefaultsButton");
    ASSERT_EQ(powerPoint.count(), 1u);
    ASSERT_TRUE(powerPoint.lastSettings());
    // The post carries settings that already read the default 60, although the preferences still
    // hold 15.
    EXPECT_EQ(powerPoint.lastSettings()->countdownTime(), 60);
    auto *page = find<QLineEdit>(window.get(), "countdownTimeTextField");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->text(), QStringLiteral("60"));

    // The same button now acts on the admin tab and posts that tab's notification instead.
    window->selectSettingsTab(OLSettingsTab::admin);
    click(window.get(), "resetToDefaultsButton");
    ASSERT_EQ(admin.count(), 1u);
    EXPECT_TRUE(admin.lastSettings() && admin.lastSettings()->autoUpdateCheck());

    click(window.get(), "closeButton");
    EXPECT_FALSE(window->isVisible());
    // Close drops what the two resets put into the pages, so the stored values are just as they
    // were.
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(zephyl.count(), 0u);
    EXPECT_EQ(clicker.count(), 0u);

    // Same button and same segment, but in this mode the zephyl notification is posted and the
    // PowerPoint count stays at 1.
    auto zephylWindow = makeWindow(OLSettingsMode::zephyl);
    click(zephylWindow.get(), "resetToDefaultsButton");
    EXPECT_EQ(zephyl.count(), 1u);
    EXPECT_EQ(powerPoint.count(), 1u);
}

TEST_F(SettingsWindow, SaveEndsEditingPostsSavedAndClosesWhileSignedOut)
{
    NotificationRecorder saved(kNotificationSettingsSaved);
    auto window = makeWindow(OLSettingsMode::zephyl);
    window->show();
    // No one is signed in after set-up, so the warning shows. isHidden reports the widget's own
    // state, whatever its parents do.
    EXPECT_FALSE(window->offlineWarning()->isHidden());

    auto *field = find<QLineEdit>(window.get(), "countdownTimeTextField");
    ASSERT_TRUE(field);
    field->setFocus();
    // Typed, not yet ended: Save ends the editing before the pages store.
    field->setText(QStringLiteral("0"));
    click(window.get(), "saveButton");
    EXPECT_EQ(saved.count(), 1u);
    // The typed 0 is stored as 1, so the lower limit was applied when the editing ended, before
    // the value was stored.
    EXPECT_EQ(prefs->storedValue(kZephylCountdownTimeKey).toLongLong(), 1);
    EXPECT_FALSE(window->isVisible());

    // Values equal to their defaults are not written.
    EXPECT_FALSE(prefs->hasStoredValue(kZephylDefaultAnswerChoicesKey));

    ASSERT_NO_FATAL_FAILURE(signIn());
    auto signedIn = makeWindow(OLSettingsMode::zephyl);
    signedIn->show();
    EXPECT_TRUE(signedIn->offlineWarning()->isHidden());
}

TEST_F(SettingsWindow, ClickerResetRemovesTheStoredSwitchAndStartsTheLinkOnlyWhenItChanged)
{
    std::vector<OLClikraState> states;
    // The state is read from the link at the moment of each post, so the list keeps the order in
    // which states were passed through.
    OLObserverGuard guard(OLNotificationCenter::defaultCenter().addObserver(
        kNotificationClikraStateChanged, [&](const OLNotification &) { states.push_back(clikra->state()); }));
    NotificationRecorder clicker(kNotificationClickerSettingsReset);

    struct Case {
        std::optional<bool> stored;
        bool started;
    };
    // The registered default is true. Removing a stored false therefore turns the switch from off
    // to on and starts the link, while removing a stored true, or having nothing stored, leaves it
    // on and starts nothing.
    const Case cases[] = {{false, true}, {true, false}, {std::nullopt, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored ? (*c.stored ? "stored true" : "stored false") : "not stored");
        if (c.stored)
            prefs->setValue(kSupportsClickersKey, *c.stored);
        else
            prefs->remove(kSupportsClickersKey);
        auto window = makeWindow(OLSettingsMode::powerPoint);
        window->selectSettingsTab(OLSettingsTab::clickers);
        // Cleared after the window is made and the tab chosen, so only states caused by the reset
        // are judged.
        states.clear();
        // The recorder lives across all three cases, so each one compares with the count it
        // started from.
        const std::size_t resets = clicker.count();
        click(window.get(), "resetToDefaultsButton");
        EXPECT_FALSE(prefs->hasStoredValue(kSupportsClickersKey));
        // A start shows as connecting being the first state recorded; an empty list means the link
        // was left alone.
        EXPECT_EQ(!states.empty() && states.front() == OLClikraState::connecting, c.started);
        EXPECT_EQ(clicker.count(), resets + 1);
        auto *on = find<QAbstractButton>(window.get(), "enableClickerYesRadioButton");
        EXPECT_TRUE(on && on->isChecked());
        // Stops a link started by this case so that the next one does not begin with it running.
        clikra->stopClikra();
    }
}

TEST_F(SettingsWindow, RunsModallyOnTheRequestedTabUntilClosed)
{
    OLSettingsViewController::setSettingsMode(OLSettingsMode::powerPoint);
    // The tab asked for wins over the mode: PowerPoint alone would open on segment 0, but the
    // window starts on 1.
    OLSettingsWindowController windowController(OLSettingsTab::clickers, controller, clikra);
    auto *content = windowController.contentViewController();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->segmentedControl()->cell().selectedSegment(), 1);
    EXPECT_EQ(content->tabView()->currentIndex(), 1);

    bool sawModal = false;
    // runModal blocks until the window closes, so the closing click is queued beforehand and fires
    // once the modal loop runs. With content as its context, the timer is dropped if content is
    // destroyed first.
    QTimer::singleShot(0, content, [&] {
        sawModal = windowController.window()->isVisible();
        content->closeButton()->click();
    });
    windowController.runModal();
    EXPECT_TRUE(sawModal);
    EXPECT_FALSE(windowController.window()->isVisible());
}

namespace {
// Saves a picture of the widget when an output folder is configured and does nothing otherwise;
// the layout checks of the test below run either way.
void renderWindow(QWidget *widget, const QString &name)
{
#ifdef BV_TEST_OUTPUT_DIR
    const QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR) + QStringLiteral("/windows");
    QDir().mkpath(folder);
    widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
#else
    (void)widget;
    (void)name;
#endif
}
} // namespace

TEST_F(SettingsWindow, RendersEveryPageInEveryMode)
{
    const struct {
        OLSettingsMode mode;
        const char *modeName;
    } modes[] = {
        {OLSettingsMode::powerPoint, "powerPoint"}, {OLSettingsMode::zephyl, "zephyl"}, {OLSettingsMode::dashboard, "dashboard"}};
    const struct {
        OLSettingsTab tab;
        const char *tabName;
    } tabs[] = {{OLSettingsTab::polling, "polling"}, {OLSettingsTab::clickers, "clickers"}, {OLSettingsTab::admin, "admin"}};
    for (const auto &m : modes) {
        OLSettingsViewController::setSettingsMode(m.mode);
        // With no tab requested the mode decides the opening one; the loop then selects each tab
        // itself.
        OLSettingsWindowController windowController(std::nullopt, controller, clikra);
        QWidget *window = windowController.window();
        window->show();
        for (const auto &t : tabs) {
            // The polling tab cannot be selected in this mode, so the loop would measure the
            // clicker page under the wrong name.
            if (m.mode == OLSettingsMode::dashboard && t.tab == OLSettingsTab::polling)
                continue;
            SCOPED_TRACE(std::string(m.modeName) + "-" + t.tabName);
            auto *content = windowController.contentViewController();
            content->selectSettingsTab(t.tab);
            // Gives the event loop a moment to lay out the new page before it is grabbed and
            // measured.
            spinFor(20);
            const QString name =
                QStringLiteral("OLSettingsViewController-%1-%2").arg(QLatin1String(m.modeName), QLatin1String(t.tabName));
            renderWindow(window, name);
            // A scrolling page is also rendered whole, as it shows when scrolled through.
            for (QScrollArea *scroll :
                 content->tabView()->currentWidget()->findChildren<QScrollArea *>(QStringLiteral("scrollView")))
                if (scroll->isVisible() && scroll->widget())
                    renderWindow(scroll->widget(), name + QStringLiteral("-scrolled"));
            // At the default size every button shows its whole title on one line, inside
            // the window.
            for (OLButton *button : {content->resetToDefaultsButton(), content->closeButton(), content->saveButton()}) {
                SCOPED_TRACE(button->text().toStdString());
                const auto cell = std::dynamic_pointer_cast<OLThemeButtonCell>(button->cell());
                ASSERT_TRUE(cell);
                // The title is measured in the cell's own font, since the widget's font may be
                // another one and give a width that does not match.
                const QFontMetricsF metrics(cell->titleFont());
                EXPECT_LE(metrics.horizontalAdvance(button->text()), button->width());
                EXPECT_LE(metrics.height(), button->height());
                // The button's position is relative to its parent, so it is mapped to window
                // coordinates before the bounds check. On failure the bottom edge is printed, to
                // show how far down the button reaches.
                const QRect inWindow(button->mapTo(window, QPoint(0, 0)), button->size());
                EXPECT_TRUE(window->rect().contains(inWindow)) << inWindow.y() + inWindow.height();
            }
            // The warning has to fit inside the window on every tab as well.
            EXPECT_TRUE(window->rect().contains(
                QRect(content->offlineWarning()->mapTo(window, QPoint(0, 0)), content->offlineWarning()->size())));
        }
        if (m.mode == OLSettingsMode::dashboard) {
            // The hidden polling segment takes no width, and a click at its place picks
            // the clicker segment next to it, never the polling one.
            auto *control = windowController.contentViewController()->segmentedControl();
            EXPECT_EQ(control->cell().segmentFrame(0, QRectF(control->rect())).width(), 0);
            EXPECT_FALSE(control->cell().isEnabled(0));
            // Admin is selected first, so that ending on segment 1 can only come from the click.
            windowController.contentViewController()->selectSettingsTab(OLSettingsTab::admin);
            // One pixel in from the left edge, at half height, is where the polling segment would
            // begin if it had a width.
            const QPointF where(1, control->height() / 2.0);
            QMouseEvent press(QEvent::MouseButtonPress, where, control->mapToGlobal(where), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            // sendEvent delivers the press before it returns, so the selection can be checked at
            // once.
            QApplication::sendEvent(control, &press);
            EXPECT_EQ(control->cell().selectedSegment(), 1);
            EXPECT_EQ(windowController.contentViewController()->tabView()->currentIndex(), 1);
        }
        window->close();
    }
}
