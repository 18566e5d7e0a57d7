#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

// A window and the controller of its content: the window is made around the
// content view controller (a widget) and owned here. Main thread only.
class OLWindowController : public QObject {
    Q_OBJECT
public:
    // Takes ownership of content (which must have no parent) and puts it into a new
    // window, edge to edge; a null content gives an empty window.
    explicit OLWindowController(QWidget *content, QObject *parent = nullptr);
    ~OLWindowController() override;

    QWidget *window() const { return m_window.get(); }
    QWidget *contentViewController() const { return m_content; }

    // Shows the window (again), in front, and makes it the active window.
    void showWindow();
    void close();

private:
    std::unique_ptr<QWidget> m_window;
    QPointer<QWidget> m_content;
};
