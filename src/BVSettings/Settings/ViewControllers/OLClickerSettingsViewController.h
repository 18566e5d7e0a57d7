#pragma once

#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "platform/OLNotificationCenter.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class OLClikraController;
class OLSettingsController;
class QLabel;
class QRadioButton;
class QScrollArea;
class QTableWidget;

// The clicker page: switches clicker support on and off at once (stored, uploaded,
// link started or stopped), shows how the link stands and lists the receivers with
// a channel pop-up each. Main thread only; link notifications are moved there.
class OLClickerSettingsViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 25;
    static constexpr int kRowSpacing = 27;

    explicit OLClickerSettingsViewController(QWidget *parent = nullptr,
                                             std::shared_ptr<OLSettingsController> controller = nullptr,
                                             std::shared_ptr<OLClikraController> clikraController = nullptr);
    ~OLClickerSettingsViewController() override;

    QRadioButton *enableClickerYesRadioButton() const { return m_enableYes; }
    QRadioButton *enableClickerNoRadioButton() const { return m_enableNo; }
    QLabel *errorTextField() const { return m_errorTextField; }
    QLabel *warningTextField() const { return m_warningTextField; }
    QLabel *messageTextField() const { return m_messageTextField; }
    QWidget *receiverHeaderView() const { return m_receiverHeaderView; }
    QScrollArea *receiverScrollView() const { return m_receiverScrollView; }
    QTableWidget *receiverTableView() const { return m_receiverTableView; }
    // The height the receiver list is given (its height constraint).
    int receiverScrollViewHeight() const { return m_receiverScrollViewHeight; }

    void enableClickerRadioButtonClicked(QObject *sender);
    int numberOfRows() const;
    void notificationCallback(const OLNotification &notification);

private:
    void updateClickerState();
    void reloadReceivers();
    std::shared_ptr<OLSettingStorageProtocol> storage() const;

    std::shared_ptr<OLSettingsController> m_controller;
    std::shared_ptr<OLClikraController> m_clikraController;
    std::vector<OLObserverGuard> m_observers;

    QRadioButton *m_enableYes = nullptr;
    QRadioButton *m_enableNo = nullptr;
    QLabel *m_errorTextField = nullptr;
    QLabel *m_warningTextField = nullptr;
    QLabel *m_messageTextField = nullptr;
    QWidget *m_receiverHeaderView = nullptr;
    QScrollArea *m_receiverScrollView = nullptr;
    QTableWidget *m_receiverTableView = nullptr;
    int m_receiverScrollViewHeight = 0;
};
