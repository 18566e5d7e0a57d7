/*
 * Paints a column title as a widget and reports a size that fits it. The constructor makes the
 * widget's font bold, and both sizeHint() and paintEvent() measure with that font, so layout and
 * drawing agree. When painting, the wrapped title is measured first and titleDrawingRect() then
 * places it.
 */
#include "BVSettings/Settings/UI/OLReceiverTableHeaderCell.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal kTitleInset = 8.0;
}

OLReceiverTableHeaderCell::OLReceiverTableHeaderCell(const QString &title, QWidget *parent) : QWidget(parent), m_title(title)
{
    // A column title is a label over its rows: their size, in bold.
    QFont titleFont = font();
    titleFont.setBold(true);
    setFont(titleFont);
}

QSize OLReceiverTableHeaderCell::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up so that no fraction of the title is cut: an advance of 50.2 plus two insets of 8
    // is 66.2, which becomes 67.
    return {int(std::ceil(metrics.horizontalAdvance(m_title) + 2 * kTitleInset)), int(std::ceil(metrics.height() + 10))};
}

QSize OLReceiverTableHeaderCell::minimumSizeHint() const { return sizeHint(); }

void OLReceiverTableHeaderCell::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QRectF OLReceiverTableHeaderCell::titleDrawingRect(const QRectF &titleRect, const QSizeF &measured, Qt::Alignment alignment)
{
    // The rectangle is shifted, not narrowed. In a cell 30 high, a title 16 high starts at y = 7;
    // that centres it only because the text is drawn with AlignTop.
    const qreal x = (alignment & Qt::AlignRight) ? titleRect.x() - kTitleInset : titleRect.x() + kTitleInset;
    const qreal y = (titleRect.height() - measured.height()) / 2.0;
    return QRectF(x, y, titleRect.width(), titleRect.height());
}

void OLReceiverTableHeaderCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF frame = rect();
    painter.fillRect(frame, OLColor::customGray1());
    const QFontMetricsF metrics(font());
    // Only the height of this result is used. A cell narrower than the inset is measured with
    // width 0, not a negative one.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max<qreal>(0, frame.width() - kTitleInset), frame.height()),
                                               Qt::TextWordWrap, m_title);
    painter.setPen(OLColor::customTextColor());
    painter.drawText(titleDrawingRect(frame, bounds.size(), m_alignment),
                     int((m_alignment & Qt::AlignHorizontal_Mask)) | Qt::AlignTop | Qt::TextWordWrap, m_title);
}
