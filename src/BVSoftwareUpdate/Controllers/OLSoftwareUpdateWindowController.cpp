/*
 * Builds the software update window and registers its controller as the storyboard's initial one.
 * makeWindow() has to finish before the base class is constructed, since OLModalWindowController
 * takes the widget; the constructor body then finds the content inside it.
 */
#include "BVSoftwareUpdate/Controllers/OLSoftwareUpdateWindowController.h"

#include "BVSoftwareUpdate/Controllers/OLUpdateViewController.h"
#include "BVUI/UI/Windows/OLStoryboard.h"
#include "platform/OLLocalizedString.h"

#include <QVBoxLayout>

namespace {

const bool kRegistered = OLStoryboard::registerInitialController(OLSoftwareUpdateWindowController::kStoryboardName, [] {
    return std::unique_ptr<QObject>(new OLSoftwareUpdateWindowController);
});

std::unique_ptr<QWidget> makeWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("softwareUpdateWindow"));
    window->setWindowTitle(OLLocalizedString("Software Update", "software update window title"));
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OLUpdateViewController);
    window->resize(480, 240);
    return window;
}

} // namespace

OLSoftwareUpdateWindowController::OLSoftwareUpdateWindowController() : OLModalWindowController(makeWindow())
{
    (void)kRegistered;
    // Set only now because m_content's own initialiser runs after the base constructor and would
    // overwrite an earlier value. The window keeps ownership.
    m_content = window()->findChild<OLUpdateViewController *>();
}

QObject *OLSoftwareUpdateWindowController::contentViewControllerObject() const { return m_content; }
