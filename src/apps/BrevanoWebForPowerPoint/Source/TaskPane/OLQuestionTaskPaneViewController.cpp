/*
 * Shows the settings of the selected slides' questions in one column of controls and writes the
 * presenter's changes back to them. The controls are made once; a refresh reads
 * m_selectedQuestions anew and decides which of them are visible and what they show, so the model,
 * not the widgets, holds the state. In the other direction a control's handler calls a setter of
 * the model. Typed text counts as an edit only while its field is marked modified, and it has to
 * be committed before the selection is exchanged or a refresh replaces it. The progress bar is
 * separate from the model: a timer reads the counters of the shared push queue.
 */
#include "TaskPane/OLQuestionTaskPaneViewController.h"

#include "PowerPointSetup/OLPowerPointProxy.h"
#include "TaskPane/OLDefinedColorsWindowController.h"
#include "TaskPane/OLQuestionPushQueue.h"
#include "TaskPane/OLSelectedQuestions.h"
#include "TaskPane/OLTaskPaneValueParser.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/Extensions/OLView.h"
#include "BVDataObjects/Utilities/OLLimitingValidator.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLCheckBox.h"
#include "BVUI/UI/Buttons/OLPopUpButton.h"
#include "BVUI/UI/Views/OLPlainText.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The tags of the pop-up items, and the values they stand for.
template <typename E>
struct Tag {
    // The number the pop-up stores with the item. It need not be unique in a table: two values
    // with the same tag share one item.
    int tag;
    E value;
    // Translated when the pop-up is filled. Null for a value that gets no item of its own and is
    // shown under another entry's tag.
    const char *title;
};

// The order of the entries is the order of the items in the pop-up. A new value needs a tag not
// yet used in its table, unless it is meant to share an item.
const QList<Tag<OLResultsChartType>> kChartTypeTags{{0, OLResultsChartType::vertical, "Vertical bars"},
                                                   {1, OLResultsChartType::doughnut, "Doughnut"},
                                                   {2, OLResultsChartType::pie, "Pie"},
                                                   {3, OLResultsChartType::resultsOnly, "Results only"},
                                                   {4, OLResultsChartType::horizontal, "Horizontal bars"}};
const QList<Tag<bool>> kChartLabelTags{{0, true, "Bullets"}, {1, false, "Answer text"}};
const QList<Tag<OLChartValueFormatType>> kChartValueTags{{0, OLChartValueFormatType::percent, "Percentages"},
                                                         {1, OLChartValueFormatType::count, "Response counts"}};
const QList<Tag<OLShowResultsType>> kShowResultsTags{{0, OLShowResultsType::afterPolling, "When polling closes"},
                                                     {1, OLShowResultsType::duringPolling, "While polling is open"},
                                                     {2, OLShowResultsType::hide, "Never"}};
// Correct-only colours show as defined: the pop-up offers the three modes a presenter picks.
const QList<Tag<OLChartColorType>> kChartColorTags{{0, OLChartColorType::scheme, "Theme colors"},
                                                   {1, OLChartColorType::defined, "Defined colors"},
                                                   {2, OLChartColorType::correctIncorrect, "Correct and incorrect"},
                                                   {1, OLChartColorType::correctOnly, nullptr}};
// updateNumericResponseFields() selects these items by the bare numbers 0 and 1, so a changed tag
// has to be changed there too.
const QList<Tag<OLNumericScoringMethod>> kScoringTags{{0, OLNumericScoringMethod::value, "Value"},
                                                      {1, OLNumericScoringMethod::range, "Range"}};

// Adds an item for each entry that has a title. Called once per pop-up from build(); a second call
// would add the items again.
template <typename E>
void fillPopUp(OLPopUpButton *popUp, const QList<Tag<E>> &tags)
{
    for (const auto &t : tags)
        if (t.title)
            popUp->addItem(OLLocalizedString(t.title), t.tag);
}

// Shows a value by its tag: correctOnly is found in the last entry of kChartColorTags, has tag 1
// and so selects "Defined colors". Without a value, or with one the table lacks, the pop-up gets
// an empty tag instead of a wrong item.
template <typename E>
void selectValue(OLPopUpButton *popUp, const QList<Tag<E>> &tags, const std::optional<E> &value)
{
    std::optional<int> tag;
    for (const auto &t : tags)
        if (value && t.value == *value) {
            tag = t.tag;
            break;
        }
    popUp->selectItem(tag);
}

// The way back from the item to the value. The first entry with the tag wins, so tag 1 of
// kChartColorTags gives defined and never correctOnly; an entry that shares a tag must therefore
// stand after the one a presenter is to pick.
template <typename E>
std::optional<E> selectedValue(OLPopUpButton *popUp, const QList<Tag<E>> &tags)
{
    const auto tag = popUp->selectedTag();
    for (const auto &t : tags)
        if (tag && t.tag == *tag)
            return t.value;
    // Nothing selected, or a tag the table does not know. The caller passes the empty value on to
    // the model's setter.
    return std::nullopt;
}

// Puts a value from the model into a field. The field must not count as modified afterwards, or
// commitEdits() would write the shown value back to the slides as if it had been typed.
void showText(QLineEdit *field, const QString &text)
{
    const QSignalBlocker block(field);
    field->setText(text);
    field->setModified(false);
}

// Callers ask for 4 decimals for points and kNumericResponseValuePrecision for numeric answers, so
// the same value reads the same after typing and after a refresh.
QString pointsText(double value, int decimals)
{
    return OLNumberFormatters::sharedFormatter()->stringForPoints(value, decimals, false);
}

// The field owns the validator as its parent, while the formatter is shared: several fields may be
// limited by the same one.
void limit(QLineEdit *field, const std::shared_ptr<OLLimitingFormatter> &formatter)
{
    field->setValidator(new OLLimitingValidator(formatter, field));
}

