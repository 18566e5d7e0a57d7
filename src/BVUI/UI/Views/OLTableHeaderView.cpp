/*
 * Draws header titles and cell texts at one shared inset so that columns line up. install pairs
 * the header with the cell delegate; using one without the other loses the alignment. Both draw
 * their text themselves, elided to the column width less the padding on each side, and both widen
 * their size hints to leave room for it. The header fills its own background, while the delegate
 * leaves everything but the text to the style.
 */
#include "BVUI/UI/Views/OLTableHeaderView.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTableView>

namespace {
// The inset the style already gives a cell's text, which the delegate tops up.
int styleTextMargin(const QWidget *widget)
{
    const QStyle *style = widget ? widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}
} // namespace

OLTableHeaderView::OLTableHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent), m_background(Qt::white)
{
    // A header is a label over its rows: the rows' size, in bold.
    QFont font = this->font();
    font.setBold(true);
    setFont(font);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHighlightSections(false);
    setSectionsClickable(false);
}

OLTableHeaderView *OLTableHeaderView::install(QTableView *table)
{
    auto *header = new OLTableHeaderView(table);
    // The constructor emboldened the header's own default font; this replaces it with the table's
    // font, so titles match the rows in size.
    QFont font = table->font();
    font.setBold(true);
    header->setFont(font);
    table->setHorizontalHeader(header);
    // A view does not take ownership of its delegate, so the table is made its parent and deletes
    // it.
    table->setItemDelegate(new OLTableCellDelegate(table));
    return header;
}

void OLTableHeaderView::setSectionBackground(const QColor &color)
{
    m_background = color;
    // Sections are painted on the viewport, so that is the widget to repaint.
    viewport()->update();
}

void OLTableHeaderView::setShowsBottomLine(bool shows)
{
    m_showsBottomLine = shows;
    viewport()->update();
}

void OLTableHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The painter goes on to the other sections, so the font and pen set here must not leak out.
    painter->save();
    painter->fillRect(rect, m_background);
    if (m_showsBottomLine) {
        painter->setPen(OLColor::defaultBorder());
        // The line lies on the section's last pixel row, inside its rectangle, and neighbouring
        // sections join it into one rule.
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    painter->setFont(font());
    painter->setPen(isEnabled() ? OLColor::customTextColor() : palette().color(QPalette::Disabled, QPalette::Text));
    const QVariant title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole) : QVariant();
    const QVariant alignment = model() ? model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole) : QVariant();
    // A model that gives no alignment returns an invalid value, which as a number would be 0; the
    // header's default is used instead.
    const Qt::Alignment align = alignment.isValid() ? Qt::Alignment(alignment.toInt()) : defaultAlignment();
    // A section 100 wide leaves 88 for the title.
    const QRect textRect = rect.adjusted(kTextPadding, 0, -kTextPadding, 0);
    painter->drawText(textRect, int(align),
                      QFontMetrics(font()).elidedText(title.toString(), Qt::ElideRight, textRect.width()));
    painter->restore();
}

QSize OLTableHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    const QSize base = QHeaderView::sectionSizeFromContents(logicalIndex);
    const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    // A title 50 wide asks for 50 + 12 = 62; the base width wins when it is larger, as it may hold
    // more than the text.
    const int wide = QFontMetrics(font()).horizontalAdvance(title) + 2 * kTextPadding;
    return {std::max(base.width(), wide), base.height()};
}

void OLTableCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // With its text emptied, the option makes the style draw the background, selection and any
    // other parts but no text. The saved text is then drawn on top, so this order matters.
    opt.text.clear();
    const QWidget *widget = opt.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (text.isEmpty())
        return;
    // Disabled is tested first and so wins over inactive: a disabled cell in an inactive window
    // takes the disabled colours.
    QPalette::ColorGroup group = QPalette::Normal;
    if (!(opt.state & QStyle::State_Enabled))
        group = QPalette::Disabled;
    else if (!(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    // Selected text needs the highlight's contrasting colour, since the style has already painted
    // the selection beneath it.
    const QPalette::ColorRole role = (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    const QRect textRect = opt.rect.adjusted(OLTableHeaderView::kTextPadding, 0, -OLTableHeaderView::kTextPadding, 0);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, role));
    painter->drawText(textRect, int(opt.displayAlignment),
                      QFontMetrics(opt.font).elidedText(text, opt.textElideMode, textRect.width()));
    painter->restore();
}

QSize OLTableCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The base hint already includes the style's own margin, so only the shortfall is added. A
    // focus frame margin of 2 gives 3 a side, and 2 * (6 - 3) = 6 is added; a style margin of 6 or
    // more adds nothing.
    size.rwidth() += 2 * std::max(0, OLTableHeaderView::kTextPadding - styleTextMargin(option.widget));
    return size;
}
