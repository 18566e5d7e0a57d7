/*
 * Fills a container widget with at most one polling page, picked by the mode given at
 * construction. The constructor turns the mode into a segue name, performSegue creates the
 * matching page with the held settings controller, and displayViewController puts it in place of
 * the earlier one. The container and its layout must exist before the first segue runs.
 */
#include "BVSettings/Settings/ViewControllers/OLPollingSettingsContainerViewController.h"

#include "BVSettings/Settings/ViewControllers/OLPowerPointPollingSettingsViewController.h"
#include "BVSettings/Settings/ViewControllers/OLZephylPollingSettingsViewController.h"

#include <QVBoxLayout>

OLPollingSettingsContainerViewController::OLPollingSettingsContainerViewController(
    OLSettingsMode mode, std::shared_ptr<OLSettingsController> controller, QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller))
{
    setObjectName(QStringLiteral("pollingSettingsContainer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_containerView = new QWidget(this);
    m_containerView->setObjectName(QStringLiteral("containerView"));
    auto *containerLayout = new QVBoxLayout(m_containerView);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_containerView);
    switch (mode) {
    case OLSettingsMode::powerPoint:
        performSegue(kShowPowerPointPollingSettings);
        break;
    case OLSettingsMode::zephyl:
        performSegue(kShowZephylPollingSettings);
        break;
    // No segue runs in this mode, so page() stays null.
    case OLSettingsMode::dashboard:
        break;
    }
}

void OLPollingSettingsContainerViewController::performSegue(const QString &identifier)
{
    if (identifier == kShowPowerPointPollingSettings)
        displayViewController(new OLPowerPointPollingSettingsViewController(nullptr, m_controller));
    else if (identifier == kShowZephylPollingSettings)
        displayViewController(new OLZephylPollingSettingsViewController(nullptr, m_controller));
}

void OLPollingSettingsContainerViewController::displayViewController(QWidget *page)
{
    if (!page)
        return;
    // The QPointer reads as null once the old page is destroyed elsewhere, so it is not deleted
    // twice.
    if (m_page)
        delete m_page.data();
    // Pages are created without a parent; from here the container owns them.
    page->setParent(m_containerView);
    m_containerView->layout()->addWidget(page);
    m_page = page;
}
