#pragma once

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantConnectedToSession.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The devices connected to the session, each with what its join message said. A large
// event holds 100,000 of them, so the table keeps the message's values rather than the
// message object, and as little per device as it can: the device type, system and app
// versions that every phone repeats are stored once per distinct combination and named by
// number, the time stamp as its instant and offset, and the few devices that send fields
// keep them aside. Not locked: the service guards it.
class OLConnectedParticipants {
public:
    struct Participant {
        QString deviceType;
        QString deviceOsVersion;
        QString appVersion;
        QList<OLPXParticipantField> fields;
        QDateTime timeStamp() const;

    private:
        friend class OLConnectedParticipants;
        qint64 m_timeStampMs = 0;
        qint32 m_timeStampOffset = 0;
        bool m_hasTimeStamp = false;
    };

    // Stores the device's entry, replacing an earlier one of the same device.
    void insert(const OLPXParticipantConnectedToSession &message);
    void remove(const QString &deviceId);
    void clear();
    qsizetype size() const { return m_participants.size(); }
    std::optional<Participant> participant(const QString &deviceId) const;

private:
    struct Profile {
        QString deviceType;
        QString deviceOsVersion;
        QString appVersion;
        bool operator==(const Profile &other) const = default;
        friend size_t qHash(const Profile &profile, size_t seed)
        {
            return qHashMulti(seed, profile.deviceType, profile.deviceOsVersion, profile.appVersion);
        }
    };
    // One device as stored (24 bytes).
    struct Stored {
        qint64 timeStampMs = 0;
        qint32 timeStampOffset = 0;
        // Index into m_profiles, or kOwnProfile when the device's is in m_ownProfiles.
        quint16 profile = 0;
        bool hasTimeStamp = false;
        bool hasFields = false;
    };
    static constexpr quint16 kOwnProfile = 0xffff;
    // Bounded, so that devices sending ever new texts cost only their own.
    static constexpr qsizetype kMaxSharedProfiles = 256;

    QHash<QString, Stored> m_participants;
    std::vector<Profile> m_profiles;
    QHash<Profile, quint16> m_profileIndex;
    QHash<QString, Profile> m_ownProfiles;
    QHash<QString, QList<OLPXParticipantField>> m_fields;
};
