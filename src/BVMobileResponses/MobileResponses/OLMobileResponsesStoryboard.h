#pragma once

#include "BVUI/UI/Windows/OLStoryboard.h"

#include <QString>

#include <memory>

class OLWindowController;

inline const QString kMobileResponsesStoryboardName = QStringLiteral("MobileResponses");
// Identifier of the reserve pane in the storyboard.
inline const QString kReserveSessionViewControllerIdentifier = QStringLiteral("reserveSessionViewController");

// The storyboard "MobileResponses": the session window (initial controller, an
// OLWindowController whose content is an OLMobileResponsesContainerViewController)
// and the reserve pane.
namespace OLMobileResponsesStoryboard {

// Registers the storyboard's controllers on first use; the storyboard.
OLStoryboard storyboard();
// The session window controller, made from the storyboard.
std::unique_ptr<OLWindowController> instantiateSessionWindowController();

} // namespace OLMobileResponsesStoryboard
