#pragma once

#include <QLabel>
#include <QPointer>
#include "BVUI/UI/Views/OLSpinningIndicator.h"
#include <QWidget>

// The sign-in window's progress pane: a line of text over a spinning indicator.
class OLSignInProgressViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLSignInProgressViewController(QWidget *parent = nullptr);

    QLabel *progressText() const { return m_progressText; }
    OLSpinningIndicator *progressIndicator() const { return m_progressIndicator; }

    // The indicator spins exactly while there is a text.
    void setProgressText(const QString &text);
    bool isAnimating() const;

private:
    void viewDidLoad();

    QPointer<QLabel> m_progressText;
    QPointer<OLSpinningIndicator> m_progressIndicator;
};
