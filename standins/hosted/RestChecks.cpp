/*
 * Checks the six standard headers of a REST request and reports the first problem as text.
 * Presence, uniqueness and order come first, then the values, and the secret last, so a caller
 * sees one reason at a time. The expected secret is computed anew from the identifier and the UTC
 * date.
 */
#include "RestChecks.h"

#include "HttpRequest.h"

#include <QCryptographicHash>
#include <QTimeZone>

#include <array>

QString RestChecks::applicationSecret(const QString &applicationId, const QDate &utcDate)
{
    const QString text = applicationId + utcDate.toString(QStringLiteral("MM-dd-yyyy"));
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<QString> RestChecks::problem(const HttpRequest &request, const QString &apiVersion, const QString &applicationId,
                                           const QDateTime &now)
{
    static const std::array<QByteArray, 6> names = {"Content-Type", "Accept",         "Accept-Encoding",
                                                    "Api-Version",  "Application-Id", "Application-Secret"};
    std::array<qsizetype, 6> positions{};
    // Finds each header's position, ignoring case. Other headers may stand in between:
    // Content-Type at 2 and Accept at 5 pass, Accept at 1 fails. Comparing neighbours is enough,
    // as each position must lie beyond the one before.
    for (size_t i = 0; i < names.size(); ++i) {
        qsizetype found = -1;
        for (qsizetype h = 0; h < request.headers.size(); ++h) {
            if (request.headers[h].first.compare(names[i], Qt::CaseInsensitive) != 0)
                continue;
            if (found >= 0)
                return QStringLiteral("header %1 sent more than once").arg(QString::fromLatin1(names[i]));
            found = h;
        }
        if (found < 0)
            return QStringLiteral("missing header %1").arg(QString::fromLatin1(names[i]));
        positions[i] = found;
        if (i > 0 && positions[i] < positions[i - 1])
            return QStringLiteral("header %1 must come after %2")
                .arg(QString::fromLatin1(names[i]), QString::fromLatin1(names[i - 1]));
    }
    // Takes an index into names, not into the request's headers; valid only after the loop has
    // filled every position.
    auto value = [&](size_t i) { return QString::fromUtf8(request.headers[positions[i]].second); };
    if (value(0) != QLatin1String("application/json"))
        return QStringLiteral("Content-Type must be application/json, not \"%1\"").arg(value(0));
    if (value(1) != QLatin1String("application/json"))
        return QStringLiteral("Accept must be application/json, not \"%1\"").arg(value(1));
    // An empty value passes, but the header itself must be there, or the loop above has already
    // refused the request.
    if (!value(2).isEmpty() && value(2) != QLatin1String("identity"))
        return QStringLiteral("Accept-Encoding must be empty or identity, not \"%1\"").arg(value(2));
    if (value(3) != apiVersion)
        return QStringLiteral("Api-Version \"%1\" is not served here; this route takes \"%2\"").arg(value(3), apiVersion);
    if (value(4) != applicationId)
        return QStringLiteral("unknown Application-Id \"%1\"").arg(value(4));

    // Date and time both come from this one UTC value. The earlier day's secret is accepted up to
    // 00:04:59 and refused from 00:05:00.
    const QDateTime utc = now.toUTC();
    const QString secret = value(5);
    if (secret == applicationSecret(applicationId, utc.date()))
        return std::nullopt;
    // A call begun just before midnight repeats with the earlier day's secret.
    if (utc.time() < QTime(0, 5) && secret == applicationSecret(applicationId, utc.date().addDays(-1)))
        return std::nullopt;
    return QStringLiteral("Application-Secret does not match the application identifier and today's UTC date");
}
