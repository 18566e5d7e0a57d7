#pragma once

#include "BVUI/UI/Buttons/OLCheckBoxButtonCell.h"

#include <QCheckBox>

#include <memory>

// The check box of the themed windows: its title in the theme's text colour and its
// clicks ruled by the check-box cell, so a box that shows a mixed value stays mixed when
// clicked (only code sets or clears the mixed state). showValue() shows a mixed value;
// the box is not tristate otherwise.
class OLCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit OLCheckBox(const QString &title = {}, QWidget *parent = nullptr);

    std::shared_ptr<OLCheckBoxButtonCell> cell() const { return m_cell; }
    // Shows on, off or mixed (none) without reporting a click.
    void showValue(const std::optional<bool> &value);
    // The value a click leaves: anything but off counts as on.
    bool isOn() const { return checkState() != Qt::Unchecked; }

protected:
    void nextCheckState() override;

private:
    std::shared_ptr<OLCheckBoxButtonCell> m_cell;
};
