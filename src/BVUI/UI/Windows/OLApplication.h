#pragma once

#include <functional>

// The application's own requests that a window can make: quitting. An application
// installs its handler (its quit policy); without one the event loop is told to quit.
namespace OLApplication {

void setTerminateHandler(std::function<void()> handler);
// Main thread. Asks the application to quit through the handler.
void terminate();

} // namespace OLApplication
