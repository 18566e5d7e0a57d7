#pragma once

// What follows the end of a session asked for by "OLEndSessionPrompt". It travels as
// the notification's object, an OLEndMobileResponsesAction value in the std::any.
enum class OLEndMobileResponsesAction {
    normal, // back to course selection only
    exitSoftware, // the application quits once the session has ended
    exitZephyl, // the web application leaves Zephyl mode once the session has ended
    signOut, // the presenter is signed out once the session has ended
};
