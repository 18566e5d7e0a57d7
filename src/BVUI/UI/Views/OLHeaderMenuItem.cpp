#include "BVUI/UI/Views/OLHeaderMenuItem.h"

OLHeaderMenuItem::OLHeaderMenuItem(QObject *parent) : OLHeaderMenuItem(QString(), parent) {}

OLHeaderMenuItem::OLHeaderMenuItem(const QString &title, QObject *parent) : QAction(title, parent)
{
    setEnabled(false);
    // A form file enables its actions after construction; undo that at once.
    connect(this, &QAction::changed, this, &OLHeaderMenuItem::keepDisabled);
}

void OLHeaderMenuItem::keepDisabled()
{
    if (isEnabled())
        setEnabled(false);
}
