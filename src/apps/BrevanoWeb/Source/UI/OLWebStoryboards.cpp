/*
 * Hands OLStoryboard a factory for each of three storyboards: the main window, the settings window
 * and the Zephyl window, whose name comes from its controller class. Each factory call makes a new
 * controller and passes its ownership on in a unique_ptr.
 */
#include "UI/OLWebStoryboards.h"

#include "MainWindow/OLMainWindowController.h"
#include "BVUI/UI/Windows/OLStoryboard.h"

#include "BVSettings/Settings/ViewControllers/OLSettingsWindowController.h"
#include "Zephyl/OLZephylWindowController.h"

void OLWebStoryboards::registerScenes()
{
    OLStoryboard::registerInitialController(QStringLiteral("Main"), [] { return std::make_unique<OLMainWindowController>(); });
    OLStoryboard::registerInitialController(QStringLiteral("Settings"),
                                            [] { return std::make_unique<OLSettingsWindowController>(); });
    OLStoryboard::registerInitialController(QString::fromLatin1(OLZephylWindowController::kStoryboardName),
                                            [] { return std::make_unique<OLZephylWindowController>(); });
}
