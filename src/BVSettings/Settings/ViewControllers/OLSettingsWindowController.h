#pragma once

#include "BVSettings/Settings/ViewControllers/OLSettingsMode.h"
#include "BVUI/UI/Windows/OLModalWindowController.h"

#include <memory>
#include <optional>

class OLClikraController;
class OLSettingsController;
class OLSettingsViewController;

// Opens the settings window in the current settings mode, optionally on a tab, and
// runs it application-modal; closing the window ends the session.
class OLSettingsWindowController : public OLModalWindowController {
    Q_OBJECT
public:
    explicit OLSettingsWindowController(std::optional<OLSettingsTab> tab = std::nullopt,
                                        std::shared_ptr<OLSettingsController> controller = nullptr,
                                        std::shared_ptr<OLClikraController> clikraController = nullptr);

    OLSettingsViewController *contentViewController() const { return m_content; }

private:
    OLSettingsViewController *m_content = nullptr;
};
