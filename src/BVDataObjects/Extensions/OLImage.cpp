/*
 * Encodes pictures as PNG through OLPngEncoder, either to bytes or into a file, and recolours them
 * with QPainter. Saving logs its failures, while pngData only returns nothing. The drawing thread
 * is merely handed out here; none of these functions moves its work onto it.
 */
#include "BVDataObjects/Extensions/OLImage.h"

#include "BVDataObjects/Extensions/OLPngEncoder.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "platform/OLRunLoopThread.h"

#include <QPainter>
#include <QSaveFile>

namespace {
void logError(const QString &message)
{
    OLLogger::sharedLogger()->logMessage(message, QStringLiteral("NSImage"), OLLogLevel::error);
}
} // namespace

const std::shared_ptr<OLRunLoopThread> &OLImage::drawingThread()
{
    // The shared pointer is itself on the heap and never deleted, so no static destructor releases
    // the thread at exit.
    static auto *thread = new std::shared_ptr<OLRunLoopThread>(OLRunLoopThread::create(QStringLiteral("Picture drawing")));
    return *thread;
}

void OLImage::saveAsPNG(const QImage &image, const QString &withName)
{
    if (image.isNull()) {
        logError(QStringLiteral("Error creating image for ") + withName);
        return;
    }
    QSaveFile file(withName);
    // Without the fallback, open() fails where no temporary file can be made, instead of
    // overwriting the target directly.
    file.setDirectWriteFallback(false);
    if (withName.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        logError(QStringLiteral("Error creating destination for ") + withName);
        return;
    }
    const auto png = OLPngEncoder::encode(image);
    if (!png || file.write(*png) != png->size()) {
        // After cancelWriting(), commit() drops the temporary file and leaves an existing target
        // untouched.
        file.cancelWriting();
        file.commit();
        logError(QStringLiteral("Error saving image for ") + withName);
        return;
    }
    if (!file.commit())
        logError(QStringLiteral("Error saving image for ") + withName);
}

std::optional<QByteArray> OLImage::pngData(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    return OLPngEncoder::encode(image);
}

QImage OLImage::tint(const QImage &image, const QColor &withColor)
{
    if (image.isNull())
        return image;
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tinted);
    // SourceAtop keeps the destination's alpha: a pixel with alpha 128 takes the colour and stays
    // at 128, one with alpha 0 stays clear.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(tinted.rect(), withColor);
    painter.end();
    return tinted;
}
