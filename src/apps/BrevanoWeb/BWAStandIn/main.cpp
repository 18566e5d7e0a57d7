// Stands in for the add-in application inside the web application's bundle until
// that program is built: it takes the handed-over sign-in cookies the way the add-in
// application does, signs in with them, reports what happened and stays until it is
// told to exit (SIGTERM) or, with BWA_STANDIN_EXIT_CODE set, exits with that code
// once the sign-in has an outcome.
//
// Reports go, one line each, to the file named by BWA_STANDIN_REPORT (else stdout):
//   started <pid>
//   handover <number of cookies> | handover none
//   auto-signed-in <first name> <last name> | auto-sign-in-failed | auto-sign-in-not-attempted
//   stored-handover present | stored-handover absent
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVSignIn/SignIn/OLSignInHandOver.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLPlatform.h"
#include "platform/OLPreferences.h"
#include "platform/OLQueue.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

void report(const QString &line)
{
    const QByteArray path = qgetenv("BWA_STANDIN_REPORT");
    const QByteArray text = line.toUtf8() + '\n';
    if (path.isEmpty()) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fflush(stdout);
        return;
    }
    QFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(text);
}

void finish()
{
    const auto system = OLSettingsController::sharedInstance()->systemSettings();
    report(system->dashboardRememberedUserData() ? QStringLiteral("stored-handover present")
                                                 : QStringLiteral("stored-handover absent"));
    bool ok = false;
    const int code = qEnvironmentVariable("BWA_STANDIN_EXIT_CODE").toInt(&ok);
    if (ok)
        QCoreApplication::exit(code);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    OLPlatform::installShutdownHook();

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &application);
        QObject::connect(notifier, &QSocketNotifier::activated, [] { QCoreApplication::exit(0); });
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, nullptr);
    }
    report(QStringLiteral("started ") + QString::number(QCoreApplication::applicationPid()));

    const auto settings = OLSettingsController::sharedInstance();
    settings->setSettingsGroup(OLPreferences::sharedDomain());
    settings->registerDefaults();
    OLServerURLs::setCurrentRegion(settings->systemSettings()->selectedRegion());

    const std::optional<QList<QNetworkCookie>> cookies = OLSignInHandOver::takeHandedOverCookies();
    report(cookies ? QStringLiteral("handover ") + QString::number(cookies->size()) : QStringLiteral("handover none"));

    std::vector<OLObserverGuard> observers;
    OLNotificationCenter &centre = OLNotificationCenter::defaultCenter();
    observers.emplace_back(centre.addObserver(kNotificationUserAutoSignedIn, [](const OLNotification &) {
        const auto account = OLAccountInfo::sharedInfo()->account();
        report(QStringLiteral("auto-signed-in ")
               + (account ? account->firstName() + QLatin1Char(' ') + account->lastName() : QStringLiteral("(no account)")));
        OLQueue::main()->async(finish);
    }));
    observers.emplace_back(centre.addObserver(kNotificationAutoSignInFailed, [](const OLNotification &) {
        report(QStringLiteral("auto-sign-in-failed"));
        OLQueue::main()->async(finish);
    }));
    observers.emplace_back(centre.addObserver(kNotificationAutoSignInNotAttempted, [](const OLNotification &) {
        report(QStringLiteral("auto-sign-in-not-attempted"));
        OLQueue::main()->async(finish);
    }));
    // Handed-over cookies win over remembered ones; without any, nothing is handed in.
    OLQueue::global()->async([cookies] { OLSignInController::handleAutoSignIn(cookies); });

    const int status = QCoreApplication::exec();
    observers.clear();
    OLPlatform::shutdown();
    return status;
}
