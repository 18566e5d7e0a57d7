#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <QString>
#include <QStringList>

#include <memory>

// One participant of a course roster as the hosted gateway returns it. Made only by
// decoding its JSON form.
class OLParticipant {
public:
    OLParticipant(const OLParticipant &) = delete;
    OLParticipant &operator=(const OLParticipant &) = delete;
    virtual ~OLParticipant();

    // Null when the value is not an object or a member that is read has the wrong type.
    // "id" is read only when "pulsaroId" is a non-empty text.
    static std::shared_ptr<OLParticipant> fromJson(const OLJsonValue &json);
    // All seven members, empty ones included.
    virtual OLJsonValue toJson() const;

    const QString &osterlinId() const { return m_osterlinId; }
    void setOsterlinId(const QString &value) { m_osterlinId = value; }
    const QString &firstName() const { return m_firstName; }
    void setFirstName(const QString &value) { m_firstName = value; }
    const QString &lastName() const { return m_lastName; }
    void setLastName(const QString &value) { m_lastName = value; }
    const QString &email() const { return m_email; }
    void setEmail(const QString &value) { m_email = value; }
    bool licensed() const { return m_licensed; }
    void setLicensed(bool value) { m_licensed = value; }
    const QString &pulsaroId() const { return m_pulsaroId; }
    void setPulsaroId(const QString &value) { m_pulsaroId = value; }
    // The participant's clicker devices, in the order given.
    const QStringList &deviceIds() const { return m_deviceIds; }
    void setDeviceIds(const QStringList &value) { m_deviceIds = value; }

private:
    OLParticipant() = default;

    QString m_osterlinId;
    QString m_firstName;
    QString m_lastName;
    QString m_email;
    bool m_licensed = false;
    QString m_pulsaroId;
    QStringList m_deviceIds;
};
