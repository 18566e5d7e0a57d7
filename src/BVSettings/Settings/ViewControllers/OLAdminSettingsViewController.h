#pragma once

#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/DataObjects/OLSystemSettings.h"
#include "platform/OLNotificationCenter.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class OLSettingsController;
class QComboBox;
class QRadioButton;

// The administration page: automatic update checks (stored at Save) and the hosting
// region (stored, made current and tagged the moment it is picked). Main thread only.
class OLAdminSettingsViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLAdminSettingsViewController(QWidget *parent = nullptr, std::shared_ptr<OLSettingsController> controller = nullptr);
    ~OLAdminSettingsViewController() override;

    QRadioButton *checkForUpdatesYesRadioButton() const { return m_checkForUpdatesYes; }
    QRadioButton *checkForUpdatesNoRadioButton() const { return m_checkForUpdatesNo; }
    QComboBox *regionPopUp() const { return m_regionPopUp; }
    QWidget *regionWarningView() const { return m_regionWarningView; }
    OLSoftwareSettingsPtr softwareSettings() const { return m_softwareSettings; }
    std::shared_ptr<OLSystemSettings> systemSettings() const { return m_systemSettings; }

    void popUpChanged(QObject *sender);
    void notificationCallback(const OLNotification &notification);
    void loadRegions();
    void loadSettings(const OLSoftwareSettingsPtr &settings);
    void saveSettings();
    // What the page does each time it is about to be shown.
    void viewWillAppear();

protected:
    void showEvent(QShowEvent *event) override;

private:
    OLSoftwareSettingsPtr m_softwareSettings;
    std::shared_ptr<OLSystemSettings> m_systemSettings;
    OLObserverGuard m_resetObserver;
    OLObserverGuard m_savedObserver;

    QRadioButton *m_checkForUpdatesYes = nullptr;
    QRadioButton *m_checkForUpdatesNo = nullptr;
    QComboBox *m_regionPopUp = nullptr;
    QWidget *m_regionWarningView = nullptr;
};
