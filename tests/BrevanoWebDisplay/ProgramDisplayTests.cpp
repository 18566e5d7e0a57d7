// The real "Brevano web" on an X server of the test's own, with a window manager,
// against the hosted stand-in: real input through XTest, pictures from the screen, and
// what the window manager made of each window. The presenter's own application is a
// small program of ours with a text field and a busy picture (bv_display_peer).
#include "ZephylProgramFixture.h"

#include "support/CaptureChecks.h"
#include "support/DisplaySession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <iostream>

#ifdef BW_PROGRAM

using namespace zephylprogram;
using namespace capturechecks;

namespace {

const QString kPeerWindow = QStringLiteral("peerWindow");
const QJsonObject kPeerField = byName(QStringLiteral("peerField"), kPeerWindow);

class ZephylOnDisplay : public ZephylProgram {
protected:
    void SetUp() override
    {
        ZephylProgram::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // No display is a failure: these tests are what shows the program on a real one.
        ASSERT_TRUE(display.start()) << display.error().toStdString();
    }

    // The presenter's application, in front and holding the keyboard (full screen, as a
    // slide show is, or maximised).
    void startPeer(bool fullScreen = false)
    {
        peer = std::make_unique<ProgramDriver>(QStringLiteral(BV_DISPLAY_PEER),
                                               fullScreen ? QStringList{QStringLiteral("--full-screen")} : QStringList{});
        display.addTo(peer->environment());
        ASSERT_TRUE(peer->start(kStartMs)) << peer->diagnostics();
        ASSERT_TRUE(peer->waitFor(byWindow(kPeerWindow), kWaitMs)) << peer->diagnostics();
        ASSERT_TRUE(waitFor([&] { return display.isViewable(winId(*peer, kPeerWindow)); }, kWaitMs));
        // The window manager may map a window without focusing it: the presenter clicks in.
        ASSERT_NO_FATAL_FAILURE(focusPeer());
        // What the screen shows without any window of ours, the peer in front (all of the
        // screen its own drawing, when full screen).
        if (fullScreen) {
            ASSERT_TRUE(waitFor([&] { return closeShare(display.grab(), peer->picture(byWindow(kPeerWindow))) > 0.95; }, kWaitMs));
        } else {
            ASSERT_TRUE(waitFor([&] { return isDrawnFully(display.grab()); }, kWaitMs));
        }
        m_withoutUs = display.grab();
    }

    // The peer's picture reaches every corner of the screen (its title bar included).
    static bool isDrawnFully(const QImage &screen)
    {
        return !screen.isNull() && screen.pixel(screen.width() - 2, 2) != screen.pixel(screen.width() - 2, screen.height() - 2);
    }

    // The program on this display, signed in, its dashboard shown.
    void startProgram(ProgramDriver &program)
    {
        display.addTo(program.environment());
        ASSERT_NO_FATAL_FAILURE(startSignedIn(program));
    }

    // The program started and in Zephyl mode with the bar at its idle size, then the
    // presenter back in their application.
    void startInZephylOverThePeer(ProgramDriver &program, QString *sessionId)
    {
        ASSERT_NO_FATAL_FAILURE(startProgram(program));
        ASSERT_NO_FATAL_FAILURE(enterZephyl(program, sessionId));
        ASSERT_NO_FATAL_FAILURE(waitForBarInPlace(program));
        ASSERT_NO_FATAL_FAILURE(focusPeer());
    }

    // The bar at its idle size, on the screen where the window manager put it.
    void waitForBarInPlace(ProgramDriver &program)
    {
        ASSERT_TRUE(waitForBarSize(program, QSize(565, 89))) << describe(barFrame(program));
        ASSERT_TRUE(waitFor([&] { return display.isViewable(winId(program, kBar)); }, kWaitMs));
        ASSERT_TRUE(waitFor([&] { return display.geometry(winId(program, kBar)) == barFrame(program); }, kWaitMs));
    }

    void focusPeer()
    {
        ASSERT_TRUE(clickOn(*peer, kPeerField)) << display.error().toStdString();
        ASSERT_TRUE(waitFor([&] { return display.activeWindow() == winId(*peer, kPeerWindow); }, kWaitMs))
            << "active " << display.activeWindow();
        ASSERT_TRUE(waitFor([&] { return peer->widget(kPeerField).value("focus").toBool(); }, kWaitMs));
    }

    // The bar drawn on the screen where it is, over whatever lies under it.
    bool barShown(ProgramDriver &program)
    {
        return closeShare(display.grab(barFrame(program)), program.picture(byWindow(kBar))) > 0.9;
    }

    static quint32 winId(ProgramDriver &program, const QString &window)
    {
        return quint32(program.widget(byWindow(window)).value("winId").toInteger());
    }

    static QRect frameOf(ProgramDriver &program, const QJsonObject &selector)
    {
        const QJsonArray g = program.widget(selector).value("geometry").toArray();
        return g.size() == 4 ? QRect(g[0].toInt(), g[1].toInt(), g[2].toInt(), g[3].toInt()) : QRect();
    }

    // Whether a window of the program comes on the screen where the window manager puts
    // it: a click before then lands on whatever lies there.
    bool isInPlace(ProgramDriver &program, const QString &window)
    {
        return waitFor([&] { return display.isViewable(winId(program, window)); }, kWaitMs)
               && waitFor([&] { return display.geometry(winId(program, window)) == frameOf(program, byWindow(window)); }, kWaitMs);
    }

    // A real click in the middle of a widget, once its window is in place.
    bool clickOn(ProgramDriver &program, const QJsonObject &selector, int button = 1)
    {
        const QString window = selector.value("window").toString();
        if (!window.isEmpty() && !isInPlace(program, window))
            return false;
        const QRect frame = frameOf(program, selector);
        return frame.isValid() && display.click(frame.center(), button);
    }

