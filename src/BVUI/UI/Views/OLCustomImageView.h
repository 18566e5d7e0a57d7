#pragma once

#include <QLabel>

// An image view by which its window can be dragged.
class OLCustomImageView : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    bool mouseDownCanMoveWindow() const { return true; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
