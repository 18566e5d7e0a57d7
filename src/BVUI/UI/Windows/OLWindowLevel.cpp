/*
 * Keeps the number in a widget property and reduces it to one window flag.
 */
#include "BVUI/UI/Windows/OLWindowLevel.h"

#include <QVariant>
#include <QWidget>

namespace OLWindowLevel {

void setLevel(QWidget *window, int level)
{
    if (!window)
        return;
    window->setProperty(kPropertyName, level);
    const bool onTop = level > normal;
    // From 3 to 101 the hint is already set, so only the number changes and the window is not
    // hidden.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Changing flags hides a shown window; show it again as it was.
    const bool wasVisible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible)
        window->show();
}

int level(const QWidget *window)
{
    if (!window)
        return normal;
    bool ok = false;
    const int value = window->property(kPropertyName).toInt(&ok);
    // An unset property is an invalid QVariant, which leaves ok false.
    return ok ? value : normal;
}

} // namespace OLWindowLevel
