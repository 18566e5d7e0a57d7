#pragma once

#include "BVMobileResponses/MobileResponses/OLPaneViewController.h"

#include <QString>

class QLineEdit;
class QPushButton;

// Object: the reserved session ID as text.
inline const QString kNotificationSessionReserved = QStringLiteral("OLSessionReserved");

// Reserves a session ID for the signed-in account; shown in a window of its own,
// which it closes itself after a reservation or Cancel.
class OLMobileResponsesReserveSessionViewController : public OLPaneViewController {
    Q_OBJECT
public:
    explicit OLMobileResponsesReserveSessionViewController(QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *reserveButton() const { return m_reserveButton; }
    QLineEdit *sessionIdTextField() const { return m_sessionIdTextField; }

    virtual void buttonClicked(QObject *sender);
    virtual void controlTextDidChange(QObject *sender);
    virtual void updateButtonState();

    // The alert title and message for a refusal text of the reservation.
    struct Refusal {
        QString title;
        QString message;
    };
    static Refusal refusalAlert(const QString &refusal);

protected:
    void viewDidLoad() override;

private:
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_reserveButton = nullptr;
    QLineEdit *m_sessionIdTextField = nullptr;
    bool m_reserving = false;
};