// Makes a new formatter on each call, so a later change to it, such as allowing negative numbers,
// reaches only the fields that were given this one.
std::shared_ptr<OLLimitingFormatter> formatter(qint64 maxLength, OLLimitingFormatterType type, qint64 decimals = -1)
{
    auto f = std::make_shared<OLLimitingFormatter>(maxLength, type);
    f->setDecimalPlaces(decimals);
    return f;
}

// The singular serves for 0 as well as 1: n = 1 gives "(1 Slide)" and n = 3 gives "(3 Slides)".
// Both texts need a %1 for the number.
QString countedHeading(const char *one, const char *many, qint64 n)
{
    return OLLocalizedString(n < 2 ? one : many).arg(n);
}

// One fixed width for the titles of the rows, so that their controls begin at the same place.
constexpr int kLabelColumnWidth = 120;
// The width in pixels to which an answer's text is shortened; two such boxes stand side by side in
// a row.
constexpr int kAnswerTitleWidth = 115;

} // namespace

OLQuestionTaskPaneViewController::OLQuestionTaskPaneViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("questionTaskPane"));
    OLView::applyThemeBackground(this);
    build();
    // The blocks queued below can run after the pane has been deleted. The QPointer is null by
    // then, where a captured this would dangle.
    QPointer<OLQuestionTaskPaneViewController> self(this);
    m_updateObserver = OLObserverGuard(OLNotificationCenter::defaultCenter().addObserver(
        kUpdateTaskPaneNotification, [self](const OLNotification &) {
            // Widgets may be touched on the main thread only, so the refresh is queued there
            // instead of running inside the notification. The pane is checked when the block runs,
            // not when it is queued.
            OLQueue::main()->async([self] {
                if (self)
                    self->updateUI();
            });
        }));
    m_progressTimer = new QTimer(this);
    // The queue counts its pushes in atomics and offers no signal for a change, so the pane looks
    // ten times a second.
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, [this] { updateProgress(); });
    m_progressTimer->start();
}

OLQuestionTaskPaneViewController::~OLQuestionTaskPaneViewController() = default;

