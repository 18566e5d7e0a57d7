#pragma once

#include <QMenu>

// A menu that draws an action's "indentationLevel" property (an int) as an indent of
// its title, as the platform's menus do for items under a section header.
class OLMenu : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
    void showEvent(QShowEvent *event) override;

private:
    void makeRoomForIndents();
};
