#include "BVUI/UI/Views/OLMenu.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Views/OLHeaderMenuItem.h"

#include <QAction>
#include <QStyleOptionMenuItem>

namespace {
int indentationLevel(const QAction *action) { return action ? std::max(0, action->property("indentationLevel").toInt()) : 0; }

QString indent(int level) { return QString(level * 4, QLatin1Char(' ')); }
} // namespace

void OLMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    if (const int level = indentationLevel(action); level > 0 && option->menuItemType != QStyleOptionMenuItem::Separator)
        option->text.prepend(indent(level));
    // A section header cannot be chosen, but it is read: body-text colour in
    // bold rather than the faint grey of an unavailable item.
    if (qobject_cast<const OLHeaderMenuItem *>(action)) {
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            option->palette.setColor(QPalette::Disabled, role, OLColor::customTextColor());
        option->font.setBold(true);
    }
}

void OLMenu::showEvent(QShowEvent *event)
{
    makeRoomForIndents();
    QMenu::showEvent(event);
}

// The menu sizes its items by their titles alone; an indented title needs its indent
// on top, or it is cut short.
void OLMenu::makeRoomForIndents()
{
    int deepest = 0;
    for (const QAction *action : actions())
        deepest = std::max(deepest, indentationLevel(action));
    setMinimumWidth(0);
    if (deepest == 0)
        return;
    const int width = QMenu::sizeHint().width() + fontMetrics().horizontalAdvance(indent(deepest));
    setMinimumWidth(width);
    resize(std::max(width, this->width()), height());
}
