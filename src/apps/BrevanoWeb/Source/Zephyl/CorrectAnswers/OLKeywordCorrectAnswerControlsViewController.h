#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

class OLShortAnswerQuestion;
class QLineEdit;

class OLKeywordCorrectAnswerControlsViewControllerDelegate {
public:
    virtual ~OLKeywordCorrectAnswerControlsViewControllerDelegate() = default;
    virtual void keywordsChanged(const QStringList &keywords) = 0;
};

// The correct keywords of a short-answer question, all of them, separated by ";".
// A change is reported only when the text differs from what the field showed, so an
// edit that ends unchanged never narrows the question's keywords.
class OLKeywordCorrectAnswerControlsViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLKeywordCorrectAnswerControlsViewController(QWidget *parent = nullptr);

    QLineEdit *keywordTextField() const { return m_keywordTextField; }
    std::weak_ptr<OLKeywordCorrectAnswerControlsViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(const std::weak_ptr<OLKeywordCorrectAnswerControlsViewControllerDelegate> &d) { m_delegate = d; }
    std::shared_ptr<OLShortAnswerQuestion> shortAnswerQuestion() const { return m_question; }
    void setShortAnswerQuestion(const std::shared_ptr<OLShortAnswerQuestion> &q) { m_question = q; }

    void controlTextDidEndEditing(QObject *field);
    void updateFromQuestion();
    void endEditing();

    // The keywords of a field's text: split at ";", blanks and tabs cut at both ends,
    // empty pieces dropped.
    static QStringList keywords(const QString &text);
    static QString text(const QStringList &keywords);

private:
    QLineEdit *m_keywordTextField = nullptr;
    std::weak_ptr<OLKeywordCorrectAnswerControlsViewControllerDelegate> m_delegate;
    std::shared_ptr<OLShortAnswerQuestion> m_question;
    QStringList m_shownKeywords;
};
