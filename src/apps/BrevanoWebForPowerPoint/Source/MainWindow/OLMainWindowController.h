#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class OLWindowController;
class QLabel;
class QPushButton;
class QWidget;

// The toolbar window's controller: its window carries the toolbar, and closing it
// ends any text editing and asks the application to terminate. Until the toolbar is
// built, its content is a small strip with the signed-in user and the session window.
class OLMainWindowController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QWidget *window READ window CONSTANT)
public:
    OLMainWindowController();
    ~OLMainWindowController() override;

    QWidget *window() const { return m_window.get(); }
    QLabel *userLabel() const { return m_userLabel; }
    QPushButton *mobileResponsesButton() const { return m_mobileResponsesButton; }

    void windowDidLoad();
    bool windowShouldClose();
    // Shows the window, makes it key and orders it front.
    void showWindow();
    // Shows who is signed in (main thread).
    void updateUser();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMobileResponses();

    std::unique_ptr<QWidget> m_window;
    QLabel *m_userLabel = nullptr;
    QPushButton *m_mobileResponsesButton = nullptr;
    std::unique_ptr<OLWindowController> m_sessionWindowController;
};
