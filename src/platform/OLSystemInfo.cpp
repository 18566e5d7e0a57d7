/*
 * Reads the system's name, languages and hardware address from os-release, the locale and sysfs.
 * Each query has one overload that works on a given input and one that supplies the real source,
 * so the parsing can run on other data. Unusable candidates are skipped in favour of the next;
 * when none is left, the system text falls back to the kernel version and the address to an empty
 * string.
 */
#include "platform/OLSystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>

#include <algorithm>

namespace {

// One value of an os-release line: unquoted, or in single or double quotes with
// backslash escapes (the file's shell-like form).
QString unquoted(const QByteArray &raw)
{
    QByteArray value = raw.trimmed();
    // Two characters are needed, or a lone quote would count as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        const char quote = value.front();
        value = value.mid(1, value.size() - 2);
        // Only double quotes take escapes: inside them \" becomes a plain quote, while a single
        // backslash that ends the value is kept.
        if (quote == '"') {
            QByteArray out;
            for (qsizetype i = 0; i < value.size(); ++i) {
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                out += value[i];
            }
            value = out;
        }
    }
    return QString::fromUtf8(value).simplified();
}

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(256).trimmed();
}

// "aa:bb:cc:dd:ee:ff" as six bytes; empty when it is not that.
QByteArray parseHardwareAddress(const QByteArray &text)
{
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 6)
        return {};
    QByteArray bytes;
    for (const QByteArray &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        // The length test refuses "a" and "0aa", which would otherwise parse as valid byte values.
        if (!ok || part.size() != 2 || value > 0xFF)
            return {};
        bytes.append(char(value));
    }
    return bytes;
}

} // namespace

namespace OLSystemInfo {

QString operatingSystemText(const QByteArray &osRelease)
{
    QString name;
    QString version;
    for (const QByteArray &line : osRelease.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // Skips comments, lines without an equals sign and lines with nothing before it.
        if (equals <= 0 || line.startsWith('#'))
            continue;
        const QByteArray key = line.left(equals).trimmed();
        // The whole key must match, so PRETTY_NAME is not taken for NAME. A repeated key
        // overwrites the earlier value.
        if (key == "NAME")
            name = unquoted(line.mid(equals + 1));
        else if (key == "VERSION_ID")
            version = unquoted(line.mid(equals + 1));
    }
    // A version without a name is not enough; the empty result sends the file-reading overload on
    // to its next path.
    if (name.isEmpty())
        return QString();
    return version.isEmpty() ? name : name + QLatin1Char(' ') + version;
}

QString operatingSystemText()
{
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        // A real os-release file is a few hundred bytes.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString text = operatingSystemText(file.read(64 * 1024));
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("Linux ") + QSysInfo::kernelVersion();
}

QStringList preferredLanguages(const QStringList &localeLanguages)
{
    QStringList languages;
    for (const QString &tag : localeLanguages) {
        const QString trimmed = tag.trimmed();
        if (trimmed.isEmpty())
            continue;
        // These locales name no language, so English stands in: "C.UTF-8" gives "en", while
        // "de_DE" becomes "de-DE" below.
        if (trimmed == QLatin1String("C") || trimmed == QLatin1String("POSIX") || trimmed.startsWith(QLatin1String("C.")))
            languages << QStringLiteral("en");
        else
            languages << QString(trimmed).replace(QLatin1Char('_'), QLatin1Char('-'));
    }
    return languages;
}

QStringList preferredLanguages() { return preferredLanguages(QLocale::system().uiLanguages()); }

QString primaryHardwareAddress() { return primaryHardwareAddress(QStringLiteral("/sys/class/net")); }

QString primaryHardwareAddress(const QString &netClassFolder)
{
    QStringList names = QDir(netClassFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    std::sort(names.begin(), names.end()); // code-unit order, independent of the locale
    QByteArray withDevice;
    QByteArray anyAddress;
    for (const QString &name : names) {
        const QString folder = netClassFolder + QLatin1Char('/') + name;
        bool ok = false;
        // Base 0 lets the 0x prefix choose hexadecimal: 0x9 has bit 0x8 set and marks a loopback,
        // 0x1003 does not. If the flags cannot be read, only the name decides.
        const uint flags = QString::fromLatin1(readSmallFile(folder + QStringLiteral("/flags"))).toUInt(&ok, 0);
        const bool loopback = name == QLatin1String("lo") || (ok && (flags & 0x8)); // IFF_LOOPBACK
        if (loopback)
            continue;
        const QByteArray address = parseHardwareAddress(readSmallFile(folder + QStringLiteral("/address")));
        if (address.isEmpty() || address.count('\0') == address.size())
            continue;
        // Remembers the first usable address as a fallback and keeps looking for an interface with
        // a device entry. If br0 lacks one and eth0 has one, eth0 wins although br0 sorts first.
        if (anyAddress.isEmpty())
            anyAddress = address;
        if (QFileInfo::exists(folder + QStringLiteral("/device"))) {
            withDevice = address;
            break;
        }
    }
    const QByteArray chosen = withDevice.isEmpty() ? anyAddress : withDevice;
    if (chosen.isEmpty())
        return QString();
    return QString::fromLatin1(chosen.toHex(':')).toLower();
}

} // namespace OLSystemInfo
