// The real "Brevano web for PowerPoint" natively on a headless Wayland desktop of the
// test's own, over the PowerPoint stand-in's full-screen slide show: the picture of an
// information slide that goes to the participants comes through the desktop portal and
// shows the slide, not the Redoziv.
#include "AddInProgramSupport.h"
#include "WaylandTestSupport.h"

#include "platform/OLPreferences.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>

#include <iostream>

#if defined(BWA_PROGRAM) && defined(BV_POWERPOINT_STANDIN) && defined(BV_POWERPOINT_SAMPLE_DECK)

using namespace addinprogram;
using namespace waylandtest;

namespace {

const QString kRedoziv = QStringLiteral("redozivWindowController");
const QString kToolbar = QStringLiteral("mainWindow");
const QJsonObject kToolbarButton = byName(QStringLiteral("mobileResponsesButton"), kToolbar);

QJsonObject sampleSlide(int index)
{
    QFile file(QStringLiteral(BV_POWERPOINT_SAMPLE_DECK));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("slides").toArray().at(index).toObject();
}

class RedozivOnWayland : public AddInProgram {
protected:
    void SetUp() override
    {
        AddInProgram::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!storedCookiesWork())
            GTEST_SKIP() << "no hardware address to encrypt stored cookies";
        ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
        const auto settings = OLSettingsController::sharedInstance();
        settings->softwareSettings()->setRememberMe(true);
        settings->softwareSettings()->setSendNonPollingSlides(true);
        settings->softwareSettings()->setRedozivAlwaysVisible(true);
        settings->systemSettings()->setRememberedUserData(QList<QNetworkCookie>{signInCookie()});
        useFreePowerPointSocketPort();
        const auto prefs = OLPreferences::shared();
        prefs->setValue(QStringLiteral("Configuration/powerPointBundlePaths"), QStringList{QStringLiteral(BV_POWERPOINT_BUNDLE)});
        prefs->setValue(QStringLiteral("Configuration/appleScriptRunnerPath"), QStringLiteral(BV_OSASCRIPT_STANDIN));
        prefs->setValue(QStringLiteral("Configuration/osterlinTempFolder"), QDir(testRoot()).filePath(QStringLiteral("Osterlin")));
        prefs->setValue(QStringLiteral("Configuration/powerPointHome"), QDir(testRoot()).filePath(QStringLiteral("Library")));
        // PowerPoint shows its slide show on this desktop.
        QProcessEnvironment environment;
        desktop.addTo(environment);
        QMap<QByteArray, QByteArray> saved;
        for (const QString &key : environment.keys()) {
            saved.insert(key.toUtf8(), qgetenv(key.toUtf8().constData()));
            qputenv(key.toUtf8().constData(), environment.value(key).toUtf8());
        }
        m_powerPoint = std::make_unique<StandinProcess>(QStringLiteral(BV_POWERPOINT_STANDIN),
                                                        QStringList{QStringLiteral("--bundle"), QStringLiteral(BV_POWERPOINT_BUNDLE)});
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        m_powerPointControl = StandinControl(*m_powerPoint);
        ASSERT_TRUE(m_powerPointControl
                        .post(QStringLiteral("deck"), {{"slides", QJsonArray{sampleSlide(0), sampleSlide(1)}}, {"currentSlide", 1}})
                        .value("ok")
                        .toBool());
    }

    void startShow(ProgramDriver &program)
    {
        desktop.addTo(program.environment());
        ASSERT_TRUE(program.start()) << program.diagnostics();
        ASSERT_TRUE(waitFor([&] { return program.widget(kToolbarButton).value("enabled").toBool(); }, kWaitMs))
            << program.diagnostics();
        control("POST", QStringLiteral("courses"),
                {{"userId", "instructor-1"},
                 {"courses", QJsonArray{QJsonObject{{"id", "c-1"}, {"name", "Biology 101"}, {"isFavorite", false}, {"lmsType", ""}}}}});
        ASSERT_TRUE(program.click(kToolbarButton)) << program.diagnostics();
        const QString sessionWindow = QStringLiteral("mobileResponsesWindow");
        ASSERT_TRUE(program.waitFor(byWindow(sessionWindow), kWaitMs)) << program.diagnostics();
        const QJsonObject course = byName(QStringLiteral("coursePopUpButton"), sessionWindow);
        ASSERT_TRUE(waitFor([&] { return program.widget(course).value("items").toArray().contains(QStringLiteral("Biology 101")); },
                            kWaitMs))
            << program.diagnostics();
        ASSERT_TRUE(program.choose(course, QStringLiteral("Biology 101"))) << program.diagnostics();
        const QJsonObject start = byName(QStringLiteral("startButton"), sessionWindow);
        ASSERT_TRUE(waitFor([&] { return program.widget(start).value("enabled").toBool(); }, kWaitMs)) << program.diagnostics();
        ASSERT_TRUE(program.click(start)) << program.diagnostics();
        ASSERT_TRUE(waitFor([&] { return program.widget(kToolbarButton).value("text").toString() == QStringLiteral("Information"); },
                            kWaitMs))
            << program.diagnostics();
        program.close(byWindow(sessionWindow));
        m_powerPointControl.post(QStringLiteral("events"), {{"supported", true}});
        m_powerPointControl.post(QStringLiteral("show/start"), {{"slide", 1}});
        ASSERT_TRUE(program.waitFor(byWindow(kRedoziv), kWaitMs)) << program.diagnostics();
        ASSERT_TRUE(program.waitForGone(byWindow(QStringLiteral("ProgressWindow")), kWaitMs)) << program.diagnostics();
    }

