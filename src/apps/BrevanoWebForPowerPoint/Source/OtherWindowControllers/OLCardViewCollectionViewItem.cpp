/*
 * Lays out one card of fixed size, with the title in white bold type over the header band and the
 * picture below it. Both labels let mouse events through, so a click on them lands on the card
 * view.
 */
#include "OtherWindowControllers/OLCardViewCollectionViewItem.h"

OLCardViewCollectionViewItem::OLCardViewCollectionViewItem(QWidget *parent) : QObject(parent)
{
    // The card belongs to the parent widget, as this item does; neither owns the other.
    m_view = new OLCardView(parent);
    m_view->setObjectName(kIdentifier);
    m_view->setFixedSize(kCardWidth, kCardHeight);
    const int inset = int(OLCardView::kInset) + 6;
    const int header = int(OLCardView::kHeaderHeight);
    m_titleLabel = new QLabel(m_view);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setGeometry(inset, int(OLCardView::kInset), kCardWidth - 2 * inset, header - int(OLCardView::kInset));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setWordWrap(true);
    QPalette onBand = m_titleLabel->palette();
    onBand.setColor(QPalette::WindowText, Qt::white);
    m_titleLabel->setPalette(onBand);
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_cardViewImage = new QLabel(m_view);
    m_cardViewImage->setObjectName(QStringLiteral("cardViewImage"));
    // Top plus height is (header + 8) + (210 - header - 8 - inset) = 210 - inset, so a taller
    // header shrinks the picture and leaves its bottom edge in place.
    m_cardViewImage->setGeometry(inset, header + 8, kCardWidth - 2 * inset, kCardHeight - header - 8 - inset);
    m_cardViewImage->setAlignment(Qt::AlignCenter);
    m_cardViewImage->setAttribute(Qt::WA_TransparentForMouseEvents);
}
