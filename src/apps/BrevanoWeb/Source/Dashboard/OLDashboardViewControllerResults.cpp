// The dashboard's results menu: the recent session and the instructor's courses,
// each opening its results page signed in.
#include "Dashboard/OLDashboardViewController.h"

#include "BVSignIn/SignIn/OLSignedInPages.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"

#include <QMenu>
#include <QPushButton>

QString OLDashboardViewController::coursePageAddress(const QString &base, const OLServerCourse &course)
{
    return OLSignedInPages::coursePageAddress(base, course);
}

QString OLDashboardViewController::recentSessionPageAddress(const QString &base, const OLPXSession &session)
{
    return OLSignedInPages::recentSessionPageAddress(base, session);
}

void OLDashboardViewController::updateResultsMenu()
{
    // Course entries and the recent-session entry get separate callbacks because each reads a
    // different type back from its action. Both capture this, so they must not run after the
    // dashboard is gone.
    OLSignedInPages::fillResultsMenu(m_resultsMenu, 0, this,
                                     {[this](QAction *item) { resultsMenuItemClicked(item); },
                                      [this](QAction *item) { resultsSessionMenuItemClicked(item); }, false});
}

void OLDashboardViewController::popUpResultsMenu()
{
    // The empty check also protects the first() call below, which requires a non-empty list.
    if (!m_resultsMenu || m_resultsMenu->actions().isEmpty())
        return;
    // The first item at the button's bottom-left corner.
    const QPoint corner = m_resultsButton->mapToGlobal(QPoint(0, m_resultsButton->height()));
    // Example: a button 30 high with its top-left at (200, 500) on screen gives the corner (200,
    // 530). popup() returns at once, without waiting for a choice.
    m_resultsMenu->popup(corner, m_resultsMenu->actions().first());
}

void OLDashboardViewController::resultsMenuItemClicked(QAction *menuItem)
{
    // An action that yields no course opens nothing.
    if (const std::optional<OLServerCourse> course = OLSignedInPages::courseOf(menuItem))
        openSignedIn(coursePageAddress(OLServerURLs::instructorServerURL(), *course));
}

void OLDashboardViewController::resultsSessionMenuItemClicked(QAction *menuItem)
{
    // Likewise, no page opens unless the action yields a session.
    if (const std::optional<OLPXSession> session = OLSignedInPages::sessionWithCourseOf(menuItem))
        openSignedIn(recentSessionPageAddress(OLServerURLs::instructorServerURL(), *session));
}
