#pragma once

// Told which clickable view was clicked or pressed.
class OLClickableViewDelegate {
public:
    virtual ~OLClickableViewDelegate() = default;
    virtual void viewClicked(int withIndex) = 0;
};
