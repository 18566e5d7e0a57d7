/*
 * Makes ready-to-poll questions with default texts: multiple choice with lettered answers, and
 * hot-spot questions around an image saved to disk. It can also attach a screenshot to an existing
 * question, which runs through callbacks: capture, upload, then HTML set on the question. Default
 * titles are numbered from the shared polling session's question count.
 */
#include "Zephyl/OLQuestionGenerator.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLImageValidator.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/Extensions/OLImage.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Other/OLScreenshotGenerator.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVUI/UI/Windows/OLWindowSharing.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "platform/OLLocalizedString.h"

#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {
const QString kComponent = QStringLiteral("OLQuestionGenerator");

void logError(const QString &message)
{
    if (auto logger = OLLogger::sharedLogger())
        logger->logMessage(message, kComponent, OLLogLevel::error);
}
} // namespace

QString OLQuestionGenerator::questionText()
{
    // The count covers questions already in the session, so the new one takes the next number:
    // with 4 counted, the text is "Question 5".
    const int count = OLZephylPollingSession::sharedSession()->questionCount();
    return OLLocalizedString("Question %d", "default question text, parameter is the question number")
        .replace(QStringLiteral("%d"), QString::number(count + 1));
}

std::shared_ptr<OLMultipleChoiceQuestion> OLQuestionGenerator::multipleChoiceQueston(int withAnswerCount, bool isMultipleResponse)
{
    auto question = std::make_shared<OLMultipleChoiceQuestion>();
    question->setText(questionText());
    const QStringList &letters = bullets();
    // Limits the answers to the bullets there are and keeps letters.at(i) in range: with 10
    // bullets, a request for 12 gives 10 answers and a request for -1 gives none.
    const int count = std::clamp(withAnswerCount, 0, int(letters.size()));
    for (int i = 0; i < count; ++i) {
        const QString text = OLLocalizedString("Answer %@", "default answer text, parameter is the answer bullet")
                                 .replace(QStringLiteral("%@"), letters.at(i));
        question->addAnswer(std::make_shared<OLAnswer>(text));
    }
    question->setMultipleResponse(isMultipleResponse);
    return question;
}

// Completion, if given, is also called when no screen is found or the upload yields no URL, so it
// does not signal success; in those cases the question's HTML is left alone. The callbacks share
// ownership of the question, which keeps it alive until the upload has reported back.
void OLQuestionGenerator::addScreenshotToQuestion(const std::shared_ptr<OLQuestion> &question, QWidget *withView,
                                                  std::function<void()> completion)
{
    QWidget *window = withView ? withView->window() : nullptr;
    QScreen *screen = window && window->windowHandle() ? window->windowHandle()->screen() : nullptr;
    // A widget has no window handle until its native window is created, so the widget's own screen
    // serves as the fallback.
    if (!screen && window)
        screen = window->screen();
    if (!window || !screen) {
        logError(QStringLiteral("Error getting screen to generate screenshot"));
        if (completion)
            completion();
        return;
    }
    // The bar is off the screen for the capture only; it is back before the encoding and
    // the upload.
    QPointer<QScreen> target(screen);
    // Shared slot that carries the picture from the capture callback to the upload step; it stays
    // empty if the capture gives nothing.
    auto image = std::make_shared<std::optional<QImage>>();
    OLWindowSharing::captureWithoutUntilDone(
        window,
        [image, target](const OLWindowSharing::CaptureDone &done) {
            OLScreenshotGenerator::sharedGenerator()->takeScreenshot(target.data(), [image, done](std::optional<QImage> taken) {
                *image = std::move(taken);
                // Must come after the picture is stored, because the step that follows done reads
                // the slot.
                done();
            });
        },
        [image, question, completion = std::move(completion)]() mutable {
            OLPollingSession::uploadScreenshot(
                *image, [question, completion = std::move(completion)](const std::optional<QString> &downloadUrl) {
                    if (downloadUrl && question) {
                        const QString html = OLPollingSession::participantImageHtml(*downloadUrl);
                        if (!html.isEmpty())
                            question->setHtml(html);
                    }
                    if (completion)
                        completion();
                });
        });
}

QString OLQuestionGenerator::hotspotImagesDirectory()
{
    return QDir(OLGlobalPaths::userApplicationSupportDirectory()).filePath(QStringLiteral("Osterlin/Brevano web/HotspotImages"));
}

std::shared_ptr<OLHotSpotQuestion> OLQuestionGenerator::hotspotQuestion(const QImage &withImage)
{
    return hotspotQuestion(withImage, questionText());
}

// Writes the image to a PNG of its own, lets the validator check it, and gives the question the
// path and pixel size of the file that results.
std::shared_ptr<OLHotSpotQuestion> OLQuestionGenerator::hotspotQuestion(const QImage &withImage, const QString &text)
{
    auto question = std::make_shared<OLHotSpotQuestion>();
    question->setText(text);
    auto image = question->image();
    if (!image) {
        image = std::make_shared<OLHotSpotImage>();
        question->setImage(image);
    }
    image->setSize(QSizeF(withImage.size()));
    const QString folder = hotspotImagesDirectory();
    // Creates missing parent folders too and succeeds if the folder already exists, so it can run
    // each time.
    QDir().mkpath(folder);
    // A fresh UUID as the name keeps a new picture from overwriting one that an earlier question
    // still points to.
    QString path = QDir(folder).filePath(OLString::stringWithNewUnhyphenatedUUID() + QStringLiteral(".png"));
    OLImage::saveAsPNG(withImage, path);
    OLImageValidator validator;
    const auto validation = validator.validateImage(path);
    // The validator may have written a converted copy elsewhere, so the path moves to that file.
    // Its size is read again because conversion can change the dimensions; if the copy cannot be
    // loaded, the size of the original image stays.
    if (validation.status == OLImageValidationStatus::converted && validation.updatedImagePath) {
        path = *validation.updatedImagePath;
        const QImage converted(path);
        if (!converted.isNull())
            image->setSize(QSizeF(converted.size()));
    }
    image->setPath(path);
    return question;
}
