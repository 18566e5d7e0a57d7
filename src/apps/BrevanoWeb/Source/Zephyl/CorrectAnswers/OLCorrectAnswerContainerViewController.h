#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>

class OLNumericResponseQuestion;
class OLQuestion;
class OLShortAnswerQuestion;

// The read-only correct value or range of a numeric question.
class OLNumericResponseCorrectAnswerViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLNumericResponseCorrectAnswerViewController(QWidget *parent = nullptr);
    QLabel *correctAnswerLabel() const { return m_label; }
    void setQuestion(const std::shared_ptr<OLNumericResponseQuestion> &q) { m_question = q; }
    void updateWithQuestion();

private:
    QLabel *m_label = nullptr;
    std::shared_ptr<OLNumericResponseQuestion> m_question;
};

// The read-only correct keywords of a short-answer question.
class OLKeywordCorrectAnswerViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLKeywordCorrectAnswerViewController(QWidget *parent = nullptr);
    QLabel *correctKeywordLabel() const { return m_label; }
    void setQuestion(const std::shared_ptr<OLShortAnswerQuestion> &q) { m_question = q; }
    void updateWithQuestion();

private:
    QLabel *m_label = nullptr;
    std::shared_ptr<OLShortAnswerQuestion> m_question;
};

// Shows one of the two read-only views for the question's kind, nothing for others
// (their correct answers are in the chart or the plot).
class OLCorrectAnswerContainerViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLCorrectAnswerContainerViewController(QWidget *parent = nullptr);

    QWidget *containerView() const { return m_containerView; }
    std::shared_ptr<OLQuestion> question() const { return m_question; }
    void setQuestion(const std::shared_ptr<OLQuestion> &q) { m_question = q; }
    void updateWithQuestion();
    // The view shown now, or null.
    QWidget *shownView() const { return m_shown; }

private:
    QWidget *m_containerView = nullptr;
    std::shared_ptr<OLQuestion> m_question;
    QPointer<QWidget> m_shown;
    QPointer<OLNumericResponseCorrectAnswerViewController> m_numericView;
    QPointer<OLKeywordCorrectAnswerViewController> m_keywordView;
};
