#pragma once

#include "BVUI/UI/Buttons/OLButtonCell.h"

// The check box: a click never enters or leaves the mixed state when the cell
// allows it (only code sets or clears it); it is drawn the platform's way.
class OLCheckBoxButtonCell : public OLButtonCell {
public:
    using OLButtonCell::OLButtonCell;

    void setNextState() override;
};
