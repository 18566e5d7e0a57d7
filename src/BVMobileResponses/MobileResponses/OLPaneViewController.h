#pragma once

#include <QWidget>

class OLButton;
class QAbstractButton;
class QShowEvent;

// A view controller of the session window: a widget whose loading steps run once,
// before it is first shown or embedded, and whose appearance steps run each time it
// comes on screen. Main thread only.
class OLPaneViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLPaneViewController(QWidget *parent = nullptr);

    bool isViewLoaded() const { return m_loaded; }
    // Runs viewDidLoad() the first time.
    void loadViewIfNeeded();

protected:
    virtual void viewDidLoad();
    virtual void viewWillAppear();
    virtual void viewDidAppear();

    // The panes' shared look: the pane's background colour, and a secondary button
    // that draws its title only.
    void applyPaneBackground();
    static void makeSecondaryButton(QAbstractButton *button);
    // A themed push button sized for the title the cell draws.
    static OLButton *makeButton(const QString &title, QWidget *parent);

    void showEvent(QShowEvent *event) override;

private:
    bool m_loaded = false;
};
