/*
 * Writes the dashboard's state as text lines to an output stream. A timer calls check, which finds
 * the dashboard through the application delegate, has describe build one line and prints it if it
 * differs from the last one. The marketing page's pageShown signal adds a line of its own and
 * triggers the same check.
 */
#include "MainWindow/OLDashboardReport.h"

#include "AppDelegate.h"
#include "Dashboard/OLDashboardViewController.h"
#include "Dashboard/OLMarketingViewController.h"
#include "MainWindow/OLMainWindowController.h"

#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"

#include <QPushButton>
#include <QStringList>

OLDashboardReport::OLDashboardReport(FILE *out, QObject *parent) : QObject(parent), m_out(out)
{
    // Polls five times a second; a state that comes and goes between two ticks may not be printed.
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &OLDashboardReport::check);
    m_timer.start();
}

QString OLDashboardReport::describe(const OLDashboardViewController *dashboard)
{
    if (!dashboard)
        return QString();
    QStringList parts;
    const OLRegionPtr region = OLServerURLs::currentRegion();
    parts << QStringLiteral("region ") + (region ? region->displayName() : QStringLiteral("none"));
    // Asks whether the button would be visible if the dashboard were, so the answer also holds
    // while the window is hidden. The cast is needed because Qt takes a non-const ancestor.
    const bool signedIn = dashboard->userButton()->isVisibleTo(const_cast<OLDashboardViewController *>(dashboard));
    parts << (signedIn ? QStringLiteral("signed in as ") + dashboard->userButton()->text() : QStringLiteral("signed out"));
    parts << QStringLiteral("button \"") + dashboard->signInButton()->text() + QLatin1Char('"');
    const auto session = OLMobileResponsesWebService::sharedInstance()->currentSession();
    parts << (session ? QStringLiteral("session ") + session->sessionId : QStringLiteral("no session running"));
    parts << (dashboard->startPowerPointButton()->isEnabled() ? QStringLiteral("PowerPoint ready")
                                                              : QStringLiteral("PowerPoint not found"));
    // The fallback is tested first, then a load under way, then a finished hosted page. Before
    // anything was requested, the line has no page part.
    if (const OLMarketingViewController *page = dashboard->marketingViewController()) {
        if (page->showingFallback())
            parts << QStringLiteral("page built-in");
        else if (page->loadingHostedPage())
            parts << QStringLiteral("page loading ") + page->requestedUrl().toString();
        else if (!page->requestedUrl().isEmpty())
            parts << QStringLiteral("page ") + page->requestedUrl().toString();
    }
    return QStringLiteral("Dashboard: ") + parts.join(QStringLiteral("; "));
}

void OLDashboardReport::watchPage(OLMarketingViewController *page)
{
    // check passes the page at every tick; without this test each tick would add a connection and
    // one pageShown would print many lines.
    if (!page || page == m_watchedPage)
        return;
    m_watchedPage = page;
    connect(page, &OLMarketingViewController::pageShown, this, [this](bool fallback) {
        const QString shown = fallback || !m_watchedPage ? QStringLiteral("built-in") : m_watchedPage->requestedUrl().toString();
        std::fprintf(m_out, "Page shown: %s\n", shown.toUtf8().constData());
        // Output to a pipe or file is buffered, and flushing lets a reader see the line at once.
        std::fflush(m_out);
        // Prints the changed dashboard line right after the page line instead of at the next tick.
        check();
    });
}

void OLDashboardReport::check()
{
    const AppDelegate *delegate = AppDelegate::shared();
    const OLMainWindowController *window = delegate ? delegate->mainWindowController() : nullptr;
    // Any link of this chain can be null; describe then returns an empty line and nothing is
    // printed.
    const OLDashboardViewController *dashboard = window ? window->contentViewController() : nullptr;
    if (dashboard)
        watchPage(dashboard->marketingViewController());
    const QString line = describe(dashboard);
    if (line.isEmpty() || line == m_last)
        return;
    m_last = line;
    std::fprintf(m_out, "%s\n", line.toUtf8().constData());
    std::fflush(m_out);
}
