#pragma once

class OLMobileResponsesEndSessionViewController;

// Told by the end-session pane what became of the end request.
class OLMobileResponsesEndSessionDelegate {
public:
    virtual ~OLMobileResponsesEndSessionDelegate() = default;
    // The pane's End request has completed.
    virtual void endedSession(OLMobileResponsesEndSessionViewController *inController) = 0;
    // The pane's Cancel button closed the window.
    virtual void endSessionControllerClosed(OLMobileResponsesEndSessionViewController *controller) = 0;
};
