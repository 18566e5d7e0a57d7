#include "BVPowerPoint/PowerPoint/OLPowerPointVersionWrapper.h"

#include "platform/OLBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QXmlStreamReader>

namespace {

// An Info.plist holds a few kilobytes; anything far larger is not one.
constexpr qint64 kMaximumInfoPlistSize = 1024 * 1024;
// The property-list reader descends recursively, so deep nesting is refused first.
constexpr int kMaximumPlistDepth = 32;

QString infoPlistPath(const QString &bundlePath) { return bundlePath + QStringLiteral("/Contents/Info.plist"); }

// A plain, well-formed XML file of reasonable size and depth; a FIFO or a device
// would block or never end, and a deep nesting would exhaust the stack.
bool isSafePropertyList(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaximumInfoPlistSize)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // What the file holds (one byte more tells of a file that grew), not the limit: a read
    // of the limit sets that much memory aside.
    const QByteArray bytes = file.read(qMin(info.size(), kMaximumInfoPlistSize) + 1);
    if (bytes.size() > kMaximumInfoPlistSize || OLBundle::propertyListRefusal(bytes))
        return false;
    QXmlStreamReader xml(bytes);
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > kMaximumPlistDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return !xml.hasError();
}

QString textValue(const QVariantMap &info, const QString &key)
{
    const QVariant value = info.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

bool OLPowerPointVersionWrapper::isFilePackage(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return false;
    return info.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0 || QFileInfo::exists(infoPlistPath(path));
}

OLPowerPointVersionWrapper::OLPowerPointVersionWrapper(const QString &applicationPath)
{
    if (applicationPath.isEmpty())
        return;
    m_applicationPath = applicationPath;
    if (isFilePackage(applicationPath)) {
        const QString plist = infoPlistPath(QDir::cleanPath(applicationPath));
        if (isSafePropertyList(plist)) {
            const QVariantMap info = OLBundle::readPropertyList(plist);
            m_versionString = textValue(info, QStringLiteral("CFBundleVersion"));
            m_bundleIdentifier = textValue(info, QStringLiteral("CFBundleIdentifier"));
        }
    } else {
        m_versionString = kNonPackageVersionString;
    }
    m_version = versionFromString(m_versionString);
}
