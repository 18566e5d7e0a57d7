#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// A button's state: off, on, or mixed (neither).
enum class OLControlStateValue { off = 0, on = 1, mixed = -1 };

// Where a button cell places its image relative to its title.
enum class OLCellImagePosition { noImage, imageOnly, imageLeft, imageRight, imageBelow, imageAbove, imageOverlaps };

// The plain button cell that the themed cells build on: the title, image, font,
// alignment, state and enabled flag that a control draws from, and the hooks the
// hosting control calls on pointer and press events. Main thread only.
class OLButtonCell {
public:
    OLButtonCell() = default;
    explicit OLButtonCell(const QString &title) : m_title(title) {}
    explicit OLButtonCell(const QImage &image) : m_image(image) {}
    virtual ~OLButtonCell() = default;
    OLButtonCell(const OLButtonCell &) = delete;
    OLButtonCell &operator=(const OLButtonCell &) = delete;

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    bool hasImage() const { return !m_image.isNull(); }
    // The cell's own font; none means the cell's drawing picks its default.
    std::optional<QFont> font() const { return m_font; }
    void setFont(const std::optional<QFont> &font) { m_font = font; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    OLControlStateValue state() const { return m_state; }
    void setState(OLControlStateValue state) { m_state = state; }
    bool allowsMixedState() const { return m_allowsMixedState; }
    void setAllowsMixedState(bool allows) { m_allowsMixedState = allows; }
    OLCellImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(OLCellImagePosition position) { m_imagePosition = position; }
    // The cell's background colour (none: not set).
    std::optional<QColor> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const std::optional<QColor> &color) { m_backgroundColor = color; }
    // Asks the hosting control for enter and exit events.
    bool showsBorderOnlyWhileMouseInside() const { return m_showsBorderOnlyWhileMouseInside; }
    void setShowsBorderOnlyWhileMouseInside(bool shows) { m_showsBorderOnlyWhileMouseInside = shows; }
    bool isHighlighted() const { return m_highlighted; }

    QWidget *controlView() const { return m_controlView; }
    virtual void setControlView(QWidget *view) { m_controlView = view; }

    // Draws the whole cell into frame.
    virtual void draw(QPainter &painter, const QRectF &frame);
    virtual void mouseEntered() {}
    virtual void mouseExited() {}
    // Called with true when the button is pressed and false when it is released.
    virtual void highlight(bool flag, const QRectF &frame);
    // The state a click moves to: on, off, then mixed when allowed, then on again.
    virtual void setNextState();

private:
    QString m_title;
    QImage m_image;
    std::optional<QFont> m_font;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    bool m_enabled = true;
    OLControlStateValue m_state = OLControlStateValue::off;
    bool m_allowsMixedState = false;
    OLCellImagePosition m_imagePosition = OLCellImagePosition::noImage;
    std::optional<QColor> m_backgroundColor;
    bool m_showsBorderOnlyWhileMouseInside = false;
    bool m_highlighted = false;
    QPointer<QWidget> m_controlView;
};
