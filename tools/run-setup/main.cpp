// brevano-run-setup: prepares the settings of a Brevano web run against the hosted
// stand-in, as scripts/run does: the regions endpoints point at the stand-in, its
// first production region is saved, and a live sign-in of the stand-in's presenter
// is remembered, so that the program signs in by itself at start.
// Usage: brevano-run-setup <control base URL> [user ID] [--configure key=value ...]
// (each --configure sets a configuration value of the shared preferences, such as the
// PowerPoint stand-in's bundle and script runner for a PowerPoint run)
// [--clickers on|off] (whether the add-in application starts its clicker link)
// [--free-ports] (the add-in application's PowerPoint socket and clicker ports are ports
// free now, in place of the fixed defaults another program may hold).
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "platform/OLNetwork.h"
#include "platform/OLPlatform.h"
#include "platform/OLPreferences.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QTcpServer>

#include <cstdio>
#include <optional>

namespace {
QJsonObject request(const QString &base, const QByteArray &method, const QString &path, const QJsonObject &body = {})
{
    OLHttpRequest request;
    request.url = QUrl(base + path);
    request.method = method;
    request.handleCookies = false;
    if (!body.isEmpty()) {
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        request.headers = {{"Content-Type", "application/json"}};
    }
    const OLHttpResponse response = OLNetwork::shared().sendSync(request);
    if (response.statusCode != 200)
        return {};
    return QJsonDocument::fromJson(response.body).object();
}

// A loopback port nobody listens on now (the system's choice, as the tests make it).
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

int fail(const char *message)
{
    std::fprintf(stderr, "brevano-run-setup: %s\n", message);
    OLPlatform::shutdown();
    return 1;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    OLPlatform::installShutdownHook();
    QStringList arguments = QCoreApplication::arguments();
    QList<QPair<QString, QString>> configuration;
    for (qsizetype i = arguments.indexOf(QStringLiteral("--configure")); i >= 0 && i + 1 < arguments.size();
         i = arguments.indexOf(QStringLiteral("--configure"))) {
        const QString pair = arguments.takeAt(i + 1);
        arguments.removeAt(i);
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return fail("--configure takes key=value");
        configuration.append({pair.left(equals), pair.mid(equals + 1)});
    }
    std::optional<bool> clickers;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--clickers")); at > 0 && at + 1 < arguments.size()) {
        const QString value = arguments.takeAt(at + 1);
        arguments.removeAt(at);
        if (value != QLatin1String("on") && value != QLatin1String("off"))
            return fail("--clickers takes on or off");
        clickers = value == QLatin1String("on");
    }
    const bool freePorts = arguments.removeAll(QStringLiteral("--free-ports")) > 0;
    if (arguments.size() < 2 || arguments.size() > 3 || arguments.contains(QStringLiteral("--configure"))
        || arguments.contains(QStringLiteral("--clickers"))) {
        std::fprintf(stderr, "usage: brevano-run-setup <control base URL> [user ID] [--configure key=value ...] "
                             "[--clickers on|off] [--free-ports]\n");
        return 2;
    }
    QString control = arguments[1];
    if (!control.endsWith(QLatin1Char('/')))
        control += QLatin1Char('/');
    const QString user = arguments.size() == 3 ? arguments[2] : QStringLiteral("instructor-1");

    const QJsonObject ports = request(control, "GET", QStringLiteral("ports"));
    if (ports.isEmpty())
        return fail("the stand-in's control service does not answer");
    const auto prefs = OLPreferences::shared();
    prefs->setValue(QStringLiteral("Configuration/regionsProductionUrl"),
                    QStringLiteral("http://127.0.0.1:%1/api/").arg(ports.value("regions").toInt()));
    prefs->setValue(QStringLiteral("Configuration/regionsTestUrl"),
                    QStringLiteral("http://127.0.0.1:%1/api/").arg(ports.value("regions-test").toInt()));

    for (const auto &[key, value] : std::as_const(configuration)) {
        // A list setting (the PowerPoint bundles to probe) is given with ":" between paths.
        if (key == QLatin1String("powerPointBundlePaths"))
            prefs->setValue(QStringLiteral("Configuration/") + key, value.split(QLatin1Char(':')));
        else
            prefs->setValue(QStringLiteral("Configuration/") + key, value);
    }

    const auto settings = OLSettingsController::sharedInstance();
    settings->setSettingsGroup(OLPreferences::sharedDomain());
    settings->registerDefaults();
    const QJsonArray regions = request(control, "GET", QStringLiteral("regions?endpoint=production")).value("regions").toArray();
    const OLRegionPtr region =
        regions.isEmpty() ? nullptr
                          : OLRegion::fromJsonString(QString::fromUtf8(QJsonDocument(regions.first().toObject()).toJson()));
    if (!region)
        return fail("the stand-in lists no region");
    settings->systemSettings()->setSelectedRegion(region);

    const QJsonObject signIn = request(control, "POST", QStringLiteral("signIn"), {{"userId", user}});
    if (signIn.value("value").toString().isEmpty())
        return fail("the stand-in did not sign the presenter in");
    QNetworkCookie cookie("osterlin_session", signIn.value("value").toString().toUtf8());
    cookie.setPath(QStringLiteral("/"));
    settings->softwareSettings()->setRememberMe(true);
    settings->softwareSettings()->setSuppressRememberMe(true);
    settings->systemSettings()->setRememberedUserData(QList<QNetworkCookie>{cookie});
    if (!settings->systemSettings()->rememberedUserData())
        return fail("the sign-in could not be stored (the stored form needs a network interface's hardware address)");

    std::printf("Region \"%s\" saved; %s is remembered and signs in at start.\n", qPrintable(region->displayName()),
                qPrintable(user));
    if (clickers) {
        settings->softwareSettings()->setSupportsClickers(*clickers);
        std::printf("Clickers are %s.\n", *clickers ? "on" : "off");
    }
    if (freePorts) {
        const quint16 socketPort = freePort();
        const quint16 clickerPort = freePort();
        if (!socketPort || !clickerPort)
            return fail("no free loopback port for the PowerPoint socket or the clicker link");
        settings->systemSettings()->setPowerPointSocketPort(socketPort);
        // The clicker port is read from the add-in application's own domain, the shared one.
        prefs->setValue(QStringLiteral("clikraPort"), qint64(clickerPort));
        std::printf("PowerPoint's add-in answers on port %u, the clicker link listens on port %u.\n", unsigned(socketPort),
                    unsigned(clickerPort));
    }
    OLPlatform::shutdown();
    return 0;
}