// Makes every control once, also those of question types not selected, and connects it to its
// handler. The order of the calls is the order on the page, since each section is appended to
// m_stackView; later refreshes only show, hide and fill what is made here.
void OLQuestionTaskPaneViewController::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("stackView"));
    scroll->setWidget(content);
    m_stackView = new QVBoxLayout(content);
    m_stackView->setContentsMargins(16, 12, 16, 12);
    m_stackView->setSpacing(8);

    // Names a widget and appends it to the page. The widget is handed back so that it can be made
    // and placed in one expression.
    auto arranged = [&](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        m_stackView->addWidget(w);
        return w;
    };
    // Makes a bold heading in a container of its own, so that the label and the space above it
    // vanish together. The label stays empty here; whoever receives it through the last parameter
    // sets the text.
    auto heading = [&](const char *containerName, const char *labelName, QLabel **label) {
        auto *container = arranged(new QWidget(content), containerName);
        auto *row = new QVBoxLayout(container);
        row->setContentsMargins(0, 8, 0, 0);
        auto *l = new QLabel(container);
        l->setObjectName(QString::fromLatin1(labelName));
        QFont font = l->font();
        font.setBold(true);
        l->setFont(font);
        row->addWidget(l);
        if (label)
            *label = l;
        return container;
    };
    // A section of one labelled control (or, without one, of what the caller adds).
    auto row = [&](const char *name, const char *title, QWidget *control = nullptr) {
        auto *container = arranged(new QWidget(content), name);
        auto *layout = new QHBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(OLLocalizedString(title), container);
        label->setFixedWidth(kLabelColumnWidth);
        layout->addWidget(label);
        if (control) {
            // textField() and popUp() make their controls without a parent; the row takes them
            // over and owns them from here on.
            control->setParent(container);
            layout->addWidget(control, 1);
        }
        return std::pair(container, label);
    };
    auto checkBox = [&](const char *title, const char *name, QWidget *parent) {
        auto *box = new OLCheckBox(OLLocalizedString(title), parent);
        box->setObjectName(QString::fromLatin1(name));
        // clicked comes from the presenter's click and not from setChecked(), so a refresh that
        // sets the box does not write back to the model. toggled would.
        connect(box, &QCheckBox::clicked, this, [this, box] { checkBoxChanged(box); });
        return box;
    };
    auto textField = [&](const char *name) {
        auto *field = new QLineEdit;
        field->setObjectName(QString::fromLatin1(name));
        // This also fires when the field is left with nothing typed, which is why the handler
        // looks at the modified flag. With a validator it fires for acceptable text only;
        // commitEdits() goes by the flag and does not depend on this signal.
        connect(field, &QLineEdit::editingFinished, this, [this, field] { controlTextDidEndEditing(field); });
        return field;
    };
    auto popUp = [&](const char *name) {
        auto *p = new OLPopUpButton;
        p->setObjectName(QString::fromLatin1(name));
        // activated is sent for the presenter's choice only. currentIndexChanged would also fire
        // when a refresh selects an item, and the value would go straight back to the model.
        connect(p, &QComboBox::activated, this, [this, p] { popUpButtonChanged(p); });
        return p;
    };
    auto button = [&](const char *title, const char *name) {
        auto *b = OLButton::themed(OLLocalizedString(title), nullptr, true);
        // Flush with the labels above it.
        b->cell()->setAlignment(Qt::AlignLeft);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, b] { buttonClicked(b); });
        return b;
    };
    auto buttonRow = [&](const char *name, std::initializer_list<OLButton *> buttons) {
        auto *container = arranged(new QWidget(content), name);
        auto *layout = new QHBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        for (OLButton *b : buttons) {
            b->setParent(container);
            layout->addWidget(b);
        }
        // Takes up the rest of the row, so the buttons keep their own width at the left.
        layout->addStretch();
        return container;
    };

    m_headerLabel = new QLabel(content);
    QFont headerFont = m_headerLabel->font();
    headerFont.setPointSizeF(headerFont.pointSizeF() + 2);
    headerFont.setBold(true);
    m_headerLabel->setFont(headerFont);
    arranged(m_headerLabel, "headerLabel");

    m_progress = new QProgressBar(content);
    // QProgressBar fills in %v with its value and %m with its maximum: the finished and the queued
    // pushes of the current run, as updateProgress() sets them.
    m_progress->setFormat(OLLocalizedString("Updating slides… %v of %m"));
    arranged(m_progress, "pushProgress");

    // Scoring, for every question.
    m_scoringSettingsContainer = heading("scoringSettingsContainer", "scoringSettingsLabel", &m_scoringSettingsLabel);
    m_anonymousCheckbox = checkBox("Anonymous responses", "anonymousCheckbox", content);
    arranged(m_anonymousCheckbox, "anonymousCheckbox");
    m_correctPointValueTextField = textField("correctPointValueTextField");
    auto [points, pointsLabel] = row("pointValueContainer", "Points for correct", m_correctPointValueTextField);
    m_pointValueContainer = points;
    pointsLabel->setObjectName(QStringLiteral("assignCorrectPointValueLabel"));

    // Multiple choice.
    QLabel *label = nullptr;
    // The headings are appended in the order multiple choice, short answer, word cloud, numeric
    // response, hot spot. updateUI() goes through them by index beside its tables of texts and
    // counts, so a new kind must take the same place in all of them.
    m_kindContainers.append(heading("multipleChoiceSettingsContainer", "multipleChoiceSettingsLabel", &label));
    m_kindLabels.append(label);
    m_selectCorrectAnswerLabel = new QLabel(OLLocalizedString("Correct answers"), content);
    arranged(m_selectCorrectAnswerLabel, "selectCorrectAnswerLabel");
    // Five rows of two columns: answers 1 to 5 on the left, 6 to 10 on the right.
    for (int k = 0; k < 10; ++k) {
        // The box's place in the list is the index of its answer: box "3" stands at index 2, and
        // checkBoxChanged() passes that index to the model. The parent follows below, when the
        // rows exist.
        auto *box = new OLCheckBox(QString::number(k + 1));
        box->setObjectName(QStringLiteral("correctAnswer%1CorrectCheckbox").arg(k + 1));
        connect(box, &QCheckBox::clicked, this, [this, box] { checkBoxChanged(box); });
        m_correctAnswerCheckboxes.append(box);
    }
    for (int g = 0; g < 5; ++g) {
        auto *group = arranged(new QWidget(content), "");
        group->setObjectName(QStringLiteral("correctAnswerGroup%1").arg(g + 1));
        auto *layout = new QHBoxLayout(group);
        layout->setContentsMargins(0, 0, 0, 0);
        // Row g holds the answers with the indexes g and g + 5: the first row has answers 1 and 6,
        // the last one 5 and 10.
        for (int k : {g, g + 5}) {
            m_correctAnswerCheckboxes[k]->setParent(group);
            layout->addWidget(m_correctAnswerCheckboxes[k], 1);
        }
        m_correctAnswerGroups.append(group);
    }
    m_correctAnswerIndicatorCheckbox = checkBox("Correct answer indicators", "correctAnswerIndicatorCheckbox", content);
    arranged(m_correctAnswerIndicatorCheckbox, "correctAnswerIndicatorCheckbox");
    m_multipleResponsesCheckbox = checkBox("Allow multiple responses", "multipleResponsesCheckbox", content);
    arranged(m_multipleResponsesCheckbox, "multipleResponsesCheckbox");
    m_chartTypePopUpButton = popUp("chartTypePopUpButton");
    fillPopUp(m_chartTypePopUpButton, kChartTypeTags);
    m_chartTypeContainer = row("chartTypeContainer", "Chart type", m_chartTypePopUpButton).first;
    m_chartLabelsPopUpButton = popUp("chartLabelsPopUpButton");
    fillPopUp(m_chartLabelsPopUpButton, kChartLabelTags);
    m_chartLabelsContainer = row("chartLabelsContainer", "Chart labels", m_chartLabelsPopUpButton).first;
    m_resultSlideButton = button("Add Result Slide", "resultSlideButton");
    m_resultSlideContainer = buttonRow("resultSlideContainer", {m_resultSlideButton});

    // Short answer and word cloud.
    m_kindContainers.append(heading("shortAnswerSettingsContainer", "shortAnswerSettingsLabel", &label));
    m_kindLabels.append(label);
    m_keywordContainerView = arranged(new QWidget(content), "keywordContainerView");
    {
        auto *layout = new QVBoxLayout(m_keywordContainerView);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QLabel(OLLocalizedString("Correct answers (separate with ;)"), m_keywordContainerView));
        m_keywordTextView = new QPlainTextEdit(m_keywordContainerView);
        m_keywordTextView->setObjectName(QStringLiteral("keywordTextView"));
        // Tab leaves the field instead of entering a tab character, and leaving it is what commits
        // the keywords.
        m_keywordTextView->setTabChangesFocus(true);
        // Three lines of text and 16 pixels more: with a line spacing of 15 the field is 61 pixels
        // high.
        m_keywordTextView->setFixedHeight(3 * m_keywordTextView->fontMetrics().lineSpacing() + 16);
        // Three lines, however tall the pane: the page's free space stays at its end.
        m_keywordTextView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // QPlainTextEdit has no editingFinished signal, so eventFilter() watches for the loss of
        // focus instead.
        m_keywordTextView->installEventFilter(this);
        layout->addWidget(m_keywordTextView);
    }
    m_caseSensitiveCheckbox = checkBox("Case sensitive", "caseSensitiveCheckbox", content);
    arranged(m_caseSensitiveCheckbox, "caseSensitiveCheckbox");
    m_kindContainers.append(heading("wordCloudSettingsContainer", "wordCloudSettingsLabel", &label));
    m_kindLabels.append(label);
    // A box of its own beside the one for short answers: with both kinds selected the two settings
    // are shown and changed separately.
    m_wordCloudCaseSensitiveCheckbox = checkBox("Case sensitive", "wordCloudCaseSensitiveCheckbox", content);
    arranged(m_wordCloudCaseSensitiveCheckbox, "wordCloudCaseSensitiveCheckbox");

    // Numeric response.
    m_kindContainers.append(heading("numericResponseSettingsContainer", "numericResponseSettingsLabel", &label));
    m_kindLabels.append(label);
    m_scoringOptionPopUpButton = popUp("scoringOptionPopUpButton");
    fillPopUp(m_scoringOptionPopUpButton, kScoringTags);
    auto [scoring, scoringLabel] = row("scoringOptionContainerView", "Scoring", m_scoringOptionPopUpButton);
    m_scoringOptionContainerView = scoring;
    m_scoringOptionLabel = scoringLabel;
    m_scoringOptionLabel->setObjectName(QStringLiteral("scoringOptionLabel"));
    m_correctValueTextField = textField("correctValueTextField");
    m_correctValueView = row("correctValueView", "Correct value", m_correctValueTextField).first;
    m_rangeView = row("rangeView", "Correct range").first;
    {
        // row() gives its container a QHBoxLayout, which the cast relies on. Called without a
        // control it leaves only the title in it, and the two fields with the word between them
        // are added here.
        auto *layout = static_cast<QHBoxLayout *>(m_rangeView->layout());
        m_minimumValueTextField = textField("minimumValueTextField");
        m_maximumValueTextField = textField("maximumValueTextField");
        m_minimumValueTextField->setParent(m_rangeView);
        m_maximumValueTextField->setParent(m_rangeView);
        layout->addWidget(m_minimumValueTextField, 1);
        layout->addWidget(new QLabel(OLLocalizedString("to", "numeric range separator"), m_rangeView));
        layout->addWidget(m_maximumValueTextField, 1);
    }

    // Hot spot.
    m_kindContainers.append(heading("hotSpotSettingsContainer", "hotSpotSettingsLabel", &label));
    m_kindLabels.append(label);
    m_insertSpotButton = button("Insert Hotspot", "insertSpotButton");
    m_clearSpotsButton = button("Clear Hotspots", "clearSpotsButton");
    m_hotSpotContainerView = buttonRow("hotSpotContainerView", {m_insertSpotButton, m_clearSpotsButton});

    // Settings every slide has.
    QLabel *other = nullptr;
    m_otherSettingsContainer = heading("otherSettingsContainer", "otherSettingsLabel", &other);
    // This heading carries no slide count, so its text is set once here; updateUI() only shows or
    // hides it.
    other->setText(OLLocalizedString("Other Settings", "other settings header label"));
    m_countdownTimerCheckbox = checkBox("Countdown timer", "countdownTimerCheckbox", content);
    arranged(m_countdownTimerCheckbox, "countdownTimerCheckbox");
    m_countdownTimeTextField = textField("countdownTimeTextField");
    m_countdownTimeView = row("countdownTimeView", "Seconds", m_countdownTimeTextField).first;
    m_showResultsPopUpButton = popUp("showResultsPopUpButton");
    fillPopUp(m_showResultsPopUpButton, kShowResultsTags);
    m_showResultsView = row("showResultsView", "Show results", m_showResultsPopUpButton).first;
    m_chartColorPopUpButton = popUp("chartColorPopUpButton");
    fillPopUp(m_chartColorPopUpButton, kChartColorTags);
    m_chartColorsContainer = row("chartColorsContainer", "Chart colors", m_chartColorPopUpButton).first;
    m_setDefinedColorsButton = button("Set Defined Colors…", "setDefinedColorsButton");
    m_definedColorContainer = buttonRow("definedColorContainer", {m_setDefinedColorsButton});
    m_chartValuePopUpButton = popUp("chartValuePopUpButton");
    fillPopUp(m_chartValuePopUpButton, kChartValueTags);
    m_chartValueContainer = row("chartValueContainer", "Chart values", m_chartValuePopUpButton).first;
    m_addChartButton = button("Add Chart", "addChartButton");
    m_addChartContainer = buttonRow("addChartContainer", {m_addChartButton});
    // Collects the free space at the end of the page. It is a layout item without a widget, so the
    // loop over the items below has to check for null.
    m_stackView->addStretch();

    // At most 8 characters with one decimal place can be typed. The value shown from the model is
    // formatted apart from this, with up to 4.
    limit(m_correctPointValueTextField, formatter(8, OLLimitingFormatterType::numeric, 1));
    // Three digits of a whole number, so 999 seconds is the most that can be typed.
    limit(m_countdownTimeTextField, formatter(3, OLLimitingFormatterType::integer));
    // One formatter for the correct value and both ends of the range, so the three fields accept
    // the same input.
    const auto numeric = formatter(14, OLLimitingFormatterType::numeric);
    // A numeric answer, and so its correct value and range, may lie below zero.
    numeric->setAllowsNegative(true);
    for (QLineEdit *field : {m_correctValueTextField, m_minimumValueTextField, m_maximumValueTextField})
        limit(field, numeric);

    // Blank until the first refresh.
    for (int i = 0; i < m_stackView->count(); ++i)
        if (QWidget *w = m_stackView->itemAt(i)->widget())
            w->hide();
}

