/*
 * Draws a button in three layers: the fill, then the image, then the title. The fill follows the
 * hover state and has optional rounded left corners, while imageRect() and titleArea() divide the
 * frame between the other two. The constructors share setUp() for the default colours and hover
 * behaviour.
 */
#include "Zephyl/OLZephylPollingButtonCell.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLCellDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

OLZephylPollingButtonCell::OLZephylPollingButtonCell() { setUp(); }

OLZephylPollingButtonCell::OLZephylPollingButtonCell(const QString &title) : OLBaseButtonCell(title) { setUp(); }

OLZephylPollingButtonCell::OLZephylPollingButtonCell(const QImage &image) : OLBaseButtonCell(image) { setUp(); }

void OLZephylPollingButtonCell::setUp()
{
    m_fillColor = OLColor::accent1();
    m_hoverColor = OLColor::accent1Hover();
    setResetMouseInsideOnHighlight(false);
}

// Without a hover colour the normal fill stays even under the mouse.
QColor OLZephylPollingButtonCell::currentFillColor() const { return mouseInside() && m_hoverColor ? *m_hoverColor : m_fillColor; }

QPainterPath OLZephylPollingButtonCell::backgroundPath(const QRectF &bounds) const
{
    const QRectF r = bounds.adjusted(1.5, 1.5, -1.5, -1.5);
    constexpr qreal radius = 15;
    QPainterPath path;
    path.moveTo(r.topRight());
    if (m_roundTopLeft) {
        path.lineTo(r.left() + 2 * radius, r.top());
        // Qt measures angles counterclockwise from three o'clock, so this arc runs from the top to
        // the left side, and arcTo() first draws a line to its start. With bounds 200 x 54 at the
        // origin it goes from (16.5, 1.5) to (1.5, 16.5).
        path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 90, 90);
    } else {
        path.lineTo(r.topLeft());
    }
    if (m_roundBottomLeft) {
        path.lineTo(r.left(), r.bottom() - 2 * radius);
        // Continues from the left side to the bottom; in the same bounds from (1.5, 37.5) to
        // (16.5, 52.5).
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), 180, 90);
    } else {
        path.lineTo(r.bottomLeft());
    }
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    return path;
}

QRectF OLZephylPollingButtonCell::imageRect(const QRectF &frame) const
{
    if (!hasImage())
        return {};
    // Size in points, not pixels: an 80 x 80 image with a device pixel ratio of 2 counts as 40 x
    // 40.
    const QSizeF size = image().deviceIndependentSize();
    const qreal x = title().isEmpty() ? frame.x() + (frame.width() - size.width()) / 2 : frame.x() + 15;
    return QRectF(x, frame.y() + (frame.height() - size.height()) / 2, size.width(), size.height());
}

QRectF OLZephylPollingButtonCell::titleArea(const QRectF &frame) const
{
    if (!hasImage())
        return frame;
    const QRectF img = imageRect(frame);
    // In a frame 200 wide at x 0, a 40 wide image spans 15 to 55, so the title starts at 65 and
    // gets 200 - 40 - 15 - 15 = 130.
    return QRectF(img.right() + 10, 0, frame.width() - img.width() - img.x() - 15, frame.height());
}

void OLZephylPollingButtonCell::draw(QPainter &painter, const QRectF &frame)
{
    // The fill covers the whole control when there is one; image and title keep to the given
    // frame.
    const QRectF bounds = controlView() ? QRectF(controlView()->rect()) : frame;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(backgroundPath(bounds), currentFillColor());
    painter.restore();
    // Disabling the button fades only the image; fill and title look the same.
    if (hasImage())
        OLCellDrawing::drawImage(painter, imageRect(frame), image(), isEnabled() ? 1.0 : 0.5);
    if (title().isEmpty())
        return;
    const QRectF area = titleArea(frame);
    const QFont font = this->font().value_or(OLCellDrawing::systemFont(20));
    // Measured within the title's width, so the height used for vertical centring fits the text as
    // laid out there.
    const QSizeF size = OLCellDrawing::measureText(title(), font, QSizeF(area.width(), frame.height()));
    OLCellDrawing::drawText(painter,
                            QRectF(area.x(), area.y() + (frame.height() - size.height()) / 2, area.width(), frame.height()),
                            title(), font, Qt::white);
}
