// The real "Brevano web for PowerPoint" program through a slide show started on the
// PowerPoint stand-in, with a hosted session and the stand-in's participants: the Redoziv
// takes the toolbar's place, follows the shown slide, opens polling by itself on a question
// slide, counts the answers as they come, closes on the add-in's end-polling message with
// the results drawn into the slide, and sends a picture of an information slide.
#include "AddInProgramSupport.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "platform/OLPreferences.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>

#if defined(BWA_PROGRAM) && defined(BV_POWERPOINT_STANDIN) && defined(BV_POWERPOINT_SAMPLE_DECK)

using namespace addinprogram;

namespace {

const QString kRedoziv = QStringLiteral("redozivWindowController");

QJsonObject sampleSlide(int index)
{
    QFile file(QStringLiteral(BV_POWERPOINT_SAMPLE_DECK));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("slides").toArray().at(index).toObject();
}

class SlideShowProgram : public AddInProgram {
protected:
    void SetUp() override
    {
        AddInProgram::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!storedCookiesWork())
            GTEST_SKIP() << "no hardware address to encrypt stored cookies";
        const auto settings = OLSettingsController::sharedInstance();
        settings->softwareSettings()->setRememberMe(true);
        settings->softwareSettings()->setSendNonPollingSlides(true);
        settings->systemSettings()->setRememberedUserData(QList<QNetworkCookie>{signInCookie()});
        const auto prefs = OLPreferences::shared();
        prefs->setValue(QStringLiteral("Configuration/powerPointBundlePaths"), QStringList{QStringLiteral(BV_POWERPOINT_BUNDLE)});
        prefs->setValue(QStringLiteral("Configuration/appleScriptRunnerPath"), QStringLiteral(BV_OSASCRIPT_STANDIN));
        prefs->setValue(QStringLiteral("Configuration/osterlinTempFolder"), QDir(testRoot()).filePath(QStringLiteral("Osterlin")));
        prefs->setValue(QStringLiteral("Configuration/powerPointHome"), QDir(testRoot()).filePath(QStringLiteral("Library")));
        // PowerPoint runs already: the program registers its add-in with this one.
        m_powerPoint = std::make_unique<StandinProcess>(QStringLiteral(BV_POWERPOINT_STANDIN),
                                                        QStringList{QStringLiteral("--bundle"), QStringLiteral(BV_POWERPOINT_BUNDLE)});
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        m_powerPointControl = StandinControl(*m_powerPoint);
        // An information slide, then a multiple-choice slide.
        ASSERT_TRUE(m_powerPointControl
                        .post(QStringLiteral("deck"), {{"slides", QJsonArray{sampleSlide(0), sampleSlide(1)}}, {"currentSlide", 1}})
                        .value("ok")
                        .toBool());
    }

    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_powerPointControl;
};

} // namespace

TEST_F(SlideShowProgram, TheRedozivPollsTheShownSlideAndTheResultsReachPowerPoint)
{
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    ASSERT_TRUE(waitForAddIn(program, QStringLiteral("signed in as Ada Lovelace"))) << program.diagnostics();
    ASSERT_FALSE(startHostedSession(program).isEmpty());
    ASSERT_FALSE(HasFailure());

    // The show starts on PowerPoint's side; the slides are refreshed and the Redoziv takes
    // the toolbar's place.
    m_powerPointControl.post(QStringLiteral("events"), {{"supported", true}});
    m_powerPointControl.post(QStringLiteral("show/start"), {{"slide", 1}});
    ASSERT_TRUE(program.waitFor(byWindow(kRedoziv), kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(program.waitForGone(byWindow(QStringLiteral("mainWindow")), kWaitMs)) << program.diagnostics();

    // On the question slide, polling opens by itself.
    m_powerPointControl.post(QStringLiteral("show/next"));
    const QJsonObject status = byName(QStringLiteral("pollingStatusLabel"), kRedoziv);
    ASSERT_TRUE(waitFor([&] { return program.widget(status).value("text").toString() == QStringLiteral("Polling Open"); }, kWaitMs))
        << program.diagnostics();
    ASSERT_TRUE(waitFor([&] { return !control("GET", QStringLiteral("polling/state"))["sessions"][0]["question"].isNull(); }, kWaitMs));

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
    const QString wire = OLString::unhyphenatedUUIDRepresentation(sampleSlide(1).value("guid").toString());
    QJsonObject chart;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const QJsonValue entry : m_powerPointControl.get(QStringLiteral("log")).value("entries").toArray())
                if (entry["macro"].toString() == QLatin1String("AddChart")
                    && entry["parameters"][0].toString().compare(wire, Qt::CaseInsensitive) == 0)
                    chart = entry.toObject();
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
    const QImage picture = QImage::fromData(QByteArray::fromBase64(uploads.last().toObject().value("dataBase64").toString().toLatin1()));
    EXPECT_FALSE(picture.isNull());

    // The show ends: the toolbar is back.
    m_powerPointControl.post(QStringLiteral("show/end"));
    EXPECT_TRUE(program.waitFor(byWindow(QStringLiteral("mainWindow")), kWaitMs)) << program.diagnostics();
}

#endif
