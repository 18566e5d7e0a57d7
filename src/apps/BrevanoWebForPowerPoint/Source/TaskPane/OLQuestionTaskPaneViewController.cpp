#include "TaskPane/OLQuestionTaskPaneViewController.h"

#include "PowerPointSetup/OLPowerPointProxy.h"
#include "TaskPane/OLDefinedColorsWindowController.h"
#include "TaskPane/OLQuestionPushQueue.h"
#include "TaskPane/OLSelectedQuestions.h"
#include "TaskPane/OLTaskPaneValueParser.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

template <typename E>
void fillPopUp(QComboBox *popUp, const QList<std::pair<E, const char *>> &items)
{
    for (const auto &[value, title] : items)
        popUp->addItem(OLLocalizedString(title), int(value));
}

template <typename E>
void selectValue(QComboBox *popUp, const std::optional<E> &value)
{
    const QSignalBlocker block(popUp);
    popUp->setCurrentIndex(value ? popUp->findData(int(*value)) : -1);
}

template <typename E>
std::optional<E> selectedValue(QComboBox *popUp)
{
    if (popUp->currentIndex() < 0)
        return std::nullopt;
    return E(popUp->currentData().toInt());
}

void showState(QCheckBox *box, const std::optional<bool> &value)
{
    const QSignalBlocker block(box);
    box->setTristate(!value.has_value());
    box->setCheckState(!value ? Qt::PartiallyChecked : (*value ? Qt::Checked : Qt::Unchecked));
}

void showText(QLineEdit *field, const QString &text)
{
    const QSignalBlocker block(field);
    field->setText(text);
    field->setModified(false);
}

QString pointsText(double value, int decimals)
{
    return OLNumberFormatters::sharedFormatter()->stringForPoints(value, decimals, false);
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

constexpr int kLabelColumnWidth = 140;

QString countedHeading(const char *one, const char *many, qint64 n)
{
    return OLLocalizedString(n < 2 ? one : many).arg(n);
}

} // namespace

OLQuestionTaskPaneViewController::OLQuestionTaskPaneViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("questionTaskPane"));
    build();
    QPointer<OLQuestionTaskPaneViewController> self(this);
    m_updateObserver = OLObserverGuard(OLNotificationCenter::defaultCenter().addObserver(
        kUpdateTaskPaneNotification, [self](const OLNotification &) {
            OLQueue::main()->async([self] {
                if (self)
                    self->updateUI();
            });
        }));
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, [this] { updateProgress(); });
    m_progressTimer->start();
}

OLQuestionTaskPaneViewController::~OLQuestionTaskPaneViewController() = default;

