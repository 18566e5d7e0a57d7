#pragma once

#include "BVUI/UI/Windows/OLModalWindowController.h"

#include <QPointer>

#include <memory>

#include "BVUI/UI/Buttons/OLButton.h"
class OLSpinningIndicator;
class QLabel;

// The reconnect window's listener; the handler is the one implementer.
class OLClikraAlertWindowDelegate {
public:
    virtual ~OLClikraAlertWindowDelegate() = default;
    virtual void clikraAlertRetryClicked() = 0;
    // Closed, by its Close button or its title bar: the delegate lets go of the
    // window's controller.
    virtual void clikraAlertWindowClosed() = 0;
};

// The small window that offers to rejoin the hosted session after the clicker helper
// lost it: a message, Close and Retry, and a spinner while a retry runs. Shown without
// a modal run; closing it ends any modal session running at that moment.
class OLClikraAlertWindowController : public OLModalWindowController {
    Q_OBJECT
    Q_PROPERTY(QWidget *window READ window CONSTANT)
public:
    static inline const QString kWindowNibName = QStringLiteral("ClikraAlertWindow");

    OLClikraAlertWindowController();

    QLabel *label() const { return m_label; }
    OLButton *closeButton() const { return m_closeButton; }
    OLButton *retryButton() const { return m_retryButton; }
    OLSpinningIndicator *progressIndicator() const { return m_progressIndicator; }
    void setDelegate(std::weak_ptr<OLClikraAlertWindowDelegate> delegate) { m_delegate = std::move(delegate); }

    void show();
    void setMessage(const QString &message);
    void buttonClicked(QObject *sender);
    void updateUI(bool enabled);
    // However the window closes, the delegate hears of it, so a later lost session opens
    // a window that shows instead of updating one that is gone.
    void windowWillClose() override;

private:
    QLabel *m_label = nullptr;
    QPointer<OLButton> m_closeButton;
    QPointer<OLButton> m_retryButton;
    OLSpinningIndicator *m_progressIndicator = nullptr;
    std::weak_ptr<OLClikraAlertWindowDelegate> m_delegate;
};
