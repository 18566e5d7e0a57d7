/*
 * Shows one rectangular area over a picture and lets the mouse and the keyboard move, resize or
 * delete it. The input handlers compute a new frame from m_frame with y running up, and setFrame
 * stores it and places the widget in Qt's y-down coordinates. A drag runs from mouseDownAt through
 * mouseDraggedTo to mouseUpAt, with m_mouseDragMode and m_firstMouseDownPoint carrying its state
 * between the events. Drags and keys act only while m_selected is set, which follows the keyboard
 * focus. hotspotRect turns the result back into a y-down area.
 */
#include "Zephyl/CorrectAnswers/OLHotSpotRectangleView.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Equal to kMargin on purpose of the drawing: paintEvent centres each handle kHandle from the
// widget's edges, which is the area's corner only while both are 5.
constexpr double kHandle = 5.0;
// Wider than the drawn handle, so a press close to a corner grabs it too.
constexpr double kCornerReach = 10.0;
constexpr double kMaxAcceleration = 10.0;

} // namespace

OLHotSpotRectangleView::OLHotSpotRectangleView(const QRectF &rect, const QSizeF &imageSize, QWidget *parent)
    : QWidget(parent), m_imageSize(imageSize)
{
    setObjectName(QStringLiteral("OLHotSpotRectangleView"));
    setFocusPolicy(Qt::ClickFocus);
    // Delivers moves without a pressed button, which updateCursor needs.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    // A stored area may lie partly outside the picture or be degenerate: it is shown
    // within the picture at a usable size, but stays as it was stored until it is changed.
    const QRectF frame(rect.x() - kMargin, imageSize.height() - rect.y() - rect.height() - kMargin, rect.width() + 2 * kMargin,
                       rect.height() + 2 * kMargin);
    // The frame is the area flipped to y up and grown by the margin: on a picture 100 high, the
    // area (10, 20, 50, 30) gives the frame (5, 45, 60, 40). setFrame drops m_storedRect when the
    // frame changes, so the stored area can only be set after it.
    setFrame(limited(frame));
    m_storedRect = rect;
}

QRectF OLHotSpotRectangleView::hotspotRect() const
{
    if (m_storedRect)
        return *m_storedRect;
    // The constructor's conversion backwards: the frame (5, 45, 60, 40) on a picture 100 high
    // gives y = 100 - 45 - 40 + 5 = 20 and the area (10, 20, 50, 30).
    return QRectF(m_frame.x() + kMargin, m_imageSize.height() - m_frame.y() - m_frame.height() + kMargin,
                  m_frame.width() - 2 * kMargin, m_frame.height() - 2 * kMargin);
}

void OLHotSpotRectangleView::setFrame(const QRectF &frame)
{
    // From the first real change on, hotspotRect answers from the frame; setting an equal frame
    // keeps the stored area.
    if (frame != m_frame)
        m_storedRect.reset();
    m_frame = frame;
    // Widget coordinates run from the top left.
    const double top = m_imageSize.height() - frame.y() - frame.height();
    // Only the widget is rounded to whole pixels. m_frame keeps its fractions, so later steps must
    // start from m_frame and not from geometry().
    setGeometry(QRectF(frame.x(), top, frame.width(), frame.height()).toRect());
    update();
}

QRectF OLHotSpotRectangleView::limited(QRectF frame) const
{
    const double maxWidth = m_imageSize.width() + 2 * kMargin;
    const double maxHeight = m_imageSize.height() + 2 * kMargin;
    // A picture can be smaller than the minimum frame: at a width of 8 the maximum is 18, so the
    // minimum drops from 20 to 18. Without this std::clamp would get a lower bound above its upper
    // one, which is undefined.
    const double minWidth = std::min(kMinimumFrame, maxWidth);
    const double minHeight = std::min(kMinimumFrame, maxHeight);
    frame.setWidth(std::clamp(frame.width(), minWidth, maxWidth));
    frame.setHeight(std::clamp(frame.height(), minHeight, maxHeight));
    // Needs the size already clamped: only a width of at most maxWidth keeps the upper bound here
    // from falling below -kMargin.
    frame.moveLeft(std::clamp(frame.x(), -kMargin, m_imageSize.width() + kMargin - frame.width()));
    frame.moveTop(std::clamp(frame.y(), -kMargin, m_imageSize.height() + kMargin - frame.height()));
    return frame;
}

