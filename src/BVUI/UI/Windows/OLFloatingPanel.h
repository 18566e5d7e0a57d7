#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>

// A panel that floats over the application the presenter shows: frameless, above other
// windows, out of task bars and pagers, never taking the focus from that application
// when it appears or one of its buttons is clicked, but taking the keyboard when the
// presenter clicks into a field. Tool tips show while the application is inactive, and
// dragging anywhere on the background moves the panel.
class OLFloatingPanel : public QWidget {
    Q_OBJECT
public:
    // Recorded window properties (levels and spaces are approximations on Linux).
    static constexpr const char *kAllSpacesProperty = "OLVisibleOnAllSpaces";

    explicit OLFloatingPanel(const QRect &contentRect = QRect());
    ~OLFloatingPanel() override;

    bool isMovableByWindowBackground() const { return true; }
    bool allowsToolTipsWhenApplicationIsInactive() const { return true; }

    // Whether a click on this widget of the panel asks for the keyboard (a text field,
    // an editor's shape), as opposed to a button that acts without it.
    static bool takesKeyboard(const QWidget *widget);

signals:
    // The presenter dragged the window (not a move of ours).
    void windowDidMove();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Lets the window system give the panel the keyboard (and asks for it), or keeps it
    // from doing so.
    void setAcceptsKeyboard(bool accepts);

    // Shows the tool tip of the widget under a resting pointer, if Qt has not.
    void showRestingToolTip();

    // The keyboard back to the presenter's application, unless a field of the panel asked
    // for it (only where the compositor's IPC allows it).
    void giveKeyboardBack();

    QPoint m_dragOffset;
    // Qt wakes a tool tip only on a mouse move and forgets it on any focus change or
    // Leave in the application (a window of ours closing, the panel hidden for a
    // capture): a pointer resting on a button would never get its tip.
    QTimer m_toolTipWakeUp;
    bool m_dragging = false;
    QTimer m_giveBack;
    bool m_keyboardAsked = false;
};
