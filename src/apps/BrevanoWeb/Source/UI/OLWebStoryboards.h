#pragma once

// The web application's scenes by storyboard and identifier.
namespace OLWebStoryboards {
// Registers the application's own scenes ("Main", "Settings"); the sign-in, update,
// session and Zephyl windows register themselves where they are built.
void registerScenes();
} // namespace OLWebStoryboards
