#pragma once

#include <QObject>
#include <QWidget>

#include <memory>

class OLSignInContainerViewController;

// The window controller "signInWindow" of the storyboard "SignIn": an ordinary,
// non-modal window around the sign-in container. Its owner shows it and closes it
// again on "OLNotificationUserSignedIn"; the window closes itself after the alert of
// a failed page or a refused sign-in. windowClosed(), queued after any close, tells
// the owner that it may let the controller go.
class OLSignInWindowController : public QObject {
    Q_OBJECT
    // For callers that reach windows and contents of any controller by name.
    Q_PROPERTY(QWidget *window READ window CONSTANT)
    Q_PROPERTY(QObject *contentViewController READ contentViewControllerObject CONSTANT)
public:
    static inline const QString kStoryboardName = QStringLiteral("SignIn");
    static inline const QString kIdentifier = QStringLiteral("signInWindow");

    OLSignInWindowController();
    ~OLSignInWindowController() override;

    QWidget *window() const { return m_window.get(); }
    OLSignInContainerViewController *contentViewController() const { return m_content; }
    QObject *contentViewControllerObject() const;

    // Shows the window and brings it to the front; each showing reloads the page.
    void showWindow();
    void close();

signals:
    void windowClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<QWidget> m_window;
    OLSignInContainerViewController *m_content = nullptr;
};
