#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

// The base of the system's modal dialogs: its window sits at the modal-dialog
// level, runs in an application-modal session, and closing it ends the session.
class OLModalWindowController : public QObject {
    Q_OBJECT
public:
    // Takes ownership of the window (which must have no parent); a null window
    // makes a controller without a window.
    explicit OLModalWindowController(std::unique_ptr<QWidget> window = nullptr);
    ~OLModalWindowController() override;

    QWidget *window() const { return m_window.get(); }
    // Shows the window modally and returns when its session ends (false at once
    // without a window).
    bool runModal();

    // Called once the window is in place; sets its level.
    virtual void windowDidLoad();
    // The window is closing: ends the modal session.
    virtual void windowWillClose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<QWidget> m_window;
    bool m_running = false;
};
