/*
 * Forwards polling, review, upload and capture requests to the shared web-service clients and the
 * screenshot generator. Polling calls fetch the client anew and answer false through the
 * completion when the client or a needed argument is null; otherwise the completion travels on to
 * the client. The shared instance sits in a slot behind a mutex, created on demand and replaceable
 * at run time.
 */
#include "BVPolling/Polling/OLPollingService.h"

#include "BVDataObjects/Other/OLScreenshotGenerator.h"

#include "BVWebService/WebServices/ContentServer/OLContentServerWebService.h"
#include "BVWebService/WebServices/ContentServer/OLFileUploadType.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXInfoSlide.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLQueue.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <mutex>

namespace {
// Guards the slot's content, both its creation on demand and its replacement.
std::mutex g_sharedMutex;
std::shared_ptr<OLPollingServiceProtocol> &sharedSlot()
{
    // Allocated and not deleted, so the slot outlives static destruction and can still be used by
    // code that runs late at exit.
    static auto *slot = new std::shared_ptr<OLPollingServiceProtocol>;
    return *slot;
}
} // namespace

std::shared_ptr<OLPollingServiceProtocol> OLPollingService::sharedService()
{
    std::lock_guard lock(g_sharedMutex);
    auto &slot = sharedSlot();
    // An empty slot is filled here, so setting a null service makes the next call create a
    // standard one.
    if (!slot)
        slot = std::make_shared<OLPollingService>();
    // The caller gets its own reference: a service replaced in the meantime lives on until that
    // caller lets go of it.
    return slot;
}

void OLPollingService::setSharedService(const std::shared_ptr<OLPollingServiceProtocol> &service)
{
    std::lock_guard lock(g_sharedMutex);
    // If the slot held the last reference, the old service is destroyed while the lock is held, so
    // its destructor must not call sharedService() or setSharedService().
    sharedSlot() = service;
}

namespace {
std::shared_ptr<OLMobileResponsesWebService> mobileResponses() { return OLMobileResponsesWebService::sharedInstance(); }
} // namespace

bool OLPollingService::isConnected()
{
    auto client = mobileResponses();
    // A missing client counts as not connected, so callers need no separate test for it.
    return client && client->isConnected();
}

void OLPollingService::openPolling(const std::shared_ptr<OLQuestion> &question, OpenCompletion completion)
{
    auto client = mobileResponses();
    // A refusal calls the completion before this method returns, on the caller's thread, with
    // false and no error. Callers must therefore not hold a lock that their completion also takes.
    if (!client || !question) {
        if (completion)
            completion(false, std::nullopt);
        return;
    }
    client->openPolling(question, std::move(completion));
}

void OLPollingService::openInfoSlide(const std::shared_ptr<OLPXInfoSlide> &slide, OpenCompletion completion)
{
    auto client = mobileResponses();
    if (!client || !slide) {
        if (completion)
            completion(false, std::nullopt);
        return;
    }
    // A slide goes through the client's open call for questions, wrapped as an OLPXQuestionPtr.
    client->openPolling(OLPXQuestionPtr(slide), nullptr, std::move(completion));
}

void OLPollingService::closePolling(BoolCompletion completion)
{
    auto client = mobileResponses();
    if (!client) {
        if (completion)
            completion(false);
        return;
    }
    client->closePolling(std::move(completion));
}

void OLPollingService::closePollingWithReview(BoolCompletion completion)
{
    auto client = mobileResponses();
    if (!client) {
        if (completion)
            completion(false);
        return;
    }
    client->closePollingWithReview(std::move(completion));
}

void OLPollingService::reviewResults(const std::shared_ptr<OLResults> &results, const std::shared_ptr<OLQuestion> &question,
                                     bool showCount, bool useBullets, const QList<QColor> &schemeColors,
                                     BoolCompletion completion)
{
    auto client = mobileResponses();
    if (!client || !results || !question) {
        if (completion)
            completion(false);
        return;
    }
    // Results and question are dereferenced for this call, which is why a null one is turned away
    // above.
    client->reviewResults(*results, *question, showCount, useBullets, schemeColors, std::move(completion));
}

void OLPollingService::reviewCorrectAnswer(const std::shared_ptr<OLQuestion> &question, BoolCompletion completion)
{
    auto client = mobileResponses();
    if (!client || !question) {
        if (completion)
            completion(false);
        return;
    }
    client->reviewCorrectAnswer(*question, std::move(completion));
}

void OLPollingService::uploadImage(const QString &contentType, const QString &fileName, const QByteArray &data,
                                   UploadCompletion completion)
{
    auto client = OLContentServerWebService::sharedInstance();
    if (!client) {
        if (completion)
            completion({}, OLContentServerWebService::uploadError());
        return;
    }
    // The upload type is fixed to image whatever the content type says. Of the two strings in the
    // client's answer just the download URL is passed on, together with the error.
    client->uploadFile(OLFileUploadType::image, contentType, fileName, data,
                       [completion](const QString &, const QString &downloadUrl, const std::optional<OLError> &error) {
                           if (completion)
                               completion(downloadUrl, error);
                       });
}

std::optional<QImage> OLPollingService::captureScreenRect(const QRect &rect)
{
    // The one capture path: the platform's grab, or the desktop portal in a Wayland session.
    std::optional<QImage> captured = OLScreenshotGenerator::sharedGenerator()->screenArea(rect);
    // A null image is reported as no image, so callers have one failure case to test.
    if (captured && captured->isNull())
        return std::nullopt;
    return captured;
}
