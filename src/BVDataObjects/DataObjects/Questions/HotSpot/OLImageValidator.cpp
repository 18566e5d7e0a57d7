#include "BVDataObjects/DataObjects/Questions/HotSpot/OLImageValidator.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/FileSystem/OLFileSystem.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bitmap formats only: a vector format (SVG) can name other files, and the formats listed
// are those a presenter's image file comes in.
bool isAcceptedFormat(const QByteArray &format)
{
    static const QSet<QByteArray> formats = {"png", "jpeg", "jpg", "gif", "bmp", "tif", "tiff", "webp", "ico", "cur"};
    return formats.contains(format.toLower());
}

// A folder of this user's alone: created 0700 when missing; an existing one must be a
// real folder (not a link) owned by the user, and is narrowed to 0700.
bool ensurePrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0) {
        if (!QDir().mkpath(path))
            return false;
        if (::lstat(native.constData(), &st) != 0)
            return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

OLImageValidator::OLImageValidator() : m_fileSystem(std::make_shared<OLFileSystem>()) {}

OLImageValidator::~OLImageValidator() = default;

void OLImageValidator::setFileSystem(const std::shared_ptr<OLFileSystemProtocol> &fileSystem)
{
    m_fileSystem = fileSystem ? fileSystem : std::make_shared<OLFileSystem>();
}

QSize OLImageValidator::scaledSize(const QSize &size)
{
    const qint64 w = size.width();
    const qint64 h = size.height();
    if (w <= 0 || h <= 0 || (w <= kMaxWidth && h <= kMaxHeight))
        return size;
    // Exact integer arithmetic: w × (1280 / w) in floating point can land just below 1280
    // and truncate to 1279. The scale is the smaller of 1280 / w and 720 / h.
    qint64 newWidth, newHeight;
    if (kMaxWidth * h <= kMaxHeight * w) {
        newWidth = kMaxWidth;
        newHeight = h * kMaxWidth / w;
    } else {
        newHeight = kMaxHeight;
        newWidth = w * kMaxHeight / h;
    }
    // A sliver that truncates to nothing keeps one pixel, so the result still fits.
    return QSize(int(std::max<qint64>(newWidth, 1)), int(std::max<qint64>(newHeight, 1)));
}

OLImageValidationData OLImageValidator::validateImageData(const QByteArray &imageData)
{
    OLImageValidationData result;
    result.status = OLImageValidationStatus::error;

    QByteArray bytes = imageData;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return result;
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    if (!reader.canRead() || !isAcceptedFormat(reader.format()))
        return result;
    // The header's size, before any pixel is decoded: a small file can claim a huge image.
    const QSize claimed = reader.size();
    if (claimed.isValid() && qint64(claimed.width()) * qint64(claimed.height()) > kMaxSourcePixels) {
        result.status = OLImageValidationStatus::tooLarge;
        return result;
    }
    reader.setAllocationLimit(256);
    QImage image = reader.read();
    if (image.isNull())
        return result;
    if (qint64(image.width()) * qint64(image.height()) > kMaxSourcePixels) {
        result.status = OLImageValidationStatus::tooLarge;
        return result;
    }

    const QSize target = scaledSize(image.size());
    if (target != image.size()) {
        QImage scaled(target, QImage::Format_ARGB32_Premultiplied);
        if (!scaled.isNull()) {
            scaled.fill(Qt::transparent);
            QPainter painter(&scaled);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(0, 0, target.width(), target.height()), image);
            painter.end();
            image = std::move(scaled);
        }
    }

    const std::optional<QByteArray> jpeg = jpegData(image);
    if (!jpeg || jpeg->isEmpty())
        return result;
    if (jpeg->size() > kMaxJpegBytes) {
        result.status = OLImageValidationStatus::tooLarge;
        return result;
    }
    result.status = OLImageValidationStatus::converted;
    result.updatedImageData = jpeg;
    return result;
}

std::optional<QByteArray> OLImageValidator::jpegData(const QImage &image) const
{
    QByteArray jpeg;
    QBuffer out(&jpeg);
    if (!out.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(image))
        return std::nullopt;
    return jpeg;
}

std::optional<QByteArray> OLImageValidator::loadSource(const QString &path, OLImageValidationStatus &status)
{
    status = OLImageValidationStatus::error;
    if (path.isEmpty())
        return std::nullopt;
    // Paths may come from a presentation: a device, a pipe or a huge file is never read.
    // A path that is not on disk is left to the file system (which may be a stand-in).
    const QFileInfo info(path);
    if (info.exists()) {
        if (!info.isFile())
            return std::nullopt;
        if (info.size() > kMaxSourceFileBytes) {
            status = OLImageValidationStatus::tooLarge;
            return std::nullopt;
        }
    }
    std::optional<QByteArray> data = m_fileSystem->loadData(path);
    if (!data || data->size() > kMaxSourceFileBytes)
        return std::nullopt;
    return data;
}

OLImageValidationData OLImageValidator::validateImageFileData(const QString &atPath)
{
    OLImageValidationData result;
    const std::optional<QByteArray> data = loadSource(atPath, result.status);
    if (!data)
        return result;
    return validateImageData(*data);
}

std::optional<QByteArray> OLImageValidator::acceptedImageFileData(const QString &atPath)
{
    OLImageValidationStatus status;
    std::optional<QByteArray> data = loadSource(atPath, status);
    if (!data || validateImageData(*data).status != OLImageValidationStatus::converted)
        return std::nullopt;
    return data;
}

QString OLImageValidator::convertedImageFolder() const
{
    if (!m_basePath.isEmpty())
        return QDir(m_basePath).filePath(kUpdatedImageFolderName);
    // Not the shared temporary folder: other users could read or plant files there.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!ensurePrivateFolder(cache))
        return QString();
    return QDir(cache).filePath(kUpdatedImageFolderName);
}

OLImageValidationData OLImageValidator::validateImage(const QString &atPath)
{
    OLImageValidationData result;
    const std::optional<QByteArray> data = loadSource(atPath, result.status);
    if (!data)
        return result;
    const OLImageValidationData checked = validateImageData(*data);
    if (checked.status != OLImageValidationStatus::converted) {
        result.status = checked.status;
        return result;
    }
    result.status = OLImageValidationStatus::error;
    if (!checked.updatedImageData)
        return result;

    const QString folder = convertedImageFolder();
    if (folder.isEmpty())
        return result;
    const QString file = QDir(folder).filePath(OLString::stringWithNewUUID() + QStringLiteral(".jpg"));
    if (!m_fileSystem->checkDirectory(folder, true))
        return result;
    if (m_basePath.isEmpty()) {
        struct stat st;
        const QByteArray native = QFile::encodeName(folder);
        if (::lstat(native.constData(), &st) == 0 && (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()))
            return result;
        ::chmod(native.constData(), 0700);
    }
    if (!m_fileSystem->saveData(*checked.updatedImageData, file))
        return result;
    result.status = OLImageValidationStatus::converted;
    result.updatedImagePath = file;
    return result;
}
