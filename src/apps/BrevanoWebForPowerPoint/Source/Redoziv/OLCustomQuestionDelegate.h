#pragma once

#include <memory>

class OLCustomQuestionWindowController;
class OLQuestion;

// Told what became of a custom-question window: the question it built, or that it was
// closed without one. Either way the delegate drops its reference to the controller.
class OLCustomQuestionDelegate {
public:
    virtual ~OLCustomQuestionDelegate() = default;

    virtual void customQuestionInserted(const std::shared_ptr<OLQuestion> &question,
                                        OLCustomQuestionWindowController *controller) = 0;
    virtual void customQuestionWindowCancelled(OLCustomQuestionWindowController *controller) = 0;
};
