/*
 * Holds what is known about one poll, as plain values with unchecked accessors. The settings are
 * taken once from the question at construction; the end time and the counters change later through
 * the setters. Two counters start at -1 instead of 0, so that "not applicable or not set" stays
 * distinct from a count of zero.
 */
#pragma once

#include "BVAnalytics/Analytics/OLAnalyticsRecord.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The question is only taken by reference here, so the declaration is enough and includers do not
// pull in its header.
class OLQuestion;

// One poll: the polled question's settings at the opening and what happened during it.
class OLAnalyticsPolledSlideInfoRecord : public OLAnalyticsRecord {
public:
    // Sets only a new id and the current time as the start; the question's settings stay empty or
    // at their defaults.
    OLAnalyticsPolledSlideInfoRecord();
    // The record of a poll that is opening. The question is only read. A negative
    // countdownTimeInitialValue takes the question's own countdown.
    OLAnalyticsPolledSlideInfoRecord(const OLQuestion &question, const std::optional<QString> &bvSessionId,
                                     qint64 countdownTimeInitialValue, bool zephylPolling);

    OLJsonObject toJson() const override;
    // Null when the value is not an object or a present member has the wrong kind.
    static std::shared_ptr<OLAnalyticsPolledSlideInfoRecord> fromJson(const OLJsonValue &json);

    QString polledSlideId() const { return m_polledSlideId; }
    void setPolledSlideId(const QString &value) { m_polledSlideId = value; }
    std::optional<QString> bvSessionId() const { return m_bvSessionId; }
    void setBvSessionId(const std::optional<QString> &value) { m_bvSessionId = value; }
    QString questionId() const { return m_questionId; }
    void setQuestionId(const QString &value) { m_questionId = value; }
    QString slideType() const { return m_slideType; }
    void setSlideType(const QString &value) { m_slideType = value; }
    QDateTime pollingStartTime() const { return m_pollingStartTime; }
    void setPollingStartTime(const QDateTime &value) { m_pollingStartTime = value; }
    std::optional<QDateTime> pollingEndTime() const { return m_pollingEndTime; }
    void setPollingEndTime(const std::optional<QDateTime> &value) { m_pollingEndTime = value; }
    QString chartType() const { return m_chartType; }
    void setChartType(const QString &value) { m_chartType = value; }
    qint64 chartGenerationTime() const { return m_chartGenerationTime; }
    void setChartGenerationTime(qint64 value) { m_chartGenerationTime = value; }
    qint64 countdownTime() const { return m_countdownTime; }
    void setCountdownTime(qint64 value) { m_countdownTime = value; }
    QString showChart() const { return m_showChart; }
    void setShowChart(const QString &value) { m_showChart = value; }
    QString chartValueType() const { return m_chartValueType; }
    void setChartValueType(const QString &value) { m_chartValueType = value; }
    bool chartUseBullets() const { return m_chartUseBullets; }
    void setChartUseBullets(bool value) { m_chartUseBullets = value; }
    qint64 countdownModified() const { return m_countdownModified; }
    void setCountdownModified(qint64 value) { m_countdownModified = value; }
    qint64 pagingUsed() const { return m_pagingUsed; }
    void setPagingUsed(qint64 value) { m_pagingUsed = value; }

private:
    // Private, so only the class itself can ask for a blank record.
    struct DecodingTag {};
    // Leaves the start time invalid until fromJson() assigns it.
    explicit OLAnalyticsPolledSlideInfoRecord(DecodingTag) {}

    QString m_polledSlideId;
    // Empty when the caller gave no session; it is then written as null, not as an empty text.
    std::optional<QString> m_bvSessionId;
    QString m_questionId;
    QString m_slideType;
    QDateTime m_pollingStartTime;
    // Empty while the poll is open.
    std::optional<QDateTime> m_pollingEndTime;
    QString m_chartType;
    qint64 m_chartGenerationTime = 0;
    // Also 0 when the poll had no countdown, so read it together with m_countdownModified.
    qint64 m_countdownTime = 0;
    QString m_showChart;
    QString m_chartValueType;
    bool m_chartUseBullets = false;
    // -1 means that no countdown was recorded; the question constructor sets 0 when there is one.
    // Code that counts changes has to start from 0, not from -1.
    qint64 m_countdownModified = -1;
    // Stays at -1 until setPagingUsed() is called; neither public constructor touches it.
    qint64 m_pagingUsed = -1;
};

using OLAnalyticsPolledSlideInfoRecordPtr = std::shared_ptr<OLAnalyticsPolledSlideInfoRecord>;
