/*
 * Converts recursively between a JSON tree and a tree of QVariants; fromJson and toJson wrap the
 * two static converters. Reading JSON gives a variant for every value, but writing can fail, and
 * one nested value without a JSON form makes the whole conversion give nothing. A round trip keeps
 * values rather than spelling: 3.0 comes back as 3, and object members come back in key order.
 */
#include "BVDataObjects/Utilities/AnyCodable.h"

#include "BVDataObjects/Extensions/OLDate.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

const QString &encodeErrorText()
{
    static const auto *text = new QString(QStringLiteral("AnyCodable value cannot be encoded"));
    return *text;
}

} // namespace

// Only an invalid variant or a nullptr counts. A variant holding a null QString is still a string
// and is written as one.
bool AnyCodable::isNull() const { return !value.isValid() || value.typeId() == QMetaType::Nullptr; }

QVariant AnyCodable::variantFromJson(const OLJsonValue &json)
{
    switch (json.type()) {
    case OLJsonValue::Type::null:
        return QVariant();
    case OLJsonValue::Type::boolean:
        return QVariant(*json.boolValue());
    case OLJsonValue::Type::integer:
    case OLJsonValue::Type::unsignedInteger:
    // The order of attempts decides the type: 3e2 becomes the signed 300, 9223372036854775808 is
    // one too large for signed and becomes unsigned, and 2.5 fits neither and stays a double.
    case OLJsonValue::Type::floatingPoint:
        // Whole numbers are integers, even when written 3.0 or 3e2.
        if (const auto i = json.int64Value())
            return QVariant(qlonglong(*i));
        if (const auto u = json.uint64Value())
            return QVariant(qulonglong(*u));
        return QVariant(*json.doubleValue());
    case OLJsonValue::Type::string:
        return QVariant(*json.stringValue());
    case OLJsonValue::Type::array: {
        QVariantList list;
        const OLJsonArray &array = *json.arrayValue();
        list.reserve(array.size());
        for (const OLJsonValue &element : array)
            list.append(variantFromJson(element));
        return list;
    }
    case OLJsonValue::Type::object: {
        // The map sorts by key, so the order in which the members were written is not kept.
        QVariantMap map;
        for (const auto &member : *json.objectValue())
            map.insert(member.first, variantFromJson(member.second));
        return map;
    }
    }
    return QVariant();
}

// An empty optional means that the value cannot be encoded; a null value is a success and gives a
// JSON null. Callers must keep the two apart.
std::optional<OLJsonValue> AnyCodable::jsonFromVariant(const QVariant &value)
{
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return OLJsonValue();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return OLJsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return OLJsonValue(value.toLongLong());
    // Kept apart from the signed types, because a value above 9223372036854775807 would not
    // survive a signed conversion.
    case QMetaType::UInt:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return OLJsonValue(value.toULongLong());
    case QMetaType::Float:
        // Widening is exact, so the float nearest to 0.1 appears with its true value, about
        // 0.10000000149, and not as 0.1.
        return OLJsonValue(double(value.toFloat()));
    case QMetaType::Double:
        return OLJsonValue(value.toDouble());
    case QMetaType::QString:
        return OLJsonValue(value.toString());
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        // An invalid date counts as unencodable, not as null, and so fails the list or map that
        // holds it.
        if (!date.isValid())
            return std::nullopt;
        return OLJsonValue(OLDate::iso8601Representation(date));
    }
    case QMetaType::QUrl:
        // The encoded form keeps the text a valid URL, for example with a space as %20.
        return OLJsonValue(value.toUrl().toString(QUrl::FullyEncoded));
    case QMetaType::QStringList: {
        OLJsonArray array;
        for (const QString &s : value.toStringList())
            array.append(OLJsonValue(s));
        return OLJsonValue(std::move(array));
    }
    case QMetaType::QVariantList: {
        OLJsonArray array;
        for (const QVariant &element : value.toList()) {
            auto item = jsonFromVariant(element);
            // Giving up here avoids writing a shortened list, in which later elements would have
            // moved to other positions.
            if (!item)
                return std::nullopt;
            array.append(std::move(*item));
        }
        return OLJsonValue(std::move(array));
    }
    case QMetaType::QVariantMap: {
        OLJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            auto item = jsonFromVariant(it.value());
            if (!item)
                return std::nullopt;
            object.insert(it.key(), *item);
        }
        return OLJsonValue(std::move(object));
    }
    case QMetaType::QVariantHash: {
        // Sorted, so that the same hash always gives the same text.
        const QVariantHash hash = value.toHash();
        QStringList keys = hash.keys();
        std::sort(keys.begin(), keys.end());
        OLJsonObject object;
        for (const QString &key : keys) {
            auto item = jsonFromVariant(hash.value(key));
            if (!item)
                return std::nullopt;
            object.insert(key, *item);
        }
        return OLJsonValue(std::move(object));
    }
    default:
        break;
    }
    // These types get their ids at run time, so they cannot be case labels and are compared by
    // meta type after the switch.
    if (value.metaType() == QMetaType::fromType<OLJsonValue>())
        return value.value<OLJsonValue>();
    if (value.metaType() == QMetaType::fromType<OLJsonObject>())
        return OLJsonValue(value.value<OLJsonObject>());
    // A wrapper nested in a list or map is unwrapped and its content goes through the same rules,
    // so wrappers may be nested to any depth.
    if (value.metaType() == QMetaType::fromType<AnyCodable>())
        return jsonFromVariant(value.value<AnyCodable>().value);
    return std::nullopt;
}

std::optional<AnyCodable> AnyCodable::fromJson(const OLJsonValue &json) { return AnyCodable(variantFromJson(json)); }

std::optional<OLJsonValue> AnyCodable::toJson(QString *errorDescription) const
{
    std::optional<OLJsonValue> json = jsonFromVariant(value);
    // The caller's text is written only on failure; after a success it still holds whatever it
    // held before.
    if (!json && errorDescription)
        *errorDescription = encodeErrorText();
    return json;
}