// Exchanges the model the pane works on. The order matters: typed text is committed to the old
// model, then the pointer changes, and the controls follow in a later turn of the main loop.
void OLQuestionTaskPaneViewController::setSelectedQuestions(const std::shared_ptr<OLSelectedQuestions> &selectedQuestions)
{
    // A field still being edited belongs to the slides that were selected when typing began.
    commitEdits();
    m_selectedQuestions = selectedQuestions;
    QPointer<OLQuestionTaskPaneViewController> self(this);
    // Until this block runs the controls still show the previous selection, although their
    // handlers already write to the new one.
    OLQueue::main()->async([self] {
        if (!self)
            return;
        // Text typed since the exchange would be overwritten by the refresh, so it is committed
        // first; it goes to the selection now in force.
        self->commitEdits();
        self->updateUI();
    });
}

// Hands typed text that has not yet reached the model to the same handlers that run when a field
// is left. They clear the modified flag, so a second call finds nothing to do, and a field merely
// filled by a refresh is not written to the slides.
void OLQuestionTaskPaneViewController::commitEdits()
{
    for (QLineEdit *field : {m_correctPointValueTextField, m_countdownTimeTextField, m_correctValueTextField,
                             m_minimumValueTextField, m_maximumValueTextField})
        if (field->isModified())
            controlTextDidEndEditing(field);
    if (m_keywordTextView->document()->isModified())
        textDidEndEditing();
}

