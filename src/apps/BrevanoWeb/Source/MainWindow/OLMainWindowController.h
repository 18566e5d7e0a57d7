#pragma once

#include <QObject>
#include "Dashboard/OLDashboardViewController.h"

#include <QPointer>

#include <memory>

class QMainWindow;

// The dashboard window's controller: its window carries the menu bar and the
// dashboard, and closing it asks the application to terminate.
class OLMainWindowController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QWidget *window READ window)
    Q_PROPERTY(QObject *contentViewController READ contentViewControllerObject)
public:
    OLMainWindowController();
    ~OLMainWindowController() override;

    QWidget *window() const;
    QMainWindow *mainWindow() const { return m_window.get(); }
    OLDashboardViewController *contentViewController() const { return m_content; }
    // Drops the content (as when the scene has none); tests only.
    void setContentViewController(OLDashboardViewController *content);

    void windowDidLoad();
    void windowWillClose();
    // Shows the window, makes it key and orders it front.
    void showWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QObject *contentViewControllerObject() const;

    std::unique_ptr<QMainWindow> m_window;
    QPointer<OLDashboardViewController> m_content;
};
