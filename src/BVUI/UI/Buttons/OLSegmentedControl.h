#pragma once

#include "BVUI/UI/Buttons/OLCustomSegmentedCell.h"

#include <QWidget>

#include <memory>

// A segmented control drawn by its segmented cell; a click selects the segment
// under the pointer and reports it.
class OLSegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit OLSegmentedControl(QWidget *parent = nullptr);

    OLCustomSegmentedCell &cell() { return *m_cell; }
    const OLCustomSegmentedCell &cell() const { return *m_cell; }
    // The segment under a point of the control, -1 outside every segment.
    int segmentAt(const QPointF &point) const;
    QSize sizeHint() const override;

signals:
    void segmentSelected(int segment);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::unique_ptr<OLCustomSegmentedCell> m_cell;
};
