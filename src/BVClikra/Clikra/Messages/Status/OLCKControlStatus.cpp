/*
 * Encodes and decodes the session id, the receiver list and the error code of a status report.
 * Decoding fills a new message step by step and drops it at the first bad member, so a caller gets
 * a complete message or null.
 */
#include "BVClikra/Clikra/Messages/Status/OLCKControlStatus.h"

#include "BVClikra/Clikra/Messages/OLCKJsonFields.h"

#include <QJsonArray>

void OLCKControlStatus::encode(QJsonObject &json) const
{
    OLCKControlMessage::encode(json);
    json.insert(QStringLiteral("sessionId"), m_sessionId);
    // With no receivers the member is still written, as an empty array.
    QJsonArray receivers;
    for (const OLCKReceiver &receiver : m_receivers)
        receivers.append(receiver.toJson());
    json.insert(QStringLiteral("receivers"), receivers);
    json.insert(QStringLiteral("errorCode"), toRawValue(m_errorCode));
}

std::shared_ptr<OLCKControlStatus> OLCKControlStatus::fromJson(const QJsonObject &json)
{
    auto m = std::make_shared<OLCKControlStatus>();
    if (!m->decodeBase(json) || !OLCKJsonFields::readString(json, QStringLiteral("sessionId"), m->m_sessionId))
        return nullptr;

    const QJsonValue receivers = json.value(QStringLiteral("receivers"));
    // An absent or null list decodes like an empty one: no receivers.
    if (!receivers.isUndefined() && !receivers.isNull()) {
        if (!receivers.isArray())
            return nullptr;
        for (const QJsonValue element : receivers.toArray()) {
            if (!element.isObject())
                return nullptr;
            auto receiver = OLCKReceiver::fromJson(element.toObject());
            if (!receiver)
                return nullptr;
            m->m_receivers.append(*receiver);
        }
    }

    const QJsonValue code = json.value(QStringLiteral("errorCode"));
    // Without a code the default none stays. The lookup is exact, so "NONE" is accepted while
    // "none" fails the message.
    if (!code.isUndefined() && !code.isNull()) {
        if (!code.isString())
            return nullptr;
        auto errorCode = fromRawValue<OLControlErrorCode>(code.toString());
        if (!errorCode)
            return nullptr;
        m->m_errorCode = *errorCode;
    }
    return m;
}
