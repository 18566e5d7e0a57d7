#pragma once

#include "platform/OLNotificationCenter.h"

#include <QList>
#include <QWidget>

#include <memory>

class OLButton;
class OLCheckBox;
class OLDefinedColorsWindowController;
class OLPopUpButton;
class OLSelectedQuestions;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTimer;
class QVBoxLayout;

// The question page of the task pane: the settings of the selected question slides, one
// section per kind, each control showing the value the selected questions share (mixed,
// empty or unselected where they differ). Every change goes through the selection model.
class OLQuestionTaskPaneViewController : public QWidget {
public:
    explicit OLQuestionTaskPaneViewController(QWidget *parent = nullptr);
    ~OLQuestionTaskPaneViewController() override;

    std::shared_ptr<OLSelectedQuestions> selectedQuestions() const { return m_selectedQuestions; }
    // Commits a text still being edited to the old selection, then shows the new one.
    void setSelectedQuestions(const std::shared_ptr<OLSelectedQuestions> &selectedQuestions);
    void updateUI();

    // The control actions, as the controls send them.
    void checkBoxChanged(QAbstractButton *sender);
    void popUpButtonChanged(OLPopUpButton *sender);
    void buttonClicked(QAbstractButton *sender);
    void controlTextDidEndEditing(QLineEdit *field);
    void textDidEndEditing();

    // The defined-colours dialog while it is open.
    OLDefinedColorsWindowController *definedColorsWindowController() const { return m_definedColorsWindowController.get(); }

    // Pushes queued in one run of edits from which the page shows their progress.
    static constexpr qint64 kProgressThreshold = 20;

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    // Ends the edit in progress, committing it to the current selection.
    void commitEdits();
    void updateMultipleChoiceFields();
    void updateMCCorrectAnswerFields();
    void hideAllMCCorrectAnswerFields();
    void updateShortAnswerFields();
    void updateNumericResponseFields();
    void updateHotSpotFields();
    void updateProgress();

    std::shared_ptr<OLSelectedQuestions> m_selectedQuestions;
    std::unique_ptr<OLDefinedColorsWindowController> m_definedColorsWindowController;
    OLObserverGuard m_updateObserver;
    QVBoxLayout *m_stackView = nullptr;

    QLabel *m_headerLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QTimer *m_progressTimer = nullptr;
    QWidget *m_scoringSettingsContainer = nullptr;
    QLabel *m_scoringSettingsLabel = nullptr;
    QList<QWidget *> m_kindContainers; // MC, SA, WC, NR, HS
    QList<QLabel *> m_kindLabels;
    QWidget *m_otherSettingsContainer = nullptr;
    OLCheckBox *m_anonymousCheckbox = nullptr;
    QWidget *m_pointValueContainer = nullptr;
    QLineEdit *m_correctPointValueTextField = nullptr;
    QLabel *m_selectCorrectAnswerLabel = nullptr;
    QList<OLCheckBox *> m_correctAnswerCheckboxes;
    QList<QWidget *> m_correctAnswerGroups;
    OLCheckBox *m_correctAnswerIndicatorCheckbox = nullptr;
    OLCheckBox *m_multipleResponsesCheckbox = nullptr;
    OLCheckBox *m_countdownTimerCheckbox = nullptr;
    QWidget *m_countdownTimeView = nullptr;
    QLineEdit *m_countdownTimeTextField = nullptr;
    QWidget *m_keywordContainerView = nullptr;
    QPlainTextEdit *m_keywordTextView = nullptr;
    OLCheckBox *m_caseSensitiveCheckbox = nullptr;
    OLCheckBox *m_wordCloudCaseSensitiveCheckbox = nullptr;
    QLabel *m_scoringOptionLabel = nullptr;
    QWidget *m_scoringOptionContainerView = nullptr;
    OLPopUpButton *m_scoringOptionPopUpButton = nullptr;
    QWidget *m_correctValueView = nullptr;
    QLineEdit *m_correctValueTextField = nullptr;
    QWidget *m_rangeView = nullptr;
    QLineEdit *m_minimumValueTextField = nullptr;
    QLineEdit *m_maximumValueTextField = nullptr;
    QWidget *m_showResultsView = nullptr;
    OLPopUpButton *m_showResultsPopUpButton = nullptr;
    QWidget *m_chartLabelsContainer = nullptr;
    OLPopUpButton *m_chartLabelsPopUpButton = nullptr;
    QWidget *m_chartTypeContainer = nullptr;
    OLPopUpButton *m_chartTypePopUpButton = nullptr;
    QWidget *m_chartValueContainer = nullptr;
    OLPopUpButton *m_chartValuePopUpButton = nullptr;
    QWidget *m_addChartContainer = nullptr;
    OLButton *m_addChartButton = nullptr;
    QWidget *m_resultSlideContainer = nullptr;
    OLButton *m_resultSlideButton = nullptr;
    QWidget *m_chartColorsContainer = nullptr;
    OLPopUpButton *m_chartColorPopUpButton = nullptr;
    QWidget *m_definedColorContainer = nullptr;
    OLButton *m_setDefinedColorsButton = nullptr;
    QWidget *m_hotSpotContainerView = nullptr;
    OLButton *m_insertSpotButton = nullptr;
    OLButton *m_clearSpotsButton = nullptr;
};
