#pragma once

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLImageValidationData.h"
#include "BVDataObjects/FileSystem/OLFileSystemProtocol.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// Bounds a hot-spot image before it travels to the hosted service and the participants:
// decodes it, scales it down to fit 1280 by 720 pixels, re-encodes it as JPEG at quality
// 80 and refuses a result above 1 MiB. Images come from users and from presentations, so
// the pixel size is checked before decoding and only the converted bytes are handed out.
class OLImageValidator {
public:
    OLImageValidator();
    virtual ~OLImageValidator();

    // Reads the source file and writes the converted one; a file system of its own by default.
    const std::shared_ptr<OLFileSystemProtocol> &fileSystem() const { return m_fileSystem; }
    void setFileSystem(const std::shared_ptr<OLFileSystemProtocol> &fileSystem);
    // Folder under which converted files go, in "OLUpdatedImageTemp". "" means a private
    // folder of the user's own (the cache location, mode 0700), never a shared one.
    const QString &basePath() const { return m_basePath; }
    void setBasePath(const QString &path) { m_basePath = path; }

    // Checks a file; a converted image is written to a new file whose path comes back.
    virtual OLImageValidationData validateImage(const QString &atPath);
    // Checks bytes; a converted image comes back as JPEG bytes. Writes nothing.
    virtual OLImageValidationData validateImageData(const QByteArray &imageData);
    // Checks a file and gives the converted bytes without writing anything: the one way to
    // read an image whose path comes from a presentation.
    virtual OLImageValidationData validateImageFileData(const QString &atPath);
    // Reads the file once and gives its own bytes, unchanged, when the check of those
    // bytes converts; nothing otherwise. For sending the file itself after the check.
    virtual std::optional<QByteArray> acceptedImageFileData(const QString &atPath);

    static constexpr int kMaxWidth = 1280;
    static constexpr int kMaxHeight = 720;
    static constexpr int kJpegQuality = 80; // compression factor 0.8
    static constexpr qint64 kMaxJpegBytes = 1048576;
    // Images above this many pixels are refused without decoding them.
    static constexpr qint64 kMaxSourcePixels = 50000000;
    // Files above this size are not read at all.
    static constexpr qint64 kMaxSourceFileBytes = qint64(256) * 1024 * 1024;
    static inline const QString kUpdatedImageFolderName = QStringLiteral("OLUpdatedImageTemp");

    // The pixel size an image of that size is scaled to (itself when it already fits).
    static QSize scaledSize(const QSize &size);

protected:
    // The bitmap as JPEG at kJpegQuality; nothing when it cannot be encoded.
    virtual std::optional<QByteArray> jpegData(const QImage &image) const;

private:
    std::optional<QByteArray> loadSource(const QString &path, OLImageValidationStatus &status);
    QString convertedImageFolder() const;

    std::shared_ptr<OLFileSystemProtocol> m_fileSystem;
    QString m_basePath;
};
