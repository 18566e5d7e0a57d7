#pragma once

// The outcome of starting the clicker helper.
enum class OLClikraLaunchStatus { launched = 0, notFound = 1, alreadyRunning = 2 };
