#pragma once

#include "platform/OLError.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class OLQuestion;
class OLResults;
class OLPXInfoSlide;

// Everything the polling engine asks of the hosted services and of the screen: the
// mobile-response service's polling calls, the content server's upload and the capture
// of a screen rectangle. Every completion is called exactly once, on any thread.
class OLPollingServiceProtocol {
public:
    using OpenCompletion = std::function<void(bool success, const std::optional<OLError> &error)>;
    using BoolCompletion = std::function<void(bool success)>;
    using UploadCompletion = std::function<void(const QString &downloadUrl, const std::optional<OLError> &error)>;

    virtual ~OLPollingServiceProtocol() = default;

    virtual bool isConnected() = 0;
    // The question in its service form; false without a current session.
    virtual void openPolling(const std::shared_ptr<OLQuestion> &question, OpenCompletion completion) = 0;
    // An information slide, with no question behind it.
    virtual void openInfoSlide(const std::shared_ptr<OLPXInfoSlide> &slide, OpenCompletion completion) = 0;
    virtual void closePolling(BoolCompletion completion) = 0;
    virtual void closePollingWithReview(BoolCompletion completion) = 0;
    virtual void reviewResults(const std::shared_ptr<OLResults> &results, const std::shared_ptr<OLQuestion> &question,
                               bool showCount, bool useBullets, const QList<QColor> &schemeColors, BoolCompletion completion) = 0;
    virtual void reviewCorrectAnswer(const std::shared_ptr<OLQuestion> &question, BoolCompletion completion) = 0;

    // An image upload to the content server; the download URL, or an error.
    virtual void uploadImage(const QString &contentType, const QString &fileName, const QByteArray &data,
                             UploadCompletion completion) = 0;
    // The on-screen windows inside a rectangle of global display coordinates (origin top
    // left of the primary screen); nothing when the capture fails.
    virtual std::optional<QImage> captureScreenRect(const QRect &rect) = 0;
};
