// The real "Brevano web for PowerPoint" program through a slide show started on the
// PowerPoint stand-in, with a hosted session and the stand-in's participants: the Redoziv
// takes the toolbar's place, follows the shown slide, opens polling by itself on a question
// slide, counts the answers as they come, closes on the add-in's end-polling message with
// the results drawn into the slide, and sends a picture of an information slide; clicker
// presses count with the phones', and a long result pages on the slide.
#include "AddInProgramSupport.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "platform/OLPreferences.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>

#include <csignal>

#if defined(BWA_PROGRAM) && defined(BV_POWERPOINT_STANDIN) && defined(BV_POWERPOINT_SAMPLE_DECK)

using namespace addinprogram;

namespace {

const QString kRedoziv = QStringLiteral("redozivWindowController");

// The program's own log, for a failure message.
std::string addInLogText()
{
    QFile log(QDir(OLGlobalPaths::userApplicationSupportDirectory())
                  .filePath(QStringLiteral("Osterlin/Brevano web for PowerPoint/ZAVidAdeZi.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
}

class SlideShowProgram : public AddInProgram {
protected:
    void SetUp() override
    {
        AddInProgram::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!rememberSignIn())
            GTEST_SKIP() << kNoStoredCookies;
        OLSettingsController::sharedInstance()->softwareSettings()->setSendNonPollingSlides(true);
        useFreePowerPointSocketPort();
        usePowerPointStandin();
        // PowerPoint runs already: the program registers its add-in with this one.
        m_powerPoint = std::make_unique<StandinProcess>(
            QStringLiteral(BV_POWERPOINT_STANDIN), QStringList{QStringLiteral("--bundle"), QStringLiteral(BV_POWERPOINT_BUNDLE)});
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        m_powerPointControl = StandinControl(*m_powerPoint);
        // An information slide, then a multiple-choice slide.
        useDeck(1);
    }

    // The information slide, then this question slide of the sample deck.
    void useDeck(int questionSlide)
    {
        m_questionSlide = questionSlide;
        ASSERT_TRUE(m_powerPointControl
                        .post(QStringLiteral("deck"),
                              {{"slides", QJsonArray{sampleSlide(0), sampleSlide(questionSlide)}}, {"currentSlide", 1}})
                        .value("ok")
                        .toBool());
    }
    QString questionWire() const
    {
        return OLString::unhyphenatedUUIDRepresentation(sampleSlide(m_questionSlide).value("guid").toString());
    }
    // The entries of PowerPoint's log for `macro` on the question slide, oldest first.
    QJsonArray loggedForQuestion(const QString &macro) const
    {
        const QString wire = questionWire();
        QJsonArray found;
        for (const QJsonValue entry : m_powerPointControl.get(QStringLiteral("log")).value("entries").toArray())
            if (entry["macro"].toString() == macro && entry["parameters"][0].toString().compare(wire, Qt::CaseInsensitive) == 0)
                found.append(entry);
        return found;
    }

    // The slide show runs once the program has signed in and started a hosted session.
    void startShow(ProgramDriver &program)
    {
        ASSERT_TRUE(waitForAddIn(program, QStringLiteral("signed in as Ada Lovelace"))) << program.diagnostics();
        ASSERT_FALSE(startHostedSession(program).isEmpty());
        ASSERT_FALSE(HasFailure());
        // The show starts on PowerPoint's side; the slides are refreshed and the Redoziv
        // takes the toolbar's place.
        m_powerPointControl.post(QStringLiteral("events"), {{"supported", true}});
        m_powerPointControl.post(QStringLiteral("show/start"), {{"slide", 1}});
        ASSERT_TRUE(program.waitFor(byWindow(kRedoziv), kWaitMs)) << program.diagnostics();
        // The show may be reported before the refresh's slide data is filed; the question
        // slide is known once its question was written back.
        ASSERT_TRUE(waitFor(
            [&] { return !loggedForQuestion(QStringLiteral("UpdateQuestionXML")).isEmpty(); },
            kWaitMs));
    }

    void startProgramAndShow(ProgramDriver &program)
    {
        ASSERT_TRUE(program.start()) << program.diagnostics();
        startShow(program);
    }

    // The question slide shown, the Redoziv opens its poll, on the hosted session too.
    void openPollOnNextSlide(ProgramDriver &program)
    {
        m_powerPointControl.post(QStringLiteral("show/next"));
        const QJsonObject status = byName(QStringLiteral("pollingStatusLabel"), kRedoziv);
        ASSERT_TRUE(
            waitFor([&] { return program.widget(status).value("text").toString() == QStringLiteral("Polling Open"); }, kWaitMs))
            << program.diagnostics();
        ASSERT_TRUE(
            waitFor([&] { return !control("GET", QStringLiteral("polling/state"))["sessions"][0]["question"].isNull(); }, kWaitMs));
    }

    // The parameters of the AdvanceSlide macros PowerPoint ran.
    QStringList advances() const
    {
        QStringList found;
        for (const QJsonValue entry : m_powerPointControl.get(QStringLiteral("log")).value("entries").toArray())
            if (entry["macro"].toString() == QLatin1String("AdvanceSlide"))
                found << entry["parameters"].toVariant().toStringList().join(QLatin1Char(','));
        return found;
    }
    int currentSlide() const { return m_powerPointControl.get(QStringLiteral("state")).value("currentSlide").toInt(); }

#if defined(BV_CLIKRA_STANDIN)
    // The program with clicker support, its helper the clicker stand-in; the show runs and
    // the helper has joined the hosted session, so polls open with the clickers too.
    std::unique_ptr<ProgramDriver> startShowWithClickers(ClickerHelperControl &helper)
    {
        OLSettingsController::sharedInstance()->softwareSettings()->setSupportsClickers(true);
        const QString copy = bundleWithClickerHelper(QDir(testRoot()).filePath(QStringLiteral("clicker-bundle")),
                                                     QStringLiteral(BWA_PROGRAM), QStringLiteral(BV_CLIKRA_STANDIN));
        EXPECT_FALSE(copy.isEmpty());
        const QString info = QDir(testRoot()).filePath(QStringLiteral("clikra.info"));
        auto program = std::make_unique<ProgramDriver>(copy);
        program->environment().insert(QStringLiteral("BV_CLIKRA_STANDIN_INFO"), info);
        EXPECT_TRUE(program->start()) << program->diagnostics();
        EXPECT_TRUE(helper.connect(info, kWaitMs)) << program->diagnostics();
        if (HasFailure())
            return program;
        startShow(*program);
        if (!HasFailure()) {
            EXPECT_TRUE(helper.waitForLine("\"JOIN_SESSION\"", kWaitMs)) << program->diagnostics();
        }
        return program;
    }
#endif

    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_powerPointControl;
    int m_questionSlide = 1;
};

} // namespace

TEST_F(SlideShowProgram, TheRedozivPollsTheShownSlideAndTheResultsReachPowerPoint)
{
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    startProgramAndShow(program);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(program.waitForGone(byWindow(QStringLiteral("mainWindow")), kWaitMs)) << program.diagnostics();

    // On the question slide, polling opens by itself.
    openPollOnNextSlide(program);
    ASSERT_FALSE(HasFatalFailure());
    const QJsonObject status = byName(QStringLiteral("pollingStatusLabel"), kRedoziv);

    // Participants answer over about a second; the counter shows them as they come.
    constexpr int kDevices = 20;
    control("POST", QStringLiteral("polling/simulate"), {{"devices", kDevices}, {"ratePerSecond", 20}});
    const QJsonObject count = byName(QStringLiteral("responseCountLabel"), kRedoziv);
    QList<int> seen;
    ASSERT_TRUE(waitFor(
        [&] {
            const int shown = program.widget(count).value("text").toString().toInt();
            if (seen.isEmpty() || seen.last() != shown)
                seen << shown;
            return shown == kDevices;
        },
        kWaitMs))
        << program.diagnostics();
    EXPECT_TRUE(std::any_of(seen.cbegin(), seen.cend(), [](int n) { return n > 0 && n < kDevices; }))
        << "the counter jumped straight to the end";

    // The add-in's end-polling message closes the poll; the final chart is drawn into the slide.
    m_powerPointControl.post(QStringLiteral("log/clear"));
    m_powerPointControl.post(QStringLiteral("send"), {{"id", 21}, {"payload", ""}});
    ASSERT_TRUE(
        waitFor([&] { return program.widget(status).value("text").toString() == QStringLiteral("Polling Closed"); }, kWaitMs))
        << program.diagnostics();
    QJsonObject chart;
    ASSERT_TRUE(waitFor(
        [&] {
            const QJsonArray charts = loggedForQuestion(QStringLiteral("AddChart"));
            if (!charts.isEmpty())
                chart = charts.last().toObject();
            return !chart.isEmpty();
        },
        kWaitMs))
        << QJsonDocument(m_powerPointControl.get(QStringLiteral("log"))).toJson().toStdString();
    const QJsonObject drawn = chart.value("picture").toObject();
    EXPECT_TRUE(drawn.value("ok").toBool()) << QJsonDocument(chart).toJson().toStdString();
    EXPECT_FALSE(QImage(drawn.value("path").toString()).isNull());
    EXPECT_TRUE(program.render(byWindow(kRedoziv), QStringLiteral("Program-AddIn-Redoziv-Closed"))) << program.diagnostics();

    // Back on the information slide the bar goes away, and a picture of the slide is
    // uploaded for the participants' devices.
    const int uploadsBefore = int(control("GET", QStringLiteral("uploads")).value("uploads").toArray().size());
    m_powerPointControl.post(QStringLiteral("show/previous"));
    EXPECT_TRUE(program.waitForGone(byWindow(kRedoziv), kWaitMs)) << program.diagnostics();
    QJsonArray uploads;
    ASSERT_TRUE(waitFor(
        [&] {
            uploads = control("GET", QStringLiteral("uploads")).value("uploads").toArray();
            return uploads.size() > uploadsBefore && uploads.last().toObject().value("uploaded").toBool();
        },
        kWaitMs))
        << QJsonDocument(uploads).toJson().toStdString();
    const QImage picture =
        QImage::fromData(QByteArray::fromBase64(uploads.last().toObject().value("dataBase64").toString().toLatin1()));
    EXPECT_FALSE(picture.isNull());

    // The show ends: the toolbar is back.
    m_powerPointControl.post(QStringLiteral("show/end"));
    EXPECT_TRUE(program.waitFor(byWindow(QStringLiteral("mainWindow")), kWaitMs)) << program.diagnostics();
}

// A short answer with 25 different answers pages on the slide after the close, six rows a
// page: the Redoziv's Next reaches PowerPoint with the next page and its stored index.
TEST_F(SlideShowProgram, ALongShortAnswerResultPagesOnTheSlide)
{
    useDeck(4);
    ASSERT_FALSE(HasFatalFailure());
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    startProgramAndShow(program);
    ASSERT_FALSE(HasFatalFailure());

    openPollOnNextSlide(program);
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 1; i <= 25; ++i)
        control("POST", QStringLiteral("polling/respond"),
                {{"deviceId", QStringLiteral("phone-%1").arg(i)}, {"responses", QJsonArray{QStringLiteral("answer %1").arg(i)}}});
    const QJsonObject count = byName(QStringLiteral("responseCountLabel"), kRedoziv);
    ASSERT_TRUE(waitFor([&] { return program.widget(count).value("text").toString() == QStringLiteral("25"); }, kWaitMs))
        << program.diagnostics();
    m_powerPointControl.post(QStringLiteral("send"), {{"id", 21}, {"payload", ""}});

    const QJsonObject label = byName(QStringLiteral("countLabel"), kRedoziv);
    ASSERT_TRUE(waitFor([&] { return program.widget(label).value("text").toString() == QStringLiteral("1 of 5"); }, kWaitMs))
        << program.diagnostics() << addInLogText();
    auto slide = [&] {
        for (const QJsonValue s : m_powerPointControl.get(QStringLiteral("state")).value("slides").toArray())
            if (s["guid"].toString().compare(questionWire(), Qt::CaseInsensitive) == 0)
                return s.toObject();
        return QJsonObject();
    };
    ASSERT_TRUE(program.click(byName(QStringLiteral("nextButton"), kRedoziv))) << program.diagnostics();
    ASSERT_TRUE(waitFor([&] { return program.widget(label).value("text").toString() == QStringLiteral("2 of 5"); }, kWaitMs))
        << program.diagnostics() << addInLogText();
    // The index and the page's table reach the slide by separate macros.
    const QStringList secondPage{"7", "8", "9", "10", "11", "12"};
    EXPECT_TRUE(waitFor(
        [&] {
            const QJsonObject s = slide();
            return s["resultsIndex"].toInt() == 1 && s.value("table").toObject().value("ranks").toVariant().toStringList() == secondPage;
        },
        kWaitMs))
        << QJsonDocument(slide()).toJson().toStdString();
}

// SIGTERM mid-poll (a log-out or shut-down) is the system's quit, and so is SIGINT:
// nobody is asked; the open poll is closed, the hosted session ended with its results
// kept, and the program exits 0 within its few seconds of quit steps.
class SystemQuitProgram : public SlideShowProgram, public ::testing::WithParamInterface<int> {};

TEST_P(SystemQuitProgram, MidPollClosesThePollEndsTheSessionAndExits)
{
    const int signal = GetParam();
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    startProgramAndShow(program);
    ASSERT_FALSE(HasFatalFailure());
    openPollOnNextSlide(program);
    ASSERT_FALSE(HasFatalFailure());
    control("POST", QStringLiteral("polling/respond"), {{"deviceId", "phone-1"}, {"responses", QJsonArray{"A"}}});
    const QJsonObject count = byName(QStringLiteral("responseCountLabel"), kRedoziv);
    ASSERT_TRUE(waitFor([&] { return program.widget(count).value("text").toString() == QStringLiteral("1"); }, kWaitMs))
        << program.diagnostics();

    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ASSERT_EQ(::kill(pid_t(program.processId()), signal), 0);
    // The quit's own steps are bounded (3 s each, 2 s for the analytics upload).
    ASSERT_TRUE(program.waitForExit(10000)) << program.diagnostics() << addInLogText();
    RecordProperty("signalToExitMs", int(sinceSignal.elapsed()));
    std::printf("signal %d to exit: %lld ms\n", signal, static_cast<long long>(sinceSignal.elapsed()));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
    EXPECT_TRUE(control("GET", QStringLiteral("polling/state")).value("sessions").toArray().isEmpty())
        << QJsonDocument(control("GET", QStringLiteral("polling/state"))).toJson().toStdString();
    // The results stay on the service under the session's name (not deleted).
    const QJsonArray results = control("GET", QStringLiteral("resultsSessions")).value("resultsSessions").toArray();
    EXPECT_EQ(results.size(), 1) << QJsonDocument(results).toJson().toStdString();
    EXPECT_EQ(addInLogText().find("A quit step did not finish in time"), std::string::npos) << addInLogText();
}

INSTANTIATE_TEST_SUITE_P(Signals, SystemQuitProgram, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int> &info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

// PowerPoint stopped mid-poll: the presenter's Close closes the hosted poll and the bar
// says so as soon as the service has, not once PowerPoint's scripts have timed out; while
// they run out their time the bar says PowerPoint is not answering.
TEST_F(SlideShowProgram, AHungPowerPointShowsOnTheBarWhileThePollCloses)
{
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    startProgramAndShow(program);
    ASSERT_FALSE(HasFatalFailure());
    openPollOnNextSlide(program);
    ASSERT_FALSE(HasFatalFailure());
    const QJsonObject status = byName(QStringLiteral("pollingStatusLabel"), kRedoziv);
    auto hostedQuestion = [&] { return control("GET", QStringLiteral("polling/state"))["sessions"][0]["question"]; };

    const pid_t powerPoint = pid_t(m_powerPoint->processId());
    ASSERT_EQ(::kill(powerPoint, SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{powerPoint};
    ASSERT_TRUE(program.click(byName(QStringLiteral("pollingButton"), kRedoziv))) << program.diagnostics();
    ASSERT_TRUE(waitFor([&] { return hostedQuestion().isNull(); }, 10000));
    // Well within the 30 s a script to PowerPoint is given.
    EXPECT_TRUE(
        waitFor([&] { return program.widget(status).value("text").toString() == QStringLiteral("Polling Closed"); }, 5000))
        << program.diagnostics();
    const QJsonObject notAnswering = byName(QStringLiteral("powerPointNotAnsweringView"), kRedoziv);
    EXPECT_TRUE(waitFor([&] { return !program.find(notAnswering).isEmpty(); }, 15000)) << program.diagnostics();
    EXPECT_EQ(program.widget(byName(QStringLiteral("powerPointNotAnsweringLabel"), kRedoziv)).value("text").toString(),
              QStringLiteral("PowerPoint is not answering"));
    EXPECT_TRUE(program.render(byWindow(kRedoziv), QStringLiteral("Program-AddIn-Redoziv-PowerPointNotAnswering")))
        << program.diagnostics();

    // PowerPoint answers again: the notice goes once its scripts are through.
    ASSERT_EQ(::kill(powerPoint, SIGCONT), 0);
    EXPECT_TRUE(waitFor([&] { return program.find(notAnswering).isEmpty(); }, kWaitMs)) << program.diagnostics();
    EXPECT_EQ(program.widget(status).value("text").toString(), QStringLiteral("Polling Closed"));
}

// PowerPoint quits mid-show and is started again: once it comes to the front, the program
// sets the new PowerPoint's add-in up as at its own start (registered, channel, paths,
// labels, product, theme colours), so the add-in's messages reach it again, and the
// toolbar takes the place of the bar of a show that is gone.
TEST_F(SlideShowProgram, ARestartedPowerPointIsSetUpAgainAndTheToolbarComesBack)
{
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    startProgramAndShow(program);
    ASSERT_FALSE(HasFatalFailure());
    const QJsonObject before = m_powerPointControl.get(QStringLiteral("state"));

    m_powerPointControl.post(QStringLiteral("quit"));
    ASSERT_TRUE(waitFor([&] { return !m_powerPoint->isRunning(); }, kWaitMs));
    m_powerPoint = std::make_unique<StandinProcess>(
        QStringLiteral(BV_POWERPOINT_STANDIN), QStringList{QStringLiteral("--bundle"), QStringLiteral(BV_POWERPOINT_BUNDLE)});
    ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
    m_powerPointControl = StandinControl(*m_powerPoint);
    useDeck(1);
    ASSERT_FALSE(m_powerPointControl.get(QStringLiteral("state")).value("channel").toObject().value("set").toBool());

    QElapsedTimer sinceActivation;
    sinceActivation.start();
    m_powerPointControl.post(QStringLiteral("activate"));
    QJsonObject state;
    auto themeColoursSent = [&] {
        for (const QJsonValue sent : m_powerPointControl.get(QStringLiteral("log")).value("sent").toArray())
            if (sent["id"].toInt() == 4 && sent["sent"].toBool())
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor(
        [&] {
            state = m_powerPointControl.get(QStringLiteral("state"));
            return state.value("channel").toObject().value("set").toBool() && !state["productInfo"].toArray().isEmpty() && themeColoursSent();
        },
        kWaitMs))
        << QJsonDocument(state).toJson().toStdString() << addInLogText();
    std::printf("set up again %lld ms after the new PowerPoint came to the front\n",
                static_cast<long long>(sinceActivation.elapsed()));
    RecordProperty("setUpAfterRestartMs", int(sinceActivation.elapsed()));
    for (const char *key : {"addInPath", "channel", "relayPath", "hotSpotImagesPath", "shapeLabels", "productInfo"})
        EXPECT_EQ(state[QLatin1String(key)], before[QLatin1String(key)]) << key;
    EXPECT_EQ(state["registrationForm"].toString(), QStringLiteral("running"));
    EXPECT_TRUE(program.waitForGone(byWindow(kRedoziv), kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(program.waitFor(byWindow(QStringLiteral("mainWindow")), kWaitMs)) << program.diagnostics();
}

// A second copy started during a poll touches nothing of the running one's (no port, no
// channel macro, no folder emptied): it brings the running copy's window forward and
// exits 0, and the running copy still hears PowerPoint's end-polling.
TEST_F(SlideShowProgram, ASecondCopyBringsTheRunningOneForwardAndTouchesNothing)
{
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    startProgramAndShow(program);
    ASSERT_FALSE(HasFatalFailure());
    openPollOnNextSlide(program);
    ASSERT_FALSE(HasFatalFailure());
    const QJsonObject status = byName(QStringLiteral("pollingStatusLabel"), kRedoziv);

    // What the running copy has in its folders stays.
    QStringList markers;
    for (const QString &folder :
         {OLGlobalPaths::powerPoint2016ChartsDirectory(), OLGlobalPaths::powerPoint2016HotSpotImagesDirectory()}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        markers << QDir(folder).filePath(QStringLiteral("kept-by-the-running-copy.png"));
        QFile marker(markers.last());
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write("picture");
    }
    // The running copy draws the poll's first live chart half a second after it opened: in
    // the log before it is cleared, so that what is left to see there is the second copy's.
    ASSERT_TRUE(waitFor(
        [&] { return !loggedForQuestion(QStringLiteral("AddChart")).isEmpty(); },
        kWaitMs))
        << QJsonDocument(m_powerPointControl.get(QStringLiteral("log"))).toJson().toStdString();
    const QJsonObject channel = m_powerPointControl.get(QStringLiteral("state")).value("channel").toObject();
    m_powerPointControl.post(QStringLiteral("log/clear"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const SecondCopy second = runSecondCopy(environment);
    ASSERT_TRUE(second.started);
    const QString &said = second.output;
    std::printf("second copy: %s", said.toUtf8().constData());
    ASSERT_TRUE(second.ended) << "the second copy kept running: " << said.toStdString();
    EXPECT_EQ(second.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(said.contains(QStringLiteral("already running; its window was brought forward"))) << said.toStdString();

    for (const QString &marker : markers)
        EXPECT_TRUE(QFile::exists(marker)) << marker.toStdString();
    EXPECT_TRUE(m_powerPointControl.get(QStringLiteral("log")).value("entries").toArray().isEmpty())
        << QJsonDocument(m_powerPointControl.get(QStringLiteral("log"))).toJson().toStdString();
    EXPECT_EQ(m_powerPointControl.get(QStringLiteral("state")).value("channel").toObject(), channel);
    EXPECT_TRUE(waitFor([&] { return program.property(byWindow(kRedoziv), QStringLiteral("broughtForwardCount")).toInt() == 1; },
                        kWaitMs))
        << program.diagnostics();

    m_powerPointControl.post(QStringLiteral("send"), {{"id", 21}, {"payload", ""}});
    EXPECT_TRUE(
        waitFor([&] { return program.widget(status).value("text").toString() == QStringLiteral("Polling Closed"); }, kWaitMs))
        << program.diagnostics() << addInLogText();
}

#if defined(BV_CLIKRA_STANDIN)
// The presenter remote's forward and back reach PowerPoint; forward while polling asks the
// add-in to end the poll as it moves on, back never does.
TEST_F(SlideShowProgram, ThePresenterRemoteMovesTheShowInPowerPoint)
{
    ClickerHelperControl helper;
    const auto started = startShowWithClickers(helper);
    ASSERT_FALSE(HasFailure());
    ProgramDriver &program = *started;
    m_powerPointControl.post(QStringLiteral("log/clear"));

    ASSERT_TRUE(helper.command("command FORWARD", kWaitMs));
    ASSERT_TRUE(waitFor([&] { return currentSlide() == 2; }, kWaitMs)) << advances().join(' ').toStdString();
    const QJsonObject status = byName(QStringLiteral("pollingStatusLabel"), kRedoziv);
    ASSERT_TRUE(waitFor([&] { return program.widget(status).value("text").toString() == QStringLiteral("Polling Open"); }, 15000))
        << program.diagnostics() << addInLogText()
        << QJsonDocument(m_powerPointControl.get(QStringLiteral("log"))).toJson().toStdString();
    ASSERT_TRUE(helper.command("command BACK", kWaitMs));
    ASSERT_TRUE(waitFor([&] { return currentSlide() == 1; }, kWaitMs)) << advances().join(' ').toStdString();
    ASSERT_TRUE(helper.command("command FORWARD", kWaitMs));
    ASSERT_TRUE(waitFor([&] { return advances().size() == 3; }, kWaitMs)) << advances().join(' ').toStdString();
    EXPECT_EQ(advances(),
              (QStringList{QStringLiteral("true,false"), QStringLiteral("false,false"), QStringLiteral("true,true")}));
}

// Clicker presses travel through the hosted session the helper joined: during an open poll
// they raise the Redoziv's counter as they come, beside the phones' answers.
TEST_F(SlideShowProgram, ClickerPressesRaiseTheCounterLive)
{
    ClickerHelperControl helper;
    const auto started = startShowWithClickers(helper);
    ASSERT_FALSE(HasFailure());
    ProgramDriver &program = *started;

    m_powerPointControl.post(QStringLiteral("show/next"));
    const QJsonObject status = byName(QStringLiteral("pollingStatusLabel"), kRedoziv);
    ASSERT_TRUE(
        waitFor([&] { return program.widget(status).value("text").toString() == QStringLiteral("Polling Open"); }, kWaitMs))
        << program.diagnostics();
    QJsonObject question;
    ASSERT_TRUE(waitFor(
        [&] {
            question = control("GET", QStringLiteral("polling/state"))["sessions"][0]["question"].toObject();
            return !question.isEmpty();
        },
        kWaitMs));
    const QByteArray key = question["answers"][0]["transmitValue"].toString().toUtf8();
    ASSERT_FALSE(key.isEmpty()) << QJsonDocument(question).toJson().toStdString();

    const QJsonObject count = byName(QStringLiteral("responseCountLabel"), kRedoziv);
    auto shown = [&] { return program.widget(count).value("text").toString().toInt(); };
    ASSERT_TRUE(helper.command("press " + key + " clicker-1,clicker-2,clicker-3", kWaitMs));
    ASSERT_TRUE(waitFor([&] { return shown() == 3; }, kWaitMs)) << program.diagnostics();
    // A second press of a clicker that answered already is the same participant.
    ASSERT_TRUE(helper.command("press " + key + " clicker-2,clicker-4", kWaitMs));
    ASSERT_TRUE(waitFor([&] { return shown() == 4; }, kWaitMs)) << program.diagnostics();
    control("POST", QStringLiteral("polling/simulate"), {{"devices", 5}, {"ratePerSecond", 0}});
    ASSERT_TRUE(waitFor([&] { return shown() == 9; }, kWaitMs)) << program.diagnostics();
}
#endif


// The charts folder cannot take a picture (a file stands where it was, as a full disk
// refuses the write): the close sends PowerPoint no chart naming a file that is not there,
// the presenter is told once however many pictures fail, and once there is room again the
// next close draws its chart.
TEST_F(SlideShowProgram, AChartThatCannotBeSavedIsNotSentAndThePresenterIsToldOnce)
{
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    startShow(program);
    ASSERT_FALSE(HasFatalFailure());
    m_powerPointControl.post(QStringLiteral("show/next"));
    const QJsonObject status = byName(QStringLiteral("pollingStatusLabel"), kRedoziv);
    auto statusIs = [&](const char *text) {
        return waitFor([&] { return program.widget(status).value("text").toString() == QLatin1String(text); }, kWaitMs);
    };
    ASSERT_TRUE(statusIs("Polling Open")) << program.diagnostics();
    ASSERT_TRUE(
        waitFor([&] { return !control("GET", QStringLiteral("polling/state"))["sessions"][0]["question"].isNull(); }, kWaitMs));
    constexpr int kDevices = 6;
    control("POST", QStringLiteral("polling/simulate"), {{"devices", kDevices}, {"ratePerSecond", 0}});
    const QJsonObject count = byName(QStringLiteral("responseCountLabel"), kRedoziv);
    ASSERT_TRUE(waitFor([&] { return program.widget(count).value("text").toString().toInt() == kDevices; }, kWaitMs))
        << program.diagnostics();

    const QString charts = OLGlobalPaths::powerPoint2016ChartsDirectory();
    ASSERT_TRUE(QDir(charts).exists()) << charts.toStdString();
    auto blockCharts = [&] {
        ASSERT_TRUE(QDir(charts).removeRecursively());
        QFile blocker(charts);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
    };
    blockCharts();
    struct Restore {
        QString folder;
        ~Restore()
        {
            QFile::remove(folder);
            QDir().mkpath(folder);
        }
    } restore{charts};

    auto charted = [&] { return loggedForQuestion(QStringLiteral("AddChart")); };
    m_powerPointControl.post(QStringLiteral("log/clear"));
    m_powerPointControl.post(QStringLiteral("send"), {{"id", 21}, {"payload", ""}});
    ASSERT_TRUE(statusIs("Polling Closed")) << program.diagnostics();
    const QJsonObject alert = byWindow(QStringLiteral("AlertWindow"));
    ASSERT_TRUE(program.waitFor(alert, kWaitMs)) << program.diagnostics();
    const QString told = program.texts(QStringLiteral("AlertWindow")).join(QLatin1Char('\n'));
    EXPECT_TRUE(told.contains(QStringLiteral("could not be drawn into PowerPoint"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("The results are kept."))) << told.toStdString();
    EXPECT_TRUE(program.render(alert, QStringLiteral("Program-AddIn-PictureNotSaved"))) << program.diagnostics();
    ASSERT_TRUE(program.click(byText(QStringLiteral("Ok"), QStringLiteral("AlertWindow")))) << program.diagnostics();
    ASSERT_TRUE(program.waitForGone(alert, kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(charted().isEmpty()) << QJsonDocument(charted()).toJson().toStdString();
    EXPECT_EQ(program.widget(count).value("text").toString().toInt(), kDevices);

    // Polled again and closed while the folder still refuses: no chart, and no second alert.
    const QJsonObject pollingButton = byName(QStringLiteral("pollingButton"), kRedoziv);
    ASSERT_TRUE(program.click(pollingButton)) << program.diagnostics();
    ASSERT_TRUE(statusIs("Polling Open")) << program.diagnostics();
    ASSERT_TRUE(program.click(pollingButton)) << program.diagnostics();
    ASSERT_TRUE(statusIs("Polling Closed")) << program.diagnostics();
    EXPECT_FALSE(waitFor([&] { return !program.find(alert).isEmpty(); }, 1500)) << program.diagnostics();
    EXPECT_TRUE(charted().isEmpty()) << QJsonDocument(charted()).toJson().toStdString();

    // Room again: the next close draws the results that were kept.
    ASSERT_TRUE(QFile::remove(charts));
    ASSERT_TRUE(QDir().mkpath(charts));
    ASSERT_TRUE(program.click(pollingButton)) << program.diagnostics();
    ASSERT_TRUE(statusIs("Polling Open")) << program.diagnostics();
    ASSERT_TRUE(program.click(pollingButton)) << program.diagnostics();
    ASSERT_TRUE(statusIs("Polling Closed")) << program.diagnostics();
    QJsonArray sent;
    ASSERT_TRUE(waitFor(
        [&] {
            sent = charted();
            return !sent.isEmpty();
        },
        kWaitMs))
        << QJsonDocument(m_powerPointControl.get(QStringLiteral("log"))).toJson().toStdString();
    for (const QJsonValue entry : sent)
        EXPECT_TRUE(entry["picture"]["ok"].toBool()) << QJsonDocument(entry.toObject()).toJson().toStdString();
    EXPECT_TRUE(program.find(alert).isEmpty());
}

#endif
