#pragma once

#include <gtest/gtest.h>

#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QRect>
#include <QTableView>

// Where something is drawn inside an area of a render: the bounds of the pixels that stand
// apart from the area's own background (its most common colour). Empty when nothing is.
// Lets a render test check a text's place without comparing pictures.
inline QRect renderInkBounds(const QImage &render, const QRect &area)
{
    const QImage image = render.convertToFormat(QImage::Format_ARGB32);
    const QRect inside = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    const auto apart = [background](QRgb pixel) {
        return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
                   std::abs(qBlue(pixel) - qBlue(background)) >
               120;
    };
    QRect ink;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (apart(image.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Each column's title, in a render of `origin` (the table or a window holding it), sits
// inside its column clear of both edges and stands as the column's first value does: same
// start when left-aligned, same centre when centred.
inline void expectTitlesAlignedAsTheirValues(QTableView *table, QWidget *origin, const QImage &render)
{
    QHeaderView *header = table->horizontalHeader();
    const QAbstractItemModel *model = table->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        SCOPED_TRACE(column);
        const QRect section(header->mapTo(origin, QPoint(header->sectionViewportPosition(column), 0)),
                            QSize(header->sectionSize(column), header->height()));
        const QRect cellRect = table->visualRect(model->index(0, column));
        const QRect cell(table->viewport()->mapTo(origin, cellRect.topLeft()), cellRect.size());
        const QRect title = renderInkBounds(render, section.adjusted(1, 1, -1, -2));
        const QRect value = renderInkBounds(render, cell.adjusted(1, 1, -1, -1));
        if (title.isEmpty() || value.isEmpty())
            continue; // an untitled or empty column
        EXPECT_GE(title.left() - section.left(), 4) << "the title touches its column's left edge";
        EXPECT_GE(section.right() - title.right(), 4) << "the title touches its column's right edge";
        const auto alignment = Qt::Alignment(model->index(0, column).data(Qt::TextAlignmentRole).toInt());
        if (alignment & Qt::AlignHCenter)
            EXPECT_LE(std::abs(title.center().x() - value.center().x()), 1) << "the title is not centred over its values";
        else
            EXPECT_LE(std::abs(title.left() - value.left()), 1) << "the title does not start where its values start";
    }
}
