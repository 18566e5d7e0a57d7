/*
 * Routes a check box's clicks through its cell. The box owns the state: each click copies it into
 * the cell, lets the cell step, and copies the result back through the two converters.
 */
#include "BVUI/UI/Buttons/OLCheckBox.h"

#include "BVDataObjects/Extensions/OLButtonExtensions.h"
#include "BVDataObjects/Extensions/OLColor.h"

#include <QSignalBlocker>

namespace {
OLControlStateValue stateOf(Qt::CheckState state)
{
    switch (state) {
    case Qt::Checked:
        return OLControlStateValue::on;
    case Qt::PartiallyChecked:
        return OLControlStateValue::mixed;
    default:
        return OLControlStateValue::off;
    }
}
Qt::CheckState checkStateOf(OLControlStateValue state)
{
    switch (state) {
    case OLControlStateValue::on:
        return Qt::Checked;
    case OLControlStateValue::mixed:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}
} // namespace

OLCheckBox::OLCheckBox(const QString &title, QWidget *parent)
    : QCheckBox(title, parent), m_cell(std::make_shared<OLCheckBoxButtonCell>(title))
{
    m_cell->setAllowsMixedState(true);
    OLButtonExtensions::setTitleColor(this, OLColor::customTextColor());
}

void OLCheckBox::showValue(const std::optional<bool> &value)
{
    // Without the blocker, setCheckState() would emit the same change signals as a user's click.
    // Signals resume when the function returns.
    const QSignalBlocker block(this);
    setTristate(!value.has_value());
    setCheckState(!value ? Qt::PartiallyChecked : (*value ? Qt::Checked : Qt::Unchecked));
}

void OLCheckBox::nextCheckState()
{
    // showValue() does not touch the cell, so its state may be out of date and is reloaded before
    // the step.
    m_cell->setState(stateOf(checkState()));
    m_cell->setNextState();
    setCheckState(checkStateOf(m_cell->state()));
}
