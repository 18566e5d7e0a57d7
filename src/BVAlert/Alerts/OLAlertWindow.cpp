/*
 * Builds a parentless top-level window and puts it at the pop-up-menu level.
 */
#include "BVAlert/Alerts/OLAlertWindow.h"

#include "BVUI/UI/Windows/OLWindowLevel.h"

OLAlertWindow::OLAlertWindow(const QRect &contentRect, Qt::WindowFlags styleMask) : QWidget(nullptr, styleMask)
{
    setGeometry(contentRect);
    OLWindowLevel::setLevel(this, OLWindowLevel::popUpMenu);
}
