// The real "Brevano web for PowerPoint" on an X server of the test's own, with a window
// manager, over the PowerPoint stand-in's full-screen slide show: the Redoziv is an
// always-on-top window out of the task bar that leaves the show its keyboard, and is left
// out of the picture of a slide it sends to the participants.
#include "RedozivProgramFixture.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "platform/OLPreferences.h"
#include "support/DisplaySession.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>

#if defined(BWA_PROGRAM) && defined(BV_POWERPOINT_STANDIN) && defined(BV_POWERPOINT_SAMPLE_DECK)

using namespace addinprogram;

namespace {

class RedozivOnDisplay : public RedozivProgram {
protected:
    bool startDesktop(QString *error) override
    {
        const bool started = display.start();
        *error = display.error();
        return started;
    }
    void addDesktopTo(QProcessEnvironment &environment) const override { display.addTo(environment); }
    void checkWindow(ProgramDriver &program, const QString &window) override { expectEntryClass(program, window); }

    static quint32 winId(ProgramDriver &program, const QString &window)
    {
        return quint32(program.widget(byWindow(window)).value("winId").toInteger());
    }
    static QRect frameOf(ProgramDriver &program, const QJsonObject &selector)
    {
        const QJsonArray g = program.widget(selector).value("geometry").toArray();
        return g.size() == 4 ? QRect(g[0].toInt(), g[1].toInt(), g[2].toInt(), g[3].toInt()) : QRect();
    }

    // The bar on the screen where the program believes it is (a real click goes there).
    void waitForBarInPlace(ProgramDriver &program)
    {
        const quint32 bar = winId(program, kRedoziv);
        ASSERT_TRUE(waitFor([&] { return display.isViewable(bar); }, kWaitMs));
        ASSERT_TRUE(waitFor([&] { return display.geometry(bar) == frameOf(program, byWindow(kRedoziv)); }, kWaitMs))
            << stackingOf(program);
    }

    // What the window manager made of the bar, for a failure's message.
    std::string stackingOf(ProgramDriver &program)
    {
        const quint32 bar = winId(program, kRedoziv);
        QStringList order;
        for (quint32 window : display.stacking())
            order << QString::number(window);
        const QRect frame = frameOf(program, byWindow(kRedoziv));
        const QRect placed = display.geometry(bar);
        return QStringLiteral("bar %1 at %2,%3 %4x%5 (placed %6,%7 %8x%9), transient for %10; active %11 [%12]; stacking %13")
            .arg(bar)
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(placed.x())
            .arg(placed.y())
            .arg(placed.width())
            .arg(placed.height())
            .arg(display.transientFor(bar))
            .arg(display.activeWindow())
            .arg(display.atomNames(display.activeWindow(), QStringLiteral("_NET_WM_STATE")).join(' '))
            .arg(order.join(' '))
            .toStdString();
    }

    // Rests the pointer on the bar's Add Slide button with real input and expects its tool
    // tip drawn on the screen while the show keeps the keyboard; the picture is saved as `name`.
    void expectToolTipOnScreen(ProgramDriver &program, quint32 showWindow, const QRect &frame, const QString &name)
    {
        const QRect button = frameOf(program, byName(QStringLiteral("addSlideButton"), kRedoziv));
        ASSERT_TRUE(display.moveTo(button.center() + QPoint(0, 6))) << display.error().toStdString();
        ASSERT_TRUE(display.moveTo(button.center())) << display.error().toStdString();
        const QJsonObject tip{{"window", "QTipLabel"}, {"text", "Add a question slide"}};
        ASSERT_TRUE(program.waitFor(tip, 10000)) << stackingOf(program);
        const QRect tipFrame = frameOf(program, byWindow(QStringLiteral("QTipLabel")));
        const QImage tipPicture = program.picture(byWindow(QStringLiteral("QTipLabel")));
        EXPECT_TRUE(waitFor([&] { return closeShare(display.grab(tipFrame), tipPicture, 8) > 0.9; }, 10000))
            << closeShare(display.grab(tipFrame), tipPicture, 8);
        EXPECT_EQ(display.activeWindow(), showWindow);
        EXPECT_TRUE(display.save(name, frame.united(tipFrame).adjusted(-20, -20, 20, 20)));
    }

