#include "PollingState.h"

#include <QJsonDocument>

// PollingConfig uses this as the initialiser of its options member, so a newly constructed config
// already carries these values.
QJsonObject PollingConfig::defaultOptions()
{
    const QString optional = QStringLiteral("OPTIONAL");
    return QJsonObject{{QStringLiteral("displayQuestion"), true},
                       {QStringLiteral("requireLogin"), true},
                       {QStringLiteral("messagingMode"), QStringLiteral("DISABLED")},
                       {QStringLiteral("firstName"), optional},
                       {QStringLiteral("lastName"), optional},
                       {QStringLiteral("userId"), optional},
                       {QStringLiteral("email"), optional}};
}

QJsonObject PollingConfig::toJson() const
{
    return QJsonObject{{QStringLiteral("sendSocketOpen"), sendSocketOpen},
                       {QStringLiteral("sendQueueClear"), sendQueueClear},
                       {QStringLiteral("socketDenied"), socketDenied},
                       {QStringLiteral("refuseUpgradeStatus"), refuseUpgradeStatus},
                       {QStringLiteral("refuseUpgradeCount"), refuseUpgradeCount},
                       {QStringLiteral("continueSessionStatus"), continueSessionStatus},
                       {QStringLiteral("bundleSize"), bundleSize},
                       {QStringLiteral("reservationLimit"), reservationLimit},
                       {QStringLiteral("resendUnacked"), resendUnacked},
                       {QStringLiteral("requireSignIn"), requireSignIn},
                       {QStringLiteral("frameAfterOpenChars"), frameAfterOpenChars},
                       {QStringLiteral("options"), options}};
}

QJsonObject PollingSession::toJson(bool presenterConnected) const
{
    QJsonArray participantList;
    // Iterating the map yields its values in device ID order, not in the order the devices joined;
    // the IDs appear only if the stored objects contain them.
    for (const QJsonObject &participant : participants)
        participantList.append(participant);
    // Only the IDs are listed, oldest first, since the deque is in send order; message texts stay
    // out.
    QJsonArray pending;
    for (const PollingBundle &bundle : unacked)
        pending.append(bundle.id);
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("userId"), userId},
                       {QStringLiteral("pollingSessionId"), pollingSessionId},
                       {QStringLiteral("courseId"), courseId},
                       {QStringLiteral("message"), message},
                       {QStringLiteral("options"), options},
                       {QStringLiteral("orphaned"), orphaned},
                       {QStringLiteral("active"), true},
                       {QStringLiteral("question"), question ? QJsonValue(*question) : QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("closes"), closes},
                       {QStringLiteral("reviews"), reviews},
                       {QStringLiteral("participants"), participantList},
                       {QStringLiteral("presenterConnected"), presenterConnected},
                       {QStringLiteral("socketsOpened"), socketsOpened},
                       {QStringLiteral("unackedBundles"), pending}};
}

void PollingState::reset()
{
    // Assigning a fresh config runs every default member initialiser again, so a setting added to
    // the struct with an initialiser is reset without a change here.
    config = PollingConfig();
    sessions.clear();
    reserved.clear();
    defaults.clear();
    lastCreated.clear();
}

// The pointer leads into the map, so edits through it change the stored session. It dangles once
// that session is removed or reset() clears the map; an unknown ID gives null.
PollingSession *PollingState::session(const QString &id)
{
    auto found = sessions.find(id);
    return found == sessions.end() ? nullptr : &found.value();
}

bool PollingState::validSessionId(const QString &id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    // The ranges are spelled out because QChar::isLetterOrNumber() would also accept letters
    // outside ASCII: "room-7_A" passes, "é" and "a b" fail.
    for (QChar c : id) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_');
        if (!ok)
            return false;
    }
    return true;
}
