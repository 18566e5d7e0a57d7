#pragma once

#include <QWidget>

// A view whose origin is at its top left. Every Qt widget already lays out that way;
// the class stays so that the Redoziv's panes keep their names.
class OLFlippedView : public QWidget {
    Q_OBJECT
public:
    explicit OLFlippedView(QWidget *parent = nullptr) : QWidget(parent) {}
    bool isFlipped() const { return true; }
};
