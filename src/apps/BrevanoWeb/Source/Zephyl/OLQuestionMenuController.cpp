/*
 * Builds the question menu once and turns each choice into a new question for the delegate. All
 * actions, including those in the two submenus, arrive at menuItemClicked(), which compares the
 * pointer with the stored actions. Multiple-choice questions come complete from
 * OLQuestionGenerator; the other kinds are made here and take their numbered text from it. The hot
 * spot is different: the delegate is asked to make that question itself. The delegate is held
 * weakly, so a choice made after it is gone does nothing.
 */
#include "Zephyl/OLQuestionMenuController.h"

#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Other/OLScreenshotGenerator.h"
#include "Zephyl/OLQuestionGenerator.h"
#include "platform/OLLocalizedString.h"

#include <QAction>
#include <QMenu>

OLQuestionMenuController::OLQuestionMenuController(QObject *parent) : QObject(parent), m_menu(std::make_unique<QMenu>())
{
    m_menu->setObjectName(QStringLiteral("questionMenu"));
    QMenu *choice = m_menu->addMenu(OLLocalizedString("Multiple Choice", "question menu item"));
    QMenu *response = m_menu->addMenu(OLLocalizedString("Multiple Response", "question menu item"));
    // Counts 2 to 10 fill slots 0 to 8, so "2 Answers" is at index 0 and "10 Answers" at index 8.
    // The lookups and menuItemClicked() rely on the same offset of 2 and the same nine slots;
    // change them together.
    for (int n = 2; n <= 10; ++n) {
        const QString title = OLLocalizedString("%d Answers", "question menu item, parameter is the answer count")
                                  .replace(QStringLiteral("%d"), QString::number(n));
        m_multipleChoiceMenuItems[n - 2] = choice->addAction(title);
        m_multipleResponseMenuItems[n - 2] = response->addAction(title);
    }
    m_menu->addSeparator();
    m_shortAnswerMenuItem = m_menu->addAction(OLLocalizedString("Short Answer", "question menu item"));
    m_wordcloudMenuItem = m_menu->addAction(OLLocalizedString("Word Cloud", "question menu item"));
    m_numericResponseMenuItem = m_menu->addAction(OLLocalizedString("Numeric Response", "question menu item"));
    m_menu->addSeparator();
    m_hotspotMenuItem = m_menu->addAction(OLLocalizedString("Hot Spot on Screenshot", "question menu item"));
    // QMenu also emits triggered for the actions of its submenus, so this one connection covers
    // the answer counts too.
    connect(m_menu.get(), &QMenu::triggered, this, &OLQuestionMenuController::menuItemClicked);
}

OLQuestionMenuController::~OLQuestionMenuController() = default;

QAction *OLQuestionMenuController::multipleChoiceMenuItem(int answers) const
{
    // The range check keeps the index within 0 to 8; a count of 1 or 11 gives null.
    return answers >= 2 && answers <= 10 ? m_multipleChoiceMenuItems[answers - 2] : nullptr;
}

QAction *OLQuestionMenuController::multipleResponseMenuItem(int answers) const
{
    return answers >= 2 && answers <= 10 ? m_multipleResponseMenuItems[answers - 2] : nullptr;
}

void OLQuestionMenuController::menuItemClicked(QAction *sender)
{
    // The locked pointer keeps the delegate alive until the question has been handed over.
    auto delegate = m_delegate.lock();
    if (!delegate || !sender)
        return;
    for (int i = 0; i < 9; ++i)
        if (sender == m_multipleChoiceMenuItems[i]) {
            // The slot turns back into a count: index 3 asks for 5 answers.
            delegate->openPollingForQuestion(OLQuestionGenerator::multipleChoiceQueston(i + 2, false));
            return;
        }
    for (int i = 0; i < 9; ++i)
        if (sender == m_multipleResponseMenuItems[i]) {
            delegate->openPollingForQuestion(OLQuestionGenerator::multipleChoiceQueston(i + 2, true));
            return;
        }
    if (sender == m_shortAnswerMenuItem || sender == m_wordcloudMenuItem) {
        auto question = std::make_shared<OLShortAnswerQuestion>();
        question->setText(OLQuestionGenerator::questionText());
        // A word cloud is a short-answer question with a flag, so both items share this branch.
        if (sender == m_wordcloudMenuItem)
            question->setWordCloud(true);
        delegate->openPollingForQuestion(question);
    } else if (sender == m_numericResponseMenuItem) {
        auto question = std::make_shared<OLNumericResponseQuestion>();
        question->setText(OLQuestionGenerator::questionText());
        delegate->openPollingForQuestion(question);
    } else if (sender == m_hotspotMenuItem && m_hotspotMenuItem->isEnabled()) {
        // Qt does not trigger a disabled action, but this method is public and can be called with
        // one directly, hence the isEnabled() test.
        delegate->addHotspotQuestion();
    }
}

void OLQuestionMenuController::setScreenCaptureStatus(const OLScreenCaptureStatus &status)
{
    m_hotspotMenuItem->setEnabled(status.available);
    m_hotspotMenuItem->setText(status.available ? OLLocalizedString("Hot Spot on Screenshot", "question menu item")
                                                : OLLocalizedString("Hot Spot on Screenshot (no screen capture on this desktop)",
                                                                    "question menu item without screen capture"));
    m_hotspotMenuItem->setToolTip(status.available ? QString() : status.reason);
    // QMenu hides tool tips by default. They are switched on just while there is a reason to show.
    m_menu->setToolTipsVisible(!status.available);
}