    // The window carries the class the installed desktop entry names, so that a shell ties
    // it to the entry (its icon and name).
    void expectEntryClass(ProgramDriver &program, const QString &window)
    {
        const QString entryClass = DisplaySession::startupWmClass(QStringLiteral(BWA_DESKTOP_ENTRY));
        ASSERT_FALSE(entryClass.isEmpty()) << BWA_DESKTOP_ENTRY;
        const quint32 id = winId(program, window);
        ASSERT_NE(id, 0u) << window.toStdString();
        ASSERT_TRUE(waitFor([&] { return display.clients().contains(id); }, kWaitMs)) << window.toStdString();
        const QStringList wmClass = display.wmClass(id);
        ASSERT_EQ(wmClass.size(), 2) << window.toStdString() << ": " << wmClass.join('|').toStdString();
        EXPECT_EQ(wmClass.at(1), entryClass) << window.toStdString();
    }

    DisplaySession display;
};

} // namespace

TEST_F(RedozivOnDisplay, StaysOnTopWithoutTheShowsKeyboardAndOutOfItsPictures)
{
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(startShow(program));
    const quint32 bar = winId(program, kRedoziv);
    ASSERT_NO_FATAL_FAILURE(waitForBarInPlace(program));
    ASSERT_NO_FATAL_FAILURE(expectEntryClass(program, kRedoziv));
    const QStringList state = display.atomNames(bar, QStringLiteral("_NET_WM_STATE"));
    EXPECT_TRUE(state.contains("_NET_WM_STATE_ABOVE")) << state.join(' ').toStdString();
    EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_TASKBAR")) << state.join(' ').toStdString();
    // PowerPoint, brought to the front for its show, has the keyboard; the bar does not
    // take it.
    auto ours = [&] {
        QStringList names;
        for (const QJsonValue window : program.windows())
            if (quint32(window.toObject().value("winId").toInteger()) == display.activeWindow())
                names << window.toObject().value("name").toString() + QLatin1Char('/') + window.toObject().value("class").toString();
        return names;
    };
    EXPECT_TRUE(waitFor([&] { return display.activeWindow() != 0 && ours().isEmpty(); }, kWaitMs))
        << "active " << display.activeWindow() << " " << ours().join(' ').toStdString();
    // What the screen shows: the bar over the focused full-screen show (which openbox
    // stacks above every "above" window), not the slide where the bar is.
    const QRect frame = frameOf(program, byWindow(kRedoziv));
    const QString shown = QDir(testRoot()).filePath(QStringLiteral("shown.png"));
    ASSERT_TRUE(m_powerPointControl.send("POST", QStringLiteral("show/picture"),
                                         QJsonDocument(QJsonObject{{"path", shown}}).toJson())
                    .ok());
    const QImage shownSlide = QImage(shown).scaled(display.screenSize());
    EXPECT_TRUE(waitFor([&] { return closeShare(display.grab(frame), shownSlide.copy(frame), 40) < 0.5; }, kWaitMs))
        << closeShare(display.grab(frame), shownSlide.copy(frame), 40) << "; " << stackingOf(program);
    EXPECT_TRUE(display.save(QStringLiteral("Redoziv-OverSlideShow")));

    // On to the question slide and back to the information slide: its picture goes to
    // the participants, taken while the bar was away from the screen.
    m_powerPointControl.post(QStringLiteral("show/next"));
    const QJsonObject status = byName(QStringLiteral("pollingStatusLabel"), kRedoziv);
    ASSERT_TRUE(waitFor([&] { return program.widget(status).value("text").toString() == QStringLiteral("Polling Open"); }, kWaitMs))
        << program.diagnostics();
    m_powerPointControl.post(QStringLiteral("send"), {{"id", 21}, {"payload", ""}});
    ASSERT_TRUE(
        waitFor([&] { return program.widget(status).value("text").toString() == QStringLiteral("Polling Closed"); }, kWaitMs));
    const int before = int(control("GET", QStringLiteral("uploads")).value("uploads").toArray().size());
    m_powerPointControl.post(QStringLiteral("show/previous"));
    QJsonArray uploads;
    ASSERT_TRUE(waitFor(
        [&] {
            uploads = control("GET", QStringLiteral("uploads")).value("uploads").toArray();
            return uploads.size() > before && uploads.last().toObject().value("uploaded").toBool();
        },
        kWaitMs));
    const QImage picture = QImage::fromData(QByteArray::fromBase64(uploads.last().toObject().value("dataBase64").toString().toLatin1()));
    ASSERT_FALSE(picture.isNull());
    // The show's own drawing of the slide, at the picture's size: where the bar floats,
    // the picture shows the slide, not the bar.
    const QString show = QDir(testRoot()).filePath(QStringLiteral("show.png"));
    ASSERT_TRUE(m_powerPointControl.send("POST", QStringLiteral("show/picture"),
                                         QJsonDocument(QJsonObject{{"path", show}}).toJson())
                    .ok());
    const QImage slide = QImage(show).scaled(picture.size());
    const double sx = double(picture.width()) / display.screenSize().width();
    const double sy = double(picture.height()) / display.screenSize().height();
    const QRect area(int(frame.x() * sx), int(frame.y() * sy), std::max(1, int(frame.width() * sx)),
                     std::max(1, int(frame.height() * sy)));
    picture.save(QStringLiteral(BV_TEST_OUTPUT_DIR "/display/Redoziv-InformationSlidePicture.png"));
    EXPECT_GT(closeShare(picture.copy(area), slide.copy(area), 40), 0.8);
    // And the bar is back on the screen.
    EXPECT_TRUE(waitFor([&] { return display.isViewable(winId(program, kRedoziv)); }, kWaitMs));

    // A tool tip under the pointer while the show has the keyboard, drawn over the show.
    ASSERT_NO_FATAL_FAILURE(waitForBarInPlace(program));
    ASSERT_NO_FATAL_FAILURE(expectToolTipOnScreen(program, display.activeWindow(), frame, QStringLiteral("Redoziv-ToolTipWhileInactive")));
}

