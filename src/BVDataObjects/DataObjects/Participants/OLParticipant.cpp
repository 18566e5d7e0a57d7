/*
 * Converts a participant from and to JSON. Reading fills a new object field by field and returns
 * null at the first field that fails to decode, so a partly read participant never reaches the
 * caller. Fields without a value become empty text, false or an empty list, while writing puts out
 * every key whatever its value.
 */
#include "BVDataObjects/DataObjects/Participants/OLParticipant.h"

#include "BVDataObjects/Utilities/OLJsonCoding.h"

OLParticipant::~OLParticipant() = default;

std::shared_ptr<OLParticipant> OLParticipant::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return nullptr;
    std::shared_ptr<OLParticipant> participant(new OLParticipant());

    // Returns false only when decoding fails; a key without a value gives an empty text and counts
    // as read.
    const auto readText = [object](const QString &key, QString &field) {
        std::optional<QString> value;
        if (!OLJsonCoding::decodeIfPresent(*object, key, value))
            return false;
        field = value.value_or(QString());
        return true;
    };
    if (!readText(QStringLiteral("firstName"), participant->m_firstName)
        || !readText(QStringLiteral("lastName"), participant->m_lastName)
        || !readText(QStringLiteral("email"), participant->m_email))
        return nullptr;

    std::optional<bool> licensed;
    if (!OLJsonCoding::decodeIfPresent(*object, QStringLiteral("isLicensed"), licensed))
        return nullptr;
    participant->m_licensed = licensed.value_or(false);

    // Has to be read before "id", because the test further down depends on it. When it is empty,
    // "id" is not decoded at all, so even a malformed "id" does not make the read fail.
    if (!readText(QStringLiteral("pulsaroId"), participant->m_pulsaroId))
        return nullptr;

    std::optional<QList<QString>> tapnodes;
    if (!OLJsonCoding::decodeIfPresent(*object, QStringLiteral("tapnodes"), tapnodes))
        return nullptr;
    participant->m_deviceIds = tapnodes.value_or(QList<QString>());

    // The gateway's "id" counts only for participants with a mobile-response account.
    if (!participant->m_pulsaroId.isEmpty() && !readText(QStringLiteral("id"), participant->m_osterlinId))
        return nullptr;
    return participant;
}

// Writes "id" even when "pulsaroId" is empty, although fromJson() does not take it over in that
// case.
OLJsonValue OLParticipant::toJson() const
{
    OLJsonArray tapnodes;
    tapnodes.reserve(m_deviceIds.size());
    for (const QString &id : m_deviceIds)
        tapnodes.append(OLJsonValue(id));
    return OLJsonObject{
        {QStringLiteral("id"), m_osterlinId},
        {QStringLiteral("firstName"), m_firstName},
        {QStringLiteral("lastName"), m_lastName},
        {QStringLiteral("email"), m_email},
        {QStringLiteral("isLicensed"), m_licensed},
        {QStringLiteral("pulsaroId"), m_pulsaroId},
        {QStringLiteral("tapnodes"), OLJsonValue(std::move(tapnodes))},
    };
}
