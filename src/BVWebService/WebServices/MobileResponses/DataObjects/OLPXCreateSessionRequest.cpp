/*
 * Turns the create-session body into JSON and back, using the same six keys in both directions.
 * Reading fills a local request member by member and gives it out only if the decoder reports no
 * failure, so a caller gets a full request or nothing.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXCreateSessionRequest.h"

std::optional<OLPXCreateSessionRequest> OLPXCreateSessionRequest::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    OLPXCreateSessionRequest request;
    request.sessionId = decoder.requiredString(QStringLiteral("id"));
    request.message = decoder.requiredString(QStringLiteral("message"));
    request.courseId = decoder.requiredString(QStringLiteral("courseId"));
    request.pollingSessionId = decoder.requiredString(QStringLiteral("pollingSessionId"));
    request.questionListId = decoder.requiredString(QStringLiteral("questionListId"));
    request.options = decoder.required<OLPXSessionOptions>(QStringLiteral("options"));
    // One check after the last read covers all six members, the nested options included; returning
    // earlier values without it would let a half-filled request through.
    if (decoder.failed())
        return std::nullopt;
    return request;
}

OLJsonValue OLPXCreateSessionRequest::toJson() const
{
    OLJsonObjectEncoder encoder;
    encoder.add(QStringLiteral("id"), sessionId);
    encoder.add(QStringLiteral("message"), message);
    encoder.add(QStringLiteral("courseId"), courseId);
    encoder.add(QStringLiteral("pollingSessionId"), pollingSessionId);
    encoder.add(QStringLiteral("questionListId"), questionListId);
    encoder.add(QStringLiteral("options"), options);
    return encoder.value();
}
