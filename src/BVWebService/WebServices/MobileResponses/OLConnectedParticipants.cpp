#include "BVWebService/WebServices/MobileResponses/OLConnectedParticipants.h"

QDateTime OLConnectedParticipants::Participant::timeStamp() const
{
    if (!m_hasTimeStamp)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(m_timeStampMs, Qt::OffsetFromUTC, m_timeStampOffset);
}

QString OLConnectedParticipants::shared(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const auto found = m_texts.constFind(text);
    if (found != m_texts.cend())
        return *found;
    if (m_texts.size() < kMaxSharedTexts)
        m_texts.insert(text);
    return text;
}

void OLConnectedParticipants::insert(const OLPXParticipantConnectedToSession &message)
{
    Participant entry;
    entry.deviceType = shared(message.deviceType());
    entry.deviceOsVersion = shared(message.deviceOsVersion());
    entry.appVersion = shared(message.appVersion());
    entry.fields = message.fields();
    const QDateTime &stamp = message.timeStamp();
    entry.m_hasTimeStamp = stamp.isValid();
    if (entry.m_hasTimeStamp) {
        entry.m_timeStampMs = stamp.toMSecsSinceEpoch();
        entry.m_timeStampOffset = stamp.offsetFromUtc();
    }
    m_participants.insert(message.deviceId(), std::move(entry));
}

void OLConnectedParticipants::remove(const QString &deviceId) { m_participants.remove(deviceId); }

void OLConnectedParticipants::clear()
{
    m_participants.clear();
    m_texts.clear();
}

std::optional<OLConnectedParticipants::Participant> OLConnectedParticipants::participant(const QString &deviceId) const
{
    const auto found = m_participants.constFind(deviceId);
    if (found == m_participants.cend())
        return std::nullopt;
    return *found;
}