void OLQuestionTaskPaneViewController::hideEvent(QHideEvent *event)
{
    // A hidden pane must not hold back typed text: the selection may change before the pane is
    // shown again.
    commitEdits();
    QWidget::hideEvent(event);
}

bool OLQuestionTaskPaneViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Without the check of the modified flag, merely passing through the field would write its
    // text to the selected slides. The event itself goes on to the text view as usual.
    if (watched == m_keywordTextView && event->type() == QEvent::FocusOut && m_keywordTextView->document()->isModified())
        textDidEndEditing();
    return QWidget::eventFilter(watched, event);
}

// Takes a field's text into the model. Points and countdown are then shown again from the model
// whatever was typed; the numeric response fields change only when the text can be parsed.
void OLQuestionTaskPaneViewController::controlTextDidEndEditing(QLineEdit *field)
{
    // The local copy keeps the model alive to the end of the method, even if m_selectedQuestions
    // is exchanged meanwhile.
    auto model = m_selectedQuestions;
    // Read before the next line clears it. The flag is cleared before the model is called, so the
    // same text cannot be committed twice.
    const bool typed = field->isModified();
    field->setModified(false);
    const QString text = field->text();
    if (field == m_correctPointValueTextField || field == m_countdownTimeTextField) {
        const bool isPoints = field == m_correctPointValueTextField;
        // A field that is blank because the model gave no value must not overwrite the slides just
        // because the focus passed through it.
        if (model && typed) {
            if (isPoints)
                model->setCorrectPoints(OLTaskPaneValueParser::points(text));
            else
                model->setCountdownTime(OLTaskPaneValueParser::countdown(text));
        }
        // Typed text that was not taken gives way to the value in force.
        QString shown;
        // Read back from the model instead of reusing the text, so the field shows what was really
        // taken. It stays blank if there is no model or the model has no value to give.
        if (model && isPoints) {
            if (const auto points = model->correctPoints())
                shown = pointsText(*points, 4);
        } else if (model) {
            if (const auto seconds = model->countdownTime())
                shown = QString::number(*seconds);
        }
        showText(field, shown);
        return;
    }
    // The modified flag is already cleared here, so text that cannot be parsed is not tried again
    // by commitEdits().
    const auto value = OLTaskPaneValueParser::numericValue(text);
    if (!model || !typed || !value)
        return; // the field keeps what was typed until the next refresh
    if (field == m_correctValueTextField) {
        model->setCorrectValue(*value);
    } else if (field == m_minimumValueTextField) {
        model->setMinValue(*value);
        // The other end of the range is read back as well, so that the two fields show the range
        // as the model holds it after the change.
        showText(m_maximumValueTextField, pointsText(model->maxValue(), kNumericResponseValuePrecision));
    } else if (field == m_maximumValueTextField) {
        model->setMaxValue(*value);
        showText(m_minimumValueTextField, pointsText(model->minValue(), kNumericResponseValuePrecision));
    }
}

// Commits the keywords and shows them as the model returns them, which may differ from what was
// typed: at the least, white space at both ends is gone. Without a selection the text is dropped.
void OLQuestionTaskPaneViewController::textDidEndEditing()
{
    m_keywordTextView->document()->setModified(false);
    // The text is replaced below by code; nobody listening to the text view should take that for
    // typing.
    const QSignalBlocker block(m_keywordTextView);
    if (!m_selectedQuestions) {
        m_keywordTextView->clear();
        return;
    }
    m_selectedQuestions->setKeywords(m_keywordTextView->toPlainText().trimmed());
    m_keywordTextView->setPlainText(m_selectedQuestions->keywords());
    m_keywordTextView->document()->setModified(false);
}

void OLQuestionTaskPaneViewController::checkBoxChanged(QAbstractButton *sender)
{
    // Text still in a field goes to the model first, because the refresh at the end would replace
    // it.
    commitEdits();
    auto model = m_selectedQuestions;
    auto *box = qobject_cast<OLCheckBox *>(sender);
    if (!box)
        return;
    // A mixed box stays mixed when clicked; anything but off sets the setting.
    const bool on = box->isOn();
    // An answer's box is known by its place in the list, not by the table below: box "3" changes
    // the answer with index 2. This branch leaves without a refresh of its own.
    if (const qsizetype i = m_correctAnswerCheckboxes.indexOf(box); i >= 0) {
        if (model)
            model->setCorrectAnswer(i, on);
        return;
    }
    // Pairs each remaining box with the setter it calls. The setters accept an empty value too,
    // but a click passes either true or false. A new check box of the pane needs an entry here, or
    // clicking it does nothing.
    const std::pair<OLCheckBox *, void (OLSelectedQuestions::*)(std::optional<bool>)> setters[] = {
        {m_anonymousCheckbox, &OLSelectedQuestions::setAnonymous},
        {m_countdownTimerCheckbox, &OLSelectedQuestions::setHasCountdownTimer},
        {m_correctAnswerIndicatorCheckbox, &OLSelectedQuestions::setCorrectAnswerIndicators},
        {m_multipleResponsesCheckbox, &OLSelectedQuestions::setMultipleResponses},
        {m_caseSensitiveCheckbox, &OLSelectedQuestions::setCaseSensitive},
        {m_wordCloudCaseSensitiveCheckbox, &OLSelectedQuestions::setWordCloudCaseSensitive},
    };
    for (const auto &[candidate, setter] : setters) {
        if (candidate != box)
            continue;
        // A shared_ptr has no ->* of its own, hence the plain pointer for the call through the
        // member pointer.
        if (model)
            (model.get()->*setter)(on);
        // Other controls depend on these settings: switching the countdown timer off, for one,
        // disables the field with the seconds.
        updateUI();
        return;
    }
}

