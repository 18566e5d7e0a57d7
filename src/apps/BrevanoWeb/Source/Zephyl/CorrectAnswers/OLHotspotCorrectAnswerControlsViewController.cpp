/*
 * Shows two centred buttons, one to add a hot spot and one to clear them, and passes their clicks
 * to a delegate. Both clicked signals lead into buttonClicked, which tells the buttons apart by
 * pointer and does nothing once the delegate is gone.
 */
#include "Zephyl/CorrectAnswers/OLHotspotCorrectAnswerControlsViewController.h"

#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "platform/OLLocalizedString.h"

#include <QHBoxLayout>

OLHotspotCorrectAnswerControlsViewController::OLHotspotCorrectAnswerControlsViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OLHotspotCorrectAnswerControlsViewController"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    m_addHotspotButton =
        new OLButton(std::make_shared<OLThemeButtonCell>(OLLocalizedString("Add Hot Spot", "add correct hot spot button")), this);
    m_addHotspotButton->setObjectName(QStringLiteral("addHotspotButton"));
    auto clearCell = std::make_shared<OLThemeButtonCell>(OLLocalizedString("Clear", "clear correct hot spots button"));
    // A secondary button.
    clearCell->setDrawsBackground(false);
    m_clearButton = new OLButton(clearCell, this);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    for (OLButton *button : {m_addHotspotButton, m_clearButton}) {
        // The cell draws its title bold: measure it so.
        QFont bold = button->font();
        bold.setBold(true);
        // Measured from the localized title, so a longer translation widens the button; the 40
        // leaves room around the text.
        button->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(button->text()) + 40);
        button->setFixedHeight(28);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // This stretch and the equal one after the buttons share the spare width, which keeps the pair
    // in the middle.
    layout->addStretch(1);
    layout->addWidget(m_addHotspotButton);
    layout->addWidget(m_clearButton);
    layout->addStretch(1);
    connect(m_addHotspotButton, &QPushButton::clicked, this, [this] { buttonClicked(m_addHotspotButton); });
    connect(m_clearButton, &QPushButton::clicked, this, [this] { buttonClicked(m_clearButton); });
}

void OLHotspotCorrectAnswerControlsViewController::buttonClicked(QObject *sender)
{
    // The locked pointer keeps the delegate alive until its method has returned.
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    // A sender that is neither button is ignored.
    if (sender == m_addHotspotButton)
        delegate->addHotspotClicked();
    else if (sender == m_clearButton)
        delegate->clearHotspotsClicked();
}
