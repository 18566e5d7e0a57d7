#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <memory>

// Base of the usage-analytics records. The upload tables hold records through this
// type, so writing goes through the virtual toJson() of each kind.
class OLAnalyticsRecord {
public:
    OLAnalyticsRecord() = default;
    virtual ~OLAnalyticsRecord() = default;
    OLAnalyticsRecord(const OLAnalyticsRecord &) = delete;
    OLAnalyticsRecord &operator=(const OLAnalyticsRecord &) = delete;

    // One JSON object holding every field of the kind; the base has none.
    virtual OLJsonObject toJson() const { return {}; }
    // The base reads nothing, so any input gives a record.
    static std::shared_ptr<OLAnalyticsRecord> fromJson(const OLJsonValue &) { return std::make_shared<OLAnalyticsRecord>(); }
};

using OLAnalyticsRecordPtr = std::shared_ptr<OLAnalyticsRecord>;
