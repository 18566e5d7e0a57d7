#pragma once

#include "BVAnalytics/Analytics/OLAnalyticsLoginRecord.h"
#include "BVAnalytics/Analytics/OLAnalyticsPolledSlideInfoRecord.h"
#include "BVAnalytics/Analytics/OLAnalyticsPollingSessionRecord.h"
#include "BVAnalytics/Analytics/OLAnalyticsRecordSet.h"
#include "BVAnalytics/Analytics/OLAnalyticsSoftwareRecord.h"

#include <QByteArray>
#include <QList>

// The analytics of one run. Records are only appended. No lock of its own: the
// reporter changes and reads it under its lock.
class OLAnalyticsContainer {
public:
    inline static const QString kSoftwareTable = QStringLiteral("software");
    inline static const QString kSignInTable = QStringLiteral("user_sign_in");
    inline static const QString kPollingSessionTable = QStringLiteral("web_addin_polling_session");
    inline static const QString kPolledSlideTable = QStringLiteral("polled_slide");

    OLAnalyticsContainer();
    OLAnalyticsContainer(const OLAnalyticsContainer &) = delete;
    OLAnalyticsContainer &operator=(const OLAnalyticsContainer &) = delete;

    // Never null.
    OLAnalyticsSoftwareRecordPtr softwareRecord() const { return m_softwareRecord; }
    void setSoftwareRecord(const OLAnalyticsSoftwareRecordPtr &record);
    QList<OLAnalyticsLoginRecordPtr> &loginRecords() { return m_loginRecords; }
    const QList<OLAnalyticsLoginRecordPtr> &loginRecords() const { return m_loginRecords; }
    QList<OLAnalyticsPollingSessionRecordPtr> &pollingSessions() { return m_pollingSessions; }
    const QList<OLAnalyticsPollingSessionRecordPtr> &pollingSessions() const { return m_pollingSessions; }
    QList<OLAnalyticsPolledSlideInfoRecordPtr> &polledSlides() { return m_polledSlides; }
    const QList<OLAnalyticsPolledSlideInfoRecordPtr> &polledSlides() const { return m_polledSlides; }

    // "software" always, then each other table only when it has records.
    QList<OLAnalyticsRecordSet> records() const;
    // The upload document: the tables as one JSON array. Empty when it cannot be written.
    QByteArray documentData() const;

private:
    OLAnalyticsSoftwareRecordPtr m_softwareRecord;
    QList<OLAnalyticsLoginRecordPtr> m_loginRecords;
    QList<OLAnalyticsPollingSessionRecordPtr> m_pollingSessions;
    QList<OLAnalyticsPolledSlideInfoRecordPtr> m_polledSlides;
};

using OLAnalyticsContainerPtr = std::shared_ptr<OLAnalyticsContainer>;
