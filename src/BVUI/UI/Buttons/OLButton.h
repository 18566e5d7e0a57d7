#pragma once

#include "BVUI/UI/Buttons/OLButtonCell.h"

#include <QPushButton>

#include <memory>

// The push button that hosts a themed cell: it hands the cell its enter, exit and
// press events and lets it draw the whole button. Its size hint is 15 points wider
// than the platform's.
class OLButton : public QPushButton {
    Q_OBJECT
public:
    explicit OLButton(QWidget *parent = nullptr);
    explicit OLButton(std::shared_ptr<OLButtonCell> cell, QWidget *parent = nullptr);
    ~OLButton() override;

    // A button drawn by a theme cell with the title in the cell's font; a secondary one
    // draws no fill, only its title in the theme colour.
    static OLButton *themed(const QString &title, QWidget *parent = nullptr, bool secondary = false);

    std::shared_ptr<OLButtonCell> cell() const { return m_cell; }
    void setCell(std::shared_ptr<OLButtonCell> cell);

    QSize sizeHint() const override;
    // The platform's size hint, before the extra width.
    QSize platformSizeHint() const { return QPushButton::sizeHint(); }

    // Draws the button the way it paints itself, into an image of its size.
    QImage renderImage();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void nextCheckState() override;
    void changeEvent(QEvent *event) override;

private:
    void syncCell();

    std::shared_ptr<OLButtonCell> m_cell;
};
