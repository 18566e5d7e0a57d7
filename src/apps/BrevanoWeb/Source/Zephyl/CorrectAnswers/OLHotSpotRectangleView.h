#pragma once

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>

#include <memory>

class OLHotSpotRectangleView;

class OLHotSpotRectangleViewDelegate {
public:
    virtual ~OLHotSpotRectangleViewDelegate() = default;
    virtual void rectangleViewDeleted(OLHotSpotRectangleView *view) = 0;
    virtual void didEndMoveResizeOperation(OLHotSpotRectangleView *view) = 0;
};

enum class MouseDragMode { none, move, resizeTopRight, resizeBottomRight, resizeTopLeft, resizeBottomLeft };

// One correct area over the picture. The frame is kept with its origin at the bottom
// left of the editor (y up) and is the area grown by kMargin on every side; the
// widget's geometry follows it. The frame never leaves the picture plus its margin and
// never gets smaller than kMinimumFrame, whatever the mouse or keyboard asks for.
class OLHotSpotRectangleView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMargin = 5.0;
    // An area of at least 10 points each way: never empty, never too small to grab.
    static constexpr double kMinimumFrame = 20.0;

    // rect: the area, origin at the picture's top left, y down.
    OLHotSpotRectangleView(const QRectF &rect, const QSizeF &imageSize, QWidget *parent = nullptr);

    std::weak_ptr<OLHotSpotRectangleViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(const std::weak_ptr<OLHotSpotRectangleViewDelegate> &delegate) { m_delegate = delegate; }
    QSizeF imageSize() const { return m_imageSize; }
    QPointF firstMouseDownPoint() const { return m_firstMouseDownPoint; }
    bool selected() const { return m_selected; }
    MouseDragMode mouseDragMode() const { return m_mouseDragMode; }
    double acceleration() const { return m_acceleration; }

    // The area as stored until the presenter changes this rectangle, then the area of
    // the current frame.
    QRectF hotspotRect() const;
    bool changed() const { return !m_storedRect.has_value(); }
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);

    // Selects and raises the view and gives it the keyboard.
    void becomeFirstResponder();
    void resignFirstResponder();

    // The event steps in the editor's coordinates (origin bottom left); the Qt events
    // call them.
    void mouseDownAt(const QPointF &point);
    void mouseDraggedTo(const QPointF &point);
    void mouseUpAt();
    // key: Qt key; repeated: an auto-repeat event. Answers whether the key was used.
    bool keyDown(int key, Qt::KeyboardModifiers modifiers, bool repeated);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QPointF viewPoint(const QPointF &widgetPoint) const;
    QRectF limited(QRectF frame) const;
    void moveToFront();
    void updateCursor(const QPointF &viewPoint);

    std::weak_ptr<OLHotSpotRectangleViewDelegate> m_delegate;
    QSizeF m_imageSize;
    QPointF m_firstMouseDownPoint;
    bool m_selected = false;
    MouseDragMode m_mouseDragMode = MouseDragMode::none;
    double m_acceleration = 1.0;
    QRectF m_frame;
    // The area it was made with, while the frame only shows it within the picture.
    std::optional<QRectF> m_storedRect;
};
