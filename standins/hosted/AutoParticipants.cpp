/*
 * Builds the JSON body of a simulation run from a question's type, scoring type and response
 * limit, keeping no state between calls.
 */
#include "AutoParticipants.h"

#include <QJsonArray>

namespace AutoParticipants {

QJsonObject runFor(const QJsonObject &question, int devices, bool join, quint32 seed)
{
    // Dividing by 5.0 keeps the fraction: 12 devices give 2.4 per second, where integer division
    // would give 2.
    QJsonObject body{{"devices", devices},
                     {"ratePerSecond", devices / 5.0},
                     {"join", join},
                     {"devicePrefix", "participant-"},
                     {"seed", qint64(seed)}};
    const QString type = question.value(QStringLiteral("type")).toString();
    const QString scoring = question.value(QStringLiteral("scoringType")).toString();
    if (type == QLatin1String("HOT_SPOT")) {
        body.insert(QStringLiteral("kind"), QStringLiteral("hotspot"));
    } else if (type == QLatin1String("TEXT")) {
        if (scoring == QLatin1String("NUMERIC")) {
            body.insert(QStringLiteral("kind"), QStringLiteral("numeric"));
        } else {
            body.insert(QStringLiteral("kind"), QStringLiteral("text"));
            body.insert(QStringLiteral("texts"), QJsonArray{"clear", "useful", "too fast", "more examples", "great"});
        }
    } else {
        // Any other type lands here, a missing one included.
        body.insert(QStringLiteral("kind"), QStringLiteral("multipleChoice"));
        const int limit = question.value(QStringLiteral("responseLimit")).toInt(1);
        // A missing limit counts as 1. Out-of-range values are pulled in: 0 becomes 1 and 25
        // becomes 10.
        body.insert(QStringLiteral("maxKeys"), qBound(1, limit, 10));
    }
    return body;
}

} // namespace AutoParticipants
