#include "ZephylTestSupport.h"

#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVWebService/WebServices/ContentServer/OLContentServerWebService.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "platform/OLCookieStore.h"
#include "platform/OLNetwork.h"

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
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(image.save(zephylRenderPath(name))) << name.toStdString();
}

AlertResponder::AlertResponder()
{
    auto *timer = new QTimer();
    m_timer.reset(timer);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [this] {
        const auto controller = OLAlertHandler::currentController();
        if (!controller || !controller->window() || !controller->window()->isVisible() || !controller->button1())
            return;
        m_messages << (controller->messageLabel() ? controller->messageLabel()->text() : QString());
        controller->button1()->click();
    });
    timer->start();
}

AlertResponder::~AlertResponder() = default;

void resetZephylState()
{
    auto controller = OLSettingsController::sharedInstance();
    controller->registerDefaults();
    if (auto settings = controller->softwareSettings()) {
        const QVariantMap defaults = OLSoftwareSettings::zephylDefaults();
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            settings->settingStorage()->removeObject(it.key());
    }
    auto session = OLZephylPollingSession::sharedSession();
    session->closePolling();
    waitFor([&] { return !session->polling(); }, 5000);
    session->clearQuestions();
    session->clearPolledQuestions();
}

void ZephylHostedFixture::SetUp()
{
#ifndef BV_HOSTED_STANDIN
    GTEST_SKIP() << "hosted stand-in not built";
#else
    resetZephylState();
    standin = std::make_unique<StandinProcess>(QStringLiteral(BV_HOSTED_STANDIN));
    ASSERT_TRUE(standin->isRunning());
    OLCookieStore::shared().deleteAllCookies();
    const QJsonArray regions = control("GET", "regions?endpoint=production").value("regions").toArray();
    ASSERT_FALSE(regions.isEmpty());
    auto json = OLJsonReader::parse(QJsonDocument(regions.first().toObject()).toJson());
    ASSERT_TRUE(json);
    OLServerURLs::setCurrentRegion(OLRegion::fromJson(*json));
    const QJsonObject signIn = control("POST", "signIn", {{"userId", "instructor-1"}});
    QNetworkCookie cookie("osterlin_session", signIn.value("value").toString().toUtf8());
    cookie.setPath("/");
    OLCookieStore::shared().setCookies({cookie}, QUrl("http://127.0.0.1/"));
    client = OLMobileResponsesWebService::create(standin->baseUrl("polling"));
    OLMobileResponsesWebService::setSharedInstance(client);
#endif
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

bool ZephylHostedFixture::connect(const QString &id)
{
    sessionId = id;
    std::atomic<int> authenticated{0};
    client->authenticate([&](bool ok) { authenticated = ok ? 1 : 2; });
    if (!waitFor([&] { return authenticated.load() != 0; }, 10000) || authenticated.load() != 1)
        return false;
    std::atomic<int> created{0};
    client->createSession(id, std::nullopt, [&](OLPXCreateSessionResult r) {
        created = r == OLPXCreateSessionResult::success ? 1 : 2;
    });
    if (!waitFor([&] { return created.load() != 0; }, 10000) || created.load() != 1)
        return false;
    return waitFor([&] { return sessionState().value("presenterConnected").toBool(); }, 10000);
}

QJsonObject ZephylHostedFixture::control(const QByteArray &method, const QString &path, const QJsonObject &body)
{
    OLHttpRequest request;
    request.url = QUrl(standin->baseUrl("control") + path);
    request.method = method;
    request.handleCookies = false;
    if (!body.isEmpty()) {
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        request.headers = {{"Content-Type", "application/json"}};
    }
    const OLHttpResponse response = OLNetwork::shared().sendSync(request);
    return QJsonDocument::fromJson(response.body).object();
}

QJsonObject ZephylHostedFixture::sessionState()
{
    for (const QJsonValue &s : control("GET", "polling/state").value("sessions").toArray())
        if (s.toObject().value("id").toString() == sessionId)
            return s.toObject();
    return {};
}

QJsonArray ZephylHostedFixture::uploads() { return control("GET", "uploads").value("uploads").toArray(); }
