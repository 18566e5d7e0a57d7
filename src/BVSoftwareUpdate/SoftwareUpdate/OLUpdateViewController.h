#pragma once

// The update window's controllers live in Controllers/; this name is kept for callers
// that include the window by the storyboard's name.
#include "BVSoftwareUpdate/Controllers/OLSoftwareUpdateWindowController.h"
#include "BVSoftwareUpdate/Controllers/OLUpdateViewController.h"