void OLQuestionTaskPaneViewController::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 12, 16, 12);
    stack->setSpacing(8);

    m_headerLabel = new QLabel(content);
    m_headerLabel->setObjectName(QStringLiteral("headerLabel"));
    QFont headerFont = m_headerLabel->font();
    headerFont.setPointSizeF(headerFont.pointSizeF() + 2);
    headerFont.setBold(true);
    m_headerLabel->setFont(headerFont);
    stack->addWidget(m_headerLabel);

    m_progress = new QProgressBar(content);
    m_progress->setObjectName(QStringLiteral("pushProgress"));
    m_progress->setFormat(OLLocalizedString("Updating slides… %v of %m"));
    m_progress->setVisible(false);
    stack->addWidget(m_progress);

    m_scoringSettingsLabel = heading({}, content);
    stack->addWidget(m_scoringSettingsLabel);

    auto section = [&](const char *name) {
        auto *w = new QWidget(content);
        w->setObjectName(QString::fromLatin1(name));
        auto *form = new QFormLayout(w);
        form->setContentsMargins(0, 0, 0, 0);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        stack->addWidget(w);
        return std::pair(w, form);
    };
    auto checkBox = [&](const char *title, const char *name, QWidget *parent) {
        auto *box = new QCheckBox(OLLocalizedString(title), parent);
        box->setObjectName(QString::fromLatin1(name));
        connect(box, &QCheckBox::clicked, this, [this, box] { checkBoxChanged(box); });
        return box;
    };
    auto textField = [&](const char *name, QWidget *parent) {
        auto *field = new QLineEdit(parent);
        field->setObjectName(QString::fromLatin1(name));
        connect(field, &QLineEdit::editingFinished, this, [this, field] { commitTextField(field); });
        return field;
    };
    auto popUp = [&](const char *name, QWidget *parent) {
        auto *p = new QComboBox(parent);
        p->setObjectName(QString::fromLatin1(name));
        connect(p, &QComboBox::activated, this, [this, p] { popUpChanged(p); });
        return p;
    };

    // Scoring and timing, for every question.
    auto [general, generalForm] = section("generalContainer");
    m_anonymousCheckbox = checkBox("Anonymous", "anonymousCheckbox", general);
    generalForm->addRow(m_anonymousCheckbox);
    m_correctPointValueTextField = textField("correctPointValueTextField", general);
    generalForm->addRow(OLLocalizedString("Points"), m_correctPointValueTextField);
    m_countdownTimerCheckbox = checkBox("Countdown timer", "countdownTimerCheckbox", general);
    m_countdownTimeTextField = textField("countdownTimeTextField", general);
    generalForm->addRow(m_countdownTimerCheckbox, m_countdownTimeTextField);
    m_showResultsPopUpButton = popUp("showResultsPopUpButton", general);
    fillPopUp<OLShowResultsType>(m_showResultsPopUpButton, {{OLShowResultsType::afterPolling, "When polling closes"},
                                                            {OLShowResultsType::duringPolling, "While polling is open"},
                                                            {OLShowResultsType::hide, "Never"}});
    generalForm->addRow(OLLocalizedString("Show results"), m_showResultsPopUpButton);
    m_pointsContainer = general;

    // Charts.
    auto [chart, chartForm] = section("chartContainer");
    m_chartContainer = chart;
    m_chartTypePopUpButton = popUp("chartTypePopUpButton", chart);
    fillPopUp<OLResultsChartType>(m_chartTypePopUpButton, {{OLResultsChartType::vertical, "Vertical bars"},
                                                           {OLResultsChartType::horizontal, "Horizontal bars"},
                                                           {OLResultsChartType::pie, "Pie"},
                                                           {OLResultsChartType::doughnut, "Doughnut"},
                                                           {OLResultsChartType::resultsOnly, "Results only"}});
    chartForm->addRow(OLLocalizedString("Chart type"), m_chartTypePopUpButton);
    m_bulletsCheckbox = checkBox("Bullets on chart", "bulletsCheckbox", chart);
    chartForm->addRow(m_bulletsCheckbox);
    auto [values, valuesForm] = section("chartValuesContainer");
    m_chartValuesContainer = values;
    m_chartValueFormatPopUpButton = popUp("chartValueFormatPopUpButton", values);
    fillPopUp<OLChartValueFormatType>(m_chartValueFormatPopUpButton,
                                      {{OLChartValueFormatType::percent, "Percentages"}, {OLChartValueFormatType::count, "Response counts"}});
    valuesForm->addRow(OLLocalizedString("Chart values"), m_chartValueFormatPopUpButton);
    auto [colors, colorsForm] = section("chartColorsContainer");
    m_chartColorsContainer = colors;
    m_chartColorPopUpButton = popUp("chartColorPopUpButton", colors);
    fillPopUp<OLChartColorType>(m_chartColorPopUpButton, {{OLChartColorType::scheme, "Theme colours"},
                                                          {OLChartColorType::correctIncorrect, "Correct and incorrect"},
                                                          {OLChartColorType::correctOnly, "Correct only"},
                                                          {OLChartColorType::defined, "Defined colours"}});
    colorsForm->addRow(OLLocalizedString("Chart colours"), m_chartColorPopUpButton);
    m_definedColorsButton = new QPushButton(OLLocalizedString("Defined Colors…"), colors);
    m_definedColorsButton->setObjectName(QStringLiteral("definedColorsButton"));
    colorsForm->addRow(QString(), m_definedColorsButton);
    connect(m_definedColorsButton, &QPushButton::clicked, this, [this] {
        commitEdits();
        auto model = m_selectedQuestions;
        if (!model)
            return;
        OLDefinedColorsWindowController dialog;
        dialog.setDefinedColors(model->definedColors(), model->definedLabelColor(),
                                [model](const QList<std::optional<QColor>> &colors, const std::optional<QColor> &label) {
                                    model->setDefinedColors(colors);
                                    model->setDefinedLabelColor(label);
                                });
        dialog.runModal();
        updateUI();
    });
    m_addChartButton = new QPushButton(OLLocalizedString("Add Chart"), content);
    m_addChartButton->setObjectName(QStringLiteral("addChartButton"));
    connect(m_addChartButton, &QPushButton::clicked, this, [this] {
        if (m_selectedQuestions) {
            m_selectedQuestions->addChart();
            updateUI();
        }
    });
    stack->addWidget(m_addChartButton);

    m_otherSettingsContainer = new QWidget(content);
    m_otherSettingsContainer->setObjectName(QStringLiteral("otherSettingsContainer"));
    stack->addWidget(m_otherSettingsContainer);
    auto kindHeading = [&](const char *name) {
        auto *label = heading({}, content);
        label->setObjectName(QString::fromLatin1(name));
        m_kindLabels.append(label);
        stack->addWidget(label);
        return label;
    };

    // Multiple choice.
    kindHeading("multipleChoiceSettingsLabel");
    auto [mc, mcForm] = section("multipleChoiceContainer");
    m_multipleChoiceContainer = mc;
    m_selectCorrectAnswerLabel = new QLabel(OLLocalizedString("Correct answers"), mc);
    mcForm->addRow(m_selectCorrectAnswerLabel);
    for (int i = 0; i < 10; ++i) {
        auto *box = new QCheckBox(QString::number(i + 1), mc);
        box->setObjectName(QStringLiteral("correctAnswer%1CorrectCheckbox").arg(i + 1));
        connect(box, &QCheckBox::clicked, this, [this, box] { checkBoxChanged(box); });
        m_correctAnswerCheckboxes.append(box);
        mcForm->addRow(box);
    }
    m_correctAnswerIndicatorCheckbox = checkBox("Correct answer indicators", "correctAnswerIndicatorCheckbox", mc);
    mcForm->addRow(m_correctAnswerIndicatorCheckbox);
    m_multipleResponsesCheckbox = checkBox("Multiple responses", "multipleResponsesCheckbox", mc);
    mcForm->addRow(m_multipleResponsesCheckbox);
    m_resultSlideButton = new QPushButton(mc);
    m_resultSlideButton->setObjectName(QStringLiteral("resultSlideButton"));
    connect(m_resultSlideButton, &QPushButton::clicked, this, [this] {
        if (m_selectedQuestions) {
            m_selectedQuestions->updateResultSlide();
            updateUI();
        }
    });
    mcForm->addRow(m_resultSlideButton);

    // Short answer and word cloud.
    kindHeading("shortAnswerSettingsLabel");
    auto [sa, saForm] = section("keywordsContainer");
    m_keywordsContainer = sa;
    m_keywordTextField = textField("keywordTextField", sa);
    m_keywordTextField->setPlaceholderText(OLLocalizedString("Keywords, separated by ;"));
    saForm->addRow(OLLocalizedString("Keywords"), m_keywordTextField);
    m_caseSensitiveCheckbox = checkBox("Case sensitive", "caseSensitiveCheckbox", content);
    stack->addWidget(m_caseSensitiveCheckbox);
    kindHeading("wordCloudSettingsLabel");
    m_wordCloudCaseSensitiveCheckbox = checkBox("Case sensitive", "wordCloudCaseSensitiveCheckbox", content);
    stack->addWidget(m_wordCloudCaseSensitiveCheckbox);

    // Numeric response.
    kindHeading("numericResponseSettingsLabel");
    auto [nr, nrForm] = section("numericResponseContainer");
    m_numericResponseContainer = nr;
    m_scoringOptionPopUpButton = popUp("scoringOptionPopUpButton", nr);
    fillPopUp<OLNumericScoringMethod>(m_scoringOptionPopUpButton,
                                      {{OLNumericScoringMethod::value, "Value"}, {OLNumericScoringMethod::range, "Range"}});
    nrForm->addRow(OLLocalizedString("Scoring"), m_scoringOptionPopUpButton);
    m_correctValueTextField = textField("correctValueTextField", nr);
    nrForm->addRow(OLLocalizedString("Correct value"), m_correctValueTextField);
    m_minimumValueTextField = textField("minimumValueTextField", nr);
    nrForm->addRow(OLLocalizedString("Minimum"), m_minimumValueTextField);
    m_maximumValueTextField = textField("maximumValueTextField", nr);
    nrForm->addRow(OLLocalizedString("Maximum"), m_maximumValueTextField);

    // Hot spot.
    kindHeading("hotSpotSettingsLabel");
    auto [hs, hsForm] = section("hotSpotContainerView");
    m_hotSpotContainerView = hs;
    auto *insertSpot = new QPushButton(OLLocalizedString("Insert Hotspot"), hs);
    insertSpot->setObjectName(QStringLiteral("insertSpotButton"));
    auto *clearSpots = new QPushButton(OLLocalizedString("Clear Hotspots"), hs);
    clearSpots->setObjectName(QStringLiteral("clearSpotsButton"));
    hsForm->addRow(insertSpot, clearSpots);
    auto hotSpotPush = [this](bool insert) {
        auto q = m_selectedQuestions ? m_selectedQuestions->hotSpotQuestion() : nullptr;
        auto proxy = m_selectedQuestions ? m_selectedQuestions->powerPointProxy() : nullptr;
        if (!q || !proxy)
            return;
        std::shared_ptr<OLQuestion> question = q;
        OLQuestionPushQueue::sharedQueue()->enqueue([proxy, question, insert] {
            insert ? proxy->insertHotSpotArea(question) : proxy->clearHotSpotAreas(question);
        });
    };
    connect(insertSpot, &QPushButton::clicked, this, [hotSpotPush] { hotSpotPush(true); });
    connect(clearSpots, &QPushButton::clicked, this, [hotSpotPush] { hotSpotPush(false); });

    stack->addStretch();
    // One label column across the sections, so the fields line up.
    for (QFormLayout *form : content->findChildren<QFormLayout *>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole);
            if (label && label->widget())
                label->widget()->setFixedWidth(kLabelColumnWidth);
        }
    }
    updateUI();
}

