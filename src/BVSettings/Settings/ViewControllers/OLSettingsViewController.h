#pragma once

#include "BVSettings/Settings/ViewControllers/OLSettingsMode.h"

#include <QWidget>

#include <memory>

class OLButton;
class OLClikraController;
class OLSegmentedControl;
class OLSettingsController;
class OLPollingSettingsContainerViewController;
class QLabel;
class QStackedWidget;

// The settings window's content: a segmented switch over one page per segment
// (polling, clickers, administration), the offline warning and Close, Save and
// Reset to defaults. The window owns the buttons and tells the pages by notification
// when to store their controls and when to show defaults. Main thread only.
class OLSettingsViewController : public QWidget {
    Q_OBJECT
public:
    // The mode the next window is built in; shared by every window of the process.
    static OLSettingsMode settingsMode();
    static void setSettingsMode(OLSettingsMode mode);

    explicit OLSettingsViewController(QWidget *parent = nullptr, std::shared_ptr<OLSettingsController> controller = nullptr,
                                      std::shared_ptr<OLClikraController> clikraController = nullptr);
    ~OLSettingsViewController() override;

    OLSettingsMode mode() const { return m_mode; }
    QStackedWidget *tabView() const { return m_tabView; }
    OLSegmentedControl *segmentedControl() const { return m_segmentedControl; }
    QLabel *offlineWarning() const { return m_offlineWarning; }
    OLButton *closeButton() const { return m_closeButton; }
    OLButton *saveButton() const { return m_saveButton; }
    OLButton *resetToDefaultsButton() const { return m_resetToDefaultsButton; }
    OLPollingSettingsContainerViewController *pollingContainer() const { return m_pollingContainer; }

    void selectSettingsTab(OLSettingsTab tab);
    void segmentedControlChanged(int segment);
    void buttonClicked(QObject *sender);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void resetClickerSettings();
    void closeWindow();
    void endEditing();

    OLSettingsMode m_mode;
    std::shared_ptr<OLSettingsController> m_controller;
    std::shared_ptr<OLClikraController> m_clikraController;
    QStackedWidget *m_tabView = nullptr;
    OLSegmentedControl *m_segmentedControl = nullptr;
    QLabel *m_offlineWarning = nullptr;
    OLButton *m_closeButton = nullptr;
    OLButton *m_saveButton = nullptr;
    OLButton *m_resetToDefaultsButton = nullptr;
    OLPollingSettingsContainerViewController *m_pollingContainer = nullptr;
    int m_lastSegment = 0;
};
