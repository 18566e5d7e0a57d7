#pragma once

#include "BVUI/UI/Windows/OLModalWindowController.h"

#include <QPointer>

#include "BVUI/UI/Buttons/OLButton.h"

// The modal window shown when no usable PowerPoint is installed; the application
// quits once it is dismissed.
class OLSystemRequirementsWindowController : public OLModalWindowController {
    Q_OBJECT
    Q_PROPERTY(QWidget *window READ window CONSTANT)
public:
    static inline const QString kWindowNibName = QStringLiteral("SystemRequirementsWindow");

    OLSystemRequirementsWindowController();

    OLButton *okButton() const { return m_okButton; }

    void awakeFromNib();
    // Centres and shows the window modally; returns when the modal loop ends.
    void showModalWindow();
    void buttonClicked(QObject *sender);

private:
    QPointer<OLButton> m_okButton;
};
