#include "platform/OLSystemInfo.h"

#include <QFile>
#include <QLocale>
#include <QSysInfo>

namespace {

// One value of an os-release line: unquoted, or in single or double quotes with
// backslash escapes (the file's shell-like form).
QString unquoted(const QByteArray &raw)
{
    QByteArray value = raw.trimmed();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        const char quote = value.front();
        value = value.mid(1, value.size() - 2);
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

} // namespace

namespace OLSystemInfo {

QString operatingSystemText(const QByteArray &osRelease)
{
    QString name;
    QString version;
    for (const QByteArray &line : osRelease.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0 || line.startsWith('#'))
            continue;
        const QByteArray key = line.left(equals).trimmed();
        if (key == "NAME")
            name = unquoted(line.mid(equals + 1));
        else if (key == "VERSION_ID")
            version = unquoted(line.mid(equals + 1));
    }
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
        const QString text = operatingSystemText(file.read(64 * 1024));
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
        if (trimmed == QLatin1String("C") || trimmed == QLatin1String("POSIX") || trimmed.startsWith(QLatin1String("C.")))
            languages << QStringLiteral("en");
        else
            languages << QString(trimmed).replace(QLatin1Char('_'), QLatin1Char('-'));
    }
    return languages;
}

QStringList preferredLanguages()
{
    return preferredLanguages(QLocale::system().uiLanguages());
}

} // namespace OLSystemInfo