void OLQuestionTaskPaneViewController::setSelectedQuestions(const std::shared_ptr<OLSelectedQuestions> &selectedQuestions)
{
    // A field still being edited belongs to the slides that were selected when typing began.
    commitEdits();
    m_selectedQuestions = selectedQuestions;
    QPointer<OLQuestionTaskPaneViewController> self(this);
    OLQueue::main()->async([self] {
        if (self)
            self->updateUI();
    });
}

void OLQuestionTaskPaneViewController::commitEdits()
{
    for (QLineEdit *field : {m_correctPointValueTextField, m_countdownTimeTextField, m_correctValueTextField,
                             m_minimumValueTextField, m_maximumValueTextField, m_keywordTextField})
        if (field->isModified())
            commitTextField(field);
}

void OLQuestionTaskPaneViewController::commitTextField(QLineEdit *field)
{
    auto model = m_selectedQuestions;
    const bool typed = field->isModified();
    field->setModified(false);
    if (model && typed) {
        const QString text = field->text();
        if (field == m_correctPointValueTextField)
            model->setCorrectPoints(OLTaskPaneValueParser::points(text));
        else if (field == m_countdownTimeTextField)
            model->setCountdownTime(OLTaskPaneValueParser::countdown(text));
        else if (field == m_keywordTextField)
            model->setKeywords(text);
        else if (auto value = OLTaskPaneValueParser::numericValue(text)) {
            if (field == m_correctValueTextField)
                model->setCorrectValue(*value);
            else if (field == m_minimumValueTextField)
                model->setMinValue(*value);
            else if (field == m_maximumValueTextField)
                model->setMaxValue(*value);
        }
    }
    // Text that was not taken gives way to the value in force.
    if (!model)
        return;
    if (field == m_correctPointValueTextField) {
        const auto points = model->correctPoints();
        showText(field, points ? pointsText(*points, 4) : QString());
    } else if (field == m_countdownTimeTextField) {
        const auto seconds = model->countdownTime();
        showText(field, seconds ? QString::number(*seconds) : QString());
    } else if (field == m_minimumValueTextField) {
        showText(m_maximumValueTextField, pointsText(model->maxValue(), 16));
    } else if (field == m_maximumValueTextField) {
        showText(m_minimumValueTextField, pointsText(model->minValue(), 16));
    }
}

