/*
 * Turns a screen or a part of it into an uploaded picture, and shows such a picture to
 * participants as an information slide. Both capture routes encode on the drawing thread and meet
 * in uploadImageData(), which validates the bytes and passes them to the polling service; a failed
 * capture, encoding or upload is logged and reaches the completion as nullopt. A slide takes its
 * steps in order: close the slide still open, check the connection, capture and upload, build the
 * HTML from the returned address, open the slide. The steps are chained through callbacks, so
 * later ones may run on other threads than the caller's.
 */
#include "BVPolling/Polling/OLPollingSession.h"
#include "BVPolling/Polling/OLPollingSessionPrivate.h"
#include "BVWebService/WebServices/Regions/OLServerAddressPolicy.h"

#include "platform/OLRunLoopThread.h"

using namespace OLPollingSessionDetail;

namespace {
// Screen-sized pictures and their encodings are made on the one picture-drawing thread, as
// charts are: on the pool's many threads each would leave its buffers in another arena.
void onDrawingThread(std::function<void()> fn)
{
    const auto &thread = OLImage::drawingThread();
    // Work asked for on the drawing thread itself runs at once, before the call returns; from
    // elsewhere it is queued.
    if (thread->isCurrent())
        fn();
    else
        thread->post(std::move(fn));
}
} // namespace

// MARK: Screenshots and information slides

void OLPollingSession::generateAndUploadScreenshot(QScreen *screen, UrlCompletion completion)
{
    uploadScreenshot(OLScreenshotGenerator::sharedGenerator()->screenshot(screen), std::move(completion));
}

void OLPollingSession::uploadScreenshot(const std::optional<QImage> &image, UrlCompletion completion)
{
    // Encoding and checking a screen-sized picture takes tens of milliseconds: never on the
    // main thread. The completion may come on any thread, as the upload's does.
    if (!OLImage::drawingThread()->isCurrent()) {
        // Posts the same call again, which then passes the thread check and goes on below. A
        // missing image takes this path too, so its failure is also reported from the drawing
        // thread. Copying the QImage shares its pixels.
        OLImage::drawingThread()->post(
            [image, completion = std::move(completion)]() mutable { uploadScreenshot(image, std::move(completion)); });
        return;
    }
    if (!image || image->isNull()) {
        logError(QStringLiteral("Error generating screenshot"));
        if (completion)
            completion(std::nullopt);
        return;
    }
    auto png = OLImage::pngData(*image);
    if (!png) {
        logError(QStringLiteral("Error generating png data from screenshot"));
        if (completion)
            completion(std::nullopt);
        return;
    }
    uploadImageData(*png, QStringLiteral("png"), QStringLiteral("image/png"), std::move(completion));
}

void OLPollingSession::generateAndUploadScreenshot(const QRect &screenRect, UrlCompletion completion)
{
    // The capture happens on the calling thread and a failed one is reported there before
    // returning; only the encoding moves to the drawing thread.
    auto image = OLPollingService::sharedService()->captureScreenRect(screenRect);
    if (!image || image->isNull()) {
        logError(QStringLiteral("Error generating screenshot from bounds"));
        if (completion)
            completion(std::nullopt);
        return;
    }
    onDrawingThread([image = std::move(*image), completion = std::move(completion)]() mutable {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        // An encoder that reports success but writes nothing counts as a failure too, so no empty
        // file is uploaded.
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG", 100) || jpeg.isEmpty()) {
            logError(QStringLiteral("Error getting image data from from screenshot with bounds"));
            if (completion)
                completion(std::nullopt);
            return;
        }
        uploadImageData(jpeg, QStringLiteral("jpg"), QStringLiteral("image/jpeg"), std::move(completion));
    });
}

