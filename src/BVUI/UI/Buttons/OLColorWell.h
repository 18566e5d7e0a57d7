#pragma once

#include <QAbstractButton>
#include <QColor>

// A colour well: a framed swatch of its colour. A click opens the colour panel on the
// well's colour; a colour picked there becomes the well's and is reported through
// colorChanged (a colour set from code is not reported).
class OLColorWell : public QAbstractButton {
    Q_OBJECT
public:
    explicit OLColorWell(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // Opens the colour panel (application-modal) and returns once it closed.
    void activate();

    QSize sizeHint() const override { return {44, 24}; }
    QSize minimumSizeHint() const override { return {24, 18}; }

signals:
    void colorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::white;
};
