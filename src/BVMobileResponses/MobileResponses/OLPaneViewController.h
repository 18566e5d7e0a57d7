#pragma once

#include <QWidget>

class OLButton;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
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

    // The pane's bold heading.
    static QLabel *makeTitleLabel(const QString &title, QWidget *parent);
    // A pane that asks for one line of text: a bold title, a prompt, the field, then
    // Cancel beside the default action button.
    struct TextEntryPane {
        QLineEdit *field = nullptr;
        QPushButton *cancelButton = nullptr;
        QPushButton *actionButton = nullptr;
    };
    TextEntryPane buildTextEntryPane(const QString &title, const QString &prompt, const QString &fieldName, int fieldMinimumWidth,
                                     const QString &actionTitle, const QString &actionName);

    void showEvent(QShowEvent *event) override;

private:
    bool m_loaded = false;
};
