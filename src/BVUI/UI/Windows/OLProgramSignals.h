#pragma once

#include <functional>

class QObject;

// What both programs' main() needs before the application runs.
namespace OLProgramSignals {

// SIGTERM and SIGINT call quit on the main thread (through a socket pair, so the
// handler only writes a byte), so that the application's shut-down runs.
void watchTerminationSignals(QObject *owner, std::function<void()> quit);

// Whether an X11 or Wayland display is named in the environment.
bool hasDisplay();

// Before the application object: without a display (and no platform chosen) the program
// runs offscreen, saying so on stderr under its name; the web engine is prepared (its
// sandbox cannot run as root, no GPU offscreen, its start-up report kept from the
// terminal) and contexts are shared. Returns whether the program runs offscreen.
bool preparePlatform(const char *programName);

} // namespace OLProgramSignals
