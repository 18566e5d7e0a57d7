/*
 * Converts an active session between its struct and its JSON object. Reading collects every member
 * first and asks the decoder once at the end whether anything failed; writing uses the same member
 * names. The course is in neither direction, so it is lost in a round trip through JSON.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXActiveSession.h"

std::optional<OLPXActiveSession> OLPXActiveSession::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    OLPXActiveSession session;
    // The JSON name is "id", unlike the field's name; toJson() must use the same one.
    session.sessionId = decoder.requiredString(QStringLiteral("id"));
    session.currentState = decoder.requiredString(QStringLiteral("currentState"));
    session.isOrphaned = decoder.required<bool>(QStringLiteral("isOrphaned"));
    session.apiVersion = decoder.requiredString(QStringLiteral("apiVersion"));
    session.pollingSessionId = decoder.requiredString(QStringLiteral("pollingSessionId"));
    session.cleanUpTime = decoder.absentable<QDateTime>(QStringLiteral("cleanUpTime"));
    session.webSocketUrl = decoder.requiredString(QStringLiteral("webSocketUrl"));
    if (decoder.failed())
        return std::nullopt;
    return session;
}

OLJsonValue OLPXActiveSession::toJson() const
{
    OLJsonObjectEncoder encoder;
    encoder.add(QStringLiteral("id"), sessionId);
    encoder.add(QStringLiteral("currentState"), currentState);
    encoder.add(QStringLiteral("isOrphaned"), isOrphaned);
    encoder.add(QStringLiteral("apiVersion"), apiVersion);
    encoder.add(QStringLiteral("pollingSessionId"), pollingSessionId);
    // Left out when empty, which fromJson() accepts for this member alone.
    encoder.addIfPresent(QStringLiteral("cleanUpTime"), cleanUpTime);
    encoder.add(QStringLiteral("webSocketUrl"), webSocketUrl);
    return encoder.value();
}