void OLPollingSession::uploadImageData(const QByteArray &data, const QString &fileExtension, const QString &contentType,
                                       UrlCompletion completion)
{
    OLImageValidator validator;
    const auto validation = validator.validateImageData(data);
    QByteArray bytes = data;
    QString extension = fileExtension;
    QString type = contentType;
    // The validator may hand back a converted picture, and name and type must then follow the new
    // bytes: a PNG screenshot goes out as screenshot.jpg with image/jpeg. Otherwise the bytes and
    // labels stay as given.
    if (validation.status == OLImageValidationStatus::converted && validation.updatedImageData) {
        bytes = *validation.updatedImageData;
        extension = QStringLiteral("jpg");
        type = QStringLiteral("image/jpeg");
    }
    const QString fileName = QStringLiteral("screenshot.%1").arg(extension);
    OLPollingService::sharedService()->uploadImage(
        type, fileName, bytes,
        [completion = std::move(completion)](const QString &downloadUrl, const std::optional<OLError> &error) {
            // An answer without an address counts as a failure even when no error came, so a
            // completion that gets a value can rely on it not being empty.
            if (error || downloadUrl.isEmpty()) {
                logError(QStringLiteral("Error uploading image (") + (error ? error->description : QString())
                         + QStringLiteral("), downloadUrl: ") + downloadUrl);
                if (completion)
                    completion(std::nullopt);
                return;
            }
            if (completion)
                completion(downloadUrl);
        });
}

QString OLPollingSession::participantImageHtml(const QString &downloadUrl)
{
    // The address comes from the content server's answer and ends up in every
    // participant's browser.
    const QUrl url(downloadUrl, QUrl::TolerantMode);
    // The empty string is the sign of refusal, and continueInfoSlide() opens no slide on it.
    if (!OLServerAddressPolicy::check(url, kComponent))
        return {};
    // Full encoding leaves only ASCII, so the Latin-1 conversion loses nothing. The HTML escaping
    // then keeps the address inside the src attribute: "?a=1&b=2" becomes "?a=1&amp;b=2".
    const QString encoded = QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
    return QStringLiteral("<p><img src=\"") + encoded.toHtmlEscaped() + QStringLiteral("\"/></p>");
}

void OLPollingSession::openInfoSlidePolling(const QRect &presentationRect, OpenCompletion completion)
{
    auto service = OLPollingService::sharedService();
    if (m_infoSlidePollingOpen.load() && service->isConnected()) {
        // The new slide waits for the old one's close, and goes on whatever result the close
        // reports. The captured self keeps a shared-owned engine alive until then; otherwise it is
        // null and the owner must outlive the callback.
        service->closePolling([this, presentationRect, completion, self = weak_from_this().lock()](bool) {
            m_infoSlidePollingOpen.store(false);
            continueInfoSlide(presentationRect, completion);
        });
        return;
    }
    // Either no slide is open or the connection is gone, and with it the need to close; in the
    // second case the next step reports the failure.
    m_infoSlidePollingOpen.store(false);
    continueInfoSlide(presentationRect, std::move(completion));
}

void OLPollingSession::continueInfoSlide(const QRect &rect, OpenCompletion completion)
{
    auto service = OLPollingService::sharedService();
    // Nothing is captured or uploaded when there is nobody to show it to.
    if (!service->isConnected()) {
        logError(QStringLiteral("Unable to open info slide, no session is connected"));
        // False without an error means that the attempt ended before the service was asked to open
        // the slide; errors in the completion come from openInfoSlide() alone.
        if (completion)
            completion(false, std::nullopt);
        return;
    }
    generateAndUploadScreenshot(rect, [this, service, completion = std::move(completion),
                                       self = weak_from_this().lock()](const std::optional<QString> &url) {
        if (!url) {
            logError(QStringLiteral("Unable to generate screenshot for info slide"));
            if (completion)
                completion(false, std::nullopt);
            return;
        }
        const QString html = participantImageHtml(*url);
        if (html.isEmpty()) {
            if (completion)
                completion(false, std::nullopt);
            return;
        }
        auto slide = std::make_shared<OLPXInfoSlide>();
        slide->setHtml(html);
        // The slide carries the address twice: encoded within the HTML and as received in the file
        // list.
        slide->setFiles(QStringList{*url});
        service->openInfoSlide(
            slide, [this, completion, self = weak_from_this().lock()](bool success, const std::optional<OLError> &error) {
                // Set only on success, so that after a failed open the next slide does not first
                // close one that never appeared.
                if (success)
                    m_infoSlidePollingOpen.store(true);
                if (completion)
                    completion(success, error);
            });
    });
}
