#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class OLToolbarViewController;
class QMainWindow;
class QWidget;

// The toolbar window's controller: its window carries the toolbar and the application
// menu (About, Preferences, Quit; Help), and closing it ends any text editing and asks
// the application to terminate.
class OLMainWindowController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QWidget *window READ window CONSTANT)
public:
    OLMainWindowController();
    ~OLMainWindowController() override;

    QWidget *window() const;
    OLToolbarViewController *contentViewController() const { return m_content; }

    void windowDidLoad();
    bool windowShouldClose();
    // Shows the window, makes it key and orders it front.
    void showWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<QMainWindow> m_window;
    QPointer<OLToolbarViewController> m_content;
};