void OLQuestionTaskPaneViewController::checkBoxChanged(QCheckBox *box)
{
    commitEdits();
    auto model = m_selectedQuestions;
    if (!model)
        return;
    // A click on a mixed box turns it on.
    const bool on = box->checkState() != Qt::Unchecked;
    box->setTristate(false);
    box->setChecked(on);
    if (box == m_anonymousCheckbox)
        model->setAnonymous(on);
    else if (box == m_countdownTimerCheckbox)
        model->setHasCountdownTimer(on);
    else if (box == m_bulletsCheckbox)
        model->setUseBulletsOnChart(on);
    else if (box == m_correctAnswerIndicatorCheckbox)
        model->setCorrectAnswerIndicators(on);
    else if (box == m_multipleResponsesCheckbox)
        model->setMultipleResponses(on);
    else if (box == m_caseSensitiveCheckbox)
        model->setCaseSensitive(on);
    else if (box == m_wordCloudCaseSensitiveCheckbox)
        model->setWordCloudCaseSensitive(on);
    else if (const qsizetype i = m_correctAnswerCheckboxes.indexOf(box); i >= 0)
        model->setCorrectAnswer(i, on);
    updateUI();
}

void OLQuestionTaskPaneViewController::popUpChanged(QComboBox *popUp)
{
    commitEdits();
    auto model = m_selectedQuestions;
    if (!model)
        return;
    if (popUp == m_showResultsPopUpButton)
        model->setShowResults(selectedValue<OLShowResultsType>(popUp));
    else if (popUp == m_chartTypePopUpButton)
        model->setChartType(selectedValue<OLResultsChartType>(popUp));
    else if (popUp == m_chartValueFormatPopUpButton)
        model->setChartValueFormat(selectedValue<OLChartValueFormatType>(popUp));
    else if (popUp == m_chartColorPopUpButton)
        model->setChartColorType(selectedValue<OLChartColorType>(popUp));
    else if (popUp == m_scoringOptionPopUpButton)
        model->setNumericScoringMethod(selectedValue<OLNumericScoringMethod>(popUp));
    updateUI();
}

