/*
 * Recolours a button's title by changing a copy of its palette and setting that copy back, so the
 * other palette roles keep their colours.
 */
#include "BVDataObjects/Extensions/OLButtonExtensions.h"

#include <QAbstractButton>
#include <QPalette>

void OLButtonExtensions::setTitleColor(QAbstractButton *button, const QColor &color)
{
    if (!button)
        return;
    QPalette palette = button->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        // Both text roles are set, because a style may draw with either.
        palette.setColor(group, QPalette::ButtonText, color);
        palette.setColor(group, QPalette::WindowText, color);
    }
    // A disabled button keeps a lighter title, so it reads as unavailable.
    QColor disabled = color;
    // Scaling keeps a translucent colour's proportion: alpha 0.5 becomes 0.225.
    disabled.setAlphaF(color.alphaF() * 0.45f);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    button->setPalette(palette);
}
