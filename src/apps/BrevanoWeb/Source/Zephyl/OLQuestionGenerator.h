#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class OLQuestion;
class OLMultipleChoiceQuestion;
class OLHotSpotQuestion;
class QWidget;

// Makes the questions of Zephyl polls: numbered texts, lettered multiple-choice
// questions, hot-spot questions on a screenshot and the participant screenshot that
// goes with a question as its HTML. Main thread.
class OLQuestionGenerator {
public:
    OLQuestionGenerator() = delete;

    // "Question %d" with the number of questions in the Zephyl session plus one.
    static QString questionText();
    // answerCount 0 to 10 answers "Answer A", "Answer B", ... (more are cut to 10).
    static std::shared_ptr<OLMultipleChoiceQuestion> multipleChoiceQueston(int withAnswerCount, bool isMultipleResponse);
    // Captures the view's screen without the view's window, uploads it and makes it the
    // question's HTML. The completion runs once: on the upload's completion thread, or
    // at once when there is nothing to capture.
    static void addScreenshotToQuestion(const std::shared_ptr<OLQuestion> &question, QWidget *withView,
                                        std::function<void()> completion);
    static std::shared_ptr<OLHotSpotQuestion> hotspotQuestion(const QImage &withImage);
    // The same with its text given: writes and checks the image file, so any thread may
    // call it (questionText() belongs to the main thread).
    static std::shared_ptr<OLHotSpotQuestion> hotspotQuestion(const QImage &withImage, const QString &text);

    // "Osterlin/Brevano web/HotspotImages" in the user's Application Support folder.
    static QString hotspotImagesDirectory();
};
