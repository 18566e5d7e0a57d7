// The dashboard's results menu: the recent session and the instructor's courses,
// each opening its results page signed in.
#include "Dashboard/OLDashboardViewController.h"

#include "BVUI/UI/Views/OLHeaderMenuItem.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLLocalizedString.h"

#include <QMenu>
#include <QPushButton>

QString OLDashboardViewController::coursePageAddress(const QString &base, const OLServerCourse &course)
{
    return base + QStringLiteral("#/courseId/") + course.courseId + QStringLiteral("/results");
}

QString OLDashboardViewController::recentSessionPageAddress(const QString &base, const OLPXSession &session)
{
    return base + QStringLiteral("#/courseId/") + (session.course ? session.course->courseId : QString())
           + QStringLiteral("/results/gradebookSessionId/") + session.pollingSessionId;
}

void OLDashboardViewController::updateResultsMenu()
{
    if (!m_resultsMenu)
        return;
    const QList<QAction *> items = m_resultsMenu->actions();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        m_resultsMenu->removeAction(items[i]);
        if (items[i]->parent() == m_resultsMenu)
            delete items[i];
    }

    if (const std::optional<OLPXSession> session = OLMobileResponsesWebService::sharedInstance()->lastRunSession()) {
        m_resultsMenu->addAction(
            new OLHeaderMenuItem(OLLocalizedString("Recent Session", "recent session header"), m_resultsMenu));
        QAction *item = m_resultsMenu->addAction(session->sessionName);
        item->setData(QVariant::fromValue(*session));
        item->setProperty("indentationLevel", 1);
        connect(item, &QAction::triggered, this, [this, item] { resultsSessionMenuItemClicked(item); });
        m_resultsMenu->addSeparator();
    }

    const QList<OLServerCourse> courses = OLGatewayAPIWebService::sharedInstance()->courses();
    if (courses.isEmpty()) {
        m_resultsMenu->addAction(
            new OLHeaderMenuItem(OLLocalizedString("No Courses Available", "no courses available message"), m_resultsMenu));
        return;
    }
    m_resultsMenu->addAction(new OLHeaderMenuItem(OLLocalizedString("Courses", "courses header"), m_resultsMenu));
    for (const OLServerCourse &course : courses) {
        QAction *item = m_resultsMenu->addAction(course.name);
        item->setData(QVariant::fromValue(course));
        item->setProperty("indentationLevel", 1);
        connect(item, &QAction::triggered, this, [this, item] { resultsMenuItemClicked(item); });
    }
}

void OLDashboardViewController::popUpResultsMenu()
{
    if (!m_resultsMenu || m_resultsMenu->actions().isEmpty())
        return;
    // The first item at the button's bottom-left corner.
    const QPoint corner = m_resultsButton->mapToGlobal(QPoint(0, m_resultsButton->height()));
    m_resultsMenu->popup(corner, m_resultsMenu->actions().first());
}

void OLDashboardViewController::resultsMenuItemClicked(QAction *menuItem)
{
    if (!menuItem || !menuItem->data().canConvert<OLServerCourse>())
        return;
    openSignedIn(coursePageAddress(OLServerURLs::instructorServerURL(), menuItem->data().value<OLServerCourse>()));
}

void OLDashboardViewController::resultsSessionMenuItemClicked(QAction *menuItem)
{
    if (!menuItem || !menuItem->data().canConvert<OLPXSession>())
        return;
    const OLPXSession session = menuItem->data().value<OLPXSession>();
    if (!session.course)
        return;
    openSignedIn(recentSessionPageAddress(OLServerURLs::instructorServerURL(), session));
}
