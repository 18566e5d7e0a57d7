#include "BVDataObjects/Extensions/OLButtonExtensions.h"

#include <QAbstractButton>
#include <QPalette>

void OLButtonExtensions::setTitleColor(QAbstractButton *button, const QColor &color)
{
    if (!button)
        return;
    QPalette palette = button->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::ButtonText, color);
        palette.setColor(group, QPalette::WindowText, color);
    }
    button->setPalette(palette);
}