// The first hover after the bar appears over the show shows its tool tip on the screen,
// while the show keeps the keyboard, though the refresh's progress window goes and the
// bar leaves the screen for the slide's picture while the pointer rests on the button.
TEST_F(RedozivOnDisplay, ShowsAToolTipOnTheFirstHoverAfterItAppears)
{
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(startShow(program));
    ASSERT_NO_FATAL_FAILURE(waitForBarInPlace(program));
    const quint32 bar = winId(program, kRedoziv);
    EXPECT_TRUE(waitFor([&] { return display.activeWindow() != 0 && display.activeWindow() != bar; }, kWaitMs))
        << stackingOf(program);
    ASSERT_NO_FATAL_FAILURE(expectToolTipOnScreen(program, display.activeWindow(), frameOf(program, byWindow(kRedoziv)),
                                                  QStringLiteral("Redoziv-ToolTipOnFirstHover")));
}

// The custom-question window, opened from the bar during the show, takes the keyboard on
// a click; typed text reaches its fields, and Insert adds the question's slide in PowerPoint.
TEST_F(RedozivOnDisplay, TheCustomQuestionWindowTakesTheKeyboardAndInsertsItsSlide)
{
    // No picture of the information slide, for which the bar would leave the screen a moment.
    OLSettingsController::sharedInstance()->softwareSettings()->setSendNonPollingSlides(false);
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(startShow(program));
    m_powerPointControl.post(QStringLiteral("log/clear"));
    // The bar floats over the show: its button takes a real click.
    ASSERT_NO_FATAL_FAILURE(waitForBarInPlace(program));
    ASSERT_TRUE(display.click(frameOf(program, byName(QStringLiteral("addSlideButton"), kRedoziv)).center()))
        << display.error().toStdString();
    const QString window = QStringLiteral("OLCustomQuestionWindowController");
    ASSERT_TRUE(program.waitFor(byWindow(window), kWaitMs)) << stackingOf(program);
    ASSERT_TRUE(waitFor([&] { return display.isViewable(winId(program, window)); }, kWaitMs));
    ASSERT_TRUE(waitFor([&] { return display.geometry(winId(program, window)) == frameOf(program, byWindow(window)); }, kWaitMs));
    const auto typeInto = [&](const QString &field, const QStringList &lines) {
        const QJsonObject selector = byName(field, window);
        ASSERT_TRUE(display.click(frameOf(program, selector).center())) << display.error().toStdString();
        ASSERT_TRUE(waitFor([&] { return program.widget(selector).value("focus").toBool(); }, kWaitMs))
            << field.toStdString() << " has no keyboard focus; active " << display.activeWindow();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                ASSERT_TRUE(display.key({QStringLiteral("Return")}));
            }
            ASSERT_TRUE(display.type(lines[i])) << display.error().toStdString();
        }
        const QString expected = lines.join(QLatin1Char('\n'));
        EXPECT_TRUE(waitFor([&] { return program.widget(selector).value("text").toString() == expected; }, 10000))
            << program.widget(selector).value("text").toString().toStdString();
    };
    typeInto(QStringLiteral("questionTextView"), {QStringLiteral("Which is the largest?")});
    typeInto(QStringLiteral("answerTextView"), {QStringLiteral("Sun"), QStringLiteral("Moon")});
    EXPECT_EQ(display.activeWindow(), winId(program, window));
    EXPECT_TRUE(display.save(QStringLiteral("Redoziv-CustomQuestionWindow")));
    const QJsonObject insert = byName(QStringLiteral("insertButton"), window);
    ASSERT_TRUE(waitFor([&] { return program.widget(insert).value("enabled").toBool(); }, kWaitMs));
    ASSERT_TRUE(display.click(frameOf(program, insert).center()));
    ASSERT_TRUE(program.waitForGone(byWindow(window), kWaitMs)) << program.diagnostics();
    QJsonObject added;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const QJsonValue entry : m_powerPointControl.get(QStringLiteral("log")).value("entries").toArray())
                if (entry["macro"].toString() == QLatin1String("AddSlide"))
                    added = entry.toObject();
            return !added.isEmpty();
        },
        kWaitMs))
        << QJsonDocument(m_powerPointControl.get(QStringLiteral("log"))).toJson().toStdString();
    EXPECT_TRUE(QJsonDocument(added).toJson().contains("Which is the largest?")) << QJsonDocument(added).toJson().toStdString();
}

