#include "ZephylTestSupport.h"

#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVWebService/WebServices/ContentServer/OLContentServerWebService.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "DataObjects/OLZephylQuestionDefaults.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "platform/OLBundle.h"
#include "platform/OLCookieStore.h"
#include "platform/OLNetwork.h"
#include "support/StandinValues.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVUI/UI/Buttons/OLButton.h"

#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QUrl>
#include <QWidget>

#ifndef BV_TEST_OUTPUT_DIR
// Has to stay a string literal, because it is joined to "/windows" at compile time.
#define BV_TEST_OUTPUT_DIR "tests/output"
#endif

QString zephylRenderPath(const QString &name)
{
    const QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR "/windows");
    QDir().mkpath(folder);
    return QDir(folder).filePath(name + QStringLiteral(".png"));
}

void zephylRender(QWidget *widget, const QString &name)
{
    ASSERT_NE(widget, nullptr);
    QImage image(widget->size(), QImage::Format_ARGB32);
    // A new QImage has undefined contents, and the render below leaves out the widget's own window
    // background, so pixels that nothing paints stay transparent.
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(image.save(zephylRenderPath(name))) << name.toStdString();
}

// Looks for an alert every 5 ms from a timer, so it answers only while the creating thread's event
// loop runs, including a loop nested inside an alert.
AlertResponder::AlertResponder()
{
    auto *timer = new QTimer();
    m_timer.reset(timer);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [this] {
        const auto controller = OLAlertHandler::currentController();
        // An alert that is not yet visible or has no first button is left for a later tick.
        if (!controller || !controller->window() || !controller->window()->isVisible() || !controller->button1())
            return;
        // Read before the click, which may take the alert and its label down.
        m_messages << (controller->messageLabel() ? controller->messageLabel()->text() : QString());
        controller->button1()->click();
    });
    timer->start();
}

// Destroying m_timer stops the ticks, whose lambda holds this object's address.
AlertResponder::~AlertResponder() = default;

void resetZephylState()
{
    // Charts are drawn as the program draws them: with the Zephyl question
    // defaults (colours, format) and the bundle's correct-answer image.
    OLQuestionDefaults::setSharedDefaults(std::make_shared<OLZephylQuestionDefaults>());
    // Without the resource the path is empty and a null image is set, replacing one left by an
    // earlier test.
    const QString correctImage = OLBundle::main()->pathForResource(QStringLiteral("correct"), QStringLiteral("png"));
    OLChartGenerator::sharedGenerator()->setCorrectIndicatorImage(correctImage.isEmpty() ? QImage() : QImage(correctImage));
    auto controller = OLSettingsController::sharedInstance();
    controller->registerDefaults();
    if (auto settings = controller->softwareSettings()) {
        const QVariantMap defaults = OLSoftwareSettings::zephylDefaults();
        // Removes just the keys listed in zephylDefaults(); other stored settings keep their
        // values.
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            settings->settingStorage()->removeObject(it.key());
    }
    auto session = OLZephylPollingSession::sharedSession();
    // The lists are emptied after the poll has closed or 5 seconds have passed, so a closing poll
    // normally still finds its question.
    session->closePolling();
    waitFor([&] { return !session->polling(); }, 5000);
    session->clearQuestions();
    session->clearPolledQuestions();
}

void ZephylHostedFixture::SetUp()
{
    resetZephylState();
    standin = std::make_unique<StandinProcess>(QStringLiteral(BV_HOSTED_STANDIN));
    ASSERT_TRUE(standin->isRunning()) << standin->output().toStdString();
    m_control = StandinControl(*standin);
    // Must precede signInAndStoreCookie(), or it would delete the new sign-in cookie.
    OLCookieStore::shared().deleteAllCookies();
    OLServerURLs::setCurrentRegion(standinRegion(m_control));
    ASSERT_TRUE(OLServerURLs::currentRegion());
    ASSERT_TRUE(m_control.signInAndStoreCookie());
    client = OLMobileResponsesWebService::create(standin->baseUrl("polling"));
    // The fixture and the program share one client object, so the session connect() creates
    // through it is the one polls use.
    OLMobileResponsesWebService::setSharedInstance(client);
}

void ZephylHostedFixture::TearDown()
{
    auto session = OLZephylPollingSession::sharedSession();
    session->closePolling();
    waitFor([&] { return !session->polling(); }, 5000);
    session->clearQuestions();
    session->clearPolledQuestions();
    if (client && client->atmosphereService())
        client->atmosphereService()->disconnect();
    OLMobileResponsesWebService::setSharedInstance(nullptr);
    OLServerURLs::setCurrentRegion(nullptr);
    OLCookieStore::shared().deleteAllCookies();
    standin.reset();
}

// Each step waits for 1 (success) or 2 (failure), so a refusal returns false at once instead of
// using up the 10 seconds.
bool ZephylHostedFixture::connect(const QString &id)
{
    sessionId = id;
    std::atomic<int> authenticated{0};
    client->authenticate([&](bool ok) { authenticated = ok ? 1 : 2; });
    if (!waitFor([&] { return authenticated.load() != 0; }, 10000) || authenticated.load() != 1)
        return false;
    std::atomic<int> created{0};
    client->createSession(id, std::nullopt,
                          [&](OLPXCreateSessionResult r) { created = r == OLPXCreateSessionResult::success ? 1 : 2; });
    if (!waitFor([&] { return created.load() != 0; }, 10000) || created.load() != 1)
        return false;
    return waitFor([&] { return sessionState().value("presenterConnected").toBool(); }, 10000);
}

QJsonObject ZephylHostedFixture::control(const QByteArray &method, const QString &path, const QJsonObject &body)
{
    // An empty object is sent as no body at all, not as "{}".
    return m_control.send(method, path, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact))
        .object();
}

QJsonObject ZephylHostedFixture::sessionState()
{
    for (const QJsonValue s : control("GET", "polling/state").value("sessions").toArray())
        if (s.toObject().value("id").toString() == sessionId)
            return s.toObject();
    return {};
}

QJsonArray ZephylHostedFixture::uploads() { return control("GET", "uploads").value("uploads").toArray(); }
