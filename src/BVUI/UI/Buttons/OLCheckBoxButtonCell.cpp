/*
 * Replaces the inherited click cycle with a plain on and off flip while mixed is allowed.
 */
#include "BVUI/UI/Buttons/OLCheckBoxButtonCell.h"

void OLCheckBoxButtonCell::setNextState()
{
    if (!allowsMixedState()) {
        OLButtonCell::setNextState();
        return;
    }
    // Mixed matches neither branch, so a click leaves it alone.
    if (state() == OLControlStateValue::on)
        setState(OLControlStateValue::off);
    else if (state() == OLControlStateValue::off)
        setState(OLControlStateValue::on);
}
