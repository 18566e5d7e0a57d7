#pragma once

#include <QColor>

class QAbstractButton;

namespace OLButtonExtensions {

// Draws the button's title in the colour; its text, font and alignment stay.
void setTitleColor(QAbstractButton *button, const QColor &color);

} // namespace OLButtonExtensions
