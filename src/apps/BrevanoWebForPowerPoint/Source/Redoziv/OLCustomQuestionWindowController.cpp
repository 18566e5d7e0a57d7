/*
 * Builds the compose window in code, enables Insert while the fields could make a question, and
 * turns them into a question object. Insert runs addCustomQuestion, which builds the question,
 * files it among the recent ones, closes the window and then tells the delegate. Cancel and any
 * other way of closing end in the window's close event, which reports a cancellation. m_reported
 * keeps an insert from being reported as a cancellation too. The delegate may drop the controller
 * during a report, so the window can outlive the controller until the event loop deletes it.
 */
#include "Redoziv/OLCustomQuestionWindowController.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVSettings/Settings/DataObjects/OLCustomQuestion.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVUI/UI/Windows/OLWindowLevel.h"
#include "platform/OLLocalizedString.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// The window tells its controller when it closes, whoever closes it.
class OLCustomQuestionWindowController::Window : public QWidget {
public:
    explicit Window(OLCustomQuestionWindowController *controller) : m_controller(controller) {}

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // The base class handles the event first, so that the accepted state tested next is the
        // final one; an ignored close reports nothing.
        QWidget::closeEvent(event);
        if (event->isAccepted() && m_controller)
            m_controller->windowWillClose();
    }

private:
    // Guarded because the controller's destructor leaves the window to deleteLater: in between,
    // the window exists without its controller and this pointer reads null.
    QPointer<OLCustomQuestionWindowController> m_controller;
};

namespace {
OLButton *makeButton(const QString &title, const QString &name, QWidget *parent)
{
    auto cell = std::make_shared<OLThemeButtonCell>();
    auto *button = new OLButton(cell, parent);
    button->setObjectName(name);
    button->setFont(cell->titleFont());
    button->setText(title);
    button->setMinimumSize(88, 28);
    return button;
}

QPlainTextEdit *makeTextView(const QString &name, int height, QWidget *parent)
{
    auto *view = new QPlainTextEdit(parent);
    view->setObjectName(name);
    // Tab moves the focus on instead of typing a tab into the question. Pasted tabs can still get
    // in, which is why isBlank counts them.
    view->setTabChangesFocus(true);
    view->setFixedHeight(height);
    return view;
}

// White space without line breaks, as the answer lines are trimmed of it.
bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }
} // namespace

OLCustomQuestionWindowController::OLCustomQuestionWindowController()
{
    // The window exists before it is shown.
    m_window = std::make_unique<Window>(this);
    QWidget *w = m_window.get();
    w->setObjectName(QStringLiteral("OLCustomQuestionWindowController"));
    w->setWindowTitle(OLLocalizedString("Custom Question", "custom question window title"));
    // Above the slide show, like the bar that opened it.
    OLWindowLevel::setLevel(w, OLWindowLevel::modalDialog);
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    w->setPalette(palette);

    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(6);

    auto *typeRow = new QHBoxLayout();
    typeRow->addWidget(new QLabel(OLLocalizedString("Question type:", "custom question type caption"), w));
    m_questionTypePopUpButton = new QComboBox(w);
    m_questionTypePopUpButton->setObjectName(QStringLiteral("questionTypePopUpButton"));
    // The tag travels as item data, so the kind is read from the item and does not depend on its
    // place or its translated title.
    m_questionTypePopUpButton->addItem(OLLocalizedString("Multiple Choice", "question type"), int(multipleChoice));
    m_questionTypePopUpButton->addItem(OLLocalizedString("Short Answer", "question type"), int(shortAnswer));
    m_questionTypePopUpButton->addItem(OLLocalizedString("Numeric Response", "question type"), int(numericResponse));
    m_questionTypePopUpButton->addItem(OLLocalizedString("Word Cloud", "question type"), int(wordCloud));
    typeRow->addWidget(m_questionTypePopUpButton, 1);
    layout->addLayout(typeRow);
    layout->addSpacing(6);

    layout->addWidget(new QLabel(OLLocalizedString("Question:", "custom question text caption"), w));
    m_questionTextView = makeTextView(QStringLiteral("questionTextView"), 64, w);
    layout->addWidget(m_questionTextView);

    // Holds the caption and the editor together, so popUpChanged can hide both with one call.
    // Multiple choice is the first item and therefore selected at the start, which matches the
    // pane being visible.
    m_answerView = new QWidget(w);
    m_answerView->setObjectName(QStringLiteral("answerView"));
    auto *answers = new QVBoxLayout(m_answerView);
    answers->setContentsMargins(0, 6, 0, 0);
    answers->setSpacing(6);
    answers->addWidget(new QLabel(OLLocalizedString("Answers (one per line):", "custom question answers caption"), m_answerView));
    m_answerTextView = makeTextView(QStringLiteral("answerTextView"), 120, m_answerView);
    answers->addWidget(m_answerTextView);
    layout->addWidget(m_answerView);
    layout->addStretch(1);
    layout->addSpacing(10);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancelButton = makeButton(OLLocalizedString("Cancel", "cancel button"), QStringLiteral("cancelButton"), w);
    m_insertButton = makeButton(OLLocalizedString("Insert", "insert custom question button"), QStringLiteral("insertButton"), w);
    m_insertButton->setDefault(true);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_insertButton);
    layout->addLayout(buttons);
    w->resize(420, 380);

    connect(m_cancelButton, &QPushButton::clicked, this, [this] { buttonClicked(m_cancelButton); });
    connect(m_insertButton, &QPushButton::clicked, this, [this] { buttonClicked(m_insertButton); });
    // Connected after the items were added: the first addItem changes the current index, and
    // popUpChanged would otherwise run before the editors exist.
    connect(m_questionTypePopUpButton, &QComboBox::currentIndexChanged, this,
            [this] { popUpChanged(m_questionTypePopUpButton); });
    connect(m_questionTextView, &QPlainTextEdit::textChanged, this, [this] { textDidChange(); });
    connect(m_answerTextView, &QPlainTextEdit::textChanged, this, [this] { textDidChange(); });

    // Window loaded: Cancel is the secondary button.
    if (auto cell = std::dynamic_pointer_cast<OLThemeButtonCell>(m_cancelButton->cell()))
        cell->setDrawsBackground(false);
    // Both editors are empty now, so this turns Insert off until something is typed.
    updateButtonState();
}

