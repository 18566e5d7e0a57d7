#pragma once

#include "BVUI/UI/Buttons/OLButton.h"

#include <QPointer>

#include <optional>

class OLThemePopUpButtonCell;
class QAction;
class QActionGroup;
class QMenu;

// A toolbar pop-up drawn by an OLThemePopUpButtonCell; a click opens its menu below it.
// A pull-down keeps its own title and leaves its menu's items to their own actions (a
// first item that repeats the title is not listed). A pop-up shows the chosen item's
// title; its items carry tags (the action's data), and choosing one selects it and
// emits selectionChanged. Main thread only.
class OLToolbarPopUpButton : public OLButton {
    Q_OBJECT
    Q_PROPERTY(int selectedTag READ selectedTag)
public:
    explicit OLToolbarPopUpButton(const QString &title, bool pullsDown, QWidget *parent = nullptr);
    ~OLToolbarPopUpButton() override;

    bool pullsDown() const { return m_pullsDown; }
    // The menu it opens (not owned; a pop-up's own menu is its child). Null: nothing opens.
    QMenu *itemMenu() const { return m_menu; }
    void setItemMenu(QMenu *menu);

    // A pop-up's item with its tag.
    QAction *addItem(const QString &title, int tag);
    void selectItemWithTag(int tag);
    // The selected item's tag (-1 without one).
    int selectedTag() const;
    QAction *selectedItem() const { return m_selected; }

    // Opens the menu below the button, as a click does.
    void popUpMenu();

signals:
    void selectionChanged(int tag);

private:
    void select(QAction *item);

    bool m_pullsDown;
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_selected;
    QActionGroup *m_items = nullptr;
};
