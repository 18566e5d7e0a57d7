#pragma once

#include "Redoziv/OLCustomQuestionDelegate.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class OLButton;
class OLMultipleChoiceQuestion;
class OLShortAnswerQuestion;
class QComboBox;
class QPlainTextEdit;

// The window in which the presenter composes a question during a slide show: its kind,
// its text and, for multiple choice, one answer a line. Insert files the question at the
// head of the recent custom questions (the settings document that follows the user to
// the server) and hands it to the delegate; closing the window in any other way reports
// a cancellation, so the delegate never keeps a window that is gone. Main thread only.
class OLCustomQuestionWindowController : public QObject {
    Q_OBJECT
public:
    // The question kinds by the tag of their pop-up item.
    enum Tag { multipleChoice = 0, shortAnswer = 1, numericResponse = 2, wordCloud = 3 };
    // The recent list keeps this many templates when it held no more.
    static constexpr int kRecentQuestionCount = 5;

    OLCustomQuestionWindowController();
    ~OLCustomQuestionWindowController() override;

    std::weak_ptr<OLCustomQuestionDelegate> delegate() const { return m_delegate; }
    void setDelegate(const std::weak_ptr<OLCustomQuestionDelegate> &delegate) { m_delegate = delegate; }

    QWidget *window() const { return m_window.get(); }
    QComboBox *questionTypePopUpButton() const { return m_questionTypePopUpButton; }
    QPlainTextEdit *questionTextView() const { return m_questionTextView; }
    QWidget *answerView() const { return m_answerView; }
    QPlainTextEdit *answerTextView() const { return m_answerTextView; }
    OLButton *insertButton() const { return m_insertButton; }
    OLButton *cancelButton() const { return m_cancelButton; }

    void showWindow();
    // Selects the pop-up item of a tag (a test's or a layout's choice of kind).
    void selectTag(int tag);
    int selectedTag() const;

    void buttonClicked(QObject *sender);
    void popUpChanged(QObject *sender);
    void textDidChange();
    void updateButtonState();
    bool questionTextValid() const;
    void addCustomQuestion();
    std::shared_ptr<OLMultipleChoiceQuestion> buildMultipleChoiceQuestion() const;
    std::shared_ptr<OLShortAnswerQuestion> buildWordCloudQuestion() const;
    static void updateCustomQuestions(const OLQuestion &question);

    // The answers of a multiple-choice question from the typed lines: lines in order, up
    // to ten answers; a line of blanks and tabs only is skipped, any other is taken as
    // typed, surrounding blanks included.
    static QStringList answerTexts(const QString &answerText);

private:
    class Window;
    friend class Window;
    // The window is closing: reports a cancellation unless an insert reported already.
    void windowWillClose();
    // Closes the window without a further report.
    void closeWindow();
    QString trimmedQuestionText() const;

    std::weak_ptr<OLCustomQuestionDelegate> m_delegate;
    std::unique_ptr<QWidget> m_window;
    QComboBox *m_questionTypePopUpButton = nullptr;
    QPlainTextEdit *m_questionTextView = nullptr;
    QWidget *m_answerView = nullptr;
    QPlainTextEdit *m_answerTextView = nullptr;
    OLButton *m_insertButton = nullptr;
    OLButton *m_cancelButton = nullptr;
    bool m_reported = false;
};