void OLQuestionTaskPaneViewController::updateUI()
{
    auto model = m_selectedQuestions;
    m_addChartButton->setVisible(model && model->count() == 1 && !model->hasChart());
    m_resultSlideButton->setVisible(model && model->showMCAnswers());
    if (!model) {
        m_headerLabel->clear();
        return;
    }
    const qint64 n = model->count();
    if (n >= 2) {
        m_headerLabel->setText(OLLocalizedString("Multiple Slide Settings", "multiple slide settings header label"));
    } else if (model->multipleChoiceCount() == 1) {
        m_headerLabel->setText(OLLocalizedString("Multiple Choice", "multiple choice header label"));
    } else if (model->shortAnswerCount() == 1) {
        m_headerLabel->setText(OLLocalizedString("Short Answer", "short answer header label"));
    } else if (model->wordCloudCount() == 1) {
        m_headerLabel->setText(OLLocalizedString("WordCloud", "wordcloud header label"));
    } else if (model->numericResponseCount() == 1) {
        m_headerLabel->setText(OLLocalizedString("Numeric Response", "numeric response header label"));
    } else if (model->hotSpotCount() == 1) {
        m_headerLabel->setText(OLLocalizedString("Hotspot", "hotspot header label"));
    } else {
        m_headerLabel->clear();
    }

    const bool mixed = model->multipleTypesSelected();
    m_scoringSettingsLabel->setVisible(mixed);
    m_otherSettingsContainer->setVisible(mixed);
    m_scoringSettingsLabel->setText(countedHeading("Scoring Settings (%1 Slide)", "Scoring Settings (%1 Slides)", n));
    const std::pair<const char *, const char *> kindTexts[] = {
        {"Multiple Choice (%1 Slide)", "Multiple Choice (%1 Slides)"},
        {"Short Answer (%1 Slide)", "Short Answer (%1 Slides)"},
        {"WordCloud (%1 Slide)", "WordCloud (%1 Slides)"},
        {"Numeric Response (%1 Slide)", "Numeric Response (%1 Slides)"},
        {"Hotspot (%1 Slide)", "Hotspot (%1 Slides)"}};
    const qint64 kindCounts[] = {model->multipleChoiceCount(), model->shortAnswerCount(), model->wordCloudCount(),
                                 model->numericResponseCount(), model->hotSpotCount()};
    for (int k = 0; k < 5; ++k) {
        m_kindLabels[k]->setText(countedHeading(kindTexts[k].first, kindTexts[k].second, kindCounts[k]));
        m_kindLabels[k]->setVisible(mixed && kindCounts[k] > 0);
    }

    // Scoring and timing.
    showState(m_anonymousCheckbox, model->anonymous());
    m_correctPointValueTextField->setEnabled(model->showPoints());
    const auto points = model->correctPoints();
    showText(m_correctPointValueTextField, points ? pointsText(*points, 4) : QString());
    showState(m_countdownTimerCheckbox, model->hasCountdownTimer());
    const auto seconds = model->countdownTime();
    showText(m_countdownTimeTextField, seconds ? QString::number(*seconds) : QString());
    m_countdownTimeTextField->setEnabled(model->hasCountdownTimer().value_or(true));
    selectValue(m_showResultsPopUpButton, model->showResults());

    // Charts.
    m_chartContainer->setVisible(model->showMCChartOptions());
    selectValue(m_chartTypePopUpButton, model->chartType());
    showState(m_bulletsCheckbox, model->useBulletsOnChart());
    m_bulletsCheckbox->setVisible(model->chartLabelsVisible());
    m_chartValuesContainer->setVisible(model->chartValuesVisible());
    selectValue(m_chartValueFormatPopUpButton, model->chartValueFormat());
    m_chartColorsContainer->setVisible(model->chartColorsVisible());
    selectValue(m_chartColorPopUpButton, model->chartColorType());
    m_definedColorsButton->setVisible(model->showDefinedColors());

    // Multiple choice.
    m_multipleChoiceContainer->setVisible(model->multipleChoiceCount() > 0);
    m_selectCorrectAnswerLabel->setVisible(model->showMCAnswers());
    auto single = model->showMCAnswers() ? std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(model->allQuestions().first())
                                         : nullptr;
    for (int i = 0; i < m_correctAnswerCheckboxes.size(); ++i) {
        QCheckBox *box = m_correctAnswerCheckboxes[i];
        box->setVisible(model->answerVisible(i));
        const QSignalBlocker block(box);
        box->setTristate(false);
        box->setChecked(model->answerCorrect(i));
        if (single && model->answerVisible(i))
            box->setText(QStringLiteral("%1. %2").arg(i + 1).arg(single->answer(i)->text()));
    }
    showState(m_correctAnswerIndicatorCheckbox, model->correctAnswerIndicators());
    showState(m_multipleResponsesCheckbox, model->multipleResponses());
    m_resultSlideButton->setText(model->selectedQuestionHasResultSlide()
                                     ? OLLocalizedString("Remove Result Slide", "remove result slide button text")
                                     : OLLocalizedString("Add Result Slide", "add result slide button text"));

    // Short answer and word cloud.
    m_keywordsContainer->setVisible(model->showKeywords());
    showText(m_keywordTextField, model->keywords());
    m_caseSensitiveCheckbox->setVisible(model->showCaseSensitive());
    showState(m_caseSensitiveCheckbox, model->caseSensitive());
    m_wordCloudCaseSensitiveCheckbox->setVisible(model->showWordCloudCaseSensitive());
    showState(m_wordCloudCaseSensitiveCheckbox, model->wordCloudCaseSensitive());

    // Numeric response.
    m_numericResponseContainer->setVisible(model->showNumericResponseScoring());
    selectValue(m_scoringOptionPopUpButton, model->numericScoringMethod());
    showText(m_correctValueTextField, pointsText(model->correctValue(), 16));
    showText(m_minimumValueTextField, pointsText(model->minValue(), 16));
    showText(m_maximumValueTextField, pointsText(model->maxValue(), 16));

    m_hotSpotContainerView->setVisible(model->showHotSpotButtons());
    updateProgress();
}

void OLQuestionTaskPaneViewController::updateProgress()
{
    auto queue = OLQuestionPushQueue::sharedQueue();
    const qint64 queued = queue->queuedInRun();
    const bool show = queue->pending() > 0 && queued >= kProgressThreshold;
    if (show) {
        m_progress->setRange(0, int(queued));
        m_progress->setValue(int(queue->finishedInRun()));
    }
    m_progress->setVisible(show);
}
