/*
 * Lays out and draws a row of text segments. Labels, widths and enabled flags sit in parallel
 * vectors that only setSegmentCount() resizes, so it has to run before the per-segment setters,
 * which ignore an unknown index. draw() asks segmentFrame() for each segment's place and passes it
 * to drawSegment().
 */
#include "BVUI/UI/Buttons/OLCustomSegmentedCell.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLCellDrawing.h"

#include <QPainter>

OLCustomSegmentedCell::OLCustomSegmentedCell() { m_controlTint = kClearControlTint; }

// Segments that remain keep their values, and added ones start enabled, unlabelled and without a
// fixed width. A selection beyond the new end is cleared; a negative count acts as 0.
void OLCustomSegmentedCell::setSegmentCount(int count)
{
    m_labels.resize(qMax(0, count));
    m_widths.resize(qMax(0, count));
    m_enabled.resize(qMax(0, count), true);
    if (m_selectedSegment >= segmentCount())
        m_selectedSegment = -1;
}

QString OLCustomSegmentedCell::label(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? m_labels.at(segment) : QString();
}

void OLCustomSegmentedCell::setLabel(const QString &label, int segment)
{
    if (segment >= 0 && segment < segmentCount())
        m_labels[segment] = label;
}

// An index out of range clears the selection. The enabled flag is not consulted, so code can
// select a disabled segment.
void OLCustomSegmentedCell::setSelectedSegment(int segment)
{
    m_selectedSegment = segment >= 0 && segment < segmentCount() ? segment : -1;
}

std::optional<qreal> OLCustomSegmentedCell::width(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? m_widths.at(segment) : std::nullopt;
}

void OLCustomSegmentedCell::setWidth(const std::optional<qreal> &width, int segment)
{
    // Negative widths become 0, which hides the segment, while no width puts it back among those
    // that share the rest.
    if (segment >= 0 && segment < segmentCount())
        m_widths[segment] = width ? std::optional<qreal>(qMax<qreal>(0, *width)) : std::nullopt;
}

bool OLCustomSegmentedCell::isEnabled(int segment) const
{
    return segment >= 0 && segment < segmentCount() && m_enabled.at(segment);
}

void OLCustomSegmentedCell::setEnabled(bool enabled, int segment)
{
    if (segment >= 0 && segment < segmentCount())
        m_enabled[segment] = enabled;
}

QRectF OLCustomSegmentedCell::segmentFrame(int segment, const QRectF &frame) const
{
    if (segment < 0 || segment >= segmentCount())
        return {};
    qreal fixed = 0;
    int shared = 0;
    for (const auto &w : m_widths) {
        if (w)
            fixed += *w;
        else
            ++shared;
    }
    // In a frame 300 wide with widths 60, none and none, each open segment gets 120 and the last
    // one starts at 180. When the fixed widths exceed the frame, the open ones get 0 and the fixed
    // ones run past its edge.
    const qreal sharedWidth = shared > 0 ? qMax<qreal>(0, frame.width() - fixed) / shared : 0;
    qreal x = frame.x();
    for (int i = 0; i < segment; ++i)
        x += m_widths.at(i).value_or(sharedWidth);
    return {x, frame.y(), m_widths.at(segment).value_or(sharedWidth), frame.height()};
}

void OLCustomSegmentedCell::draw(QPainter &painter, const QRectF &frame)
{
    for (int i = 0; i < segmentCount(); ++i)
        drawSegment(i, segmentFrame(i, frame), painter);
}

void OLCustomSegmentedCell::drawSegment(int segment, const QRectF &frame, QPainter &painter)
{
    const qreal x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    if (w <= 0)
        return; // a segment without room draws nothing, not even its selection bar
    QColor labelColor = OLColor::customTextColor();
    if (isSelected(segment)) {
        painter.fillRect(QRectF(x, y + h - 3, w, 3), OLColor::accent1());
        labelColor = OLColor::accent1();
    }
    const QString text = label(segment);
    if (text.isEmpty())
        return;
    const QFont font = m_font.value_or(OLCellDrawing::bodyFont());
    // Measured in the same widened box the label is drawn in, so both wrap at the same words.
    const qreal t = OLCellDrawing::measureText(text, font, QSizeF(w + 4, 1e6), Qt::AlignHCenter).height();
    // The box reaches 2 past the segment on either side. With h 30 and t 16 the text starts at y +
    // 8, one below the exact centre.
    OLCellDrawing::drawText(painter, QRectF(x - 2, y + (h + 4 - t) / 2 - 1, w + 4, t), text, font, labelColor, Qt::AlignHCenter);
}
