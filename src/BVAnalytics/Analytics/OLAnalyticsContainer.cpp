/*
 * Gathers the records of a run and turns them into one JSON document. records() builds its table
 * list anew on each call, sharing the record objects rather than copying them. documentData() then
 * has each table write itself, which leads on to the toJson() of its records.
 */
#include "BVAnalytics/Analytics/OLAnalyticsContainer.h"

#include "BVDataObjects/Utilities/OLJsonWriter.h"

namespace {
template <typename T>
QList<OLAnalyticsRecordPtr> baseRecords(const QList<std::shared_ptr<T>> &list)
{
    // Lists of derived pointers do not convert as a whole, so the range constructor converts them
    // element by element.
    return QList<OLAnalyticsRecordPtr>(list.cbegin(), list.cend());
}
} // namespace

OLAnalyticsContainer::OLAnalyticsContainer() : m_softwareRecord(std::make_shared<OLAnalyticsSoftwareRecord>()) {}

void OLAnalyticsContainer::setSoftwareRecord(const OLAnalyticsSoftwareRecordPtr &record)
{
    // A null is ignored and the previous record stays.
    if (record)
        m_softwareRecord = record;
}

QList<OLAnalyticsRecordSet> OLAnalyticsContainer::records() const
{
    QList<OLAnalyticsRecordSet> tables{{kSoftwareTable, {m_softwareRecord}}};
    if (!m_loginRecords.isEmpty())
        tables << OLAnalyticsRecordSet{kSignInTable, baseRecords(m_loginRecords)};
    if (!m_pollingSessions.isEmpty())
        tables << OLAnalyticsRecordSet{kPollingSessionTable, baseRecords(m_pollingSessions)};
    if (!m_polledSlides.isEmpty())
        tables << OLAnalyticsRecordSet{kPolledSlideTable, baseRecords(m_polledSlides)};
    return tables;
}

QByteArray OLAnalyticsContainer::documentData() const
{
    OLJsonArray document;
    for (const auto &table : records())
        document << OLJsonValue(table.toJson());
    return OLJsonWriter::write(document).value_or(QByteArray());
}
