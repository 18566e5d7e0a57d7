// The real "Brevano web" natively on a headless Wayland desktop (sway) of the test's own,
// against the hosted stand-in: screen captures through the desktop portal, the bar as a
// small floating window, real clicks and typing through the compositor's seat, and
// pictures read from the compositor. The presenter's application is bv_display_peer.
#include "WaylandTestSupport.h"
#include "ZephylProgramFixture.h"

#include <QDir>
#include <QImage>

#include <iostream>

#ifdef BW_PROGRAM

using namespace zephylprogram;
using namespace waylandtest;

namespace {

const QString kPeerWindow = QStringLiteral("peerWindow");
const QJsonObject kPeerField = byName(QStringLiteral("peerField"), kPeerWindow);
const QSize kIdleBar(565, 89);

class ZephylOnWayland : public ZephylProgram {
protected:
    explicit ZephylOnWayland(bool portal = true) : desktop(WaylandSession::Options{QSize(1280, 720), portal}) {}

    void SetUp() override
    {
        ZephylProgram::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // No compositor is a failure: these tests are what shows the program on Wayland.
        ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
        std::cout << "Wayland session ready in " << desktop.startMs() << " ms" << std::endl;
    }

    // The presenter's application in front with the keyboard (sway tiles it over the
    // whole screen), and the screen's picture without any window of ours.
    void startPeer(bool fullScreen = false)
    {
        peer = std::make_unique<ProgramDriver>(QStringLiteral(BV_DISPLAY_PEER),
                                               fullScreen ? QStringList{QStringLiteral("--full-screen")} : QStringList{});
        desktop.addTo(peer->environment());
        ASSERT_TRUE(peer->start(kStartMs)) << peer->diagnostics();
        ASSERT_TRUE(peer->waitFor(byWindow(kPeerWindow), kWaitMs)) << peer->diagnostics();
        ASSERT_TRUE(waitFor([&] { return !desktop.windowsOf(peer->processId()).isEmpty(); }, kWaitMs));
        ASSERT_TRUE(waitFor([&] { return closeShare(desktop.grab(), peer->picture(byWindow(kPeerWindow))) > 0.95; }, kWaitMs))
            << "the peer is not drawn over the whole screen";
        ASSERT_NO_FATAL_FAILURE(focusPeer());
        m_withoutUs = desktop.grab();
        ASSERT_EQ(m_withoutUs.size(), desktop.screenSize());
    }

    WaylandWindow peerWindow() { return desktop.windowsOf(peer->processId()).value(0); }

    // The keyboard with the presenter's application, and the program told so: a window
    // deactivated while a menu of it is open closes the menu, so the menu opens after.
    bool waitForKeyboardWithPeer(ProgramDriver &program)
    {
        return waitFor(
            [&] {
                if (!peerWindow().focused)
                    return false;
                for (const QJsonValue w : program.windows())
                    if (w.toObject().value("active").toBool())
                        return false;
                return true;
            },
            kWaitMs);
    }

    void focusPeer()
    {
        const QRect field = frameOf(*peer, kPeerField).translated(peerWindow().rect.topLeft()
                                                                  - frameOf(*peer, byWindow(kPeerWindow)).topLeft());
        ASSERT_TRUE(desktop.click(field.center())) << desktop.error().toStdString();
        ASSERT_TRUE(waitFor([&] { return peerWindow().focused && peer->widget(kPeerField).value("focus").toBool(); }, kWaitMs))
            << "the peer's field has no keyboard";
    }

    // The program signed in and in Zephyl mode, the bar floating at its idle size.
    void startInZephyl(ProgramDriver &program, QString *sessionId)
    {
        // The program chooses its platform itself, as in a presenter's session.
        desktop.addTo(program.environment(), QString());
        ASSERT_NO_FATAL_FAILURE(startSignedIn(program));
        ASSERT_NO_FATAL_FAILURE(enterZephyl(program, sessionId));
        ASSERT_TRUE(waitForBarSize(program, kIdleBar)) << describe(barFrame(program));
        ASSERT_TRUE(waitFor([&] { return bar(program).has_value() && bar(program)->visible; }, kWaitMs))
            << describe(windowsDescription());
    }

