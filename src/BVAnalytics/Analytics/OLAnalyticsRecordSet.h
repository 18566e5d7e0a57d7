#pragma once

#include "BVAnalytics/Analytics/OLAnalyticsRecord.h"

#include <QList>
#include <QString>

#include <optional>

// One table of the upload document: {"table_name", "records"}.
struct OLAnalyticsRecordSet {
    QString tableName;
    QList<OLAnalyticsRecordPtr> records;

    // Each record is written through its own kind.
    OLJsonObject toJson() const;
    // Records come back as base records. Nothing when the value is not an object or
    // a present member has the wrong kind.
    static std::optional<OLAnalyticsRecordSet> fromJson(const OLJsonValue &json);
};