// Finds the table that belongs to the pop-up, turns the chosen item into its value and sets it on
// the selected questions. The pop-up and the table must be the pair used in build() and in the
// refresh, since the same tag means something else in another table.
void OLQuestionTaskPaneViewController::popUpButtonChanged(OLPopUpButton *sender)
{
    commitEdits();
    if (auto model = m_selectedQuestions) {
        if (sender == m_chartTypePopUpButton)
            model->setChartType(selectedValue(sender, kChartTypeTags));
        else if (sender == m_scoringOptionPopUpButton)
            model->setNumericScoringMethod(selectedValue(sender, kScoringTags));
        else if (sender == m_chartLabelsPopUpButton)
            model->setUseBulletsOnChart(selectedValue(sender, kChartLabelTags));
        else if (sender == m_chartValuePopUpButton)
            model->setChartValueFormat(selectedValue(sender, kChartValueTags));
        else if (sender == m_showResultsPopUpButton)
            model->setShowResults(selectedValue(sender, kShowResultsTags));
        else if (sender == m_chartColorPopUpButton)
            model->setChartColorType(selectedValue(sender, kChartColorTags));
    }
    // The choice decides what else is visible: the scoring method switches between the correct
    // value and the range, and the color mode decides about the button for the defined colors.
    updateUI();
}

void OLQuestionTaskPaneViewController::buttonClicked(QAbstractButton *sender)
{
    // Held for the whole method: while a dialog is open the main loop runs, and
    // m_selectedQuestions may be exchanged under it.
    auto model = m_selectedQuestions;
    if (!model)
        return;
    if (sender == m_addChartButton) {
        model->addChart();
        updateUI();
    } else if (sender == m_resultSlideButton) {
        // The pane may be deleted while updateResultSlide() has a dialog open, so it is checked
        // before the refresh.
        QPointer<OLQuestionTaskPaneViewController> self(this);
        model->updateResultSlide();
        // An insert adds no notification of its own, and an add-in that reports its events
        // sends no new selection after the dialog: the button must say what the next click does.
        if (self)
            updateUI();
    } else if (sender == m_setDefinedColorsButton) {
        m_definedColorsWindowController = std::make_unique<OLDefinedColorsWindowController>();
        // The colours belong to the slides the dialog was opened for, even when PowerPoint's
        // selection moved while it was open.
        m_definedColorsWindowController->setDefinedColors(
            model->definedColors(), model->definedLabelColor(),
            [model](const QList<std::optional<QColor>> &colors, const std::optional<QColor> &label) {
                // The colors are always set, the label color only if the dialog hands one over;
                // otherwise the questions keep the one they have.
                model->setDefinedColors(colors);
                if (label)
                    model->setDefinedLabelColor(label);
            });
        if (m_definedColorsWindowController->window())
            m_definedColorsWindowController->runModal();
        // The controller lives for this one dialog; the next click makes a new one from the colors
        // then in force.
        m_definedColorsWindowController.reset();
    } else if (sender == m_insertSpotButton || sender == m_clearSpotsButton) {
        // Fetched now, on the main thread, so that the push works on the question that was
        // selected at the click, wherever the selection is by the time its turn comes.
        std::shared_ptr<OLQuestion> question = model->hotSpotQuestion();
        if (!question)
            return;
        const bool insert = sender == m_insertSpotButton;
        // Behind the pushes still queued, so the add-in sees the slide's latest question.
        auto proxy = OLPowerPointProxy::sharedProxy();
        // The push captures the proxy and the question by shared pointer and not the pane, which
        // may be gone when the push runs off the main thread.
        OLQuestionPushQueue::sharedQueue()->enqueue([proxy, question, insert] {
            insert ? proxy->insertHotSpotArea(question) : proxy->clearHotSpotAreas(question);
        });
    }
}

