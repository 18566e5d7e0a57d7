#pragma once

#include <QWidget>

// A pane of the Redoziv with a 4-point grey strip along its top edge.
class OLRedozivPanelView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripHeight = 4;

    explicit OLRedozivPanelView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
