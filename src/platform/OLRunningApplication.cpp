/*
 * Turns an application record into JSON and back, refusing input only when the process identifier
 * is unusable.
 */
#include "platform/OLRunningApplication.h"

#include <cmath>

QJsonObject OLRunningApplication::toJson() const
{
    return QJsonObject{{QStringLiteral("processIdentifier"), processIdentifier},
                       {QStringLiteral("bundleIdentifier"), bundleIdentifier},
                       {QStringLiteral("bundleURL"), bundleURL.toString(QUrl::FullyEncoded)},
                       {QStringLiteral("localizedName"), localizedName}};
}

std::optional<OLRunningApplication> OLRunningApplication::fromJson(const QJsonObject &json)
{
    const QJsonValue pid = json.value(QStringLiteral("processIdentifier"));
    if (!pid.isDouble())
        return std::nullopt;
    const double value = pid.toDouble();
    // The range test is negated so that NaN fails too. 0 fails the lower bound, 12.5 fails the
    // floor test, and the upper bound is the largest signed 32-bit value.
    if (!(value >= 1 && value <= 2147483647.0) || std::floor(value) != value)
        return std::nullopt;
    OLRunningApplication application;
    application.processIdentifier = qint64(value);
    application.bundleIdentifier = json.value(QStringLiteral("bundleIdentifier")).toString();
    const QString url = json.value(QStringLiteral("bundleURL")).toString();
    // Strict parsing turns a malformed URL into an invalid QUrl; the record is still returned.
    if (!url.isEmpty())
        application.bundleURL = QUrl(url, QUrl::StrictMode);
    application.localizedName = json.value(QStringLiteral("localizedName")).toString();
    return application;
}
