#pragma once

#include <QColor>
#include <QHeaderView>
#include <QStyledItemDelegate>

class QTableView;

// Column titles drawn as labels over their values: each title takes its column's
// alignment (the header item's text alignment, left when unset) and the same inset as the
// cells that OLTableCellDelegate draws, so a title starts where its values start and never
// touches its column's edge.
class OLTableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    // The inset of every title and cell text from its column's edges.
    static constexpr int kTextPadding = 6;

    explicit OLTableHeaderView(QWidget *parent = nullptr);

    // Gives the table this header and OLTableCellDelegate for its cells.
    static OLTableHeaderView *install(QTableView *table);

    void setSectionBackground(const QColor &color);
    // A line under the titles, separating them from the first row (on by default).
    void setShowsBottomLine(bool shows);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    // Wide enough for the title with its insets.
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QColor m_background;
    bool m_showsBottomLine = true;
};

// A table cell's text inset by OLTableHeaderView::kTextPadding, keeping the style's
// selection and background; for cells that hold text only.
class OLTableCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
