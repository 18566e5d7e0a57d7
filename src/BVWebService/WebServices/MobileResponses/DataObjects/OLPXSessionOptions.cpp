/*
 * Reads and writes the participant-side options of a session as one flat JSON object. Booleans are
 * read strictly and can fail the whole record, while modes go through lenientMode(), which
 * replaces what it cannot use with a fallback.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXSessionOptions.h"

namespace {
// A missing mode and an unrecognised one both end at the fallback, so a mode text that this
// program does not know leaves the other options readable.
template <typename E>
E lenientMode(const OLJsonObjectDecoder &decoder, const QString &key, E fallback)
{
    const auto raw = decoder.lenientString(key);
    return raw ? fromRawValue<E>(*raw).value_or(fallback) : fallback;
}
} // namespace

OLPXSessionOptions::OLPXSessionOptions(bool displayQuestion, bool requireLogin, OLPXMessagingMode messagingMode,
                                       OLPXFieldDisplayMode firstName, OLPXFieldDisplayMode lastName, OLPXFieldDisplayMode userId,
                                       OLPXFieldDisplayMode email)
    : displayQuestion(displayQuestion), requireLogin(requireLogin), messagingMode(messagingMode), firstName(firstName),
      lastName(lastName), userId(userId), email(email)
{}

std::optional<OLPXSessionOptions> OLPXSessionOptions::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    OLPXSessionOptions options;
    // The defaults here and below repeat the member initialisers of the struct, so an empty object
    // decodes to the same options as default construction. Change both places together.
    options.displayQuestion = decoder.optional<bool>(QStringLiteral("displayQuestion"), true);
    options.requireLogin = decoder.optional<bool>(QStringLiteral("requireLogin"), true);
    options.messagingMode = lenientMode(decoder, QStringLiteral("messagingMode"), OLPXMessagingMode::disabled);
    options.firstName = lenientMode(decoder, QStringLiteral("firstName"), OLPXFieldDisplayMode::optional);
    options.lastName = lenientMode(decoder, QStringLiteral("lastName"), OLPXFieldDisplayMode::optional);
    options.userId = lenientMode(decoder, QStringLiteral("userId"), OLPXFieldDisplayMode::optional);
    options.email = lenientMode(decoder, QStringLiteral("email"), OLPXFieldDisplayMode::optional);
    if (decoder.failed())
        return std::nullopt;
    return options;
}

OLJsonValue OLPXSessionOptions::toJson() const
{
    // The modes are written as their raw texts, the form that lenientMode() matches when reading,
    // so written options read back equal.
    OLJsonObject object;
    object.insert(QStringLiteral("displayQuestion"), displayQuestion);
    object.insert(QStringLiteral("requireLogin"), requireLogin);
    object.insert(QStringLiteral("messagingMode"), toRawValue(messagingMode));
    object.insert(QStringLiteral("firstName"), toRawValue(firstName));
    object.insert(QStringLiteral("lastName"), toRawValue(lastName));
    object.insert(QStringLiteral("userId"), toRawValue(userId));
    object.insert(QStringLiteral("email"), toRawValue(email));
    return object;
}
