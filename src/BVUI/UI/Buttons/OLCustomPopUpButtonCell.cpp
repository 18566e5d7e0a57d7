/*
 * Draws a pop-up title left-aligned and vertically centred in its title frame. The optional title
 * colour is also a switch: when set, it moves the frame and replaces the stored foreground; when
 * absent, both are used unchanged.
 */
#include "BVUI/UI/Buttons/OLCustomPopUpButtonCell.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLCellDrawing.h"

#include <QGuiApplication>
#include <QPalette>

OLCustomPopUpButtonCell::OLCustomPopUpButtonCell(const QString &title, bool pullsDown)
    : m_titleColor(OLColor::customTextColor()), m_title(title), m_pullsDown(pullsDown),
      m_titleFont(OLCellDrawing::bodyFont()), m_titleForeground(QGuiApplication::palette().color(QPalette::ButtonText))
{}

QRectF OLCustomPopUpButtonCell::titleFrame(const QRectF &frame) const
{
    if (!m_titleColor)
        return frame;
    // A frame of 120 by 24 at the origin gives x 7, y 3, width 88, height 24, which leaves 25 free
    // on the right. The height is not reduced, so the centred title sits 3 lower than the frame's
    // middle.
    return {frame.x() + 7, frame.y() + 3, frame.width() - 32, frame.height()};
}

QColor OLCustomPopUpButtonCell::drawnTitleColor() const
{
    // An empty title has no first character to take attributes from; the stored
    // title attributes stand in, with the foreground replaced just the same.
    return m_titleColor.value_or(m_titleForeground);
}

void OLCustomPopUpButtonCell::drawTitle(QPainter &painter, const QRectF &frame)
{
    const QRectF rect = titleFrame(frame);
    const QSizeF size = OLCellDrawing::measureText(m_title, m_titleFont, rect.size());
    OLCellDrawing::drawText(painter,
                            QRectF(rect.x(), rect.y() + (rect.height() - size.height()) / 2, rect.width(), size.height()),
                            m_title, m_titleFont, drawnTitleColor());
}
