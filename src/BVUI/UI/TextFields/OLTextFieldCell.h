#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// A text field's look: a box in its own background and border colours, the text
// laid out with generous insets and centred vertically; no placeholder is drawn.
class OLTextFieldCell {
public:
    OLTextFieldCell();
    explicit OLTextFieldCell(const QString &text);
    virtual ~OLTextFieldCell() = default;
    OLTextFieldCell(const OLTextFieldCell &) = delete;
    OLTextFieldCell &operator=(const OLTextFieldCell &) = delete;

    QColor textBackgroundColor() const { return m_textBackgroundColor; }
    void setTextBackgroundColor(const QColor &color) { m_textBackgroundColor = color; }
    QColor textBorderColor() const { return m_textBorderColor; }
    void setTextBorderColor(const QColor &color) { m_textBorderColor = color; }

    QString stringValue() const { return m_stringValue; }
    void setStringValue(const QString &value) { m_stringValue = value; }
    QString placeholderString() const { return m_placeholderString; }
    void setPlaceholderString(const QString &value) { m_placeholderString = value; }
    QFont font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }
    // The text colour; unset means the platform's text colour.
    std::optional<QColor> textColor() const { return m_textColor; }
    void setTextColor(const std::optional<QColor> &color) { m_textColor = color; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

    // The rectangle the text is laid out in: the frame less the class's insets.
    virtual QRectF textFrame(const QRectF &frame) const;
    // The base size within bounds 15 narrower and 500 high, plus 15 each way.
    QSizeF cellSize(const QRectF &bounds) const;
    // The text's own size laid out within the rectangle's width.
    QSizeF baseCellSize(const QRectF &bounds) const;
    // The box: the frame less 4 on the left and right and 2 at top and bottom.
    static QRectF boxRect(const QRectF &frame);
    // Where draw puts the text.
    QRectF textDrawRect(const QRectF &frame) const;

    virtual void draw(QPainter &painter, const QRectF &frame);

protected:
    void setColors(const QColor &background, const QColor &border, const std::optional<QColor> &text);

private:
    QColor m_textBackgroundColor = Qt::transparent;
    QColor m_textBorderColor = Qt::transparent;
    QString m_stringValue;
    QString m_placeholderString;
    QFont m_font;
    std::optional<QColor> m_textColor;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
