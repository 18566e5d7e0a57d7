/*
 * Edits the keywords of a short-answer question as one line of text. updateFromQuestion fills the
 * field and remembers the list in m_shownKeywords; when editing ends, the text is split again and
 * a differing list goes to the delegate. The question itself is not changed here, and setting one
 * does not refresh the field, so updateFromQuestion has to follow.
 */
#include "Zephyl/CorrectAnswers/OLKeywordCorrectAnswerControlsViewController.h"

#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "platform/OLLocalizedString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Cuts blanks and tabs at the ends only: " New York " gives "New York". Text of nothing but blanks
// gives an empty string.
QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

OLKeywordCorrectAnswerControlsViewController::OLKeywordCorrectAnswerControlsViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OLKeywordCorrectAnswerControlsViewController"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(new QLabel(OLLocalizedString("Correct keywords:", "keyword editor label"), this));
    m_keywordTextField = new QLineEdit(this);
    m_keywordTextField->setObjectName(QStringLiteral("keywordTextField"));
    m_keywordTextField->setPlaceholderText(OLLocalizedString("Keywords separated by ;", "keyword editor placeholder"));
    m_keywordTextField->setMinimumWidth(260);
    layout->addWidget(m_keywordTextField, 1);
    // Qt emits this on Return and again when the focus leaves, so one edit can end twice; the
    // comparison with m_shownKeywords drops the second.
    connect(m_keywordTextField, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(m_keywordTextField); });
    updateFromQuestion();
}

QStringList OLKeywordCorrectAnswerControlsViewController::keywords(const QString &text)
{
    QStringList list;
    // "a; ;b;" gives "a" and "b". Order and duplicates are kept.
    for (const QString &piece : text.split(QLatin1Char(';'))) {
        const QString keyword = trimmedBlanks(piece);
        if (!keyword.isEmpty())
            list << keyword;
    }
    return list;
}

QString OLKeywordCorrectAnswerControlsViewController::text(const QStringList &keywords)
{
    // The blank after the semicolon is only for reading; keywords cuts it off again.
    return keywords.join(QStringLiteral("; "));
}

void OLKeywordCorrectAnswerControlsViewController::updateFromQuestion()
{
    m_shownKeywords = m_question ? m_question->keywords() : QStringList();
    m_keywordTextField->setText(text(m_shownKeywords));
    m_keywordTextField->setModified(false);
}

void OLKeywordCorrectAnswerControlsViewController::controlTextDidEndEditing(QObject *field)
{
    if (field != m_keywordTextField)
        return;
    const QStringList list = keywords(m_keywordTextField->text());
    // Lists are compared, not texts, so turning "a; b" into "a;b" is no change.
    if (list == m_shownKeywords)
        return;
    // Stored before the delegate is called, so editing that ends again during the call is not
    // reported twice.
    m_shownKeywords = list;
    if (auto delegate = m_delegate.lock())
        delegate->keywordsChanged(list);
}

void OLKeywordCorrectAnswerControlsViewController::endEditing()
{
    if (QWidget *focused = focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // Clearing the focus may already have reported the edit, and then this finds no change. It is
    // needed when the field did not have the focus.
    controlTextDidEndEditing(m_keywordTextField);
}
