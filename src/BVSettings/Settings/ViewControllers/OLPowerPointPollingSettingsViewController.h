/*
 * Keeps unsaved choices in the widgets themselves rather than in a separate model. loadSettings
 * fills the controls, saveSettings copies them to the storage behind m_softwareSettings, and
 * buttonClicked packs one section into a notification. notificationCallback triggers the load and
 * the save, so the window needs no direct call to the page. The control pointers are set once
 * during construction and stay owned by the Qt widget tree.
 */
#pragma once

#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "platform/OLNotificationCenter.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class OLButton;
class OLSettingsController;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QScrollArea;

// The polling page of the add-in application: defaults of new polling slides and a
// few add-in preferences. Choices stay in the controls until the window's Save; the
// apply-to-all buttons hand the current choices to the polling session and store nothing.
// Main thread only.
class OLPowerPointPollingSettingsViewController : public QWidget {
    Q_OBJECT
public:
    // A null controller selects the shared one. The controls are already filled from its settings
    // when the constructor returns.
    explicit OLPowerPointPollingSettingsViewController(QWidget *parent = nullptr,
                                                       std::shared_ptr<OLSettingsController> controller = nullptr);
    ~OLPowerPointPollingSettingsViewController() override;

    QScrollArea *scrollView() const { return m_scrollView; }
    QRadioButton *slideResultsPollingOpenRadioButton() const { return m_slideResultsPollingOpen; }
    QRadioButton *slideResultsPollingClosedRadioButton() const { return m_slideResultsPollingClosed; }
    QRadioButton *slideResultsNeverRadioButton() const { return m_slideResultsNever; }
    QRadioButton *participantResultsPollingClosedRadioButton() const { return m_participantPollingClosed; }
    QRadioButton *participantResultsNeverRadioButton() const { return m_participantNever; }
    QRadioButton *chartValuePercentageRadioButton() const { return m_chartValuePercentage; }
    QRadioButton *chartValueResponsesRadioButton() const { return m_chartValueResponses; }
    QRadioButton *chartLabelBulletsRadioButton() const { return m_chartLabelBullets; }
    QRadioButton *chartLabelAnswerTextRadioButton() const { return m_chartLabelAnswerText; }
    QRadioButton *correctAnswerIndicatorYesRadioButton() const { return m_indicatorYes; }
    QRadioButton *correctAnswerIndicatorNoRadioButton() const { return m_indicatorNo; }
    QRadioButton *redozivAlwaysVisibleYesRadioButton() const { return m_redozivYes; }
    QRadioButton *redozivAlwaysVisibleNoRadioButton() const { return m_redozivNo; }
    QRadioButton *sendPollingSlidesOnlyRadioButton() const { return m_sendPollingOnly; }
    QRadioButton *sendAllSlidesRadioButton() const { return m_sendAll; }
    QRadioButton *useSocketCommunicationYesRadioButton() const { return m_socketYes; }
    QRadioButton *useSocketCommunicationNoRadioButton() const { return m_socketNo; }
    QRadioButton *enableCountdownTimerYesRadioButton() const { return m_countdownYes; }
    QRadioButton *enableCountdownTimerNoRadioButton() const { return m_countdownNo; }
    QComboBox *chartTypePopUp() const { return m_chartTypePopUp; }
    QLineEdit *countdownTimeTextField() const { return m_countdownTimeTextField; }
    QWidget *redozivAlwaysVisibleView() const { return m_redozivAlwaysVisibleView; }
    OLButton *applyAllSlideAndChartSettingsButton() const { return m_applyAllSlideAndChart; }
    OLButton *applyAllCountdownSettingsButton() const { return m_applyAllCountdown; }
    // The settings that Save writes to, not a view of the current choices; edits show up here only
    // after saveSettings.
    OLSoftwareSettingsPtr softwareSettings() const { return m_softwareSettings; }

    // The sender is compared with the two apply buttons; for another sender it only ends the edit
    // in progress.
    void buttonClicked(QObject *sender);
    // Brings the countdown seconds into the allowed range and rewrites the text; other fields are
    // ignored.
    void controlTextDidEndEditing(QObject *field);
    void notificationCallback(const OLNotification &notification);
    // Accepts settings other than the page's own, which is how a reset shows new values without
    // storing them.
    void loadSettings(const OLSoftwareSettingsPtr &settings);
    // Does nothing when the page has no settings or they have no storage.
    void saveSettings();
    // Empty when the pop-up has no current item.
    std::optional<OLResultsChartType> getSelectedChartType() const;

    // The chart-type pop-up's tags and their stored texts.
    static std::optional<QString> chartTypeTextForTag(int tag);
    // Falls back to tag 0 for an unknown text, so a round trip through chartTypeTextForTag turns
    // such a text into "VERTICAL".
    static int tagForChartTypeText(const QString &text);

protected:
    // Updates the visibility of the always-visible group from the sign-in state.
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    // The text form used for storing; getSelectedChartType gives the same choice as an enum value.
    std::optional<QString> selectedChartTypeText() const;
    QString selectedResultsDisplay() const;

    // Taken from the controller at construction and not replaced later, so saves go to the same
    // object throughout.
    OLSoftwareSettingsPtr m_softwareSettings;
    // Both guards feed notificationCallback, which tells the two notifications apart by name.
    OLObserverGuard m_resetObserver;
    OLObserverGuard m_savedObserver;

    QScrollArea *m_scrollView = nullptr;
    QRadioButton *m_slideResultsPollingOpen = nullptr;
    QRadioButton *m_slideResultsPollingClosed = nullptr;
    QRadioButton *m_slideResultsNever = nullptr;
    QRadioButton *m_participantPollingClosed = nullptr;
    QRadioButton *m_participantNever = nullptr;
    QRadioButton *m_chartValuePercentage = nullptr;
    QRadioButton *m_chartValueResponses = nullptr;
    QRadioButton *m_chartLabelBullets = nullptr;
    QRadioButton *m_chartLabelAnswerText = nullptr;
    QRadioButton *m_indicatorYes = nullptr;
    QRadioButton *m_indicatorNo = nullptr;
    QRadioButton *m_redozivYes = nullptr;
    QRadioButton *m_redozivNo = nullptr;
    QRadioButton *m_sendPollingOnly = nullptr;
    QRadioButton *m_sendAll = nullptr;
    QRadioButton *m_socketYes = nullptr;
    QRadioButton *m_socketNo = nullptr;
    QRadioButton *m_countdownYes = nullptr;
    QRadioButton *m_countdownNo = nullptr;
    QComboBox *m_chartTypePopUp = nullptr;
    QLineEdit *m_countdownTimeTextField = nullptr;
    // Encloses m_redozivYes and m_redozivNo, so hiding it hides both without changing which one is
    // checked.
    QWidget *m_redozivAlwaysVisibleView = nullptr;
    OLButton *m_applyAllSlideAndChart = nullptr;
    OLButton *m_applyAllCountdown = nullptr;
};
