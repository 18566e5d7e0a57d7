#pragma once

#include "BVUI/UI/Buttons/OLCustomPopUpButtonCell.h"

#include <QComboBox>

#include <optional>

// The pop-up button of the themed windows: items are told apart by their tags, and the
// title is drawn by the pop-up cell (the theme's text colour, moved in from the edge).
// No selected item is a valid state: a value the selection does not share.
class OLPopUpButton : public QComboBox {
    Q_OBJECT
public:
    explicit OLPopUpButton(QWidget *parent = nullptr);

    OLCustomPopUpButtonCell &cell() { return m_cell; }
    void addItem(const QString &title, int tag);
    // Selects the item of the tag, or none for none or an unknown tag; reports nothing.
    void selectItem(std::optional<int> tag);
    // The selected item's tag; none without a selected item.
    std::optional<int> selectedTag() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OLCustomPopUpButtonCell m_cell;
};
