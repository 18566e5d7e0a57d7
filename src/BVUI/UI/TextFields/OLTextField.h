#pragma once

#include "BVUI/UI/TextFields/OLTextFieldCell.h"

#include <QLineEdit>

#include <memory>

// An editable one-line field drawn in its text-field cell's look: the cell's box
// behind the text, the cell's insets around it and the cell's text colour.
class OLTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit OLTextField(std::shared_ptr<OLTextFieldCell> cell, QWidget *parent = nullptr);

    std::shared_ptr<OLTextFieldCell> cell() const { return m_cell; }
    // Takes the cell's colours and insets again after they changed.
    void applyCell();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<OLTextFieldCell> m_cell;
};
