/*
 * Watches the program's state and prints it as one line when its text differs from the last line
 * printed. A 200 ms timer and the three sign-in notifications lead to check(), which on an
 * unattended run first looks for a modal window and otherwise compares describe() with m_last. A
 * modal window found that way sets m_failed for good, is written out with its texts and buttons,
 * and makes the application terminate.
 */
#include "MainWindow/OLAddInReport.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "Alerts/OLProgressDisplayController.h"
#include "MainWindow/OLAddInApplication.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include "platform/OLQueue.h"

#include <QPointer>
#include <QStringList>

OLAddInReport::OLAddInReport(FILE *out, QObject *parent)
    : QObject(parent), m_out(out), m_endAtModalWindow(qEnvironmentVariableIntValue(kUnattendedVariable) == 1)
{
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &OLAddInReport::check);
    m_timer.start();
    // A sign-in or sign-out shows at once, not at the next tick: scripts wait for it.
    for (const QString &name : {kNotificationUserSignedIn, kNotificationUserAutoSignedIn, kNotificationUserSignedOut}) {
        // The check runs as a later task on the main queue, not inside the notification's
        // delivery, and the QPointer turns it into nothing if the report was deleted in between.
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
    // With no region, account or session the line reads "Brevano web for PowerPoint: region none;
    // signed out; no session running", so it is never empty and the first check() has something to
    // print.
    return QStringLiteral("Brevano web for PowerPoint: ") + parts.join(QStringLiteral("; "));
}

QWidget *OLAddInReport::waitingModalWindow()
{
    // The progress window is modal too, but ends with its work, or times out.
    QWidget *modal = OLModalSession::currentWindow();
    // The progress window is told apart by its object name alone: under another name it would end
    // an unattended run.
    return modal && modal->objectName() != OLProgressDisplayController::kWindowName ? modal : nullptr;
}

QString OLAddInReport::describeWindow(const QWidget *window)
{
    QStringList texts;
    if (!window->windowTitle().isEmpty())
        texts << window->windowTitle();
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->isVisibleTo(window) && !label->text().isEmpty())
            texts << label->text();
    QStringList buttons;
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (button->isVisibleTo(window) && !button->text().isEmpty())
            buttons << button->text();
    // A window titled "Quit" with the label "Sure?" and the buttons OK and Cancel gives "Quit |
    // Sure? | [OK] [Cancel]".
    if (!buttons.isEmpty())
        texts << QStringLiteral("[") + buttons.join(QStringLiteral("] [")) + QStringLiteral("]");
    return texts.join(QStringLiteral(" | "));
}

void OLAddInReport::check()
{
    // Nobody answers a modal window here: it is reported, closed, and the program ends
    // with an error instead of waiting for ever.
    if (QWidget *modal = m_endAtModalWindow ? waitingModalWindow() : nullptr; modal && !m_failed) {
        // Set first, so that later ticks pass this branch by and go on with plain state lines
        // until the program has ended.
        m_failed = true;
        std::fprintf(m_out, "Brevano web for PowerPoint: modal window %s waits for an answer: %s\n",
                     qPrintable(modal->objectName()), qPrintable(describeWindow(modal)));
        std::fflush(m_out);
        // Comes before close(), because the code that waited on this window may go on and ask for
        // another one.
        OLModalSession::refuseNewSessions(true);
        modal->close();
        // Once the modal loop has given way.
        QTimer::singleShot(0, this, [] { OLAddInApplication::shared().terminate(); });
        return;
    }
    const QString line = describe();
    if (line == m_last)
        return;
    m_last = line;
    std::fprintf(m_out, "%s\n", line.toUtf8().constData());
    std::fflush(m_out);
}