// An image the service refuses as too large is told in an alert that comes to the front
// over the focused show: the application is brought forward for it.
TEST_F(RedozivOnDisplay, TheImageTooLargeAlertComesToTheFrontOverTheShow)
{
    OLSettingsController::sharedInstance()->softwareSettings()->setSendNonPollingSlides(false);
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(startShow(program));
    ASSERT_NO_FATAL_FAILURE(waitForBarInPlace(program));
    const quint32 show = display.activeWindow();
    ASSERT_NE(show, 0u);
    ASSERT_NE(show, winId(program, kRedoziv));
    // The question slide's poll opens by itself, with no input to the application: the
    // service refuses it.
    ASSERT_TRUE(control("POST", QStringLiteral("faults"),
                        {{"service", "polling"},
                         {"path", "instructor-polling/session/*"},
                         {"method", "PUT"},
                         {"kind", "status"},
                         {"status", 400},
                         {"body", R"({"errors":[{"type":"LIMIT_REACHED"}]})"}})
                    .contains("id"));
    m_powerPointControl.post(QStringLiteral("show/next"));
    const QJsonObject alert = byText(QStringLiteral("The image selected is too large. Image sizes must be 1mb or less."),
                                     QStringLiteral("AlertWindow"));
    ASSERT_TRUE(program.waitFor(alert, kWaitMs)) << program.diagnostics();
    const quint32 alertWindow = winId(program, QStringLiteral("AlertWindow"));
    EXPECT_TRUE(waitFor([&] { return display.isViewable(alertWindow) && display.activeWindow() == alertWindow; }, 15000))
        << "active " << display.activeWindow() << ", the alert " << alertWindow << ", the show " << show << "; "
        << stackingOf(program);
    EXPECT_TRUE(waitFor([&] { return display.stacking().indexOf(alertWindow) > display.stacking().indexOf(show); }, 5000))
        << stackingOf(program);
    // Drawn on the screen as the program draws it.
    const QRect alertFrame = frameOf(program, byWindow(QStringLiteral("AlertWindow")));
    const QImage alertPicture = program.picture(byWindow(QStringLiteral("AlertWindow")));
    EXPECT_TRUE(waitFor([&] { return closeShare(display.grab(alertFrame), alertPicture, 8) > 0.9; }, 10000))
        << closeShare(display.grab(alertFrame), alertPicture, 8);
    EXPECT_TRUE(display.save(QStringLiteral("Redoziv-ImageTooLargeAlert")));
    control("DELETE", QStringLiteral("faults"));
    ASSERT_TRUE(program.click(byText(QStringLiteral("Ok"), QStringLiteral("AlertWindow")))) << program.diagnostics();
}

