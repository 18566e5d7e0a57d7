#pragma once

#include "BVUI/UI/Buttons/OLButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QSpacerItem>
#include <QStringList>

#include <memory>
#include <optional>

class OLAlertWindow;
class QAbstractButton;

// One alert: made, filled, shown modally, answered, dropped. The window holds a
// message, up to three buttons (the first the filled, primary one) and an
// optional check box; `clickedButton` tells which button ended it, -1 for none.
class OLAlertWindowController : public QObject {
    Q_OBJECT
public:
    // Makes the controller and loads its window at once.
    OLAlertWindowController();
    // A controller without a window.
    struct WithoutWindow {};
    explicit OLAlertWindowController(WithoutWindow);
    ~OLAlertWindowController() override;

    OLAlertWindow *window() const { return m_window.get(); }

    QLabel *messageLabel() const { return m_messageLabel; }
    void setMessageLabel(QLabel *label) { m_messageLabel = label; }
    QCheckBox *suppressCheckbox() const { return m_suppressCheckbox; }
    void setSuppressCheckbox(QCheckBox *checkbox) { m_suppressCheckbox = checkbox; }
    OLButton *button1() const { return m_button1; }
    void setButton1(OLButton *button) { m_button1 = button; }
    OLButton *button2() const { return m_button2; }
    void setButton2(OLButton *button) { m_button2 = button; }
    OLButton *button3() const { return m_button3; }
    void setButton3(OLButton *button) { m_button3 = button; }
    // The check box's distance from the content above it, and its height.
    qreal suppressCheckboxTopConstraint() const { return m_topConstraint; }
    qreal suppressCheckboxHeightConstraint() const { return m_heightConstraint; }

    int clickedButton() const { return m_clickedButton; }
    void setClickedButton(int index) { m_clickedButton = index; }
    bool suppressed() const;

    void setAlertTitle(const QString &alertTitle, const QString &message, const QStringList &buttons,
                       const std::optional<QString> &suppressLabel);
    // Shows the window and runs it modally; returns when the session stops.
    void showModalAlert();
    // The buttons' action.
    void buttonClicked(QAbstractButton *sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadWindow();
    void setSuppressCheckboxConstraints(qreal top, qreal height);
    void finish();

    std::unique_ptr<OLAlertWindow> m_window;
    QPointer<QLabel> m_messageLabel;
    QPointer<QCheckBox> m_suppressCheckbox;
    QPointer<OLButton> m_button1;
    QPointer<OLButton> m_button2;
    QPointer<OLButton> m_button3;
    QSpacerItem *m_topSpacer = nullptr; // owned by the window's layout
    qreal m_topConstraint = 0;
    qreal m_heightConstraint = 0;
    int m_clickedButton = -1;
    bool m_running = false;
    bool m_finishing = false;
};
