#pragma once

#include <QWidget>

// The page shown while no question slide is selected.
class OLEmptyTaskPaneViewController : public QWidget {
public:
    explicit OLEmptyTaskPaneViewController(QWidget *parent = nullptr);
};
