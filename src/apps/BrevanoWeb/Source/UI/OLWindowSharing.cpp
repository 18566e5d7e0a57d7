/*
 * Keeps a window's sharing type as a property on the window itself and applies it as opacity. A
 * null window is ignored when setting.
 */
#include "UI/OLWindowSharing.h"

#include <QVariant>
#include <QWidget>

namespace OLWindowSharing {

void setSharingType(QWidget *window, Type type)
{
    if (!window)
        return;
    window->setProperty(kPropertyName, int(type));
    window->setWindowOpacity(type == Type::none ? 0.0 : 1.0);
}

Type sharingType(const QWidget *window)
{
    if (!window)
        return Type::readOnly;
    const QVariant value = window->property(kPropertyName);
    // A window without the property, or with a value other than 0, counts as readOnly.
    return value.isValid() && value.toInt() == int(Type::none) ? Type::none : Type::readOnly;
}

} // namespace OLWindowSharing