OLCustomQuestionWindowController::~OLCustomQuestionWindowController()
{
    // From here on a late close of the window counts as reported and tells the delegate nothing.
    m_reported = true;
    // The delegate drops the controller from inside the window's own close or a click on
    // one of its buttons: the window goes once that event has finished.
    if (QWidget *window = m_window.release()) {
        // release() above gave up ownership, so the window is not deleted on the spot. It is
        // hidden at once and deleted when control returns to the event loop.
        window->hide();
        window->deleteLater();
    }
}

void OLCustomQuestionWindowController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void OLCustomQuestionWindowController::selectTag(int tag)
{
    // An unknown tag gives index -1, which clears the selection. selectedTag then returns -1, the
    // answers pane stays as it was and Insert goes off.
    const int index = m_questionTypePopUpButton->findData(tag);
    m_questionTypePopUpButton->setCurrentIndex(index);
}

int OLCustomQuestionWindowController::selectedTag() const
{
    const QVariant data = m_questionTypePopUpButton->currentData();
    return data.isValid() ? data.toInt() : -1;
}

void OLCustomQuestionWindowController::buttonClicked(QObject *sender)
{
    if (sender == m_cancelButton)
        m_window->close(); // reports the cancellation
    else if (sender == m_insertButton)
        addCustomQuestion();
}

void OLCustomQuestionWindowController::popUpChanged(QObject *sender)
{
    if (sender != m_questionTypePopUpButton)
        return;
    const int tag = selectedTag();
    // A cleared selection (-1) leaves the pane alone. Hiding it does not clear the typed answers,
    // so they are back when the presenter returns to multiple choice.
    if (tag >= multipleChoice && tag <= wordCloud)
        m_answerView->setVisible(tag == multipleChoice);
    updateButtonState();
}

void OLCustomQuestionWindowController::textDidChange() { updateButtonState(); }

QString OLCustomQuestionWindowController::trimmedQuestionText() const
{
    // Strips white space, line breaks included, from both ends; breaks inside the question stay.
    return m_questionTextView->toPlainText().trimmed();
}

bool OLCustomQuestionWindowController::questionTextValid() const { return !trimmedQuestionText().isEmpty(); }

// Answers are tested here for being non-empty, not for being usable. With the question "Why?" and
// two blanks as answers Insert is enabled; the click then finds no answer, turns it off, and the
// next edit comes through here again.
void OLCustomQuestionWindowController::updateButtonState()
{
    const int tag = selectedTag();
    bool enabled = false;
    if (!m_questionTextView->toPlainText().isEmpty()) {
        if (tag == shortAnswer || tag == numericResponse || tag == wordCloud)
            enabled = questionTextValid();
        else if (tag == multipleChoice)
            enabled = !m_answerTextView->toPlainText().isEmpty() && questionTextValid();
    }
    m_insertButton->setEnabled(enabled);
}

