/*
 * Locates the parts of an application folder and loads its settings from an XML property list.
 * Construction settles the layout once: either the parts sit under Contents or everything lies in
 * the folder itself, and the path getters follow that choice. The list is parsed at the same time
 * by two mutually recursive readers, and later lookups use the stored map. The main bundle is made
 * on first request and shared under a mutex.
 */
#include "platform/OLBundle.h"

#include "platform/OLXMLPrescan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QXmlStreamReader>

#include <atomic>
#include <mutex>

namespace {
std::mutex g_mutex;
std::shared_ptr<OLBundle> &mainSlot()
{
    // Allocated once and not freed, so the slot stays usable while other statics are being
    // destroyed. Callers hold g_mutex.
    static auto *slot = new std::shared_ptr<OLBundle>;
    return *slot;
}

// Nesting deeper than any real property list is skipped: a crafted file must not run the
// recursive reader out of stack.
constexpr int kMaxPlistDepth = 64;

QVariant readPlistValue(QXmlStreamReader &xml, int depth);

QVariantMap readPlistDict(QXmlStreamReader &xml, int depth)
{
    QVariantMap map;
    QString key;
    // Each value is stored under the key read last, and a repeated key keeps its later value. A
    // parse error also ends the loop, leaving the entries read so far.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("key"))
            key = xml.readElementText();
        else
            map.insert(key, readPlistValue(xml, depth + 1));
    }
    return map;
}

QVariant readPlistValue(QXmlStreamReader &xml, int depth)
{
    // The element must still be consumed, or the caller's loop would go on inside it. The result
    // is an invalid QVariant, so an array keeps its positions.
    if (depth > kMaxPlistDepth) {
        xml.skipCurrentElement();
        return {};
    }
    const auto name = xml.name();
    if (name == QLatin1String("string"))
        return xml.readElementText();
    if (name == QLatin1String("integer"))
        return xml.readElementText().toLongLong();
    if (name == QLatin1String("real"))
        return xml.readElementText().toDouble();
    // Booleans are empty elements whose name is the value. Skipping moves the reader past the end
    // tag, which the caller's loop needs to find the next sibling.
    if (name == QLatin1String("true")) {
        xml.skipCurrentElement();
        return true;
    }
    if (name == QLatin1String("false")) {
        xml.skipCurrentElement();
        return false;
    }
    if (name == QLatin1String("dict"))
        return readPlistDict(xml, depth);
    if (name == QLatin1String("array")) {
        QVariantList list;
        while (xml.readNextStartElement())
            list << readPlistValue(xml, depth + 1);
        return list;
    }
    xml.skipCurrentElement();
    return {};
}
} // namespace

OLBundle::OLBundle(const QString &path) : m_path(QDir::cleanPath(path))
{
    // Must come before infoPlistPath(), which depends on m_flat; contentsPath() does not.
    m_flat = !QFileInfo(contentsPath()).isDir();
    m_info = readPropertyList(infoPlistPath());
}

std::shared_ptr<OLBundle> OLBundle::fromPath(const QString &bundlePath)
{
    return std::shared_ptr<OLBundle>(new OLBundle(bundlePath));
}

std::shared_ptr<OLBundle> OLBundle::main()
{
    std::lock_guard lock(g_mutex);
    auto &slot = mainSlot();
    if (!slot) {
        QString dir = QCoreApplication::applicationDirPath();
        QDir d(dir);
        // Both folder names must match: /Apps/Foo.app/Contents/MacOS gives /Apps/Foo.app. The test
        // moves d upwards even when it fails halfway, so the other branch uses the untouched dir.
        if (d.dirName() == QLatin1String("MacOS") && d.cdUp() && d.dirName() == QLatin1String("Contents") && d.cdUp())
            slot = fromPath(d.absolutePath());
        else
            slot = fromPath(dir);
    }
    return slot;
}

void OLBundle::setMain(const std::shared_ptr<OLBundle> &bundle)
{
    std::lock_guard lock(g_mutex);
    // A null bundle empties the slot, and the next main() then works it out from the executable
    // again.
    mainSlot() = bundle;
}

QString OLBundle::contentsPath() const { return m_path + QStringLiteral("/Contents"); }
QString OLBundle::resourcePath() const { return m_flat ? m_path : contentsPath() + QStringLiteral("/Resources"); }
QString OLBundle::executableFolderPath() const { return m_flat ? m_path : contentsPath() + QStringLiteral("/MacOS"); }
QString OLBundle::infoPlistPath() const
{
    return m_flat ? m_path + QStringLiteral("/Info.plist") : contentsPath() + QStringLiteral("/Info.plist");
}

QVariant OLBundle::infoValue(const QString &key) const { return m_info.value(key); }

QString OLBundle::pathForResource(const QString &name, const QString &type) const
{
    QString file = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    QString path = resourcePath() + QLatin1Char('/') + file;
    // A file directly in the resource folder wins over a localized one, and the language folders
    // are listed only when it is absent.
    if (QFileInfo::exists(path))
        return path;
    for (const QString &loc : preferredLocalizations()) {
        QString lproj = resourcePath() + QLatin1Char('/') + loc + QStringLiteral(".lproj/") + file;
        if (QFileInfo::exists(lproj))
            return lproj;
    }
    return {};
}

QStringList OLBundle::preferredLocalizations() const
{
    QStringList available;
    // Matched by hand: a name filter would start the regular-expression engine.
    for (const QFileInfo &fi : QDir(resourcePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (fi.fileName().endsWith(QLatin1String(".lproj"), Qt::CaseInsensitive))
            available << fi.completeBaseName();
    QStringList result;
    for (const QString &lang : QLocale().uiLanguages()) {
        // The full tag is tried before its bare language: "de-AT" looks for de-AT.lproj, then
        // de.lproj. Duplicates are dropped, so the first position counts.
        QString base = lang.section(QLatin1Char('-'), 0, 0);
        for (const QString &cand : {lang, base})
            if (available.contains(cand) && !result.contains(cand))
                result << cand;
    }
    if (result.isEmpty()) {
        // With no match the development region is returned even if it has no folder;
        // pathForResource() still checks that the file exists.
        QString dev = m_info.value(QStringLiteral("CFBundleDevelopmentRegion"), QStringLiteral("en")).toString();
        result << dev;
    }
    return result;
}

QVariantMap OLBundle::readPropertyList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Looked over whole before reading, as a declaration anywhere stalls Qt's reader.
    const QByteArray bytes = file.readAll();
    if (propertyListRefusal(bytes))
        return {};
    QXmlStreamReader xml(bytes);
    while (xml.readNextStartElement()) {
        // Going on without skipping steps into the plist element, so the next start element is its
        // first child. The first dict found is the result.
        if (xml.name() == QLatin1String("plist"))
            continue;
        if (xml.name() == QLatin1String("dict"))
            return readPlistDict(xml, 0);
        xml.skipCurrentElement();
    }
    return {};
}

const char *OLBundle::propertyListRefusal(QByteArrayView bytes)
{
    // A property list names Apple's DTD in its header; its elements carry at most "version".
    return OLXMLPrescan::refusal(bytes, {16, true});
}
