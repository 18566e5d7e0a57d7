#include "MainWindow/OLAddInReport.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"

#include "platform/OLQueue.h"

#include <QPointer>
#include <QStringList>

OLAddInReport::OLAddInReport(FILE *out, QObject *parent) : QObject(parent), m_out(out)
{
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &OLAddInReport::check);
    m_timer.start();
    // A sign-in or sign-out shows at once, not at the next tick: scripts wait for it.
    for (const QString &name : {kNotificationUserSignedIn, kNotificationUserAutoSignedIn, kNotificationUserSignedOut}) {
        m_observers.emplace_back(OLNotificationCenter::defaultCenter().addObserver(
            name, [self = QPointer<OLAddInReport>(this)](const OLNotification &) {
                OLQueue::main()->async([self] {
                    if (self)
                        self->check();
                });
            }));
    }
}

QString OLAddInReport::describe()
{
    QStringList parts;
    const OLRegionPtr region = OLServerURLs::currentRegion();
    parts << QStringLiteral("region ") + (region ? region->displayName() : QStringLiteral("none"));
    const auto account = OLAccountInfo::sharedInfo()->account();
    parts << (account ? QStringLiteral("signed in as ") + account->firstName() + QLatin1Char(' ') + account->lastName()
                      : QStringLiteral("signed out"));
    const auto session = OLMobileResponsesWebService::sharedInstance()->currentSession();
    parts << (session ? QStringLiteral("session ") + session->sessionId : QStringLiteral("no session running"));
    return QStringLiteral("Brevano web for PowerPoint: ") + parts.join(QStringLiteral("; "));
}

void OLAddInReport::check()
{
    const QString line = describe();
    if (line == m_last)
        return;
    m_last = line;
    std::fprintf(m_out, "%s\n", line.toUtf8().constData());
    std::fflush(m_out);
}
