/*
 * Checks how the clicker settings page mirrors the clicker link: its state, its receivers and the
 * stored on/off preference. The fixture creates a real link controller on a free local port,
 * records the state at each change notification, and feeds receiver lists straight into the
 * controller's server object. Tests set the state and receivers first and then build a page, or
 * build the page first and watch it follow. The link is stopped and its observer dropped before
 * the base fixture is torn down. A separate test checks the geometry of the receiver table's
 * column titles.
 */
#include "SettingsPageTestSupport.h"

#include "BVClikra/Clikra/Messages/Status/OLCKControlStatus.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "BVSettings/Settings/UI/OLReceiverChannelTableCellView.h"
#include "BVSettings/Settings/UI/OLReceiverTableHeaderCell.h"
#include "BVSettings/Settings/ViewControllers/OLClickerSettingsViewController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsNotifications.h"
#include "platform/OLPreferences.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTcpServer>

#include <QDir>

#include <thread>

namespace {

using Page = OLClickerSettingsViewController;

const QString kDisconnectedText =
    QStringLiteral("Clicker support has been disconnected. Please disable and then enable to reconnect.");

class ClickerSettingsPage : public SettingsPageTest {
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        // The link listens on the port of the preferences: a free one, so tests never collide.
        QTcpServer probe;
        // Port 0 lets the system choose a free port. The number is read while the probe still
        // listens, since a closed server reports 0, and the probe is closed afterwards so the link
        // can bind to that port.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        OLClikraController::standardPreferences()->setValue(OLClikraController::kClikraPortKey, probe.serverPort());
        probe.close();
        clikra = OLClikraController::create();
        // The callback reads the state from the controller when the notification arrives. It
        // captures the fixture, so the guard must not outlive it.
        states = std::make_unique<OLObserverGuard>(OLNotificationCenter::defaultCenter().addObserver(
            kNotificationClikraStateChanged, [this](const OLNotification &) { seenStates.push_back(clikra->state()); }));
    }
    void TearDown() override
    {
        // A failed assertion in SetUp returns before the controller exists, and TearDown still
        // runs, hence the check. Stopping comes before the observer is dropped, so a state change
        // caused by the stop still finds a live fixture.
        if (clikra)
            clikra->stopClikra();
        states.reset();
        SettingsPageTest::TearDown();
    }
    std::unique_ptr<Page> makePage() { return std::make_unique<Page>(nullptr, controller, clikra); }
    // Hands the server object a status as if one had been received, so no clicker hardware or
    // network traffic is needed. The list replaces the earlier one: reporting one receiver after
    // three leaves one row.
    void reportReceivers(const QList<std::pair<QString, qint64>> &list)
    {
        auto status = std::make_shared<OLCKControlStatus>();
        QList<OLCKReceiver> receivers;
        for (const auto &[serial, channel] : list) {
            OLCKReceiver receiver;
            receiver.serialNumber = serial;
            receiver.channel = channel;
            receivers.append(receiver);
        }
        status->setReceivers(receivers);
        clikra->clikraServer()->receivedControlStatus(status);
    }
    // The texts shown, in the order error, warning, message ("" when hidden).
    static QStringList shownTexts(Page &page)
    {
        QStringList texts;
        // isHidden() is used because it tells whether the label itself was hidden; isVisible()
        // would be false for labels on a page that was never shown.
        for (QLabel *label : {page.errorTextField(), page.warningTextField(), page.messageTextField()})
            texts << (label->isHidden() ? QString() : label->text());
        return texts;
    }

    OLClikraControllerPtr clikra;
    std::unique_ptr<OLObserverGuard> states;
    std::vector<OLClikraState> seenStates;
};

} // namespace

