#pragma once

#include "BVUI/UI/Windows/OLModalWindowController.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"

#include <QList>
#include <QPointer>

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>

// The region window: a pop-up of the loaded regions and a close button. Closing it,
// by the button or the title bar, saves and applies the chosen region (if any) and
// ends the modal run. The caller then reads the saved region.
class OLSelectRegionWindowController : public OLModalWindowController {
    Q_OBJECT
public:
    OLSelectRegionWindowController();

    QComboBox *regionPopUp() const { return m_regionPopUp; }
    QPushButton *closeButton() const { return m_closeButton; }

    void windowWillClose() override;
    void buttonClicked(QAbstractButton *sender);

private:
    void loadRegions();

    QPointer<QComboBox> m_regionPopUp;
    QPointer<QPushButton> m_closeButton;
    // The represented regions, parallel to the pop-up's items.
    QList<OLRegionPtr> m_regions;
};
