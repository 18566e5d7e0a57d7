/*
 * Builds a small window with a region list and a Continue button, and applies the choice when the
 * window closes. The constructor finds the widgets by object name and fills the list from the
 * regions the shared service already holds; nothing is fetched here. The button merely closes the
 * window, so saving happens in windowWillClose alone, whichever way the window is closed.
 */
#include "BVSignIn/Regions/OLSelectRegionWindowController.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVSettings/Settings/DataObjects/OLSystemSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVWebService/WebServices/Regions/OLRegionsWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLLocalizedString.h"

#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The object names set here are the keys the constructor searches for; renaming one leaves the
// matching pointer null. The layout takes ownership of the child widgets through the window.
std::unique_ptr<QWidget> makeWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("SelectRegionWindow"));
    window->setWindowTitle(OLLocalizedString("Select Region", "region window title"));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(8);
    auto *prompt = new QLabel(OLLocalizedString("Please select your region:", "region window prompt"));
    QPalette text = prompt->palette();
    text.setColor(QPalette::WindowText, OLColor::customTextColor());
    prompt->setPalette(text);
    layout->addWidget(prompt);
    auto *popUp = new QComboBox;
    popUp->setObjectName(QStringLiteral("regionPopUp"));
    popUp->setMinimumWidth(260);
    // Until a choice is made the list says what it is for.
    popUp->setPlaceholderText(OLLocalizedString("Choose a region", "region pop-up placeholder"));
    layout->addWidget(popUp);
    layout->addSpacing(8);
    auto *button = new OLButton(std::make_shared<OLThemeButtonCell>());
    button->setText(OLLocalizedString("Continue", "region window close button"));
    button->setObjectName(QStringLiteral("closeButton"));
    button->setMinimumSize(90, 28);
    layout->addWidget(button, 0, Qt::AlignRight);
    return window;
}

} // namespace

OLSelectRegionWindowController::OLSelectRegionWindowController() : OLModalWindowController(makeWindow())
{
    m_regionPopUp = window()->findChild<QComboBox *>(QStringLiteral("regionPopUp"));
    m_closeButton = window()->findChild<QPushButton *>(QStringLiteral("closeButton"));
    connect(m_closeButton, &QPushButton::clicked, this, [this] { buttonClicked(m_closeButton); });
    loadRegions();
}

void OLSelectRegionWindowController::loadRegions()
{
    m_regionPopUp->clear();
    m_regions.clear();
    // A null region is left out of both the pop-up and m_regions, which keeps their indexes equal:
    // from {A, null, B}, B gets index 1 in each.
    for (const OLRegionPtr &region : OLRegionsWebService::sharedInstance()->regions()) {
        if (!region)
            continue;
        m_regionPopUp->addItem(region->displayName());
        m_regions.append(region);
    }
    // Start without a choice.
    m_regionPopUp->setCurrentIndex(-1);
}

void OLSelectRegionWindowController::buttonClicked(QAbstractButton *sender)
{
    // A null sender is refused first, since it would otherwise equal a close button pointer that
    // has become null.
    if (sender && sender == m_closeButton.data())
        window()->close();
}

void OLSelectRegionWindowController::windowWillClose()
{
    // Index -1 stands for no choice or a pop-up already destroyed; then neither the saved nor the
    // current region changes.
    const int index = m_regionPopUp ? m_regionPopUp->currentIndex() : -1;
    if (index >= 0 && index < m_regions.size()) {
        const OLRegionPtr region = m_regions.at(index);
        OLSettingsController::sharedInstance()->systemSettings()->setSelectedRegion(region);
        OLServerURLs::setCurrentRegion(region);
    }
    // Called last, because the base class ends the modal run and the caller then reads the saved
    // region.
    OLModalWindowController::windowWillClose();
}