// Refreshes the whole pane from the model. Settings common to all kinds come first, then the
// methods for the single kinds, which may take back part of what was shown here. Fields are filled
// through showText(), so a refresh never leaves text behind that looks typed.
void OLQuestionTaskPaneViewController::updateUI()
{
    auto model = m_selectedQuestions;
    // Both are hidden up front because the methods for the single kinds only ever show them.
    // Without this, a button offered for the last selection would stay.
    m_addChartContainer->hide();
    m_resultSlideContainer->hide();
    if (!model) {
        m_headerLabel->clear();
        return;
    }
    m_headerLabel->show();
    // The kind is named for a single slide only: three multiple choice slides still read "Multiple
    // Slide Settings". Without a slide, or with one of a kind not listed, the header is empty.
    const qint64 n = model->count();
    if (n >= 2)
        m_headerLabel->setText(OLLocalizedString("Multiple Slide Settings", "multiple slide settings header label"));
    else if (n == 1 && model->multipleChoiceCount() == 1)
        m_headerLabel->setText(OLLocalizedString("Multiple Choice", "multiple choice header label"));
    else if (n == 1 && model->shortAnswerCount() == 1)
        m_headerLabel->setText(OLLocalizedString("Short Answer", "short answer header label"));
    else if (n == 1 && model->wordCloudCount() == 1)
        m_headerLabel->setText(OLLocalizedString("WordCloud", "wordcloud header label"));
    else if (n == 1 && model->numericResponseCount() == 1)
        m_headerLabel->setText(OLLocalizedString("Numeric Response", "numeric response header label"));
    else if (n == 1 && model->hotSpotCount() == 1)
        m_headerLabel->setText(OLLocalizedString("Hotspot", "hotspot header label"));
    else
        m_headerLabel->clear();

    // The headings within the page serve to tell kinds apart, so they appear only when slides of
    // several kinds are selected; otherwise the header on top is enough.
    const bool mixed = model->multipleTypesSelected();
    m_scoringSettingsLabel->setText(countedHeading("Scoring Settings (%1 Slide)", "Scoring Settings (%1 Slides)", n));
    m_scoringSettingsContainer->setVisible(mixed);
    m_otherSettingsContainer->setVisible(mixed);
    // The same order as m_kindLabels and m_kindContainers were filled in build(), and as the
    // counts below; the loop joins them by index alone.
    const std::pair<const char *, const char *> kindTexts[] = {
        {"Multiple Choice (%1 Slide)", "Multiple Choice (%1 Slides)"},
        {"Short Answer (%1 Slide)", "Short Answer (%1 Slides)"},
        {"WordCloud (%1 Slide)", "WordCloud (%1 Slides)"},
        {"Numeric Response (%1 Slide)", "Numeric Response (%1 Slides)"},
        {"Hotspot (%1 Slide)", "Hotspot (%1 Slides)"}};
    const qint64 kindCounts[] = {model->multipleChoiceCount(), model->shortAnswerCount(), model->wordCloudCount(),
                                 model->numericResponseCount(), model->hotSpotCount()};
    // With two multiple choice slides and one numeric response, the headings read "Multiple Choice
    // (2 Slides)" and "Numeric Response (1 Slide)", and the other three stay hidden.
    for (int k = 0; k < 5; ++k) {
        m_kindLabels[k]->setText(countedHeading(kindTexts[k].first, kindTexts[k].second, kindCounts[k]));
        m_kindContainers[k]->setVisible(mixed && kindCounts[k] > 0);
    }

    m_anonymousCheckbox->show();
    m_anonymousCheckbox->showValue(model->anonymous());
    m_pointValueContainer->setVisible(model->showPoints());
    const auto points = model->correctPoints();
    // Blank when the model has no value to give. As the field is not marked modified, the blank is
    // not written back.
    showText(m_correctPointValueTextField, points ? pointsText(*points, 4) : QString());

    m_countdownTimerCheckbox->show();
    m_countdownTimeView->show();
    m_countdownTimerCheckbox->showValue(model->hasCountdownTimer());
    const auto seconds = model->countdownTime();
    showText(m_countdownTimeTextField, seconds ? QString::number(*seconds) : QString());
    // Disabled only when the timer is known to be off. With no definite answer from the model the
    // seconds can still be typed.
    m_countdownTimeTextField->setEnabled(model->hasCountdownTimer().value_or(true));

    m_chartColorsContainer->setVisible(model->chartColorsVisible());
    selectValue(m_chartColorPopUpButton, kChartColorTags, model->chartColorType());
    m_definedColorContainer->setVisible(model->showDefinedColors());
    m_showResultsView->show();
    selectValue(m_showResultsPopUpButton, kShowResultsTags, model->showResults());
    m_chartValueContainer->setVisible(model->chartValuesVisible());
    selectValue(m_chartValuePopUpButton, kChartValueTags, model->chartValueFormat());

    // These must come after the settings above: for a slide without a chart they hide the chart
    // values row again, which has just been shown or hidden by the model's general answer.
    updateMultipleChoiceFields();
    updateShortAnswerFields();
    updateNumericResponseFields();
    updateHotSpotFields();
    // Brings the bar up to date at once instead of at the timer's next tick.
    updateProgress();
}

void OLQuestionTaskPaneViewController::updateMultipleChoiceFields()
{
    auto model = m_selectedQuestions;
    if (!model)
        return;
    // Relies on the check above: the method called here uses the model without testing it for
    // null.
    updateMCCorrectAnswerFields();
    if (!model->showMCChartOptions()) {
        m_chartLabelsContainer->hide();
        m_chartTypeContainer->hide();
    } else {
        m_chartLabelsContainer->setVisible(model->chartLabelsVisible());
        m_chartTypeContainer->show();
        const auto bullets = model->useBulletsOnChart();
        selectValue(m_chartLabelsPopUpButton, kChartLabelTags, bullets);
        const auto type = model->chartType();
        selectValue(m_chartTypePopUpButton, kChartTypeTags, type);
        // Only for a single slide does a missing chart type mean a missing chart. With several
        // slides the pop-ups stay and the type is just shown as having no value.
        if (!type && model->count() == 1) {
            // A slide without a chart is offered one instead.
            m_addChartContainer->show();
            // Takes back what was shown a few lines above and by updateUI(): type, labels and
            // values mean nothing until there is a chart.
            m_chartTypeContainer->hide();
            m_chartLabelsContainer->hide();
            m_chartValueContainer->hide();
        }
    }
    m_multipleResponsesCheckbox->setVisible(model->showMultipleResponses());
    m_multipleResponsesCheckbox->showValue(model->multipleResponses());
    // One button for both directions, offered for a single multiple choice slide only. Its text
    // follows the slide's present state, so it has to be refreshed after each click.
    if (model->count() == 1 && model->multipleChoiceCount() == 1) {
        m_resultSlideContainer->show();
        m_resultSlideButton->setText(model->selectedQuestionHasResultSlide()
                                         ? OLLocalizedString("Remove Result Slide", "remove result slide button text")
                                         : OLLocalizedString("Add Result Slide", "add result slide button text"));
    }
}

void OLQuestionTaskPaneViewController::hideAllMCCorrectAnswerFields()
{
    m_selectCorrectAnswerLabel->hide();
    for (OLCheckBox *box : std::as_const(m_correctAnswerCheckboxes))
        box->hide();
    // The rows are hidden along with their boxes; an empty but visible row would still take its
    // share of the layout's spacing.
    for (QWidget *group : std::as_const(m_correctAnswerGroups))
        group->hide();
}

