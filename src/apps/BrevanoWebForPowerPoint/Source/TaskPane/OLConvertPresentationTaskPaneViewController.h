#pragma once

#include <QWidget>

class OLButton;
class QAbstractButton;

// The page shown while no question slide is selected in a presentation made with the
// earlier beta web add-in: it offers to turn the presentation's beta polling slides
// into current ones.
class OLConvertPresentationTaskPaneViewController : public QWidget {
public:
    explicit OLConvertPresentationTaskPaneViewController(QWidget *parent = nullptr);

    OLButton *convertButton() const { return m_convertButton; }
    // The convert button: converts the beta slides behind the progress window, which
    // the conversion closes when every slide is rewritten.
    void buttonClicked(QAbstractButton *sender);

private:
    OLButton *m_convertButton = nullptr;
};
