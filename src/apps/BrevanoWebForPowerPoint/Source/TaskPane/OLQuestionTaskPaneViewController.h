#pragma once

#include "platform/OLNotificationCenter.h"

#include <QList>
#include <QWidget>

#include <memory>

class OLSelectedQuestions;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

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

    // Pushes queued in one run of edits from which the page shows their progress.
    static constexpr qint64 kProgressThreshold = 20;

private:
    void build();
    void commitEdits();
    void commitTextField(QLineEdit *field);
    void checkBoxChanged(QCheckBox *box);
    void popUpChanged(QComboBox *popUp);
    void updateProgress();

    std::shared_ptr<OLSelectedQuestions> m_selectedQuestions;
    OLObserverGuard m_updateObserver;

    QLabel *m_headerLabel = nullptr;
    QLabel *m_scoringSettingsLabel = nullptr;
    QList<QLabel *> m_kindLabels; // MC, SA, WC, NR, HS
    QWidget *m_otherSettingsContainer = nullptr;
    QCheckBox *m_anonymousCheckbox = nullptr;
    QWidget *m_pointsContainer = nullptr;
    QLineEdit *m_correctPointValueTextField = nullptr;
    QCheckBox *m_countdownTimerCheckbox = nullptr;
    QLineEdit *m_countdownTimeTextField = nullptr;
    QComboBox *m_showResultsPopUpButton = nullptr;
    QWidget *m_chartContainer = nullptr;
    QComboBox *m_chartTypePopUpButton = nullptr;
    QWidget *m_chartValuesContainer = nullptr;
    QComboBox *m_chartValueFormatPopUpButton = nullptr;
    QWidget *m_chartColorsContainer = nullptr;
    QComboBox *m_chartColorPopUpButton = nullptr;
    QPushButton *m_definedColorsButton = nullptr;
    QCheckBox *m_bulletsCheckbox = nullptr;
    QPushButton *m_addChartButton = nullptr;
    QWidget *m_multipleChoiceContainer = nullptr;
    QLabel *m_selectCorrectAnswerLabel = nullptr;
    QList<QCheckBox *> m_correctAnswerCheckboxes;
    QCheckBox *m_correctAnswerIndicatorCheckbox = nullptr;
    QCheckBox *m_multipleResponsesCheckbox = nullptr;
    QPushButton *m_resultSlideButton = nullptr;
    QWidget *m_keywordsContainer = nullptr;
    QLineEdit *m_keywordTextField = nullptr;
    QCheckBox *m_caseSensitiveCheckbox = nullptr;
    QCheckBox *m_wordCloudCaseSensitiveCheckbox = nullptr;
    QWidget *m_numericResponseContainer = nullptr;
    QComboBox *m_scoringOptionPopUpButton = nullptr;
    QLineEdit *m_correctValueTextField = nullptr;
    QLineEdit *m_minimumValueTextField = nullptr;
    QLineEdit *m_maximumValueTextField = nullptr;
    QWidget *m_hotSpotContainerView = nullptr;
    QProgressBar *m_progress = nullptr;
    QTimer *m_progressTimer = nullptr;
};
