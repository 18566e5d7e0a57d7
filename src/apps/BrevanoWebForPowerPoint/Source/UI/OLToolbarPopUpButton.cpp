/*
 * Ties a button to the menu that opens beneath it. A pop-up fills its own menu through addItem(),
 * and select() keeps the check mark, the button's text and the remembered item in step. A
 * pull-down takes its menu from setItemMenu().
 */
#include "UI/OLToolbarPopUpButton.h"

#include "UI/OLThemePopUpButtonCell.h"

#include "BVUI/UI/Views/OLMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

OLToolbarPopUpButton::OLToolbarPopUpButton(const QString &title, bool pullsDown, QWidget *parent)
    : OLButton(std::make_shared<OLThemePopUpButtonCell>(title, pullsDown), parent), m_pullsDown(pullsDown)
{
    // Must precede any menu, because setItemMenu() compares the first item with this text.
    setText(title);
    if (!pullsDown) {
        auto *own = new OLMenu(this);
        own->setObjectName(QStringLiteral("popUpMenu"));
        setItemMenu(own);
    }
    connect(this, &QPushButton::clicked, this, &OLToolbarPopUpButton::popUpMenu);
}

OLToolbarPopUpButton::~OLToolbarPopUpButton() = default;

void OLToolbarPopUpButton::setItemMenu(QMenu *menu)
{
    m_menu = menu;
    // A pull-down's first item that repeats the button's title only names the menu; the
    // button shows that name already.
    if (m_pullsDown && menu && !menu->actions().isEmpty() && menu->actions().first()->text() == text())
        menu->actions().first()->setVisible(false);
}

QAction *OLToolbarPopUpButton::addItem(const QString &title, int tag)
{
    if (m_pullsDown || !m_menu)
        return nullptr;
    if (!m_items) {
        m_items = new QActionGroup(this);
        m_items->setExclusive(true);
    }
    QAction *item = m_menu->addAction(title);
    item->setData(tag);
    item->setCheckable(true);
    m_items->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] {
        select(item);
        emit selectionChanged(item->data().toInt());
    });
    // The first item becomes the selection without emitting selectionChanged.
    if (!m_selected)
        select(item);
    return item;
}

void OLToolbarPopUpButton::selectItemWithTag(int tag)
{
    if (!m_menu)
        return;
    // An item without data would convert to 0 and match tag 0, hence the validity test. The first
    // of duplicate tags wins, and an unknown tag changes nothing.
    for (QAction *item : m_menu->actions())
        if (item->data().isValid() && item->data().toInt() == tag)
            return select(item);
}

int OLToolbarPopUpButton::selectedTag() const { return m_selected ? m_selected->data().toInt() : -1; }

void OLToolbarPopUpButton::select(QAction *item)
{
    m_selected = item;
    // This does not emit triggered, so selecting from code stays silent; the exclusive group
    // unchecks the previous item.
    item->setChecked(true);
    setText(item->text());
}

void OLToolbarPopUpButton::popUpMenu()
{
    if (m_menu && isEnabled())
        m_menu->popup(mapToGlobal(QPoint(0, height())));
}