QStringList OLCustomQuestionWindowController::answerTexts(const QString &answerText)
{
    QStringList answers;
    for (const QString &line : answerText.split(QLatin1Char('\n'))) {
        // Tested before a line is looked at, and skipped lines do not add to the count: ten filled
        // lines with blank ones between them all get in, while an eleventh filled line is dropped.
        if (answers.size() >= kMaxAnswerCount)
            break;
        // An empty line is skipped as well, since all_of is true for an empty range. For the three
        // lines " A", a tab and "B " the result is " A" and "B ".
        if (std::all_of(line.begin(), line.end(), isBlank))
            continue;
        answers << line;
    }
    return answers;
}

std::shared_ptr<OLMultipleChoiceQuestion> OLCustomQuestionWindowController::buildMultipleChoiceQuestion() const
{
    auto question = std::make_shared<OLMultipleChoiceQuestion>();
    question->setText(trimmedQuestionText());
    for (const QString &text : answerTexts(m_answerTextView->toPlainText()))
        question->addAnswer(std::make_shared<OLAnswer>(text));
    // No usable line means no question. addCustomQuestion takes the null as a refusal and keeps
    // the window open.
    if (question->answerCount() == 0)
        return nullptr;
    return question;
}

std::shared_ptr<OLShortAnswerQuestion> OLCustomQuestionWindowController::buildWordCloudQuestion() const
{
    auto question = std::make_shared<OLShortAnswerQuestion>();
    question->setText(trimmedQuestionText());
    // A word cloud is a short-answer question with this flag set; there is no class of its own for
    // it.
    question->setWordCloud(true);
    return question;
}

void OLCustomQuestionWindowController::addCustomQuestion()
{
    std::shared_ptr<OLQuestion> question;
    switch (selectedTag()) {
    case multipleChoice:
        question = buildMultipleChoiceQuestion();
        if (!question) {
            // Nothing usable among the answer lines: the presenter edits and tries again.
            m_insertButton->setEnabled(false);
            return;
        }
        break;
    case shortAnswer:
        question = std::make_shared<OLShortAnswerQuestion>();
        question->setText(trimmedQuestionText());
        break;
    case numericResponse:
        question = std::make_shared<OLNumericResponseQuestion>();
        question->setText(trimmedQuestionText());
        break;
    case wordCloud:
        question = buildWordCloudQuestion();
        break;
    // Without a selected kind (tag -1) nothing is built, filed or reported, and the window stays
    // open.
    default:
        return;
    }
    // Filed before the delegate hears of it, because the delegate may read the recent list again
    // to rebuild its menu.
    updateCustomQuestions(*question);
    // Must come before the close: close() runs the close event within the call, and
    // windowWillClose would otherwise report a cancellation for a question that is being inserted.
    m_reported = true;
    closeWindow();
    // The delegate is held weakly and may be gone; the question then remains in the recent list
    // without being handed over.
    if (auto delegate = m_delegate.lock())
        delegate->customQuestionInserted(question, this);
}

void OLCustomQuestionWindowController::updateCustomQuestions(const OLQuestion &question)
{
    auto controller = OLSettingsController::sharedInstance();
    auto settings = controller ? controller->softwareSettings() : nullptr;
    // Without settings the question is still inserted by the caller; it just leaves no template
    // behind.
    if (!settings)
        return;
    QList<OLCustomQuestionPtr> list = settings->customQuestions().value_or(QList<OLCustomQuestionPtr>());
    // Removes one entry at most. A list of 3 grows to 4, a list of 5 loses its oldest and stays at
    // 5, and a list of 7 stays at 7 and is not cut down to 5.
    if (list.size() >= kRecentQuestionCount)
        list.removeLast();
    // The newest goes first. Nothing looks for an equal entry, so inserting the same question
    // twice lists it twice.
    list.prepend(std::make_shared<OLCustomQuestion>(question));
    settings->setCustomQuestions(list);
    controller->saveToServer();
}

void OLCustomQuestionWindowController::windowWillClose()
{
    if (m_reported)
        return;
    // Set before the delegate is called, so a second close event during or after the report finds
    // the work done.
    m_reported = true;
    if (auto delegate = m_delegate.lock())
        delegate->customQuestionWindowCancelled(this);
}

void OLCustomQuestionWindowController::closeWindow() { m_window->close(); }
