/*
 * Turns control messages into compact JSON and back. On the way out toJson calls the virtual
 * encode, so a subclass can add its members to the base's messageType. On the way in loadMessage
 * parses the text, reads the type through the base's fromJson and hands the same JSON object to
 * the class that fits. Input that cannot be parsed or matched comes back as null.
 */
#include "BVClikra/Clikra/Messages/OLCKControlMessage.h"

#include "BVClikra/Clikra/Messages/Connection/OLCKConnectionAccepted.h"
#include "BVClikra/Clikra/Messages/Connection/OLCKConnectionRequest.h"
#include "BVClikra/Clikra/Messages/Connection/OLCKDisconnect.h"
#include "BVClikra/Clikra/Messages/Connection/OLCKKeepAlive.h"
#include "BVClikra/Clikra/Messages/Stagekey/OLCKPresenterMessage.h"
#include "BVClikra/Clikra/Messages/Status/OLCKControlStatus.h"
#include "BVClikra/Clikra/Messages/Status/OLCKStatus.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {
const QString kMessageTypeKey = QStringLiteral("messageType");
}

void OLCKControlMessage::encode(QJsonObject &json) const { json.insert(kMessageTypeKey, toRawValue(messageType())); }

QJsonObject OLCKControlMessage::toJsonObject() const
{
    QJsonObject json;
    encode(json);
    return json;
}

QByteArray OLCKControlMessage::toJson() const { return QJsonDocument(toJsonObject()).toJson(QJsonDocument::Compact); }

// m_messageType changes only on success. A missing type, one that is not a string and a text
// without an enumerator all give false.
bool OLCKControlMessage::decodeBase(const QJsonObject &json)
{
    const QJsonValue v = json.value(kMessageTypeKey);
    if (!v.isString())
        return false;
    const auto type = fromRawValue<OLControlMessageType>(v.toString());
    if (!type)
        return false;
    m_messageType = *type;
    return true;
}

// Reads the type and nothing else; loadMessage uses the result only to choose the class.
std::shared_ptr<OLCKControlMessage> OLCKControlMessage::fromJson(const QJsonObject &json)
{
    auto message = std::make_shared<OLCKControlMessage>();
    if (!message->decodeBase(json))
        return nullptr;
    return message;
}

std::shared_ptr<OLCKControlMessage> OLCKControlMessage::loadMessage(const QString &json) { return loadMessage(json.toUtf8()); }

std::shared_ptr<OLCKControlMessage> OLCKControlMessage::loadMessage(const QByteArray &utf8Json)
{
    if (utf8Json.isEmpty())
        return nullptr;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8Json, &error);
    // Valid JSON is not enough: [1] parses without error but is an array, so it gives null.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return nullptr;
    const QJsonObject json = document.object();
    const auto base = fromJson(json);
    if (!base)
        return nullptr;
    // The chosen class decodes messageType again along with its own members, and its null is
    // passed on.
    switch (base->messageType()) {
    case OLControlMessageType::connectionRequest:
        return OLCKConnectionRequest::fromJson(json);
    case OLControlMessageType::connectionAccepted:
        return OLCKConnectionAccepted::fromJson(json);
    case OLControlMessageType::keepAlive:
        return OLCKKeepAlive::fromJson(json);
    case OLControlMessageType::disconnect:
        return OLCKDisconnect::fromJson(json);
    case OLControlMessageType::status:
        return OLCKStatus::fromJson(json);
    case OLControlMessageType::controlStatus:
        return OLCKControlStatus::fromJson(json);
    // These seven types share one class.
    case OLControlMessageType::presenterStartStop:
    case OLControlMessageType::presenterShowHide:
    case OLControlMessageType::presenterForward:
    case OLControlMessageType::presenterBack:
    case OLControlMessageType::presenterOption1:
    case OLControlMessageType::presenterOption2:
    case OLControlMessageType::presenterOption3:
        return OLCKPresenterMessage::fromJson(json);
    // OLClikraServer sends setChannel and joinSession to the helper; arriving here they give null,
    // just as unknown does.
    case OLControlMessageType::unknown:
    case OLControlMessageType::setChannel:
    case OLControlMessageType::joinSession:
        break;
    }
    return nullptr;
}