// PowerPoint coming to the front brings a shown toolbar up with it: covered by the
// presenter's other application, the toolbar is above it once PowerPoint reports its
// activation. Hidden behind the Redoziv during a show, it stays hidden.
TEST_F(RedozivOnDisplay, PowerPointComingToTheFrontRaisesTheToolbarOnlyWhenItIsShown)
{
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(startSignedIn(program));
    const quint32 toolbar = winId(program, kToolbar);
    ASSERT_TRUE(waitFor([&] { return display.isViewable(toolbar); }, kWaitMs));

    const QString peerWindow = QStringLiteral("peerWindow");
    ProgramDriver peer(QStringLiteral(BV_DISPLAY_PEER));
    display.addTo(peer.environment());
    ASSERT_TRUE(peer.start(kWaitMs)) << peer.diagnostics();
    ASSERT_TRUE(peer.waitFor(byWindow(peerWindow), kWaitMs)) << peer.diagnostics();
    const quint32 other = winId(peer, peerWindow);
    const auto stacking = [&] {
        QStringList names;
        for (const quint32 window : display.stacking())
            names << (window == toolbar ? QStringLiteral("toolbar") : window == other ? QStringLiteral("peer") : QString::number(window));
        return names.join(' ').toStdString();
    };
    const auto isAbove = [&](quint32 upper, quint32 lower) {
        const QList<quint32> order = display.stacking();
        return order.contains(lower) && order.indexOf(upper) > order.indexOf(lower);
    };
    // The maximised peer covers the toolbar in the top-left corner.
    ASSERT_TRUE(waitFor([&] { return display.isViewable(other) && isAbove(other, toolbar); }, kWaitMs)) << stacking();
    ASSERT_TRUE(display.geometry(other).contains(display.geometry(toolbar)))
        << "peer " << display.geometry(other).width() << "x" << display.geometry(other).height();
    EXPECT_TRUE(display.save(QStringLiteral("Toolbar-Covered")));

    const int activations = m_powerPointControl.get(QStringLiteral("state")).value("activations").toInt();
    ASSERT_TRUE(m_powerPointControl.post(QStringLiteral("activate")).value("ok").toBool());
    EXPECT_EQ(m_powerPointControl.get(QStringLiteral("state")).value("activations").toInt(), activations + 1);
    EXPECT_TRUE(waitFor([&] { return isAbove(toolbar, other); }, kWaitMs)) << stacking();
    EXPECT_TRUE(display.isViewable(toolbar));
    EXPECT_TRUE(display.save(QStringLiteral("Toolbar-RaisedWithPowerPoint")));

    // During the show the toolbar is hidden; PowerPoint's coming to the front (the show's
    // start brought it there once already) leaves it so.
    ASSERT_NO_FATAL_FAILURE(showFromASession(program));
    ASSERT_TRUE(waitFor([&] { return !display.isViewable(toolbar); }, kWaitMs));
    ASSERT_TRUE(m_powerPointControl.post(QStringLiteral("activate")).value("ok").toBool());
    EXPECT_FALSE(waitFor([&] { return display.isViewable(toolbar); }, 5000)) << "the hidden toolbar came back";
    EXPECT_FALSE(program.widget(byWindow(kToolbar)).value("visible").toBool());
}

// A second copy of the program started while the toolbar is minimised touches nothing and
// brings the running copy's toolbar back to the front, with the keyboard.
TEST_F(RedozivOnDisplay, ASecondCopyBringsTheRunningToolbarForward)
{
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(startSignedIn(program));
    const quint32 toolbar = winId(program, kToolbar);
    ASSERT_TRUE(waitFor([&] { return display.clients().contains(toolbar); }, kWaitMs));
    ASSERT_TRUE(display.minimize(toolbar)) << display.error().toStdString();
    ASSERT_TRUE(waitFor([&] { return display.isIconic(toolbar); }, kWaitMs));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    display.addTo(environment);
    const SecondCopy second = runSecondCopy(environment);
    ASSERT_TRUE(second.started);
    ASSERT_TRUE(second.ended) << "the second copy kept running";
    EXPECT_EQ(second.exitCode, 0);

    EXPECT_TRUE(waitFor([&] { return !display.isIconic(toolbar) && display.activeWindow() == toolbar; }, kWaitMs))
        << "iconic " << display.isIconic(toolbar) << ", active " << display.activeWindow() << ", toolbar " << toolbar;
    // What the screen shows there is the toolbar.
    EXPECT_TRUE(waitFor(
        [&] {
            return display.isViewable(toolbar)
                   && closeShare(display.grab(display.geometry(toolbar)), program.picture(byWindow(kToolbar)), 40) > 0.8;
        },
        kWaitMs))
        << closeShare(display.grab(display.geometry(toolbar)), program.picture(byWindow(kToolbar)), 40);
    EXPECT_TRUE(display.save(QStringLiteral("AddIn-SecondCopyBringsTheToolbarForward")));
}

#endif