    // Clicks into a text field, types into it and waits until it shows `expected`.
    void typeInto(ProgramDriver &program, const QJsonObject &field, const QString &typed, const QString &expected)
    {
        ASSERT_TRUE(program.waitFor(field, kWaitMs)) << describe(field) << program.diagnostics();
        ASSERT_TRUE(clickOn(program, field)) << field.value("window").toString().toStdString() << " not in place; "
                                             << display.error().toStdString();
        // As a person would: typing once the field shows the caret.
        ASSERT_TRUE(waitFor([&] { return program.widget(field).value("focus").toBool(); }, kWaitMs))
            << describe(field) << " has no keyboard focus; active " << display.activeWindow();
        ASSERT_TRUE(display.key({QStringLiteral("ctrl+a")})) << display.error().toStdString();
        ASSERT_TRUE(display.type(typed)) << display.error().toStdString();
        EXPECT_TRUE(waitForText(program, field, expected, 10000))
            << describe(field) << ": \"" << text(program, field).toStdString() << "\"";
    }

    // Waits until an area of the screen shows the same for a fifth of a second (a web
    // page's renderer draws after the input has gone).
    bool screenSettles(const QRect &area)
    {
        QImage last = display.grab(area);
        QElapsedTimer still;
        still.start();
        return waitFor(
            [&] {
                const QImage now = display.grab(area);
                if (now != last) {
                    last = now;
                    still.restart();
                }
                return still.elapsed() >= 200;
            },
            kWaitMs);
    }

    // What lies under an area of the screen: the presenter's application as the screen
    // showed it before any window of ours came.
    QImage underneath(const QRect &area) const { return m_withoutUs.copy(area); }

    // The picture of an upload the stand-in received.
    QImage upload(int index)
    {
        const QJsonArray uploads = control("GET", "uploads").value("uploads").toArray();
        if (index >= uploads.size())
            return {};
        return QImage::fromData(QByteArray::fromBase64(uploads[index].toObject().value("dataBase64").toString().toLatin1()));
    }
    int uploadCount() { return int(control("GET", "uploads").value("uploads").toArray().size()); }

    void simulateKind(const QString &sessionId, const QString &kind)
    {
        const QJsonObject reply =
            control("POST", "polling/simulate", {{"sessionId", sessionId}, {"devices", 4}, {"join", true}, {"kind", kind}});
        ASSERT_TRUE(reply.contains("runId")) << describe(reply);
    }

    // Polls a question of the question menu, lets the participants answer, closes with a
    // real click and waits for the chart pane; then into correct-answer editing.
    void pollAndEditCorrectAnswers(ProgramDriver &program, const QString &sessionId, const QStringList &menuPath,
                                   const QString &kind, const QString &questionText)
    {
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu(program, "dropDownButton", menuPath));
        ASSERT_TRUE(waitForOpenQuestion(sessionId, questionText)) << describe(session(sessionId));
        ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));
        // The gateway's record of the polled question, which the editing fetches.
        const QJsonObject open = session(sessionId).value("question").toObject();
        const QString questionId = open.value("id").toString(open.value("questionId").toString());
        ASSERT_FALSE(questionId.isEmpty()) << describe(open);
        const QJsonObject record{{"id", questionId}, {"text", questionText}};
        ASSERT_FALSE(control("POST", "resultsSessions",
                             {{"userId", "instructor-1"},
                              {"id", session(sessionId).value("pollingSessionId").toString()},
                              {"name", "Zephyl"},
                              {"questions", QJsonArray{record}}})
                         .value("id")
                         .toString()
                         .isEmpty());
        ASSERT_NO_FATAL_FAILURE(simulateKind(sessionId, kind));
        ASSERT_TRUE(waitForText(program, inBar("responseCountLabel"), "4")) << text(program, inBar("responseCountLabel")).toStdString();
        // The open closed an open chart pane: the bar at its idle size, where X has it.
        ASSERT_NO_FATAL_FAILURE(waitForBarInPlace(program));
        ASSERT_TRUE(waitForEnabled(program, inBar("pollingButton")));
        ASSERT_TRUE(clickOn(program, inBar("pollingButton")));
        ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
        ASSERT_TRUE(waitForBarSize(program, QSize(800, 635))) << describe(barFrame(program));
        ASSERT_TRUE(waitForEnabled(program, inBar("correctAnswersButton")));
        ASSERT_TRUE(clickOn(program, inBar("correctAnswersButton")));

        ASSERT_TRUE(waitFor([&] { return program.widget(inBar("correctAnswersButton")).value("checked").toBool(); }, kWaitMs))
            << describe(program.widget(inBar("correctAnswersButton"))) << program.diagnostics();
    }

    void endAndQuit(ProgramDriver &program, const QString &sessionId, bool prompted = true)
    {
        ASSERT_NO_FATAL_FAILURE(exitWithEnd(program, sessionId, prompted));
        ASSERT_TRUE(program.terminate()) << program.diagnostics();
        EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
    }

    DisplaySession display;
    std::unique_ptr<ProgramDriver> peer;
    QImage m_withoutUs;
};

} // namespace

