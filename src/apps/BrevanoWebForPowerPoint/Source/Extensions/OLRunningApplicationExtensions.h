#pragma once

#include "platform/OLRunningApplication.h"

namespace OLRunningApplicationExtensions {

// Whether the running application is the PowerPoint installation this process drives:
// the same bundle identifier (case matters) and the same bundle location (the file URLs
// compared without one trailing "/"; links and letter case are not resolved). False
// when no installation was chosen or either side lacks an identifier or location.
bool isCompatibleVersionOfPowerPoint(const OLRunningApplication &application);

// Whether that installation is among the workspace's running applications now.
bool isCompatiblePowerPointRunning();

} // namespace OLRunningApplicationExtensions
