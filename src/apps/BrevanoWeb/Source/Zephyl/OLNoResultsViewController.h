#pragma once

#include <QWidget>

// What the chart pane shows while there is nothing to chart.
class OLNoResultsViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLNoResultsViewController(QWidget *parent = nullptr);
};
