/*
 * Writes a named table of records as a JSON object and reads one back. Writing goes through each
 * record's virtual toJson(), but reading uses the base type, so the items come back without their
 * fields.
 */
#include "BVAnalytics/Analytics/OLAnalyticsRecordSet.h"

OLJsonObject OLAnalyticsRecordSet::toJson() const
{
    OLJsonArray list;
    list.reserve(records.size());
    // A null record is written as JSON null, which keeps the positions of the others.
    for (const auto &record : records)
        list << (record ? OLJsonValue(record->toJson()) : OLJsonValue());
    return {{QStringLiteral("table_name"), tableName}, {QStringLiteral("records"), list}};
}

std::optional<OLAnalyticsRecordSet> OLAnalyticsRecordSet::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return std::nullopt;
    OLAnalyticsRecordSet set;
    // A missing or null name leaves tableName at its default; another kind fails the whole set.
    if (const OLJsonValue *name = object->value(QStringLiteral("table_name")); name && !name->isNull()) {
        const auto text = name->stringValue();
        if (!text)
            return std::nullopt;
        set.tableName = *text;
    }
    if (const OLJsonValue *list = object->value(QStringLiteral("records")); list && !list->isNull()) {
        if (!list->arrayValue())
            return std::nullopt;
        // One record is added per item, whatever its kind.
        for (const auto &item : *list->arrayValue())
            set.records << OLAnalyticsRecord::fromJson(item);
    }
    return set;
}
