#pragma once

#include "UI/OLCardView.h"

#include <QLabel>
#include <QPointer>

// One card of the quick-start page: the topic's picture under the header band that
// carries its title. The item's view is the card itself.
class OLCardViewCollectionViewItem : public QObject {
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("CardViewCollectionViewItem");
    static constexpr int kCardWidth = 160;
    static constexpr int kCardHeight = 210;

    explicit OLCardViewCollectionViewItem(QWidget *parent);

    OLCardView *view() const { return m_view; }
    QLabel *cardViewImage() const { return m_cardViewImage; }
    QLabel *titleLabel() const { return m_titleLabel; }

private:
    QPointer<OLCardView> m_view;
    QPointer<QLabel> m_cardViewImage;
    QPointer<QLabel> m_titleLabel;
};