void OLHotSpotRectangleView::becomeFirstResponder()
{
    setFocus(Qt::OtherFocusReason);
    // setFocus need not deliver a focus event at once, for instance in an inactive window, so the
    // view is selected here as well.
    m_selected = true;
    moveToFront();
    update();
}

// Ends the selection without giving up the keyboard focus itself; focusOutEvent calls it once the
// focus has gone.
void OLHotSpotRectangleView::resignFirstResponder()
{
    m_selected = false;
    unsetCursor();
    update();
}

void OLHotSpotRectangleView::moveToFront() { raise(); }

void OLHotSpotRectangleView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (!m_selected) {
        m_selected = true;
        moveToFront();
        update();
    }
}

void OLHotSpotRectangleView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    resignFirstResponder();
}

// With the frame (5, 45, 60, 40) the widget's top left corner (0, 0) maps to (5, 85), the frame's
// upper edge.
QPointF OLHotSpotRectangleView::viewPoint(const QPointF &widgetPoint) const
{
    // From this widget's top-left coordinates to the editor's bottom-left ones.
    return QPointF(m_frame.x() + widgetPoint.x(), m_frame.y() + m_frame.height() - widgetPoint.y());
}

// Picks the drag mode from the corner zones, in a fixed order because they can overlap. In a frame
// of 20 by 20 the zones cover everything, so a press there always resizes, and at its centre (10,
// 10) all four match and the top right wins.
void OLHotSpotRectangleView::mouseDownAt(const QPointF &point)
{
    const double x = point.x() - m_frame.x();
    const double y = point.y() - m_frame.y();
    const double w = m_frame.width();
    const double h = m_frame.height();
    if (x >= w - kCornerReach && y >= h - kCornerReach)
        m_mouseDragMode = MouseDragMode::resizeTopRight;
    else if (y <= kCornerReach && x >= w - kCornerReach)
        m_mouseDragMode = MouseDragMode::resizeBottomRight;
    else if (x <= kCornerReach && y >= h - kCornerReach)
        m_mouseDragMode = MouseDragMode::resizeTopLeft;
    else if (x <= kCornerReach && y <= kCornerReach)
        m_mouseDragMode = MouseDragMode::resizeBottomLeft;
    else
        m_mouseDragMode = MouseDragMode::move;
    // Kept relative to the frame's origin, so it stays valid while the frame moves along with the
    // pointer.
    m_firstMouseDownPoint = QPointF(x, y);
}

