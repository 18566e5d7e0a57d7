#pragma once

#include "BVSoftwareUpdate/Controllers/OLUpdateCheckStatus.h"
#include "BVSoftwareUpdate/Controllers/OLUpdateMode.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVWebService/WebServices/SoftwareUpdates/OLSoftwareUpdater.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include <memory>

// The content of the software update window, shared by both applications. It owns an
// updater on the software-update folder, is its progress delegate and drives it: a
// check, the offer of a newer version, the download with its progress, cancelling,
// skipping the offered version, and the start of the verified update.
//
// Callers either set autoUpdateAvailable to an entry their own check found and call
// showUpdateAvailable(), or call showCheckForUpdates(); then they run the window
// modally. Main thread only; the updater's callbacks are moved to the main queue.
class OLUpdateViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLUpdateViewController(QWidget *parent = nullptr);
    ~OLUpdateViewController() override;

    // Class-level: powerPoint until the web application sets dashboard at start-up.
    static OLUpdateMode updateMode();
    static void setUpdateMode(OLUpdateMode mode);

    QLabel *updateAvailableLabel() const { return m_updateAvailableLabel; }
    QLabel *messageLabel() const { return m_messageLabel; }
    QProgressBar *progressIndicator() const { return m_progressIndicator; }
    QLabel *organizationLabel() const { return m_organizationLabel; }
    OLButton *cancelButton() const { return m_cancelButton; }
    OLButton *updateButton() const { return m_updateButton; }

    OLServerProductPtr autoUpdateAvailable() const { return m_autoUpdateAvailable; }
    void setAutoUpdateAvailable(const OLServerProductPtr &entry) { m_autoUpdateAvailable = entry; }
    OLUpdateCheckStatus updateStatus() const { return m_updateStatus; }
    void setUpdateStatus(OLUpdateCheckStatus status) { m_updateStatus = status; }
    std::shared_ptr<OLSoftwareUpdater> softwareUpdater() const { return m_softwareUpdater; }

    void buttonClicked(QAbstractButton *sender);
    Q_INVOKABLE void showCheckForUpdates();
    void showUpdateAvailable();
    // From the updater, on a background thread.
    void downloadProgressUpdated(qint64 bytesReceived, qint64 totalBytes);
    void updateUIFromState();
    void showIndeterminateProgress();
    void showDeterminateProgress();

    // The indicator's range and value as the window set them (the bar itself counts
    // in thousandths, so byte counts of any size fit).
    double progressMinimum() const { return m_progressMinimum; }
    double progressMaximum() const { return m_progressMaximum; }
    double progressValue() const { return m_progressValue; }

    // Called when the window is about to appear; hands the caller's entry to the updater.
    void viewWillAppear();

protected:
    void showEvent(QShowEvent *event) override;

private:
    class UpdaterDelegate;

    void viewDidLoad();
    void stopProgress();
    void setProgress(double minimum, double maximum, double value);
    void downloadFinished(quint64 download, bool success);

    QPointer<QLabel> m_updateAvailableLabel;
    QPointer<QLabel> m_messageLabel;
    bool m_showsOrganizationNote = true; // without an account, as the window was laid out
    QPointer<QProgressBar> m_progressIndicator;
    QPointer<QLabel> m_organizationLabel;
    QPointer<OLButton> m_cancelButton;
    QPointer<OLButton> m_updateButton;
    OLServerProductPtr m_autoUpdateAvailable;
    OLUpdateCheckStatus m_updateStatus = OLUpdateCheckStatus::checkingForUpdates;
    std::shared_ptr<OLSoftwareUpdater> m_softwareUpdater;
    std::shared_ptr<UpdaterDelegate> m_delegate;
    double m_progressMinimum = 0;
    double m_progressMaximum = 1;
    double m_progressValue = 0;
    // Which download a completion belongs to: a cancelled one never completes, but a
    // late answer of an earlier one must not move a newer one on.
    quint64 m_download = 0;
};