TEST_F(ClickerSettingsPage, ShowsHowTheLinkStands)
{
    struct Case {
        bool supportsClickers;
        OLClikraState state;
        int receivers;
        QStringList texts;
        bool listShown;
    };
    // The first row shows that the preference outranks the link: connected with two receivers, yet
    // no text and no list while clickers are off. The two connected rows differ in the receiver
    // count alone, which decides between the list and the warning.
    const Case cases[] = {
        {false, OLClikraState::connected, 2, {"", "", ""}, false},
        {true, OLClikraState::connecting, 0, {"", "", "Connecting..."}, false},
        {true, OLClikraState::connected, 3, {"", "", ""}, true},
        {true, OLClikraState::connected, 0, {"", "No receivers detected", ""}, false},
        {true, OLClikraState::disconnected, 0, {kDisconnectedText, "", ""}, false},
        {true, OLClikraState::mobileResponsesDisconnected, 0, {kDisconnectedText, "", ""}, false},
        {true, OLClikraState::notConnected, 0, {"Unable to connect", "", ""}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.state));
        memory->setBool(c.supportsClickers, kSupportsClickersKey);
        QList<std::pair<QString, qint64>> receivers;
        // Serial numbers and channels count up together: SN0 on 41, SN1 on 42, SN2 on 43.
        for (int i = 0; i < c.receivers; ++i)
            receivers.append({QStringLiteral("SN%1").arg(i), 41 + i});
        // The receivers and the state are in place before the page is built, so this covers what a
        // page shows on opening, not how it follows changes.
        reportReceivers(receivers);
        clikra->setState(c.state);
        auto page = makePage();
        EXPECT_EQ(isChecked(page.get(), "enableClickerYesRadioButton"), c.supportsClickers);
        EXPECT_EQ(isChecked(page.get(), "enableClickerNoRadioButton"), !c.supportsClickers);
        EXPECT_EQ(shownTexts(*page), c.texts);
        EXPECT_EQ(!page->receiverScrollView()->isHidden(), c.listShown);
        EXPECT_EQ(!page->receiverHeaderView()->isHidden(), c.listShown);
        if (c.listShown) {
            EXPECT_GT(page->receiverHeaderView()->sizeHint().height(), 16) << "the column titles take room";
        }
        if (c.supportsClickers && (c.state == OLClikraState::connecting || c.state == OLClikraState::connected)) {
            page->resize(560, 320);
            page->show();
            spinFor(20);
            // The connected state occurs with and without receivers, so the count has to be part
            // of the choice; otherwise the second picture would overwrite the first.
            const char *state = c.state == OLClikraState::connecting ? "connecting" : (c.receivers ? "receivers" : "noReceivers");
            const QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR) + QStringLiteral("/windows");
            QDir().mkpath(folder);
            EXPECT_TRUE(page->grab().save(folder + QStringLiteral("/OLClickerSettingsViewController-%1.png").arg(QLatin1String(state))));
        }
    }
}

TEST_F(ClickerSettingsPage, ListsEveryReceiverWithItsChannelAndFollowsStatuses)
{
    memory->setBool(true, kSupportsClickersKey);
    clikra->setState(OLClikraState::connected);
    auto page = makePage();
    // Connected but nothing reported yet, so the rows below can come from the status alone.
    EXPECT_EQ(page->receiverTableView()->rowCount(), 0);

    reportReceivers({{QStringLiteral("A1"), 41}, {QStringLiteral("B2"), 42}, {QStringLiteral("C3"), 43}});
    // 27 for each row: three receivers give 81, and the single receiver further down gives 27.
    EXPECT_EQ(page->receiverScrollViewHeight(), 81);
    EXPECT_EQ(page->numberOfRows(), 3);
    ASSERT_EQ(page->receiverTableView()->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        // Rebuilds the serial number from the row: row 1 takes "B" from "ABC" and appends 2,
        // giving "B2". This also proves that the rows keep the order of the report.
        EXPECT_EQ(page->receiverTableView()->item(row, 0)->text(), QStringLiteral("ABC").mid(row, 1) + QString::number(row + 1));
        auto *cell = qobject_cast<OLReceiverChannelTableCellView *>(page->receiverTableView()->cellWidget(row, 1));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->channelPopUpButton()->currentData().toInt(), 41 + row);
    }

    // A later status with fewer receivers shrinks the list on its next reload.
    reportReceivers({{QStringLiteral("A1"), 7}});
    EXPECT_EQ(page->receiverTableView()->rowCount(), 1);
    EXPECT_EQ(page->receiverScrollViewHeight(), 27);
}

