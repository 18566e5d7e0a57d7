#pragma once

#include <QRectF>
#include <QSizeF>
#include <QWidget>

// A column title of the receiver list: filled in the theme's light grey, the title
// inset 8 points from the side it is aligned to and centred vertically.
class OLReceiverTableHeaderCell : public QWidget {
    Q_OBJECT
public:
    explicit OLReceiverTableHeaderCell(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // Where the title is drawn in a cell of the frame, for a title of the measured size.
    static QRectF titleDrawingRect(const QRectF &titleRect, const QSizeF &measured, Qt::Alignment alignment);

    // Tall enough for the title with some air, wide enough for it and its inset.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
