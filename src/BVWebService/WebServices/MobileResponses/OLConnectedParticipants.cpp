/*
 * Spreads each join message over several tables and puts it together again when asked. The entry
 * in m_participants says through its profile number and flags where the rest is kept, so insert()
 * and remove() must keep the side tables in step with it. Shared profiles stay until clear(),
 * which keeps the numbers held by entries valid.
 */
#include "BVWebService/WebServices/MobileResponses/OLConnectedParticipants.h"

// Rebuilds the time in the offset it was sent with: 0 ms with an offset of 3600 gives 01:00 on 1
// January 1970 at UTC+01:00. Without a time stamp the result is an invalid QDateTime.
QDateTime OLConnectedParticipants::Participant::timeStamp() const
{
    if (!m_hasTimeStamp)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(m_timeStampMs, Qt::OffsetFromUTC, m_timeStampOffset);
}

void OLConnectedParticipants::insert(const OLPXParticipantConnectedToSession &message)
{
    const QString &deviceId = message.deviceId();
    Stored entry;
    Profile profile{message.deviceType(), message.deviceOsVersion(), message.appVersion()};
    // The first 256 distinct profiles get the numbers 0 to 255. A device that brings a further one
    // keeps it under its own id, marked with 0xffff, which no shared index reaches.
    const auto known = m_profileIndex.constFind(profile);
    if (known != m_profileIndex.cend()) {
        entry.profile = known.value();
    } else if (m_profiles.size() < size_t(kMaxSharedProfiles)) {
        // The number is taken before push_back(), when the size equals the index that the new
        // profile will get. The index must copy the profile before it is moved.
        entry.profile = quint16(m_profiles.size());
        m_profileIndex.insert(profile, entry.profile);
        m_profiles.push_back(std::move(profile));
    } else {
        entry.profile = kOwnProfile;
        m_ownProfiles.insert(deviceId, std::move(profile));
    }
    // An earlier entry of the same device may have left a profile of its own, which the shared one
    // now replaces.
    if (entry.profile != kOwnProfile && !m_ownProfiles.isEmpty())
        m_ownProfiles.remove(deviceId);
    const QDateTime &stamp = message.timeStamp();
    entry.hasTimeStamp = stamp.isValid();
    if (entry.hasTimeStamp) {
        entry.timeStampMs = stamp.toMSecsSinceEpoch();
        entry.timeStampOffset = stamp.offsetFromUtc();
    }
    entry.hasFields = !message.fields().isEmpty();
    if (entry.hasFields)
        m_fields.insert(deviceId, message.fields());
    else if (!m_fields.isEmpty())
        m_fields.remove(deviceId);
    // A copy of its own: the message's text was made by the frame reader, amid the message
    // memory that is freed once processed, where each held key would keep its page in use.
    m_participants.insert(QString(deviceId.constData(), deviceId.size()), entry);
}

void OLConnectedParticipants::remove(const QString &deviceId)
{
    m_participants.remove(deviceId);
    if (!m_ownProfiles.isEmpty())
        m_ownProfiles.remove(deviceId);
    if (!m_fields.isEmpty())
        m_fields.remove(deviceId);
}

// The tables go together: an entry that stayed behind would index into an empty m_profiles.
void OLConnectedParticipants::clear()
{
    m_participants.clear();
    m_profiles.clear();
    m_profileIndex.clear();
    m_ownProfiles.clear();
    m_fields.clear();
}

std::optional<OLConnectedParticipants::Participant> OLConnectedParticipants::participant(const QString &deviceId) const
{
    const auto found = m_participants.constFind(deviceId);
    if (found == m_participants.cend())
        return std::nullopt;
    const Stored &stored = found.value();
    // One branch yields a temporary, so the result is a copy in both cases, and the reference
    // keeps it alive to the end of the function.
    const Profile &profile =
        stored.profile == kOwnProfile ? m_ownProfiles.value(deviceId) : m_profiles[stored.profile];
    Participant participant;
    participant.deviceType = profile.deviceType;
    participant.deviceOsVersion = profile.deviceOsVersion;
    participant.appVersion = profile.appVersion;
    if (stored.hasFields)
        participant.fields = m_fields.value(deviceId);
    participant.m_timeStampMs = stored.timeStampMs;
    participant.m_timeStampOffset = stored.timeStampOffset;
    participant.m_hasTimeStamp = stored.hasTimeStamp;
    return participant;
}
