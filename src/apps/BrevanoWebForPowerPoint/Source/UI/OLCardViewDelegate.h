#pragma once

#include <QVariant>

class OLCardView;

// Hears clicks on quick-start cards.
class OLCardViewDelegate {
public:
    virtual ~OLCardViewDelegate() = default;
    virtual void cardViewClicked(OLCardView *cardView, const QVariant &representedObject) = 0;
};
