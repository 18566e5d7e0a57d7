#pragma once

#include "BVSettings/Settings/ViewControllers/OLSettingsMode.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class OLSettingsController;

// The polling tab: shows the polling page of the window's mode (none on the dashboard).
class OLPollingSettingsContainerViewController : public QWidget {
    Q_OBJECT
public:
    static inline const QString kShowPowerPointPollingSettings = QStringLiteral("showPowerPointPollingSettings");
    static inline const QString kShowZephylPollingSettings = QStringLiteral("showZephylPollingSettings");

    OLPollingSettingsContainerViewController(OLSettingsMode mode, std::shared_ptr<OLSettingsController> controller,
                                             QWidget *parent = nullptr);

    QWidget *containerView() const { return m_containerView; }
    // The page shown in the container, if any.
    QWidget *page() const { return m_page; }

    // Makes the page the segue names and shows it; an unknown name shows nothing new.
    void performSegue(const QString &identifier);
    // Replaces the shown page by this one, filling the container on all four edges.
    void displayViewController(QWidget *page);

private:
    std::shared_ptr<OLSettingsController> m_controller;
    QWidget *m_containerView = nullptr;
    QPointer<QWidget> m_page;
};
