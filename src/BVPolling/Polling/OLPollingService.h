#pragma once

#include "BVPolling/Polling/OLPollingServiceProtocol.h"

// The engine's way to the hosted services: the shared mobile-response client for
// polls and reviews, the shared content-server client for uploads, and the screens Qt
// knows for captures. Tests put their own in its place.
class OLPollingService : public OLPollingServiceProtocol {
public:
    // The process's one instance, created on first use; tests install their own.
    static std::shared_ptr<OLPollingServiceProtocol> sharedService();
    static void setSharedService(const std::shared_ptr<OLPollingServiceProtocol> &service);

    bool isConnected() override;
    void openPolling(const std::shared_ptr<OLQuestion> &question, OpenCompletion completion) override;
    void openInfoSlide(const std::shared_ptr<OLPXInfoSlide> &slide, OpenCompletion completion) override;
    void closePolling(BoolCompletion completion) override;
    void closePollingWithReview(BoolCompletion completion) override;
    void reviewResults(const std::shared_ptr<OLResults> &results, const std::shared_ptr<OLQuestion> &question, bool showCount,
                       bool useBullets, const QList<QColor> &schemeColors, BoolCompletion completion) override;
    void reviewCorrectAnswer(const std::shared_ptr<OLQuestion> &question, BoolCompletion completion) override;
    void uploadImage(const QString &contentType, const QString &fileName, const QByteArray &data,
                     UploadCompletion completion) override;
    std::optional<QImage> captureScreenRect(const QRect &rect) override;
};
