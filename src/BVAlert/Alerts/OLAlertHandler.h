#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class OLAlertWindowController;

// The alerts of every window, by class operation; callers pass the application
// name as the title. Main thread only; each call blocks in a modal session
// while events and main-queue work go on.
class OLAlertHandler {
public:
    OLAlertHandler() = delete;

    // One localised "Ok" button; returns when it is pressed.
    static void showAlert(const QString &withTitle, const QString &message);
    // One to three buttons (further titles are ignored); the index of the pressed
    // one, 0 for the first, or -1 when the alert ended without a press.
    static int showAlert(const QString &withTitle, const QString &message, const QStringList &buttons);

    // The controller of the alert being shown (the innermost one), or null.
    static std::shared_ptr<OLAlertWindowController> currentController();
};
