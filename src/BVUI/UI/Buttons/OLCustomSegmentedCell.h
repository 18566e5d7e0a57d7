#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QVector>

#include <optional>

class QPainter;

// Segments drawn as plain centred labels; the selected one in the accent colour
// over an accent bar along its bottom edge. No bezel, no segment images.
class OLCustomSegmentedCell {
public:
    // The platform's clear control tint, which the cell sets at creation.
    static constexpr int kClearControlTint = 7;

    OLCustomSegmentedCell();
    virtual ~OLCustomSegmentedCell() = default;

    int segmentCount() const { return int(m_labels.size()); }
    void setSegmentCount(int count);
    // The label of the segment; empty for an unknown segment or one without a label.
    QString label(int segment) const;
    void setLabel(const QString &label, int segment);
    // -1 when none is selected.
    int selectedSegment() const { return m_selectedSegment; }
    void setSelectedSegment(int segment);
    bool isSelected(int segment) const { return segment >= 0 && segment == m_selectedSegment; }
    std::optional<QFont> font() const { return m_font; }
    void setFont(const std::optional<QFont> &font) { m_font = font; }
    int controlTint() const { return m_controlTint; }
    void setControlTint(int tint) { m_controlTint = tint; }

    // A segment's fixed width; none (the default) shares what the fixed ones leave.
    // A width of 0 makes the segment take no room at all.
    std::optional<qreal> width(int segment) const;
    void setWidth(const std::optional<qreal> &width, int segment);
    // A disabled segment cannot be chosen by a click; all are enabled at first.
    bool isEnabled(int segment) const;
    void setEnabled(bool enabled, int segment);

    // Fixed-width segments take their width; the others share the rest equally.
    QRectF segmentFrame(int segment, const QRectF &frame) const;
    // The interior only: each segment in its frame.
    virtual void draw(QPainter &painter, const QRectF &frame);
    virtual void drawSegment(int segment, const QRectF &frame, QPainter &painter);

private:
    QVector<QString> m_labels;
    QVector<std::optional<qreal>> m_widths;
    QVector<bool> m_enabled;
    int m_selectedSegment = -1;
    std::optional<QFont> m_font;
    int m_controlTint = 0;
};
