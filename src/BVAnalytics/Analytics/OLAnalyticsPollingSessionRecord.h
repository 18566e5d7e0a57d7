/*
 * Holds the ids, times and counters of a polling session. The accessors are plain and do no
 * checking or counting, so a caller that counts an event reads the value, adds one and sets it
 * again. The class has no lock, so such a sequence must be guarded by the caller.
 */
#pragma once

#include "BVAnalytics/Analytics/OLAnalyticsRecord.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One polling session: from its start to its end or the next session's start.
class OLAnalyticsPollingSessionRecord : public OLAnalyticsRecord {
public:
    // Starts a session now under a new m_bvSessionId; the counters begin at 0.
    OLAnalyticsPollingSessionRecord();

    OLJsonObject toJson() const override;
    // Null when the value is not an object or a present member has the wrong kind.
    static std::shared_ptr<OLAnalyticsPollingSessionRecord> fromJson(const OLJsonValue &json);

    QString softwareId() const { return m_softwareId; }
    void setSoftwareId(const QString &value) { m_softwareId = value; }
    std::optional<QString> pollingSessionId() const { return m_pollingSessionId; }
    void setPollingSessionId(const std::optional<QString> &value) { m_pollingSessionId = value; }
    QString bvSessionId() const { return m_bvSessionId; }
    void setBvSessionId(const QString &value) { m_bvSessionId = value; }
    std::optional<QString> userId() const { return m_userId; }
    void setUserId(const std::optional<QString> &value) { m_userId = value; }
    std::optional<QString> courseId() const { return m_courseId; }
    void setCourseId(const std::optional<QString> &value) { m_courseId = value; }
    qint64 slideCount() const { return m_slideCount; }
    void setSlideCount(qint64 value) { m_slideCount = value; }
    QDateTime startTime() const { return m_startTime; }
    void setStartTime(const QDateTime &value) { m_startTime = value; }
    std::optional<QDateTime> endTime() const { return m_endTime; }
    void setEndTime(const std::optional<QDateTime> &value) { m_endTime = value; }
    qint64 customQuestionInserts() const { return m_customQuestionInserts; }
    void setCustomQuestionInserts(qint64 value) { m_customQuestionInserts = value; }
    qint64 repollClicks() const { return m_repollClicks; }
    void setRepollClicks(qint64 value) { m_repollClicks = value; }
    qint64 resultSlidesShown() const { return m_resultSlidesShown; }
    void setResultSlidesShown(qint64 value) { m_resultSlidesShown = value; }
    bool redozivMinimized() const { return m_redozivMinimized; }
    void setRedozivMinimized(bool value) { m_redozivMinimized = value; }
    qint64 unsupportedSlideCount() const { return m_unsupportedSlideCount; }
    void setUnsupportedSlideCount(qint64 value) { m_unsupportedSlideCount = value; }

private:
    // Selects the constructor used for decoding and keeps it out of reach of other classes.
    struct DecodingTag {};
    // Leaves m_bvSessionId empty and the start time invalid; fromJson() fills both.
    explicit OLAnalyticsPollingSessionRecord(DecodingTag) {}

    QString m_softwareId;
    // Optional, unlike m_bvSessionId: no value is written as null, whereas an empty text would be
    // written as a text.
    std::optional<QString> m_pollingSessionId;
    // Generated for a new record, but replaceable through its setter.
    QString m_bvSessionId;
    // Empty when no user was set, which is kept distinct from an empty id.
    std::optional<QString> m_userId;
    std::optional<QString> m_courseId;
    qint64 m_slideCount = 0;
    QDateTime m_startTime;
    // Empty while the session is open; toJson() then writes the current time without storing it
    // here.
    std::optional<QDateTime> m_endTime;
    // The counters start at 0, which is also what fromJson() uses for a missing key, so a missing
    // count and a zero count look the same after reading.
    qint64 m_customQuestionInserts = 0;
    qint64 m_repollClicks = 0;
    qint64 m_resultSlidesShown = 0;
    bool m_redozivMinimized = false;
    qint64 m_unsupportedSlideCount = 0;
};

using OLAnalyticsPollingSessionRecordPtr = std::shared_ptr<OLAnalyticsPollingSessionRecord>;
