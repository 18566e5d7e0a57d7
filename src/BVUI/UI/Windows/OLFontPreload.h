#pragma once

#include <functional>

// The font database, read on a worker while the main thread goes on with the start-up.
// Reading it (every installed face, through fontconfig) is the longest step of the first
// text a window measures; begun early, the window's first label finds it ready, or waits
// only for the rest. Call once the application object exists; `done` runs on the worker.
namespace OLFontPreload {

void begin(std::function<void()> done = {});

} // namespace OLFontPreload