// Needs a model, which updateMultipleChoiceFields() has checked. It also relies on showMCAnswers()
// being true only if the first question is a multiple choice question, since that one supplies the
// texts of the answers.
void OLQuestionTaskPaneViewController::updateMCCorrectAnswerFields()
{
    auto model = m_selectedQuestions;
    if (!model->showMCAnswers()) {
        hideAllMCCorrectAnswerFields();
    } else {
        m_selectCorrectAnswerLabel->show();
        auto question = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(model->allQuestions().first());
        // Limited to kMaxAnswerCount, whatever number of answers the question reports.
        const qint64 answers = std::min<qint64>(question->answerCount(), kMaxAnswerCount);
        for (int k = 0; k < m_correctAnswerCheckboxes.size(); ++k) {
            OLCheckBox *box = m_correctAnswerCheckboxes[k];
            box->setVisible(model->answerVisible(k));
            // The answer's text is read only for a visible box, so no answer is asked for beyond
            // those the question has.
            if (model->answerVisible(k)) {
                // Half the pane's width each; the whole answer is in the tool tip.
                const QString title = QStringLiteral("%1. %2").arg(k + 1).arg(question->answer(k)->text());
                box->setText(box->fontMetrics().elidedText(title, Qt::ElideRight, kAnswerTitleWidth));
                box->setToolTip(OLPlainText::toolTip(title));
            }
            box->showValue(model->answerCorrect(k));
        }
        // A row is needed once its left box is. Three answers show rows 1 to 3; seven show all
        // five, with answers 6 and 7 on the right of the first two.
        for (int g = 0; g < m_correctAnswerGroups.size(); ++g)
            m_correctAnswerGroups[g]->setVisible(g + 1 <= answers);
    }
    // Decided apart from the answers above: the indicators may be offered even when the boxes for
    // the single answers are not.
    m_correctAnswerIndicatorCheckbox->setVisible(model->showCorrectAnswerIndicators());
    m_correctAnswerIndicatorCheckbox->showValue(model->correctAnswerIndicators());
}

void OLQuestionTaskPaneViewController::updateShortAnswerFields()
{
    auto model = m_selectedQuestions;
    if (!model)
        return;
    m_keywordContainerView->setVisible(model->showKeywords());
    if (model->showKeywords()) {
        // Filling the field must not look like typing, neither through a signal nor through the
        // modified flag cleared below; otherwise the next commitEdits() would write the keywords
        // back.
        const QSignalBlocker block(m_keywordTextView);
        m_keywordTextView->setPlainText(model->keywords());
        m_keywordTextView->document()->setModified(false);
    }
    m_caseSensitiveCheckbox->setVisible(model->showCaseSensitive());
    if (model->showCaseSensitive())
        m_caseSensitiveCheckbox->showValue(model->caseSensitive());
    m_wordCloudCaseSensitiveCheckbox->setVisible(model->showWordCloudCaseSensitive());
    if (model->showWordCloudCaseSensitive())
        m_wordCloudCaseSensitiveCheckbox->showValue(model->wordCloudCaseSensitive());
    // A single short answer slide without a chart gets the button to add one, and the format of
    // the chart's values is hidden because there is nothing to apply it to.
    if (model->count() == 1 && model->shortAnswerCount() == 1 && !model->hasChart()) {
        m_addChartContainer->show();
        m_chartValueContainer->hide();
    }
}

// Shows either the correct value or the range, never both, and fills only the fields that are
// visible.
void OLQuestionTaskPaneViewController::updateNumericResponseFields()
{
    auto model = m_selectedQuestions;
    if (!model)
        return;
    const bool single = model->showNumericResponseScoring();
    m_scoringOptionContainerView->setVisible(single);
    // Empty when scoring is not offered or the model gives no method; both views are hidden then.
    const auto method = single ? model->numericScoringMethod() : std::nullopt;
    if (!method) {
        m_correctValueView->hide();
        m_rangeView->hide();
    } else if (*method == OLNumericScoringMethod::range) {
        m_correctValueView->hide();
        m_rangeView->show();
        // The tag of range in kScoringTags; the 0 in the other branch is that of value.
        m_scoringOptionPopUpButton->selectItem(1);
        showText(m_minimumValueTextField, pointsText(model->minValue(), kNumericResponseValuePrecision));
        showText(m_maximumValueTextField, pointsText(model->maxValue(), kNumericResponseValuePrecision));
    } else {
        m_correctValueView->show();
        showText(m_correctValueTextField, pointsText(model->correctValue(), kNumericResponseValuePrecision));
        m_rangeView->hide();
        m_scoringOptionPopUpButton->selectItem(0);
    }
    if (single && !model->hasChart()) {
        m_addChartContainer->show();
        m_chartValueContainer->hide();
    }
}

void OLQuestionTaskPaneViewController::updateHotSpotFields()
{
    if (m_selectedQuestions)
        m_hotSpotContainerView->setVisible(m_selectedQuestions->showHotSpotButtons());
}

// Runs at each tick of the timer and at the end of a refresh. The numbers belong to the current
// run, counted since the queue last ran dry, so the maximum grows when the presenter makes more
// changes while the earlier ones are still on their way.
void OLQuestionTaskPaneViewController::updateProgress()
{
    auto queue = OLQuestionPushQueue::sharedQueue();
    const qint64 queued = queue->queuedInRun();
    // Short runs stay below kProgressThreshold and never show the bar, so it does not flash up for
    // an ordinary change. Once nothing is pending it disappears.
    const bool show = queue->pending() > 0 && queued >= kProgressThreshold;
    if (show) {
        // The range comes first, because QProgressBar ignores a value outside its range. With 12
        // pushes queued and 5 finished the bar reads "5 of 12".
        m_progress->setRange(0, int(queued));
        m_progress->setValue(int(queue->finishedInRun()));
    }
    m_progress->setVisible(show);
}