TEST_F(ClickerSettingsPage, SwitchingStoresOnlyChangesAndStartsOrStopsTheLinkEveryTime)
{
    memory->setBool(false, kSupportsClickersKey);
    auto page = makePage();
    page->enableClickerYesRadioButton()->click();
    EXPECT_TRUE(memory->boolForKey(kSupportsClickersKey));
    // The recorded states are checked for emptiness first, since front() on an empty vector is
    // undefined. The first one is compared because the attempt may already have moved on to
    // another state.
    ASSERT_FALSE(seenStates.empty());
    EXPECT_EQ(seenStates.front(), OLClikraState::connecting);

    // Clicking on again still asks the link to start.
    seenStates.clear();
    // The button is already checked, so Qt emits clicked but not toggled. Starting the link
    // therefore has to depend on the click, not on a change of the button.
    page->enableClickerYesRadioButton()->click();
    ASSERT_FALSE(seenStates.empty());
    EXPECT_EQ(seenStates.front(), OLClikraState::connecting);

    page->enableClickerNoRadioButton()->click();
    EXPECT_FALSE(memory->boolForKey(kSupportsClickersKey));
    // Two exclusions instead of one exact state: what counts here is that the link is neither up
    // nor coming up.
    EXPECT_NE(clikra->state(), OLClikraState::connecting);
    EXPECT_NE(clikra->state(), OLClikraState::connected);
    EXPECT_EQ(shownTexts(*page), (QStringList{"", "", ""}));
    EXPECT_TRUE(page->receiverScrollView()->isHidden());
}

TEST_F(ClickerSettingsPage, StateChangesFromAnotherThreadReachThePageOnTheMainThread)
{
    memory->setBool(true, kSupportsClickersKey);
    clikra->setState(OLClikraState::connecting);
    auto page = makePage();
    std::thread worker([this] { clikra->setState(OLClikraState::notConnected); });
    worker.join();
    // Joining the worker means that the state is set, not that the page has been redrawn. The page
    // is updated on the main thread, so the text is polled for up to two seconds.
    EXPECT_TRUE(waitFor([&] { return shownTexts(*page).first() == QStringLiteral("Unable to connect"); }, 2000));

    // The settings window's clicker reset redraws at once.
    memory->setBool(false, kSupportsClickersKey);
    OLNotificationCenter::defaultCenter().post(kNotificationClickerSettingsReset);
    // Checked right after the post with no waiting, because a notification posted on the main
    // thread is handled before post returns.
    EXPECT_TRUE(isChecked(page.get(), "enableClickerNoRadioButton"));
}

TEST(ReceiverTableHeaderCell, TitleIsInsetFromItsSideAndCentredVertically)
{
    const QRectF frame(10, 0, 100, 30);
    const QSizeF measured(40, 18);
    // The title is moved 8 inwards from its side: 10 + 8 = 18 on the left, 10 - 8 = 2 on the
    // right. Vertically it starts at (30 - 18) / 2 = 6. The frame's size is kept, and a centred
    // title gets the same rectangle as a left-aligned one.
    EXPECT_EQ(OLReceiverTableHeaderCell::titleDrawingRect(frame, measured, Qt::AlignLeft), QRectF(18, 6, 100, 30));
    EXPECT_EQ(OLReceiverTableHeaderCell::titleDrawingRect(frame, measured, Qt::AlignRight), QRectF(2, 6, 100, 30));
    EXPECT_EQ(OLReceiverTableHeaderCell::titleDrawingRect(frame, measured, Qt::AlignCenter), QRectF(18, 6, 100, 30));
}