    QJsonArray uploads() { return control("GET", QStringLiteral("uploads")).value("uploads").toArray(); }

    WaylandSession desktop;
    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_powerPointControl;
};

} // namespace

// The information slide's picture shows PowerPoint's show, taken through the portal while
// the Redoziv was away; the Redoziv floats at its own size, and what the compositor does
// with it over the full-screen show is recorded.
TEST_F(RedozivOnWayland, TheInformationSlidesPictureShowsTheShowWithoutTheBar)
{
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(startShow(program));
    const QSize barSize = frameOf(program, byWindow(kRedoziv)).size();
    ASSERT_TRUE(waitFor([&] { return placed(desktop, program.processId(), barSize).has_value(); }, kWaitMs));
    const WaylandWindow bar = *placed(desktop, program.processId(), barSize);
    EXPECT_TRUE(bar.floating);
    EXPECT_EQ(bar.rect.size(), barSize);
    std::cout << "Redoziv over the full-screen show: floating " << bar.floating << ", visible " << bar.visible << ", focused "
              << bar.focused << std::endl;
    EXPECT_TRUE(desktop.save(QStringLiteral("Redoziv-OverSlideShow")));

    // On to the question slide, its poll closed by the add-in, and back to the information
    // slide: its picture goes to the participants.
    m_powerPointControl.post(QStringLiteral("show/next"));
    const QJsonObject status = byName(QStringLiteral("pollingStatusLabel"), kRedoziv);
    ASSERT_TRUE(waitFor([&] { return program.widget(status).value("text").toString() == QStringLiteral("Polling Open"); }, kWaitMs))
        << program.diagnostics();
    m_powerPointControl.post(QStringLiteral("send"), {{"id", 21}, {"payload", ""}});
    ASSERT_TRUE(
        waitFor([&] { return program.widget(status).value("text").toString() == QStringLiteral("Polling Closed"); }, kWaitMs));
    const int before = int(uploads().size());
    m_powerPointControl.post(QStringLiteral("show/previous"));
    QJsonArray received;
    ASSERT_TRUE(waitFor(
        [&] {
            received = uploads();
            return received.size() > before && received.last().toObject().value("uploaded").toBool();
        },
        kWaitMs));
    const QImage picture = QImage::fromData(QByteArray::fromBase64(received.last().toObject().value("dataBase64").toString().toLatin1()));
    ASSERT_FALSE(picture.isNull());
    picture.save(WaylandSession::outputPath(QStringLiteral("Redoziv-InformationSlidePicture")));
    // The show's own drawing of the slide at the picture's size: the picture is the slide,
    // where the Redoziv floats too.
    const QString show = QDir(testRoot()).filePath(QStringLiteral("show.png"));
    ASSERT_TRUE(m_powerPointControl.send("POST", QStringLiteral("show/picture"), QJsonDocument(QJsonObject{{"path", show}}).toJson()).ok());
    const QImage slide = QImage(show).scaled(picture.size());
    EXPECT_GT(closeShare(picture, slide, 40), 0.8);
    const double sx = double(picture.width()) / desktop.screenSize().width();
    const double sy = double(picture.height()) / desktop.screenSize().height();
    const QRect area(int(bar.rect.x() * sx), int(bar.rect.y() * sy), std::max(1, int(bar.rect.width() * sx)),
                     std::max(1, int(bar.rect.height() * sy)));
    EXPECT_GT(closeShare(picture.copy(area), slide.copy(area), 40), 0.8);
    // And the Redoziv is back.
    EXPECT_TRUE(waitFor([&] { return placed(desktop, program.processId(), barSize).has_value(); }, kWaitMs));
}

#endif