void OLHotSpotRectangleView::mouseDraggedTo(const QPointF &point)
{
    if (!m_selected || m_mouseDragMode == MouseDragMode::none)
        return;
    const QRectF f = m_frame;
    const QPointF p(point.x() - f.x(), point.y() - f.y());
    // Both points are relative to the frame, and p to its current place, so in a move d is just
    // the distance since the last step and not since the press.
    const QPointF d = p - m_firstMouseDownPoint;
    // Edges that stay where they are while a corner is dragged.
    const double right = f.x() + f.width();
    const double top = f.y() + f.height();
    QRectF n = f;
    switch (m_mouseDragMode) {
    case MouseDragMode::none:
        return;
    case MouseDragMode::move:
        n.moveTo(f.topLeft() + d);
        break;
    case MouseDragMode::resizeTopRight:
        // The pointer holds the area's corner, which lies kMargin inside the frame: p = (80, 70)
        // gives a frame of 85 by 75.
        n.setSize(QSizeF(p.x() + kMargin, p.y() + kMargin));
        break;
    case MouseDragMode::resizeBottomRight:
        // Origin and height change by opposite amounts, which keeps the top edge: d.y() = 4 raises
        // the bottom by 4 and takes 4 off the height.
        n = QRectF(f.x(), f.y() + d.y(), p.x() + kMargin, f.height() - d.y());
        break;
    case MouseDragMode::resizeTopLeft:
        n = QRectF(f.x() + d.x(), f.y(), f.width() - d.x(), p.y() + kMargin);
        break;
    case MouseDragMode::resizeBottomLeft:
        n = QRectF(f.x() + d.x(), f.y() + d.y(), f.width() - d.x(), f.height() - d.y());
        break;
    }
    if (m_mouseDragMode != MouseDragMode::move) {
        const QRectF bounds(-kMargin, -kMargin, m_imageSize.width() + 2 * kMargin, m_imageSize.height() + 2 * kMargin);
        // A corner dragged across the opposite edge gives a negative size, which normalized turns
        // into the mirrored rectangle. Cutting at the bounds moves only the edge that went
        // outside; limited alone would shift the whole rectangle.
        n = n.normalized().intersected(bounds);
        const bool movesLeftEdge =
            m_mouseDragMode == MouseDragMode::resizeTopLeft || m_mouseDragMode == MouseDragMode::resizeBottomLeft;
        const bool movesBottomEdge =
            m_mouseDragMode == MouseDragMode::resizeBottomRight || m_mouseDragMode == MouseDragMode::resizeBottomLeft;
        // Raised to the minimum from the edge that stays, so the rectangle never jumps.
        if (n.width() < kMinimumFrame) {
            // With the right edge at 100 and the left one dragged to 90, the frame becomes 80 to
            // 100.
            if (movesLeftEdge)
                n = QRectF(right - kMinimumFrame, n.y(), kMinimumFrame, n.height());
            else
                n.setWidth(kMinimumFrame);
        }
        if (n.height() < kMinimumFrame) {
            if (movesBottomEdge)
                n = QRectF(n.x(), top - kMinimumFrame, n.width(), kMinimumFrame);
            else
                n.setHeight(kMinimumFrame);
        }
    }
    // Moves are not bounded above, and a size raised to the minimum can reach outside again, so
    // every result passes through limited.
    setFrame(limited(n));
}

void OLHotSpotRectangleView::mouseUpAt()
{
    const bool hadMode = m_mouseDragMode != MouseDragMode::none;
    // Cleared before the delegate is called, so the drag is already over for whatever the delegate
    // does. A press and release without movement is reported too, since the press set a mode.
    m_mouseDragMode = MouseDragMode::none;
    if (hadMode)
        if (auto delegate = m_delegate.lock())
            delegate->didEndMoveResizeOperation(this);
}

bool OLHotSpotRectangleView::keyDown(int key, Qt::KeyboardModifiers modifiers, bool repeated)
{
    if (!m_selected)
        return false;
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // A held arrow speeds up: the first press moves by 1, its repeats by 2, 3 and so on up to 10.
    // A fresh press or another key starts again at 1.
    if (arrow && repeated) {
        if (m_acceleration < kMaxAcceleration)
            m_acceleration += 1.0;
    } else {
        m_acceleration = 1.0;
    }
    const double step = m_acceleration;
    const QRectF current = m_frame;
    QRectF f = current;
    if (modifiers & Qt::ShiftModifier) {
        // The top and left edges stay; the step is cut so the frame keeps its minimum.
        switch (key) {
        case Qt::Key_Left:
            f.setWidth(std::max(kMinimumFrame, std::min(f.width(), f.width() - step)));
            break;
        case Qt::Key_Right:
            f.setWidth(f.width() + step);
            break;
        case Qt::Key_Down:
            f = QRectF(f.x(), f.y() - step, f.width(), f.height() + step);
            break;
        case Qt::Key_Up: {
            // Raises the bottom edge by no more than the height above the minimum: a height of 23
            // with a step of 5 is cut by 3. The lower limit of 0 keeps a frame already below the
            // minimum, as on a tiny picture, from growing.
            const double cut = std::max(0.0, std::min(step, f.height() - kMinimumFrame));
            f = QRectF(f.x(), f.y() + cut, f.width(), f.height() - cut);
            break;
        }
        default:
            return false;
        }
    } else {
        switch (key) {
        case Qt::Key_Left:
            f.translate(-step, 0);
            break;
        case Qt::Key_Right:
            f.translate(step, 0);
            break;
        case Qt::Key_Down:
            f.translate(0, -step);
            break;
        case Qt::Key_Up:
            f.translate(0, step);
            break;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // Only asks for the removal; the delegate takes the view away. The key counts as used
            // even without a delegate.
            if (auto delegate = m_delegate.lock())
                delegate->rectangleViewDeleted(this);
            return true;
        default:
            return false;
        }
    }
    // Inside the picture plus its margin; a limit reached keeps the size of before.
    if (f.x() < -kMargin)
        f = QRectF(-kMargin, f.y(), current.width(), f.height());
    if (f.y() < -kMargin)
        f = QRectF(f.x(), -kMargin, f.width(), current.height());
    // On a picture 200 wide, a frame of width 60 moved from x 140 by 10 stops at 145, with its
    // right edge at 205.
    if (f.x() + f.width() > m_imageSize.width() + kMargin)
        f = QRectF(m_imageSize.width() - current.width() + kMargin, f.y(), current.width(), f.height());
    if (f.y() + f.height() > m_imageSize.height() + kMargin)
        f = QRectF(f.x(), m_imageSize.height() - current.height() + kMargin, f.width(), current.height());
    setFrame(f);
    return true;
}

void OLHotSpotRectangleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    painter.setPen(QPen(OLColor::hotspotShapeBorderColor(), 1.0));
    painter.setBrush(OLColor::hotspotShapeFillColor());
    painter.drawRect(area);
    if (!m_selected)
        return;
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(Qt::white);
    const double w = width();
    const double h = height();
    const double half = kHandle / 2;
    // Each handle spans 2.5 to 7.5 from the widget's edges, so its centre lies on a corner of the
    // area drawn above.
    for (const QPointF &corner : {QPointF(half, half), QPointF(half, h - kHandle - half),
                                  QPointF(w - kHandle - half, h - kHandle - half), QPointF(w - kHandle - half, half)})
        painter.drawRect(QRectF(corner, QSizeF(kHandle, kHandle)));
}

// Uses the same corner zones as mouseDownAt; change both together, or the cursor promises a resize
// that the press does not start.
void OLHotSpotRectangleView::updateCursor(const QPointF &point)
{
    if (!m_selected) {
        unsetCursor();
        return;
    }
    const double x = point.x() - m_frame.x();
    const double y = point.y() - m_frame.y();
    const double w = m_frame.width();
    const double h = m_frame.height();
    const bool nearLeft = x <= kCornerReach, nearRight = x >= w - kCornerReach;
    const bool nearBottom = y <= kCornerReach, nearTop = y >= h - kCornerReach;
    if ((nearLeft && nearBottom) || (nearRight && nearTop))
        setCursor(Qt::SizeBDiagCursor);
    else if ((nearLeft && nearTop) || (nearRight && nearBottom))
        setCursor(Qt::SizeFDiagCursor);
    else
        unsetCursor();
}

void OLHotSpotRectangleView::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Has to come before the drag begins, as mouseDraggedTo ignores an unselected view.
    if (!m_selected)
        becomeFirstResponder();
    mouseDownAt(viewPoint(event->position()));
    // QWidget's handler ignores the event, so accepting must come last; otherwise the press would
    // also reach the editor below.
    event->accept();
}

void OLHotSpotRectangleView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = viewPoint(event->position());
    if (event->buttons() & Qt::LeftButton)
        mouseDraggedTo(point);
    else
        updateCursor(point);
    event->accept();
}

void OLHotSpotRectangleView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class still runs after the delegate was told, so a delegate must not delete this
    // view during the call.
    mouseUpAt();
    QWidget::mouseReleaseEvent(event);
    event->accept();
}

void OLHotSpotRectangleView::keyPressEvent(QKeyEvent *event)
{
    if (keyDown(event->key(), event->modifiers(), event->isAutoRepeat()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}
