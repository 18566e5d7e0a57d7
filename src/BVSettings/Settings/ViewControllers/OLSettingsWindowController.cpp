/*
 * Wraps a new settings view in a top-level widget, hands that to the modal base class and then
 * selects the requested tab.
 */
#include "BVSettings/Settings/ViewControllers/OLSettingsWindowController.h"

#include "BVSettings/Settings/ViewControllers/OLSettingsViewController.h"

#include <QVBoxLayout>

namespace {

std::unique_ptr<QWidget> makeWindow(OLSettingsViewController *content)
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("settingsWindow"));
    window->setWindowTitle(content->windowTitle());
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes window the parent of content, so the unique_ptr owns both.
    layout->addWidget(content);
    window->resize(560, 640);
    return window;
}

} // namespace

OLSettingsWindowController::OLSettingsWindowController(std::optional<OLSettingsTab> tab,
                                                       std::shared_ptr<OLSettingsController> controller,
                                                       std::shared_ptr<OLClikraController> clikraController)
    : OLModalWindowController(
        makeWindow(new OLSettingsViewController(nullptr, std::move(controller), std::move(clikraController))))
{
    // The view was created inside the base-class initialiser, so its pointer has to be looked up
    // here before a tab can be selected.
    m_content = window()->findChild<OLSettingsViewController *>();
    if (m_content && tab)
        m_content->selectSettingsTab(*tab);
}
