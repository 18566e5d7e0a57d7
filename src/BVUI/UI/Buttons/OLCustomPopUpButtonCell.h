#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The pop-up button's title, drawn in `titleColor` and moved in from the frame's
// edge; without a title colour the platform's title drawing is left as it is.
class OLCustomPopUpButtonCell {
public:
    explicit OLCustomPopUpButtonCell(const QString &title = {}, bool pullsDown = false);
    virtual ~OLCustomPopUpButtonCell() = default;

    std::optional<QColor> titleColor() const { return m_titleColor; }
    void setTitleColor(const std::optional<QColor> &color) { m_titleColor = color; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    bool pullsDown() const { return m_pullsDown; }
    // The current title's attributes: font and colour (the platform's text colour
    // unless set).
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont &font) { m_titleFont = font; }
    QColor titleForeground() const { return m_titleForeground; }
    void setTitleForeground(const QColor &color) { m_titleForeground = color; }

    // The frame and colour in which drawTitle draws the title.
    QRectF titleFrame(const QRectF &frame) const;
    QColor drawnTitleColor() const;

    virtual void drawTitle(QPainter &painter, const QRectF &frame);

private:
    std::optional<QColor> m_titleColor;
    QString m_title;
    bool m_pullsDown = false;
    QFont m_titleFont;
    QColor m_titleForeground;
};
