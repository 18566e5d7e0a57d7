#pragma once

class QWidget;

// Application-modal sessions, nested like the platform's: run() shows the window
// modally and turns a nested event loop until stop() ends the innermost session.
// Events, timers and main-queue work keep running during a session, so a session
// can open on top of another. Main thread only.
namespace OLModalSession {

// Returns true when stop() ended the session, false when the window was null,
// the call was not on the main thread, or the window went away first.
bool run(QWidget *window);
// Ends the innermost running session; nothing when none runs.
void stop();
// Ends the session of that window wherever it sits in the nesting (an outer one
// returns once the sessions above it have ended); nothing when it runs none.
void stop(QWidget *window);
// Ends every running session (each returns once those above it have ended).
void stopAll();
// The number of sessions running now.
int depth();
// The window of the innermost running session, or null.
QWidget *currentWindow();
// While refusing, run() shows nothing and returns false at once: the application is
// quitting, and a window opened now would hold the quit with nobody to answer it.
void refuseNewSessions(bool refuse);
bool refusesNewSessions();

} // namespace OLModalSession