    std::optional<WaylandWindow> bar(ProgramDriver &program) { return placed(desktop, program.processId(), barSize(program)); }

    // A widget of the bar where the compositor shows it.
    QRect inBarOnScreen(ProgramDriver &program, const QString &name)
    {
        const auto placedBar = bar(program);
        return placedBar ? onScreen(program, inBar(name), kBar, *placedBar) : QRect();
    }

    bool clickInBar(ProgramDriver &program, const QString &name)
    {
        const QRect frame = inBarOnScreen(program, name);
        return frame.isValid() && desktop.click(frame.center());
    }

    // A menu of the bar opened by a real click, as the presenter opens it: a menu that
    // follows no input on the bar is a window of its own, which sway tiles beside the
    // presenter's application (and a capture meanwhile can show sway's last whole frame).
    void chooseFromBarMenu(ProgramDriver &program, const QString &button, const QStringList &path)
    {
        ASSERT_TRUE(clickInBar(program, button)) << describe(windowsDescription());
        for (const QString &item : path)
            ASSERT_TRUE(waitFor([&] { return program.trigger(item); }, kWaitMs))
                << item.toStdString() << ": " << program.lastError().toStdString();
        EXPECT_TRUE(waitFor([&] { return !program.menu().value("ok").toBool(); }, kWaitMs));
    }

    QJsonValue windowsDescription()
    {
        QJsonArray all;
        for (const WaylandWindow &w : desktop.windows())
            all.append(QJsonObject{{"pid", w.pid},
                                   {"title", w.title},
                                   {"rect", describe(w.rect).c_str()},
                                   {"floating", w.floating},
                                   {"visible", w.visible},
                                   {"focused", w.focused},
                                   {"fullScreen", w.fullScreen}});
        return all;
    }

    QImage upload(int index)
    {
        const QJsonArray uploads = control("GET", "uploads").value("uploads").toArray();
        if (index >= uploads.size())
            return {};
        return QImage::fromData(QByteArray::fromBase64(uploads[index].toObject().value("dataBase64").toString().toLatin1()));
    }
    int uploadCount() { return int(control("GET", "uploads").value("uploads").toArray().size()); }

    // The bar as the screen shows it, once the screen shows what the program drew: the
    // compositor lists a window from its mapping on, which can come before the program's
    // drawing of it reaches the screen.
    QImage barOnScreen(ProgramDriver &program, const QRect &barRect)
    {
        QImage shown;
        waitFor(
            [&] {
                shown = desktop.grab(barRect);
                return closeShare(shown, program.picture(byWindow(kBar))) > 0.9;
            },
            kWaitMs);
        return shown;
    }

    // A capture the stand-in received holds what lies under the bar, not the bar.
    void expectWithoutTheBar(const QImage &capture, const QRect &barRect, const QImage &barShown, const QString &name)
    {
        ASSERT_FALSE(capture.isNull());
        capture.save(WaylandSession::outputPath(name));
        const QImage inCapture = capture.scaled(desktop.screenSize()).copy(barRect);
        const QImage under = m_withoutUs.copy(barRect);
        // Against a picture without the bar, every capture would seem to show it.
        ASSERT_EQ(barShown.size(), barRect.size()) << name.toStdString() << ": no picture of the bar to compare with";
        ASSERT_LT(closeShare(barShown, under), 0.5) << name.toStdString() << ": the picture of the bar shows no bar";
        EXPECT_LT(barShare(inCapture, under, barShown), 0.01) << name.toStdString() << " shows the bar";
        EXPECT_GT(closeShare(inCapture, under), 0.6) << name.toStdString() << " does not show what lies under the bar";
        // And the presenter's window elsewhere too.
        EXPECT_GT(closeShare(capture.scaled(desktop.screenSize()), m_withoutUs), 0.6) << name.toStdString();
    }

