#include "PowerPointStandinSupport.h"

#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointVersionsContainer.h"
#include "platform/OLAppleScript.h"
#include "platform/OLConfiguration.h"

#include <QDir>
#include <QFile>
#include <QImage>

void usePowerPointBundle(const QString &bundlePath)
{
    OLConfiguration::set(OLAppleScript::kRunnerPathKey, QStringLiteral(BV_OSASCRIPT_STANDIN));
    OLConfiguration::set(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey, QStringList{bundlePath});
    OLPowerPointUtility::setSharedUtility(std::make_shared<OLPowerPointUtility>());
}

bool makePowerPointBundle(const QString &bundlePath)
{
    if (!QDir().mkpath(bundlePath + QStringLiteral("/Contents")))
        return false;
    QFile::remove(bundlePath + QStringLiteral("/Contents/Info.plist"));
    return QFile::copy(QStringLiteral(BV_POWERPOINT_BUNDLE "/Contents/Info.plist"),
                       bundlePath + QStringLiteral("/Contents/Info.plist"));
}

std::unique_ptr<StandinProcess> startPowerPoint(const QString &bundlePath, const QStringList &extraArguments)
{
    return std::make_unique<StandinProcess>(
        QStringLiteral(BV_POWERPOINT_STANDIN),
        QStringList{QStringLiteral("--bundle"), bundlePath, QStringLiteral("--shared-lib"), QStringLiteral(BV_OLSHAREDLIB_COPY)}
            + extraArguments);
}

QJsonArray scriptLog(const StandinControl &control)
{
    return control.get(QStringLiteral("log")).value(QStringLiteral("entries")).toArray();
}
QJsonArray sentMessages(const StandinControl &control)
{
    return control.get(QStringLiteral("log")).value(QStringLiteral("sent")).toArray();
}

QStringList scriptSummary(const QJsonArray &log)
{
    QStringList lines;
    for (const QJsonValue &value : log) {
        const QJsonObject entry = value.toObject();
        if (entry[QStringLiteral("op")].toString() == QLatin1String("macro"))
            lines << entry[QStringLiteral("macro")].toString() + QLatin1Char('(')
                         + entry[QStringLiteral("parameters")].toVariant().toStringList().join(QLatin1Char(',')) + QLatin1Char(')');
        else
            lines << entry[QStringLiteral("op")].toString();
    }
    return lines;
}

bool writePng(const QString &path, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image.save(path, "PNG");
}
