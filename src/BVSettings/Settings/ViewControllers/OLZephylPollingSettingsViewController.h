/*
 * Declares a page that keeps its edits in the widgets until a saved notification arrives. It
 * shares the settings object with the controller it came from, so what saveSettings writes is
 * there for the controller's later upload.
 */
#pragma once

#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "platform/OLNotificationCenter.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class OLSettingsController;
class QLineEdit;
class QRadioButton;
class QScrollArea;

// The polling page of the any-application bar: the Zephyl preferences. The three
// text fields are clamped when their editing ends; everything is stored at the
// window's Save. Main thread only.
class OLZephylPollingSettingsViewController : public QWidget {
    Q_OBJECT
public:
    // With a null controller the page uses the shared one. Controls are built and filled before
    // the constructor returns.
    explicit OLZephylPollingSettingsViewController(QWidget *parent = nullptr,
                                                   std::shared_ptr<OLSettingsController> controller = nullptr);
    ~OLZephylPollingSettingsViewController() override;

    QScrollArea *scrollView() const { return m_scrollView; }
    QRadioButton *chartDisplayPollingOpenRadioButton() const { return m_displayPollingOpen; }
    QRadioButton *chartDisplayPollingClosedRadioButton() const { return m_displayPollingClosed; }
    QRadioButton *chartDisplayManualRadioButton() const { return m_displayManual; }
    QRadioButton *chartDevicePollingClosedRadioButton() const { return m_devicePollingClosed; }
    QRadioButton *chartDeviceNeverRadioButton() const { return m_deviceNever; }
    QRadioButton *chartValuePercentageRadioButton() const { return m_valuePercentage; }
    QRadioButton *chartValueResponseCountRadioButton() const { return m_valueResponseCount; }
    QRadioButton *screenshotPollingOpenRadioButton() const { return m_screenshotPollingOpen; }
    QRadioButton *screenshotNeverRadioButton() const { return m_screenshotNever; }
    QLineEdit *countdownTimeTextField() const { return m_countdownTimeTextField; }
    QLineEdit *correctPointsTextField() const { return m_correctPointsTextField; }
    QLineEdit *answerChoicesTextField() const { return m_answerChoicesTextField; }
    OLSoftwareSettingsPtr softwareSettings() const { return m_softwareSettings; }

    // Expects one of the three text fields; another object is ignored.
    void controlTextDidEndEditing(QObject *field);
    // Acts on the reset and saved names only.
    void notificationCallback(const OLNotification &notification);
    // Changes the controls but not softwareSettings(), so saveSettings still writes to the
    // original object.
    void loadSettings(const OLSoftwareSettingsPtr &settings);
    void saveSettings();

    // Both limits are allowed values: 2 and 10 stay, 1 becomes 2 and 11 becomes 10.
    static constexpr qint64 kAnswerChoicesMinimum = 2;
    static constexpr qint64 kAnswerChoicesMaximum = 10;

private:
    void buildControls();
    QString pointsText(double points) const;

    // Stays the same object for the page's life; it supplies the fallback for unusable text and
    // receives the saved values.
    OLSoftwareSettingsPtr m_softwareSettings;
    // Both callbacks capture this, so the registrations are held by the page itself.
    OLObserverGuard m_resetObserver;
    OLObserverGuard m_savedObserver;

    // The widget pointers are null until buildControls has run, which the constructor does before
    // loading.
    QScrollArea *m_scrollView = nullptr;
    QRadioButton *m_displayPollingOpen = nullptr;
    QRadioButton *m_displayPollingClosed = nullptr;
    QRadioButton *m_displayManual = nullptr;
    QRadioButton *m_devicePollingClosed = nullptr;
    QRadioButton *m_deviceNever = nullptr;
    QRadioButton *m_valuePercentage = nullptr;
    QRadioButton *m_valueResponseCount = nullptr;
    QRadioButton *m_screenshotPollingOpen = nullptr;
    QRadioButton *m_screenshotNever = nullptr;
    QLineEdit *m_countdownTimeTextField = nullptr;
    QLineEdit *m_correctPointsTextField = nullptr;
    QLineEdit *m_answerChoicesTextField = nullptr;
};