// The bar floats above the presenter's application, stays out of the task bar, appears
// without taking the keyboard from it, and shows its tool tips while that application is
// in front.
TEST_F(ZephylOnDisplay, TheBarFloatsAboveTheApplicationWithoutTakingItsFocusAndShowsToolTips)
{
    ASSERT_NO_FATAL_FAILURE(startPeer());
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(startInZephylOverThePeer(program, &sessionId));
    const quint32 bar = winId(program, kBar);
    const QStringList state = display.atomNames(bar, QStringLiteral("_NET_WM_STATE"));
    EXPECT_TRUE(state.contains("_NET_WM_STATE_ABOVE")) << state.join(' ').toStdString();
    EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_TASKBAR")) << state.join(' ').toStdString();
    EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_PAGER")) << state.join(' ').toStdString();

    // In front of the presenter's (maximised, normal) window, which keeps the keyboard.
    const QRect frame = barFrame(program);
    EXPECT_EQ(display.geometry(bar), frame);
    EXPECT_EQ(frame.topRight(), QPoint(display.screenSize().width() - 1, 0));
    EXPECT_LT(closeShare(display.grab(frame), underneath(frame)), 0.5);
    ASSERT_TRUE(display.type(QStringLiteral("abc")));
    EXPECT_TRUE(waitForText(*peer, kPeerField, "abc", 10000)) << text(*peer, kPeerField).toStdString();
    EXPECT_EQ(display.activeWindow(), winId(*peer, kPeerWindow));
    EXPECT_TRUE(display.save(QStringLiteral("ZephylBar-AboveApplication")));

    // Shown again after the end prompt's Cancel (a session that polled asks first): the
    // presenter's application gets the keyboard back, not the bar.
    ASSERT_TRUE(clickOn(program, inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));
    ASSERT_TRUE(clickOn(program, inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
    ASSERT_TRUE(clickOn(program, inBar("exitButton")));
    ASSERT_TRUE(program.waitFor(inSessionWindow("cancelButton"), kWaitMs)) << program.diagnostics();
    ASSERT_TRUE(waitForEnabled(program, inSessionWindow("cancelButton")));
    ASSERT_TRUE(clickOn(program, inSessionWindow("cancelButton")));
    ASSERT_TRUE(program.waitFor(byWindow(kBar), kWaitMs)) << program.diagnostics();
    ASSERT_TRUE(waitFor([&] { return display.isViewable(winId(program, kBar)); }, kWaitMs));
    EXPECT_TRUE(waitFor([&] { return display.activeWindow() == winId(*peer, kPeerWindow); }, 10000))
        << "active " << display.activeWindow() << ", bar " << winId(program, kBar);
    EXPECT_TRUE(display.atomNames(winId(program, kBar), QStringLiteral("_NET_WM_STATE")).contains("_NET_WM_STATE_SKIP_TASKBAR"));

    // A tool tip under the pointer while the presenter's application is in front.
    ASSERT_NO_FATAL_FAILURE(focusPeer());
    const QRect button = frameOf(program, inBar("pollingButton"));
    ASSERT_TRUE(display.moveTo(button.center() + QPoint(0, 8)));
    ASSERT_TRUE(display.moveTo(button.center()));
    const QJsonObject tip{{"window", "QTipLabel"}, {"text", "Open polling"}};
    EXPECT_TRUE(program.waitFor(tip, 10000)) << describe(program.windows());
    EXPECT_EQ(display.activeWindow(), winId(*peer, kPeerWindow));
    if (!program.find(tip).isEmpty()) {
        // Drawn on the screen, not only shown to Qt.
        const QRect tipFrame = frameOf(program, byWindow("QTipLabel"));
        const QImage tipPicture = program.picture(byWindow("QTipLabel"));
        EXPECT_TRUE(waitFor([&] { return closeShare(display.grab(tipFrame), tipPicture, 8) > 0.9; }, 10000));
        EXPECT_TRUE(display.save(QStringLiteral("ZephylBar-ToolTipWhileInactive"), frame.united(tipFrame).adjusted(-20, -20, 20, 20)));
    }
    ASSERT_NO_FATAL_FAILURE(endAndQuit(program, sessionId));
}

// Over the presenter's focused full-screen application, which window managers stack above
// every "above" window, the bar is on the screen and takes real clicks, and the
// application keeps the keyboard and its full screen.
TEST_F(ZephylOnDisplay, TheBarFloatsAboveAFocusedFullScreenApplicationAndTakesRealClicks)
{
    ASSERT_NO_FATAL_FAILURE(startPeer(true));
    const quint32 peerWindow = winId(*peer, kPeerWindow);
    const auto isFullScreen = [&] {
        return display.atomNames(peerWindow, QStringLiteral("_NET_WM_STATE")).contains("_NET_WM_STATE_FULLSCREEN");
    };
    ASSERT_TRUE(isFullScreen());
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(startInZephylOverThePeer(program, &sessionId));
    const QRect frame = barFrame(program);
    EXPECT_TRUE(waitFor([&] { return barShown(program); }, 10000)) << closeShare(display.grab(frame), underneath(frame));
    EXPECT_TRUE(display.save(QStringLiteral("ZephylBar-OverFullScreenApplication")));
    ASSERT_TRUE(display.type(QStringLiteral("abc")));
    EXPECT_TRUE(waitForText(*peer, kPeerField, "abc", 10000)) << text(*peer, kPeerField).toStdString();

    // A real click opens polling; the bar comes back over the application after the
    // participants' screenshot and closes polling on the next.
    ASSERT_TRUE(clickOn(program, inBar("pollingButton")));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 1")) << describe(session(sessionId));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));
    ASSERT_TRUE(waitFor([&] { return display.isViewable(winId(program, kBar)) && barShown(program); }, kWaitMs));
    ASSERT_TRUE(clickOn(program, inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
    EXPECT_EQ(display.activeWindow(), peerWindow);
    EXPECT_TRUE(isFullScreen());
    EXPECT_EQ(text(*peer, kPeerField), "abc");
    ASSERT_NO_FATAL_FAILURE(endAndQuit(program, sessionId));
}

// What the presenter does to a full-screen application leaves the bar alone: minimised,
// the application goes without the bar; moved to another desktop, the bar stays on the
// presenter's; closed while a window of ours has the keyboard, it leaves the bar no
// window's transient, above the next application.
TEST_F(ZephylOnDisplay, TheBarStaysOutOfWhatBefallsAFullScreenApplication)
{
    ASSERT_NO_FATAL_FAILURE(startPeer(true));
    const quint32 peerWindow = winId(*peer, kPeerWindow);
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(startInZephylOverThePeer(program, &sessionId));
    const quint32 bar = winId(program, kBar);
    ASSERT_TRUE(waitFor([&] { return barShown(program); }, 10000));
    const int desktop = display.desktopOf(bar);
    ASSERT_GE(desktop, 0);

    ASSERT_TRUE(display.minimize(peerWindow)) << display.error().toStdString();
    ASSERT_TRUE(waitFor([&] { return display.isIconic(peerWindow); }, kWaitMs));
    EXPECT_TRUE(waitFor([&] { return display.isViewable(bar) && !display.isIconic(bar) && barShown(program); }, kWaitMs))
        << "iconic " << display.isIconic(bar) << ", transient for " << display.transientFor(bar);
    EXPECT_NE(display.transientFor(bar), peerWindow);
    EXPECT_NE(display.activeWindow(), bar);
    EXPECT_TRUE(display.save(QStringLiteral("ZephylBar-FullScreenApplicationMinimised")));
    // Back, and the bar over it again.
    ASSERT_TRUE(display.activate(peerWindow)) << display.error().toStdString();
    ASSERT_TRUE(waitFor([&] { return display.activeWindow() == peerWindow && display.isViewable(peerWindow); }, kWaitMs));
    EXPECT_TRUE(waitFor([&] { return display.transientFor(bar) == peerWindow && barShown(program); }, kWaitMs));

    ASSERT_TRUE(display.moveToDesktop(peerWindow, desktop + 1)) << display.error().toStdString();
    ASSERT_TRUE(waitFor([&] { return display.desktopOf(peerWindow) == desktop + 1; }, kWaitMs));
    EXPECT_TRUE(waitFor([&] { return display.desktopOf(bar) == desktop && display.isViewable(bar) && barShown(program); }, kWaitMs))
        << "bar on desktop " << display.desktopOf(bar) << ", transient for " << display.transientFor(bar);
    ASSERT_TRUE(display.moveToDesktop(peerWindow, desktop)) << display.error().toStdString();
    ASSERT_TRUE(waitFor([&] { return display.isViewable(peerWindow); }, kWaitMs));
    ASSERT_NO_FATAL_FAILURE(focusPeer());
    EXPECT_TRUE(waitFor([&] { return display.transientFor(bar) == peerWindow && barShown(program); }, kWaitMs));

    // The settings sheet takes the keyboard over the application, which then closes.
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(program, "overflowButton", {"Settings..."}));
    ASSERT_TRUE(program.waitFor(byWindow("settingsWindow"), kWaitMs)) << program.diagnostics();
    ASSERT_NO_FATAL_FAILURE(typeInto(program, byName("answerChoicesTextField", "settingsWindow"), "6", "6"));
    EXPECT_EQ(display.transientFor(bar), peerWindow);
    ASSERT_TRUE(peer->close(byWindow(kPeerWindow))) << peer->diagnostics();
    ASSERT_TRUE(waitFor([&] { return !display.clients().contains(peerWindow); }, kWaitMs));
    EXPECT_TRUE(waitFor([&] { return display.transientFor(bar) != peerWindow; }, kWaitMs));
    ASSERT_TRUE(clickOn(program, byName("saveButton", "settingsWindow"))) << program.diagnostics();
    ASSERT_TRUE(program.waitForGone(byWindow("settingsWindow"), kWaitMs));
    ASSERT_TRUE(waitFor([&] { return display.activeWindow() != display.transientFor(bar); }, kWaitMs));

    // The next application, a normal one in front: the bar floats above it.
    ASSERT_NO_FATAL_FAILURE(startPeer());
    EXPECT_TRUE(waitFor([&] { return barShown(program); }, kWaitMs));
    EXPECT_NE(display.transientFor(bar), winId(*peer, kPeerWindow));
    EXPECT_TRUE(display.save(QStringLiteral("ZephylBar-AfterFullScreenApplicationClosed")));
    ASSERT_NO_FATAL_FAILURE(endAndQuit(program, sessionId, false));
}

// The participants' screenshot and the hot-spot image hold what lies under the bar, not
// the bar; the bar is back right after, in its place, without the keyboard.
TEST_F(ZephylOnDisplay, CapturesLeaveTheBarOutAndItComesBackAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(startPeer());
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(startInZephylOverThePeer(program, &sessionId));
    const QRect frame = barFrame(program);
    const QImage under = underneath(frame);
    const QImage shown = display.grab(frame);
    ASSERT_LT(closeShare(shown, under), 0.5) << "the bar is not on the screen";

    // The logo tile at the bar's left never changes: the bar is off the screen while the
    // screen does not show it.
    const QRect logo(frame.topLeft(), QSize(50, 54));
    OffScreenWatch watch([&display = display, logo, tile = display.grab(logo)] {
        return closeShare(display.grab(logo), tile, 8) >= 0.8;
    });
    ASSERT_TRUE(clickOn(program, inBar("pollingButton")));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 1")) << describe(session(sessionId));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));
    ASSERT_EQ(uploadCount(), 1);
    const QImage screenshot = upload(0);
    ASSERT_EQ(screenshot.size(), display.screenSize());
    const QImage inScreenshot = screenshot.copy(frame);
    EXPECT_LT(barShare(inScreenshot, under, shown), 0.01) << "the screenshot shows the bar";
    // Nor a hole where it was: the application under it, redrawn (as close as the
    // encoding leaves a picture of thin stripes; a blank area shares almost nothing).
    EXPECT_GT(closeShare(inScreenshot, under), 0.6) << "the screenshot does not show what lies under the bar";
    QDir().mkpath(QStringLiteral(BV_TEST_OUTPUT_DIR "/display"));
    screenshot.save(QStringLiteral(BV_TEST_OUTPUT_DIR "/display/ZephylBar-ParticipantScreenshot.png"));
    // Back in its place, drawn, and the presenter's application keeps the keyboard.
    EXPECT_TRUE(waitFor([&] { return display.isViewable(winId(program, kBar)); }, 10000));
    EXPECT_EQ(display.geometry(winId(program, kBar)), frame);
    EXPECT_TRUE(waitFor([&] { return closeShare(display.grab(frame), under) < 0.5; }, 10000));
    EXPECT_EQ(display.activeWindow(), winId(*peer, kPeerWindow));
    EXPECT_TRUE(display.save(QStringLiteral("ZephylBar-AfterScreenshot")));

    ASSERT_TRUE(clickOn(program, inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
    ASSERT_TRUE(waitForBarSize(program, QSize(565, 89)));

    // The hot-spot question on a capture of the screen.
    const QImage idle = display.grab(frame);
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(program, "dropDownButton", {"Hot Spot on Screenshot"}));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 2")) << describe(session(sessionId));
    ASSERT_EQ(uploadCount(), 2);
    const QImage hotspot = upload(1);
    ASSERT_FALSE(hotspot.isNull());
    // The image is scaled to the validator's bounds when the screen is larger.
    const QImage inHotspot = hotspot.scaled(display.screenSize()).copy(frame);
    EXPECT_LT(barShare(inHotspot, under, idle), 0.01) << "the hot-spot image shows the bar";
    EXPECT_GT(closeShare(inHotspot, under), 0.6) << "the hot-spot image does not show what lies under the bar";
    hotspot.save(QStringLiteral(BV_TEST_OUTPUT_DIR "/display/ZephylBar-HotspotImage.png"));
    EXPECT_TRUE(waitFor([&] { return display.isViewable(winId(program, kBar)); }, 10000));
    watch.stop();
    EXPECT_EQ(display.activeWindow(), winId(*peer, kPeerWindow));

    // How long the bar was off the screen for one capture, as the screen showed it.
    std::cout << "bar hidden for a capture: longest " << watch.longestMs() << " ms over " << watch.gaps() << " captures"
              << std::endl;
    RecordProperty("barHiddenLongestMs", int(watch.longestMs()));
    EXPECT_GE(watch.gaps(), 2);

    ASSERT_TRUE(waitForEnabled(program, inBar("pollingButton")));
    ASSERT_TRUE(clickOn(program, inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
    ASSERT_NO_FATAL_FAILURE(endAndQuit(program, sessionId));
}

// Every window of the program carries the class its desktop entry names, so that a shell
// ties the windows to the entry (its icon and name).
TEST_F(ZephylOnDisplay, EveryWindowsClassIsTheDesktopEntrysStartupWMClass)
{
    // The desktop entry that "cmake --install" puts in place.
    const QString entryClass = DisplaySession::startupWmClass(QStringLiteral(BW_DESKTOP_ENTRY));
    ASSERT_FALSE(entryClass.isEmpty()) << BW_DESKTOP_ENTRY;
    // Signed out, so that the sign-in window and its question come too.
    const auto settings = OLSettingsController::sharedInstance();
    settings->softwareSettings()->setRememberMe(false);
    settings->systemSettings()->setRememberedUserData(std::nullopt);
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    display.addTo(program.environment());
    ASSERT_TRUE(program.start(kStartMs)) << program.diagnostics();
    ASSERT_TRUE(program.waitFor(byWindow(kDashboard), kStartMs)) << program.diagnostics();
    QStringList seen;
    const auto expectClass = [&](const QString &window) {
        const quint32 id = winId(program, window);
        ASSERT_NE(id, 0u) << window.toStdString();
        const QStringList wmClass = display.wmClass(id);
        ASSERT_EQ(wmClass.size(), 2) << window.toStdString() << ": " << wmClass.join('|').toStdString();
        EXPECT_EQ(wmClass.at(1), entryClass) << window.toStdString();
        // Managed by the window manager under that class.
        EXPECT_TRUE(waitFor([&] { return display.clients().contains(id); }, kWaitMs)) << window.toStdString();
        seen << window;
    };
    ASSERT_NO_FATAL_FAILURE(expectClass(kDashboard));
    ASSERT_TRUE(waitForText(program, byName("signInButton", kDashboard), "Sign In", kStartMs)) << program.diagnostics();
    ASSERT_TRUE(waitForEnabled(program, byName("signInButton", kDashboard)));
    ASSERT_TRUE(clickOn(program, byName("signInButton", kDashboard)));
    ASSERT_TRUE(program.waitFor(byWindow("signInWindow"), kStartMs)) << program.diagnostics();
    ASSERT_NO_FATAL_FAILURE(expectClass(QStringLiteral("signInWindow")));
    // The stand-in's page signs in by itself; then the question whether to stay signed in.
    const QJsonObject no{{"window", "AlertWindow"}, {"text", "No"}};
    ASSERT_TRUE(program.waitFor(no, kStartMs)) << describe(requests("account")) << program.diagnostics();
    ASSERT_NO_FATAL_FAILURE(expectClass(QStringLiteral("AlertWindow")));
    ASSERT_TRUE(program.click(no)) << program.diagnostics();
    ASSERT_TRUE(waitForText(program, byName("signInButton", kDashboard), "Sign Out", kStartMs)) << program.diagnostics();

    QString sessionId;
    const QStringList before = sessionIds();
    ASSERT_TRUE(waitForEnabled(program, byName("startZephylButton", kDashboard)));
    ASSERT_TRUE(clickOn(program, byName("startZephylButton", kDashboard))) << display.error().toStdString();
    ASSERT_TRUE(program.waitFor(byWindow(kSessionWindow), kWaitMs)) << program.diagnostics();
    ASSERT_NO_FATAL_FAILURE(expectClass(kSessionWindow));
    ASSERT_TRUE(waitForEnabled(program, inSessionWindow("reserveSessionIdButton")));
    ASSERT_TRUE(program.click(inSessionWindow("reserveSessionIdButton"))) << program.diagnostics();
    ASSERT_TRUE(program.waitFor(byWindow("reserveSessionWindow"), kWaitMs)) << program.diagnostics();
    ASSERT_NO_FATAL_FAILURE(expectClass(QStringLiteral("reserveSessionWindow")));
    ASSERT_TRUE(program.click(byName("cancelButton", "reserveSessionWindow"))) << program.diagnostics();
    ASSERT_TRUE(program.waitForGone(byWindow("reserveSessionWindow"), kWaitMs));
    ASSERT_NO_FATAL_FAILURE(startSessionOnTheCourse(program, before, &sessionId));
    ASSERT_NO_FATAL_FAILURE(expectClass(kBar));
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(program, "overflowButton", {"Settings..."}));
    ASSERT_TRUE(program.waitFor(byWindow("settingsWindow"), kWaitMs)) << program.diagnostics();
    ASSERT_NO_FATAL_FAILURE(expectClass(QStringLiteral("settingsWindow")));
    ASSERT_TRUE(clickOn(program, byName("closeButton", "settingsWindow"))) << program.diagnostics();
    ASSERT_TRUE(program.waitForGone(byWindow("settingsWindow"), kWaitMs));
    EXPECT_EQ(seen.size(), 7) << seen.join(' ').toStdString();
    ASSERT_NO_FATAL_FAILURE(endAndQuit(program, sessionId, false));
}

// The settings sheet hangs from the bar at the settings window's own size, keeps the bar
// from acting while it is up, and leaves the bar usable when it ends.
TEST_F(ZephylOnDisplay, TheSettingsSheetIsModalToTheBarAtItsOwnSize)
{
    ASSERT_NO_FATAL_FAILURE(startPeer());
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(startInZephylOverThePeer(program, &sessionId));
    const QRect bar = barFrame(program);
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(program, "overflowButton", {"Settings..."}));
    ASSERT_TRUE(program.waitFor(byWindow("settingsWindow"), kWaitMs)) << program.diagnostics();
    const quint32 sheet = winId(program, "settingsWindow");
    ASSERT_TRUE(waitFor([&] { return display.isViewable(sheet); }, kWaitMs));
    // Modal to the bar, its transient child, at 560 by 640, one bar height under its top.
    EXPECT_EQ(display.transientFor(sheet), winId(program, kBar));
    EXPECT_TRUE(display.atomNames(sheet, QStringLiteral("_NET_WM_STATE")).contains("_NET_WM_STATE_MODAL"))
        << display.atomNames(sheet, QStringLiteral("_NET_WM_STATE")).join(' ').toStdString();
    EXPECT_TRUE(program.widget(byWindow("settingsWindow")).value("modal").toBool());
    const QRect placed = display.geometry(sheet);
    EXPECT_EQ(placed.size(), QSize(560, 640));
    EXPECT_EQ(placed.top(), bar.top() + 54) << describe(placed);
    // Its last fields are in view, not scrolled away.
    for (const char *field : {"countdownTimeTextField", "correctPointsTextField", "answerChoicesTextField"}) {
        const QRect f = frameOf(program, byName(field, "settingsWindow"));
        EXPECT_TRUE(placed.contains(f)) << field << " at " << describe(f) << " outside " << describe(placed);
    }
    // Above the bar, on the screen.
    EXPECT_GT(closeShare(display.grab(placed), program.picture(byWindow("settingsWindow"))), 0.95);
    EXPECT_TRUE(display.save(QStringLiteral("ZephylBar-SettingsSheet")));

    // The bar does nothing while the sheet is up.
    ASSERT_TRUE(clickOn(program, inBar("pollingButton")));
    ASSERT_TRUE(program.waitFor(byWindow("settingsWindow"), 2000));
    EXPECT_EQ(text(program, inBar("pollingButton")), "Open");
    EXPECT_FALSE(openQuestion(sessionId).contains("Question 1")) << openQuestion(sessionId).toStdString();
    // Typed into, and saved.
    ASSERT_NO_FATAL_FAILURE(typeInto(program, byName("answerChoicesTextField", "settingsWindow"), "6", "6"));
    ASSERT_TRUE(clickOn(program, byName("saveButton", "settingsWindow"))) << program.diagnostics();
    ASSERT_TRUE(program.waitForGone(byWindow("settingsWindow"), kWaitMs));

    // The bar is usable again: a real click opens a poll of six answers.
    ASSERT_TRUE(clickOn(program, inBar("pollingButton")));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 1")) << describe(session(sessionId));
    EXPECT_TRUE(openQuestion(sessionId).contains("Answer F")) << openQuestion(sessionId).toStdString();
    EXPECT_FALSE(openQuestion(sessionId).contains("Answer G"));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));
    ASSERT_TRUE(clickOn(program, inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
    ASSERT_NO_FATAL_FAILURE(endAndQuit(program, sessionId));
}

// A click into a field of the chart pane's correct-answer editors takes the keyboard from
// the presenter's application; what is typed lands there; a click back into that
// application gives the keyboard back.
TEST_F(ZephylOnDisplay, TheCorrectAnswerEditorsTakeTheKeyboardOnAClickAndGiveItBack)
{
    ASSERT_NO_FATAL_FAILURE(startPeer());
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(startInZephylOverThePeer(program, &sessionId));
    const quint32 peerWindow = winId(*peer, kPeerWindow);

    ASSERT_NO_FATAL_FAILURE(pollAndEditCorrectAnswers(program, sessionId, {"Numeric Response"}, "numeric", "Question 1"));
    // Clicking the bar's buttons left the presenter's application in front.
    EXPECT_EQ(display.activeWindow(), peerWindow);
    ASSERT_NO_FATAL_FAILURE(typeInto(program, inBar("valueTextField"), "42", "42"));
    EXPECT_EQ(display.activeWindow(), winId(program, kBar));
    EXPECT_EQ(text(*peer, kPeerField), "");
    EXPECT_TRUE(display.save(QStringLiteral("ZephylBar-NumericValueTyped")));
    // The range: its two fields.
    const QRect segments = frameOf(program, inBar("valueRangeSegmentedControl"));
    ASSERT_TRUE(display.click(QPoint(segments.left() + segments.width() * 3 / 4, segments.center().y())));
    ASSERT_NO_FATAL_FAILURE(typeInto(program, inBar("minTextField"), "1.5", "1.5"));
    ASSERT_NO_FATAL_FAILURE(typeInto(program, inBar("maxTextField"), "9", "9"));
    EXPECT_TRUE(display.save(QStringLiteral("ZephylBar-NumericRangeTyped")));
    // Back to the presenter's application.
    ASSERT_NO_FATAL_FAILURE(typeInto(*peer, kPeerField, "7", "7"));
    EXPECT_EQ(display.activeWindow(), peerWindow);
    EXPECT_EQ(text(program, inBar("maxTextField")), "9");
    ASSERT_TRUE(clickOn(program, inBar("correctAnswersButton")));
    ASSERT_TRUE(waitFor([&] { return !program.widget(inBar("correctAnswersButton")).value("checked").toBool(true); }, kWaitMs));
    EXPECT_EQ(display.activeWindow(), peerWindow);

    // The keyword editor of a short-answer question.
    ASSERT_NO_FATAL_FAILURE(pollAndEditCorrectAnswers(program, sessionId, {"Short Answer"}, "text", "Question 2"));
    ASSERT_NO_FATAL_FAILURE(typeInto(program, inBar("keywordTextField"), "alpha, beta", "alpha, beta"));
    EXPECT_EQ(text(*peer, kPeerField), "7");
    EXPECT_TRUE(display.save(QStringLiteral("ZephylBar-KeywordsTyped")));
    ASSERT_NO_FATAL_FAILURE(focusPeer());
    ASSERT_TRUE(display.type(QStringLiteral("8")));
    EXPECT_TRUE(waitForText(*peer, kPeerField, "78", 10000)) << text(*peer, kPeerField).toStdString();
    EXPECT_EQ(text(program, inBar("keywordTextField")), "alpha, beta");
    ASSERT_NO_FATAL_FAILURE(endAndQuit(program, sessionId));
}

// The hot-spot editor: a click selects one rectangle and takes the keyboard, the arrow
// keys move and resize it, Delete removes it; clicking another rectangle leaves one
// selected.
TEST_F(ZephylOnDisplay, TheHotSpotEditorTakesTheKeyboardAndSelectsOneRectangle)
{
    ASSERT_NO_FATAL_FAILURE(startPeer());
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(startInZephylOverThePeer(program, &sessionId));
    ASSERT_NO_FATAL_FAILURE(
        pollAndEditCorrectAnswers(program, sessionId, {"Hot Spot on Screenshot"}, "hotspot", "Question 1"));
    const QJsonObject rectangle = inBar("OLHotSpotRectangleView");
    const auto rectangles = [&] { return program.find(rectangle); };
    const auto frameAt = [&](int index) {
        const QJsonArray g = rectangles().at(index).toObject().value("geometry").toArray();
        return g.size() == 4 ? QRect(g[0].toInt(), g[1].toInt(), g[2].toInt(), g[3].toInt()) : QRect();
    };
    // Selected: its white corner handles are on the screen (outside the area's own edge).
    const auto selectedOnScreen = [&](const QRect &frame) {
        const QImage corner = display.grab(QRect(frame.topLeft() + QPoint(3, 3), QSize(2, 2)));
        return !corner.isNull() && corner.pixel(0, 0) == qRgb(255, 255, 255) && corner.pixel(1, 1) == qRgb(255, 255, 255);
    };

    ASSERT_TRUE(clickOn(program, inBar("addHotspotButton")));
    ASSERT_TRUE(waitFor([&] { return rectangles().size() == 1; }, kWaitMs));
    // Dragged aside with the mouse, then moved and widened from the keyboard.
    const QRect added = frameAt(0);
    ASSERT_TRUE(display.drag(added.center(), added.center() - QPoint(200, 105)));
    ASSERT_TRUE(waitFor([&] { return frameAt(0).topLeft() == added.topLeft() - QPoint(200, 105); }, 10000))
        << describe(frameAt(0));
    const QRect dragged = frameAt(0);
    ASSERT_TRUE(waitFor([&] { return display.activeWindow() == winId(program, kBar); }, kWaitMs))
        << "active " << display.activeWindow();
    ASSERT_TRUE(waitFor([&] { return rectangles().at(0).toObject().value("focus").toBool(); }, kWaitMs));
    ASSERT_TRUE(display.key({"Right", "Right", "Right", "Down", "shift+Right", "shift+Right"}));
    EXPECT_TRUE(waitFor([&] { return frameAt(0) == QRect(dragged.topLeft() + QPoint(3, 1), dragged.size() + QSize(2, 0)); }, 10000))
        << describe(frameAt(0)) << " from " << describe(dragged);
    EXPECT_EQ(text(*peer, kPeerField), "");

    // A second rectangle, then a click on the first: one selected.
    ASSERT_TRUE(clickOn(program, inBar("addHotspotButton")));
    ASSERT_TRUE(waitFor([&] { return rectangles().size() == 2; }, kWaitMs));
    const QRect first = frameAt(0);
    const QRect second = frameAt(1);
    ASSERT_FALSE(first.intersects(second)) << describe(first) << " and " << describe(second);
    ASSERT_TRUE(display.click(second.center()));
    EXPECT_TRUE(waitFor([&] { return selectedOnScreen(second) && !selectedOnScreen(first); }, 10000));
    ASSERT_TRUE(display.click(first.center()));
    EXPECT_TRUE(waitFor([&] { return selectedOnScreen(first) && !selectedOnScreen(second); }, 10000));
    // The clicked one has the keyboard (a selected rectangle comes to the front).
    ASSERT_TRUE(waitFor(
        [&] {
            for (const QJsonValue r : rectangles())
                if (r.toObject().value("focus").toBool())
                    return r.toObject().value("geometry").toArray() == QJsonArray{first.x(), first.y(), first.width(), first.height()};
            return false;
        },
        kWaitMs));
    EXPECT_TRUE(display.save(QStringLiteral("ZephylBar-HotspotOneSelected")));
    // Delete removes the selected one only.
    ASSERT_TRUE(display.key({"Delete"}));
    EXPECT_TRUE(waitFor([&] { return rectangles().size() == 1; }, 10000));
    EXPECT_EQ(frameAt(0), second);
    EXPECT_TRUE(display.save(QStringLiteral("ZephylBar-HotspotDeleted")));
    ASSERT_NO_FATAL_FAILURE(endAndQuit(program, sessionId));
}

// Typing reaches the text fields of the program's own windows: the sign-in page, the
// session window's new course, the reserve pane and the end prompt.
TEST_F(ZephylOnDisplay, TypingReachesTheSignInPageTheSessionWindowTheReservePaneAndTheEndPrompt)
{
    const auto settings = OLSettingsController::sharedInstance();
    settings->softwareSettings()->setRememberMe(false);
    settings->systemSettings()->setRememberedUserData(std::nullopt);
    // The page comes with a user the stand-in does not know: only the typed one signs in.
    ASSERT_FALSE(control("POST", "config", {{"signInUser", "nobody"}, {"autoSubmitSignIn", false}}).contains("error"));
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    display.addTo(program.environment());
    ASSERT_TRUE(program.start(kStartMs)) << program.diagnostics();
    ASSERT_TRUE(waitForText(program, byName("signInButton", kDashboard), "Sign In", kStartMs)) << program.diagnostics();
    ASSERT_TRUE(waitForEnabled(program, byName("signInButton", kDashboard)));
    ASSERT_TRUE(clickOn(program, byName("signInButton", kDashboard)));
    ASSERT_TRUE(program.waitFor(byWindow("signInWindow"), kStartMs)) << program.diagnostics();
    const QJsonObject page{{"window", "signInWindow"}, {"class", "QWebEngineView"}};
    ASSERT_TRUE(program.waitFor(page, kStartMs)) << program.diagnostics();
    ASSERT_TRUE(waitFor([&] { return !requests("account", "authenticate/device").isEmpty(); }, kStartMs));
    // Into the page, then by the keyboard to its first field, the user, and to the password.
    const QRect view = frameOf(program, page);
    ASSERT_TRUE(waitFor([&] { return display.isViewable(winId(program, "signInWindow")); }, kWaitMs));
    // The page is drawn: its dark heading on the white page.
    ASSERT_TRUE(waitFor(
        [&] {
            const QImage shown = display.grab(view).convertToFormat(QImage::Format_Grayscale8);
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (qGray(shown.pixel(x, y)) < 60)
                        return qGray(shown.pixel(2, 2)) > 200;
            return false;
        },
        kStartMs))
        << display.save(QStringLiteral("SignInPage-NotDrawn"));
    ASSERT_TRUE(display.click(view.topLeft() + QPoint(view.width() - 20, view.height() - 20)));
    ASSERT_TRUE(waitFor([&] { return display.activeWindow() == winId(program, "signInWindow"); }, kWaitMs));
    ASSERT_TRUE(display.key({"Tab", "ctrl+a"}));
    ASSERT_TRUE(display.type(QStringLiteral("instructor-1")));
    ASSERT_TRUE(display.key({"Tab"}));
    ASSERT_TRUE(display.type(QStringLiteral("stand-in")));
    EXPECT_TRUE(screenSettles(view));
    EXPECT_TRUE(display.save(QStringLiteral("SignInPage-Typed")));
    ASSERT_TRUE(display.key({"Return"}));
    const QJsonObject no{{"window", "AlertWindow"}, {"text", "No"}};
    ASSERT_TRUE(program.waitFor(no, kStartMs)) << describe(requests("account")) << program.diagnostics();
    ASSERT_TRUE(program.click(no)) << program.diagnostics();
    ASSERT_TRUE(waitForText(program, byName("signInButton", kDashboard), "Sign Out", kStartMs)) << program.diagnostics();

    // The session window: a new course by name, and the reserve pane.
    ASSERT_TRUE(waitForEnabled(program, byName("startZephylButton", kDashboard)));
    ASSERT_TRUE(clickOn(program, byName("startZephylButton", kDashboard)));
    ASSERT_TRUE(program.waitFor(byWindow(kSessionWindow), kWaitMs)) << program.diagnostics();
    const QJsonObject course = inSessionWindow("coursePopUpButton");
    ASSERT_TRUE(waitFor([&] { return program.widget(course).value("items").toArray().contains(QJsonValue("Biology 101")); }, kWaitMs));
    ASSERT_TRUE(program.choose(course, program.widget(course).value("items").toArray().at(1).toString()));
    ASSERT_NO_FATAL_FAILURE(typeInto(program, inSessionWindow("courseNameTextField"), "Astronomy", "Astronomy"));
    EXPECT_TRUE(display.save(QStringLiteral("SessionWindow-NewCourseTyped")));
    ASSERT_TRUE(waitForEnabled(program, inSessionWindow("reserveSessionIdButton")));
    ASSERT_TRUE(clickOn(program, inSessionWindow("reserveSessionIdButton")));
    ASSERT_TRUE(program.waitFor(byWindow("reserveSessionWindow"), kWaitMs)) << program.diagnostics();
    ASSERT_NO_FATAL_FAILURE(typeInto(program, byName("sessionIdTextField", "reserveSessionWindow"), "ROOM42", "ROOM42"));
    EXPECT_TRUE(waitForEnabled(program, byName("reserveButton", "reserveSessionWindow")));
    EXPECT_TRUE(display.save(QStringLiteral("ReservePane-Typed")));
    ASSERT_TRUE(clickOn(program, byName("cancelButton", "reserveSessionWindow")));
    ASSERT_TRUE(program.waitForGone(byWindow("reserveSessionWindow"), kWaitMs));

    // A session on Biology 101, one poll, then the end prompt's results name.
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(startSessionOnTheCourse(program, {}, &sessionId));
    ASSERT_NO_FATAL_FAILURE(waitForBarInPlace(program));
    ASSERT_TRUE(clickOn(program, inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));
    ASSERT_TRUE(clickOn(program, inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
    ASSERT_TRUE(clickOn(program, inBar("exitButton")));
    const QJsonObject name = inSessionWindow("sessionNameTextField");
    ASSERT_NO_FATAL_FAILURE(typeInto(program, name, "Typed results", "Typed results"));
    EXPECT_TRUE(display.save(QStringLiteral("EndPrompt-Typed")));
    ASSERT_TRUE(waitForEnabled(program, inSessionWindow("endButton")));
    ASSERT_TRUE(clickOn(program, inSessionWindow("endButton")));
    ASSERT_TRUE(program.waitFor(byWindow(kDashboard), kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(waitFor([&] { return !sessionIds().contains(sessionId); }, kWaitMs));
    ASSERT_TRUE(program.terminate()) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}

#endif
