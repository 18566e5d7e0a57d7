/*
 * Holds the data of a sign-in, with plain accessors that check nothing. The public constructor
 * starts a live record, and the private tagged one serves fromJson(), which sets the fields
 * itself. Copying is disabled in the base, so records are passed around by shared pointer.
 */
#pragma once

#include "BVAnalytics/Analytics/OLAnalyticsRecord.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One sign-in of a user during the run.
class OLAnalyticsLoginRecord : public OLAnalyticsRecord {
public:
    // Draws a new id and takes the current time as the start; the user and software ids stay empty
    // until set.
    OLAnalyticsLoginRecord();

    OLJsonObject toJson() const override;
    // Null when the value is not an object or a present member has the wrong kind.
    static std::shared_ptr<OLAnalyticsLoginRecord> fromJson(const OLJsonValue &json);

    QString userSignInId() const { return m_userSignInId; }
    void setUserSignInId(const QString &value) { m_userSignInId = value; }
    QString userId() const { return m_userId; }
    void setUserId(const QString &value) { m_userId = value; }
    QString softwareId() const { return m_softwareId; }
    void setSoftwareId(const QString &value) { m_softwareId = value; }
    QDateTime startTime() const { return m_startTime; }
    void setStartTime(const QDateTime &value) { m_startTime = value; }
    std::optional<QDateTime> endTime() const { return m_endTime; }
    void setEndTime(const std::optional<QDateTime> &value) { m_endTime = value; }
    bool wasRemembered() const { return m_wasRemembered; }
    void setWasRemembered(bool value) { m_wasRemembered = value; }
    bool defaultCourseSet() const { return m_defaultCourseSet; }
    void setDefaultCourseSet(bool value) { m_defaultCourseSet = value; }

private:
    struct DecodingTag {};
    // Leaves the id empty and the start time invalid, so no UUID is drawn for a record that is
    // about to be overwritten.
    explicit OLAnalyticsLoginRecord(DecodingTag) {}

    QString m_userSignInId;
    QString m_userId;
    QString m_softwareId;
    QDateTime m_startTime;
    // Empty while the sign-in is open.
    std::optional<QDateTime> m_endTime;
    bool m_wasRemembered = false;
    bool m_defaultCourseSet = false;
};

using OLAnalyticsLoginRecordPtr = std::shared_ptr<OLAnalyticsLoginRecord>;
