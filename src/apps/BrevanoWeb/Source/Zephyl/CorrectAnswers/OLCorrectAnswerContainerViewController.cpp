/*
 * Shows the correct answer of a numeric or short-answer question as centred text. The container
 * casts its question to each of the two kinds, gives both child views the result, refreshes them
 * and shows the one that matches. In all three classes setQuestion() only stores the question, so
 * the text changes no earlier than the next updateWithQuestion().
 */
#include "Zephyl/CorrectAnswers/OLCorrectAnswerContainerViewController.h"

#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "Zephyl/CorrectAnswers/OLCorrectAnswerTexts.h"

#include <QVBoxLayout>

namespace {

// Installs a layout on the parent as well as the label, so it may run only once for each widget: a
// QWidget accepts a single layout.
QLabel *makeLabel(QWidget *parent, const QString &name)
{
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 2, 0, 2);
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText); // answers as written, never markup
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    // QLabel draws its text in the WindowText colour. palette() gives a read-only reference, so a
    // copy is changed and set back.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    label->setPalette(palette);
    layout->addWidget(label);
    return label;
}

} // namespace

OLNumericResponseCorrectAnswerViewController::OLNumericResponseCorrectAnswerViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OLNumericResponseCorrectAnswerViewController"));
    m_label = makeLabel(this, QStringLiteral("correctAnswerLabel"));
}

void OLNumericResponseCorrectAnswerViewController::updateWithQuestion()
{
    // m_question is null before the first question and whenever the container holds one of another
    // kind, so numericText() has to accept null.
    m_label->setText(OLCorrectAnswerTexts::numericText(m_question));
}

OLKeywordCorrectAnswerViewController::OLKeywordCorrectAnswerViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OLKeywordCorrectAnswerViewController"));
    m_label = makeLabel(this, QStringLiteral("correctKeywordLabel"));
}

void OLKeywordCorrectAnswerViewController::updateWithQuestion()
{
    // Null can arrive here for the same reasons as in the numeric view, so keywordText() has to
    // accept it too.
    m_label->setText(OLCorrectAnswerTexts::keywordText(m_question));
}

OLCorrectAnswerContainerViewController::OLCorrectAnswerContainerViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OLCorrectAnswerContainerViewController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_containerView = new QWidget(this);
    m_containerView->setObjectName(QStringLiteral("containerView"));
    auto *inner = new QVBoxLayout(m_containerView);
    inner->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_containerView);
    // No question is set yet, so this call makes both views and hides them, and shownView() starts
    // out null.
    updateWithQuestion();
}

void OLCorrectAnswerContainerViewController::updateWithQuestion()
{
    // Both views are made once: this runs also while the window is being torn down.
    if (!m_numericView) {
        // The two views are made together, so the check on m_numericView stands for both. Being
        // children of m_containerView, they are deleted with it.
        m_numericView = new OLNumericResponseCorrectAnswerViewController(m_containerView);
        m_keywordView = new OLKeywordCorrectAnswerViewController(m_containerView);
        m_containerView->layout()->addWidget(m_numericView);
        m_containerView->layout()->addWidget(m_keywordView);
    }
    // A null question or one of another kind casts to null. That null is passed on below, which
    // makes a view let go of the question it held before.
    auto numeric = std::dynamic_pointer_cast<OLNumericResponseQuestion>(m_question);
    auto shortAnswer = std::dynamic_pointer_cast<OLShortAnswerQuestion>(m_question);
    m_numericView->setQuestion(numeric);
    m_numericView->updateWithQuestion();
    m_keywordView->setQuestion(shortAnswer);
    m_keywordView->updateWithQuestion();
    // When both casts fail, both views are hidden and the container stays empty.
    m_numericView->setVisible(numeric != nullptr);
    m_keywordView->setVisible(shortAnswer != nullptr);
    // shownView() reports this choice and not the widget's actual visibility, so it holds even
    // while the surrounding window is hidden. The static_casts bring the two view types to one
    // common pointer type, which the conditional needs.
    m_shown = numeric ? static_cast<QWidget *>(m_numericView.data())
                      : (shortAnswer ? static_cast<QWidget *>(m_keywordView.data()) : nullptr);
}
