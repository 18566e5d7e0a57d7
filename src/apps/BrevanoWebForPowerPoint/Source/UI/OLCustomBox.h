#pragma once

#include <QGroupBox>
#include <QLineF>
#include <QRectF>

class QPainter;

// A group box drawn as a small centred caption over a soft separator, with an etched
// dotted line down its right edge; the platform's frame is not drawn. The caption is
// the box's title. Geometry is in widget coordinates (y grows downwards).
class OLCustomBox : public QGroupBox {
    Q_OBJECT
public:
    explicit OLCustomBox(QWidget *parent = nullptr);
    explicit OLCustomBox(const QString &title, QWidget *parent = nullptr);

    // The caption's 12-point band along the top, 8 in from the left and 2 short of the right.
    static QRectF captionRect(const QRectF &bounds);
    // The 1-point separator under the caption, running 20 past the caption at each end.
    static QRectF separatorRect(const QRectF &bounds);
    // The dotted edge: half a point inside the right edge, from 5 below the top to 5 above the bottom.
    static QLineF edgeLine(const QRectF &bounds);
    // The caption's font: the platform's font at the mini-control size.
    static QFont captionFont();

    void draw(QPainter &painter, const QRectF &bounds) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
