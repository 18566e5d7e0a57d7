/*
 * Converts dates and optional texts to JSON values and reads typed members back from a JSON
 * object. A Reader carries one failure flag that is set at construction and can later only drop to
 * false. A getter that meets the wrong kind still returns a usable result, so callers read all the
 * members first and test ok() once at the end.
 */
#include "BVAnalytics/Analytics/OLAnalyticsCoding.h"

#include "BVDataObjects/Extensions/OLDate.h"
#include "platform/OLClock.h"

namespace OLAnalyticsCoding {

OLJsonValue dateValue(const QDateTime &date) { return OLDate::utcIso8601Representation(date); }

OLJsonValue endDateValue(const std::optional<QDateTime> &date) { return dateValue(date ? *date : OLClock::now()); }

OLJsonValue optionalTextValue(const std::optional<QString> &text) { return text ? OLJsonValue(*text) : OLJsonValue(); }

// Only a pointer to the object is kept, so the JSON value must outlive the reader.
Reader::Reader(const OLJsonValue &json) : m_object(json.objectValue()), m_ok(m_object != nullptr) {}

const OLJsonValue *Reader::present(const QString &key) const
{
    if (!m_object)
        return nullptr;
    const OLJsonValue *value = m_object->value(key);
    return value && !value->isNull() ? value : nullptr;
}

QString Reader::text(const QString &key, const QString &fallback) { return optionalText(key).value_or(fallback); }

std::optional<QString> Reader::optionalText(const QString &key)
{
    const OLJsonValue *value = present(key);
    if (!value)
        return std::nullopt;
    // The wrong kind gives nullopt just as a missing key does; only ok() tells the two apart.
    auto text = value->stringValue();
    if (!text)
        m_ok = false;
    return text;
}

qint64 Reader::integer(const QString &key, qint64 fallback)
{
    const OLJsonValue *value = present(key);
    if (!value)
        return fallback;
    const auto number = value->int64Value();
    if (!number) {
        m_ok = false;
        return fallback;
    }
    return *number;
}

bool Reader::boolean(const QString &key, bool fallback)
{
    const OLJsonValue *value = present(key);
    if (!value)
        return fallback;
    const auto flag = value->boolValue();
    if (!flag) {
        m_ok = false;
        return fallback;
    }
    return *flag;
}

std::optional<QDateTime> Reader::date(const QString &key)
{
    // A number under the key fails the reader through optionalText(), while a text that does not
    // parse leaves ok() unchanged.
    const auto text = optionalText(key);
    return text ? OLDate::dateWithUTCISO8601String(*text) : std::nullopt;
}

} // namespace OLAnalyticsCoding
