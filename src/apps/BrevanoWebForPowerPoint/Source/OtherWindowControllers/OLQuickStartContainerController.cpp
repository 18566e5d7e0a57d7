/*
 * Swaps the pages of the quick-start window inside one container view. performSegue() makes a new
 * page for the identifier it gets, marks the previous page of the same kind for deletion and hands
 * the new one to showPage(). The constructor starts with the cards, and a page finds its window
 * again through containerOf().
 */
#include "OtherWindowControllers/OLQuickStartContainerController.h"

#include "OtherWindowControllers/OLQuickStartGuidePage.h"
#include "OtherWindowControllers/OLQuickStartGuideViewController.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Extensions/OLViewController.h"
#include "platform/OLLocalizedString.h"

#include <QVBoxLayout>

// Qt::Window makes this a window of its own even when it has a parent.
OLQuickStartContainerController::OLQuickStartContainerController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("quickStartContainerController"));
    setWindowTitle(OLLocalizedString("Quick Start Guide", "help window title"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, OLColor::customViewBackground());
    setPalette(colours);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_containerView = new QWidget(this);
    m_containerView->setObjectName(QStringLiteral("containerView"));
    layout->addWidget(m_containerView);
    resize(720, 520);
    performSegue(QString::fromLatin1(kShowGuide), QVariant());
}

OLQuickStartContainerController::~OLQuickStartContainerController() = default;

void OLQuickStartContainerController::performSegue(const QString &identifier, const QVariant &sender)
{
    if (identifier == QLatin1String(kShowGuide)) {
        auto *page = new OLQuickStartGuideViewController;
        // The deletion waits for the event loop, since a segue may be asked for by a click handler
        // that is still running inside a page.
        if (m_quickStartGuideController)
            m_quickStartGuideController->deleteLater();
        m_quickStartGuideController = page;
        showPage(page);
    } else if (identifier == QLatin1String(kShowVideo)) {
        // A sender of another type, or none, leaves the item empty; the page is still asked for,
        // with no topic.
        std::optional<OLQuickStartGuideItem> item;
        if (sender.canConvert<OLQuickStartGuideItem>())
            item = sender.value<OLQuickStartGuideItem>();
        auto *page = OLQuickStartGuidePage::create(item);
        // Tested before the old video page is touched, so a failure changes nothing in the window.
        if (!page)
            return; // logged; the cards stay
        if (m_quickStartGuideVideoController)
            m_quickStartGuideVideoController->deleteLater();
        m_quickStartGuideVideoController = page;
        showPage(page);
    }
}

void OLQuickStartContainerController::showPage(QWidget *page)
{
    OLViewController::displayViewController(this, page, m_containerView);
}

OLQuickStartContainerController *OLQuickStartContainerController::containerOf(const QWidget *page)
{
    // The search starts at the parent, so a container passed in does not find itself; a null page
    // or one outside a container gives null.
    for (QWidget *up = page ? page->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto *container = qobject_cast<OLQuickStartContainerController *>(up))
            return container;
    return nullptr;
}
