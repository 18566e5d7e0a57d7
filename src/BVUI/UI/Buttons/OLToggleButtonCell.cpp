/*
 * Paints a background, an optional outline and an image in colours chosen by the on or off state.
 * Drawing also writes to the cell: the chosen background and the tinted image are stored in it,
 * and the later steps of the same draw read them back.
 */
#include "BVUI/UI/Buttons/OLToggleButtonCell.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Extensions/OLImage.h"
#include "BVUI/UI/Buttons/OLCellDrawing.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The theme colours are fetched when a cell is built, not at program start.
struct ToggleDefaults {
    QColor normalBackground = Qt::white;
    QColor toggledBackground = OLColor::primaryButton();
    QColor normalTint = OLColor::customGray4();
    QColor toggledTint = Qt::white;
};
} // namespace

OLToggleButtonCell::OLToggleButtonCell() : OLToggleButtonCell(QString()) {}

OLToggleButtonCell::OLToggleButtonCell(const QString &title) : OLBaseButtonCell(title)
{
    const ToggleDefaults d;
    m_normalBackgroundColor = d.normalBackground;
    m_toggledBackgroundColor = d.toggledBackground;
    m_normalImageTintColor = d.normalTint;
    m_toggledImageTintColor = d.toggledTint;
}

OLToggleButtonCell::OLToggleButtonCell(const QImage &image) : OLToggleButtonCell(QString()) { setImage(image); }

QRectF OLToggleButtonCell::imageRect(const QRectF &frame) const
{
    const QImage img = image();
    const QRectF full((frame.width() - img.width()) / 2, (frame.height() - img.height()) / 2, img.width(), img.height());
    return isHovered() ? full : OLCellDrawing::insetImageRect(full);
}

void OLToggleButtonCell::draw(QPainter &painter, const QRectF &frame)
{
    // Only the on state takes the toggled colours. The outline below tests for off by itself, so
    // it is left out once the button is on.
    const bool isOn = state() == OLControlStateValue::on;
    setBackgroundColor(isOn ? m_toggledBackgroundColor : m_normalBackgroundColor);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    if (m_drawsBorder) {
        // The inset of 2 is half the pen width: in a frame 40 wide the path runs from 2 to 38 and
        // the outline covers 0 to 4 and 36 to 40. The fill that follows goes over the inner
        // halves.
        shape.addRoundedRect(frame.adjusted(2, 2, -2, -2), 5, 5);
        if (state() == OLControlStateValue::off) {
            QColor outline = OLColor::customGray2();
            outline.setAlphaF(0.4f);
            painter.strokePath(shape, QPen(outline, 4));
        }
    } else {
        shape.addRect(frame);
    }
    // The optional can be read without a test because it was set at the start of this draw.
    painter.fillPath(shape, *backgroundColor());
    painter.restore();

    if (!hasImage())
        return;
    if (m_tintImage)
        setImage(OLImage::tint(image(), isOn ? m_toggledImageTintColor : m_normalImageTintColor));
    // imageRect measures the image the cell holds now, so it is called after the tinted one is
    // stored.
    OLCellDrawing::drawImage(painter, imageRect(frame), image(), isEnabled() ? 1.0 : 0.5);
}
