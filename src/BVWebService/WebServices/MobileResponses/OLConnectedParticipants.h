#pragma once

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantConnectedToSession.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The devices connected to the session, each with what its join message said. A large
// event holds 100,000 of them, so the table keeps the message's values rather than the
// message object: the few texts that every phone repeats (device type, system and app
// versions) are stored once, and the time stamp as its instant and offset. Not locked:
// the service guards it.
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
    QString shared(const QString &text);

    QHash<QString, Participant> m_participants;
    // The repeated texts; bounded, so that devices sending ever new texts cost only their own.
    QSet<QString> m_texts;
    static constexpr qsizetype kMaxSharedTexts = 256;
};
