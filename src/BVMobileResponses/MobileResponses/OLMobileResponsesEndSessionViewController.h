/*
 * Declares the pane that names and ends the running session, with accessors to its controls and a
 * delegate that hears the outcome.
 */
#pragma once

#include "BVMobileResponses/MobileResponses/OLMobileResponsesEndSessionDelegate.h"
#include "BVMobileResponses/MobileResponses/OLPaneViewController.h"

#include <memory>

class QLineEdit;
class QPushButton;

// Ends the running session and names its results session.
class OLMobileResponsesEndSessionViewController : public OLPaneViewController {
    Q_OBJECT
public:
    explicit OLMobileResponsesEndSessionViewController(QWidget *parent = nullptr);

    std::weak_ptr<OLMobileResponsesEndSessionDelegate> delegate() const { return m_delegate; }
    // Held weakly: the caller must keep the delegate alive, and one that has gone is skipped
    // without an error.
    void setDelegate(std::weak_ptr<OLMobileResponsesEndSessionDelegate> delegate) { m_delegate = std::move(delegate); }
    bool cancelEnabled() const { return m_cancelEnabled; }
    // Stores the flag without touching the button. viewDidLoad applies it, so a change after
    // loading needs a call to updateState to show.
    void setCancelEnabled(bool enabled) { m_cancelEnabled = enabled; }
    QLineEdit *sessionNameTextField() const { return m_sessionNameTextField; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *endButton() const { return m_endButton; }
    // True from End until the end request has completed.
    bool isEnding() const { return m_ending; }
    // True while Cancel closes the window.
    bool isClosingWindow() const { return m_closingWindow; }

    virtual void buttonClicked(QObject *sender);
    virtual void controlTextDidChange(QObject *sender);
    virtual void updateState();
    // Checks neither the name nor a running request; buttonClicked does both before calling it,
    // and a direct caller must do the same.
    virtual void handleEndSession();

protected:
    void viewDidLoad() override;

private:
    std::weak_ptr<OLMobileResponsesEndSessionDelegate> m_delegate;
    bool m_cancelEnabled = true;
    bool m_ending = false;
    bool m_closingWindow = false;
    QLineEdit *m_sessionNameTextField = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_endButton = nullptr;
};
