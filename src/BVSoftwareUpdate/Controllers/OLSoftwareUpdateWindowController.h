#pragma once

#include "BVUI/UI/Windows/OLModalWindowController.h"

class OLUpdateViewController;

// The initial controller of the storyboard "SoftwareUpdate": the update window around
// an OLUpdateViewController, run modally by its caller; closing the window ends the
// modal session.
class OLSoftwareUpdateWindowController : public OLModalWindowController {
    Q_OBJECT
    // For callers that reach windows and contents of any controller by name.
    Q_PROPERTY(QWidget *window READ window CONSTANT)
    Q_PROPERTY(QObject *contentViewController READ contentViewControllerObject CONSTANT)
public:
    static inline const QString kStoryboardName = QStringLiteral("SoftwareUpdate");

    OLSoftwareUpdateWindowController();

    OLUpdateViewController *contentViewController() const { return m_content; }
    QObject *contentViewControllerObject() const;

private:
    OLUpdateViewController *m_content = nullptr;
};