    void endAndQuit(ProgramDriver &program, const QString &sessionId, bool prompted = true)
    {
        ASSERT_NO_FATAL_FAILURE(exitWithEnd(program, sessionId, prompted));
        ASSERT_TRUE(program.terminate()) << program.diagnostics();
        EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
    }

    WaylandSession desktop;
    std::unique_ptr<ProgramDriver> peer;
    QImage m_withoutUs;
};

class ZephylOnWaylandWithoutPortal : public ZephylOnWayland {
protected:
    ZephylOnWaylandWithoutPortal() : ZephylOnWayland(false) {}
};

} // namespace

// The bar is a small floating window over the presenter's tiled application (never tiled
// or stretched), takes real clicks without taking the keyboard, shows its tool tips; the
// participants' screenshot and the hot-spot image come through the portal with the
// presenter's window and without the bar, which is back at once.
TEST_F(ZephylOnWayland, TheBarFloatsAndItsCapturesShowThePresentersWindowWithoutIt)
{
    ASSERT_NO_FATAL_FAILURE(startPeer());
    std::cout << "portal screenshot asked by the test: " << desktop.portalScreenshotMs() << " ms" << std::endl;
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(startInZephyl(program, &sessionId));
    ASSERT_NO_FATAL_FAILURE(focusPeer());
    const WaylandWindow placedBar = *bar(program);
    EXPECT_EQ(placedBar.shell, "xdg_shell") << "not a native Wayland window";
    EXPECT_TRUE(placedBar.floating) << describe(windowsDescription());
    EXPECT_EQ(placedBar.rect.size(), kIdleBar);
    EXPECT_TRUE(desktop.screenSize().width() > placedBar.rect.width() * 2);
    const QImage barShown = barOnScreen(program, placedBar.rect);
    ASSERT_GT(closeShare(barShown, program.picture(byWindow(kBar))), 0.9) << "the bar is not drawn on the screen";
    // The presenter's application keeps the keyboard under the bar.
    ASSERT_TRUE(desktop.type(QStringLiteral("abc"))) << desktop.error().toStdString();
    EXPECT_TRUE(waitForText(*peer, kPeerField, "abc", 10000)) << text(*peer, kPeerField).toStdString();
    EXPECT_TRUE(desktop.save(QStringLiteral("ZephylBar-OverApplication")));

    // A real click opens polling; the participants' screenshot is taken with the bar away.
    OffScreenWatch watch([&, pid = program.processId()] { return placed(desktop, pid, kIdleBar).has_value(); });
    ASSERT_TRUE(clickInBar(program, QStringLiteral("pollingButton")));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 1")) << describe(session(sessionId));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));
    ASSERT_TRUE(waitFor([&] { return uploadCount() == 1; }, kWaitMs));
    ASSERT_NO_FATAL_FAILURE(expectWithoutTheBar(upload(0), placedBar.rect, barShown, QStringLiteral("ZephylBar-ParticipantScreenshot")));
    EXPECT_TRUE(openQuestion(sessionId).contains("<img")) << openQuestion(sessionId).toStdString();
    // Back where it was, and the keyboard stays with the presenter's application.
    ASSERT_TRUE(waitFor([&] { return bar(program).has_value() && bar(program)->visible; }, kWaitMs));
    EXPECT_EQ(bar(program)->rect, placedBar.rect);
    EXPECT_TRUE(waitFor([&] { return peerWindow().focused; }, 10000)) << describe(windowsDescription());
    ASSERT_TRUE(desktop.type(QStringLiteral("d")));
    EXPECT_TRUE(waitForText(*peer, kPeerField, "abcd", 10000)) << text(*peer, kPeerField).toStdString();
    ASSERT_TRUE(clickInBar(program, QStringLiteral("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
    ASSERT_TRUE(waitForBarSize(program, kIdleBar));
    ASSERT_TRUE(waitFor([&] { return bar(program).has_value() && bar(program)->visible; }, kWaitMs));

    // The hot-spot question on a capture of the screen.
    const QImage idle = barOnScreen(program, bar(program)->rect);
    ASSERT_TRUE(waitForKeyboardWithPeer(program)) << describe(windowsDescription());
    ASSERT_NO_FATAL_FAILURE(chooseFromBarMenu(program, "dropDownButton", {"Hot Spot on Screenshot"}));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 2")) << describe(session(sessionId));
    ASSERT_TRUE(waitFor([&] { return uploadCount() == 2; }, kWaitMs));
    ASSERT_NO_FATAL_FAILURE(expectWithoutTheBar(upload(1), bar(program)->rect, idle, QStringLiteral("ZephylBar-HotspotImage")));
    ASSERT_TRUE(waitFor([&] { return bar(program).has_value() && bar(program)->visible; }, kWaitMs));
    watch.stop();
    std::cout << "bar off the screen for a capture: longest " << watch.longestMs() << " ms over " << watch.gaps()
              << " captures" << std::endl;
    RecordProperty("barOffScreenLongestMs", int(watch.longestMs()));
    EXPECT_GE(watch.gaps(), 2);

    ASSERT_TRUE(waitForEnabled(program, inBar("pollingButton")));
    ASSERT_TRUE(clickInBar(program, QStringLiteral("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
    // The clicks left the keyboard with the presenter's application.
    EXPECT_TRUE(waitFor([&] { return peerWindow().focused; }, 10000)) << describe(windowsDescription());
    ASSERT_NO_FATAL_FAILURE(endAndQuit(program, sessionId));
}

// A correct-answer editor of the chart pane takes a real click and typed text from the
// compositor's keyboard, and gives the keyboard back when the presenter clicks into their
// application.
TEST_F(ZephylOnWayland, ACorrectAnswerEditorTakesTypedTextAndGivesTheKeyboardBack)
{
    ASSERT_NO_FATAL_FAILURE(startPeer());
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(startInZephyl(program, &sessionId));
    ASSERT_NO_FATAL_FAILURE(focusPeer());

    ASSERT_TRUE(waitForKeyboardWithPeer(program)) << describe(windowsDescription());
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(program, "dropDownButton", {"Short Answer"}));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 1")) << describe(session(sessionId));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));
    // The gateway's record of the polled question, which the editing fetches.
    const QJsonObject open = session(sessionId).value("question").toObject();
    const QString questionId = open.value("id").toString(open.value("questionId").toString());
    ASSERT_FALSE(questionId.isEmpty()) << describe(open);
    ASSERT_FALSE(control("POST", "resultsSessions",
                         {{"userId", "instructor-1"},
                          {"id", session(sessionId).value("pollingSessionId").toString()},
                          {"name", "Zephyl"},
                          {"questions", QJsonArray{QJsonObject{{"id", questionId}, {"text", "Question 1"}}}}})
                     .value("id")
                     .toString()
                     .isEmpty());
    const QJsonObject reply = control("POST", "polling/simulate", {{"sessionId", sessionId}, {"devices", 4}, {"join", true}, {"kind", "text"}});
    ASSERT_TRUE(reply.contains("runId")) << describe(reply);
    ASSERT_TRUE(waitForText(program, inBar("responseCountLabel"), "4"));
    ASSERT_TRUE(waitForBarSize(program, kIdleBar));
    ASSERT_TRUE(waitFor([&] { return bar(program).has_value() && bar(program)->visible; }, kWaitMs));
    ASSERT_TRUE(waitForEnabled(program, inBar("pollingButton")));
    ASSERT_TRUE(clickInBar(program, QStringLiteral("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
    // The keyboard goes back to the presenter's application after a button's click, as
    // the presenter sees it; the next click comes after that.
    ASSERT_TRUE(waitFor([&] { return peerWindow().focused; }, kWaitMs)) << describe(windowsDescription());
    // The chart pane: the bar grows and still floats at its own size.
    ASSERT_TRUE(waitForBarSize(program, QSize(800, 635))) << describe(barFrame(program));
    ASSERT_TRUE(waitFor([&] { return bar(program).has_value() && bar(program)->visible && bar(program)->floating; }, kWaitMs))
        << describe(windowsDescription());
    ASSERT_TRUE(waitForEnabled(program, inBar("correctAnswersButton")));
    // A slow click: the button stays pressed past the moment the keyboard would go back,
    // and the click still counts.
    ASSERT_TRUE(desktop.press(inBarOnScreen(program, QStringLiteral("correctAnswersButton")).center()));
    EXPECT_FALSE(waitFor([&] { return peerWindow().focused; }, 600)) << "the keyboard left the bar under the held button";
    ASSERT_TRUE(desktop.release());
    ASSERT_TRUE(waitFor([&] { return program.widget(inBar("correctAnswersButton")).value("checked").toBool(); }, kWaitMs))
        << describe(program.widget(inBar("correctAnswersButton")));
    ASSERT_TRUE(waitFor([&] { return peerWindow().focused; }, kWaitMs)) << describe(windowsDescription());
    // The editor joins the pane at the pane's size: the compositor's configure of the
    // bar's old size, which comes with the keyboard's going back, leaves it so.
    EXPECT_FALSE(waitFor([&] { return barSize(program) != QSize(800, 635); }, 1000)) << describe(barFrame(program));

    const QJsonObject keywords = inBar("keywordTextField");
    ASSERT_TRUE(program.waitFor(keywords, kWaitMs)) << program.diagnostics();
    ASSERT_TRUE(waitFor([&] { return inBarOnScreen(program, QStringLiteral("keywordTextField")).isValid(); }, kWaitMs));
    ASSERT_TRUE(clickInBar(program, QStringLiteral("keywordTextField")));
    ASSERT_TRUE(waitFor([&] { return program.widget(keywords).value("focus").toBool(); }, kWaitMs))
        << "the keyword field has no keyboard: " << describe(windowsDescription());
    EXPECT_TRUE(bar(program)->focused) << describe(windowsDescription());
    ASSERT_TRUE(desktop.type(QStringLiteral("alpha, beta"))) << desktop.error().toStdString();
    EXPECT_TRUE(waitForText(program, keywords, "alpha, beta", 10000)) << text(program, keywords).toStdString();
    EXPECT_EQ(text(*peer, kPeerField), "");
    EXPECT_TRUE(desktop.save(QStringLiteral("ZephylBar-KeywordsTyped")));

    // A tool tip under the pointer, drawn beside the bar (sway draws the popups of the
    // window that has the keyboard only).
    const QRect button = inBarOnScreen(program, QStringLiteral("pollingButton"));
    ASSERT_TRUE(desktop.moveTo(button.center() + QPoint(0, 8)));
    ASSERT_TRUE(desktop.moveTo(button.center()));
    const QJsonObject tip{{"window", "QTipLabel"}, {"text", "Open polling"}};
    EXPECT_TRUE(program.waitFor(tip, 10000)) << describe(program.windows());
    if (!program.find(tip).isEmpty()) {
        const QRect tipFrame = onScreen(program, byWindow("QTipLabel"), kBar, *bar(program));
        const QImage tipPicture = program.picture(byWindow("QTipLabel"));
        EXPECT_TRUE(waitFor([&] { return closeShare(desktop.grab(tipFrame), tipPicture, 8) > 0.9; }, 10000)) << describe(tipFrame);
        EXPECT_TRUE(desktop.save(QStringLiteral("ZephylBar-ToolTip"), bar(program)->rect.united(tipFrame).adjusted(-20, -20, 20, 20)));
    }

    // Back to the presenter's application: it has the keyboard again.
    ASSERT_NO_FATAL_FAILURE(focusPeer());
    ASSERT_TRUE(desktop.type(QStringLiteral("8")));
    EXPECT_TRUE(waitForText(*peer, kPeerField, "8", 10000)) << text(*peer, kPeerField).toStdString();
    EXPECT_EQ(text(program, keywords), "alpha, beta");
    ASSERT_NO_FATAL_FAILURE(endAndQuit(program, sessionId));
}

// Without a screenshot portal the presenter is told once, in plain words, the hot-spot
// choice says why it is unavailable, and polling goes on without the picture.
TEST_F(ZephylOnWaylandWithoutPortal, ThePresenterIsToldOnceAndPollingGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(startPeer());
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(startInZephyl(program, &sessionId));
    const QJsonObject alert{{"window", "AlertWindow"}, {"contains", "no screenshot service"}};
    ASSERT_TRUE(program.waitFor(alert, kWaitMs)) << describe(program.windows());
    const QStringList said = program.texts(QStringLiteral("AlertWindow"));
    EXPECT_TRUE(said.join(' ').contains("Polling goes on")) << said.join('|').toStdString();
    EXPECT_TRUE(program.render(byWindow("AlertWindow"), "Program-Zephyl-NoScreenCapture"));
    // On the screen, over the presenter's application.
    // A floating dialog (with the title bar Qt draws for it), not a tile.
    const auto alertPlaced = [&] {
        for (const WaylandWindow &w : desktop.windowsOf(program.processId()))
            if (w.title == QLatin1String("Brevano") && w.floating && w.visible)
                return true;
        return false;
    };
    EXPECT_TRUE(waitFor(alertPlaced, kWaitMs)) << describe(windowsDescription());
    EXPECT_TRUE(waitFor([&] { return closeShare(desktop.grab(), m_withoutUs) < 0.97; }, kWaitMs));
    EXPECT_TRUE(desktop.save(QStringLiteral("ZephylBar-NoPortalMessage")));
    ASSERT_TRUE(program.click(byText("Ok", "AlertWindow"))) << program.diagnostics();
    ASSERT_TRUE(program.waitForGone(byWindow("AlertWindow"), kWaitMs));

    // Closed, the message leaves the keyboard with the presenter's application, as any
    // click on the bar does: what the presenter types goes into their own window.
    ASSERT_TRUE(waitForKeyboardWithPeer(program)) << describe(windowsDescription());
    ASSERT_TRUE(desktop.type(QStringLiteral("x"))) << desktop.error().toStdString();
    EXPECT_TRUE(waitForText(*peer, kPeerField, "x", 10000)) << text(*peer, kPeerField).toStdString();
    EXPECT_TRUE(desktop.save(QStringLiteral("ZephylBar-NoPortalMessageClosed")));

    // The hot-spot choice is disabled and says why.
    ASSERT_TRUE(program.click(inBar("dropDownButton"))) << program.diagnostics();
    QJsonObject item;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const QJsonValue entry : program.menu().value("actions").toArray())
                if (entry.toObject().value("text").toString().startsWith("Hot Spot on Screenshot"))
                    item = entry.toObject();
            return !item.isEmpty();
        },
        kWaitMs))
        << describe(program.menu());
    EXPECT_FALSE(item.value("enabled").toBool(true)) << describe(item);
    EXPECT_TRUE(item.value("text").toString().contains("no screen capture")) << describe(item);
    EXPECT_TRUE(item.value("toolTip").toString().contains("no screenshot service")) << describe(item);
    ASSERT_TRUE(program.trigger("Short Answer")) << program.lastError().toStdString();

    // Polling goes on: the question opens without a picture, and no second message comes.
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 1")) << describe(session(sessionId));
    EXPECT_EQ(uploadCount(), 0);
    EXPECT_FALSE(openQuestion(sessionId).contains("<img"));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));
    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 2")) << describe(session(sessionId));
    EXPECT_FALSE(program.waitFor(byWindow("AlertWindow"), 3000)) << "told twice";
    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
    ASSERT_NO_FATAL_FAILURE(endAndQuit(program, sessionId));
}

#endif
