#include "BVUI/UI/Buttons/OLBaseButtonCell.h"

#include "BVDataObjects/Extensions/OLView.h"

OLBaseButtonCell::OLBaseButtonCell() { setUp(); }
OLBaseButtonCell::OLBaseButtonCell(const QString &title) : OLButtonCell(title) { setUp(); }
OLBaseButtonCell::OLBaseButtonCell(const QImage &image) : OLButtonCell(image) { setUp(); }

void OLBaseButtonCell::setUp()
{
    // The hosting control sends enter and exit events only with this option on.
    setShowsBorderOnlyWhileMouseInside(true);
}

void OLBaseButtonCell::setControlView(QWidget *view)
{
    OLButtonCell::setControlView(view);
    if (view)
        m_mouseInside = OLView::isMouseInBounds(view);
}

void OLBaseButtonCell::mouseEntered()
{
    OLButtonCell::mouseEntered();
    m_mouseInside = true;
}

void OLBaseButtonCell::mouseExited()
{
    OLButtonCell::mouseExited();
    m_mouseInside = false;
}

void OLBaseButtonCell::highlight(bool, const QRectF &)
{
    // A press ends the hover look; the platform's pressed look is not used.
    if (m_resetMouseInsideOnHighlight)
        m_mouseInside = false;
}
