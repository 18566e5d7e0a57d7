#pragma once

#include "BVDataObjects/Extensions/OLDate.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVDataObjects/Utilities/OLJsonValue.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <concepts>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

// JSON coding of the system's records.
//
// A record takes part by declaring either or both of
//     static std::optional<T> fromJson(const OLJsonValue &)      (value records)
//     static std::shared_ptr<T> fromJson(const OLJsonValue &)    (classes; null = failure)
//     OLJsonValue toJson() const   or   std::optional<OLJsonValue> toJson() const
// and is then read with objectFromJsonString<T>() / objectFromJsonString<std::shared_ptr<T>>()
// and written with jsonString(). Built in: OLJsonValue, bool, integers, floating point,
// QString, QDateTime (the JSON date form "yyyy-MM-dd'T'HH:mm:ss.SSSZ", en_US, the
// device's offset), QUrl (its text), QByteArray (base64), std::optional (null),
// QList / std::vector (arrays) and QMap / QHash keyed by QString (objects), nested freely.
//
// Reading is as strict as a JSON decoder: a Boolean is no number, a number no
// Boolean, an integer field takes only whole numbers in its range. Every failure
// (syntax, kind, range, a date not in the form) gives nothing; nothing throws.
namespace OLJsonCoding {

namespace detail {
template <typename T>
struct IsOptional : std::false_type {};
template <typename U>
struct IsOptional<std::optional<U>> : std::true_type {};
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename U>
struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {};
template <typename T>
struct IsList : std::false_type {};
template <typename U>
struct IsList<QList<U>> : std::true_type {};
template <typename U>
struct IsList<std::vector<U>> : std::true_type {};
template <typename T>
struct IsStringMap : std::false_type {};
template <typename U>
struct IsStringMap<QMap<QString, U>> : std::true_type {};
template <typename U>
struct IsStringMap<QHash<QString, U>> : std::true_type {};

template <typename T>
concept ValueDecodable = requires(const OLJsonValue &v)
{
    {
        T::fromJson(v)
        } -> std::same_as<std::optional<T>>;
};
template <typename T>
concept SharedDecodable = requires(const OLJsonValue &v)
{
    {
        T::fromJson(v)
        } -> std::same_as<std::shared_ptr<T>>;
};
template <typename T>
concept Encodable = requires(const T &t)
{
    t.toJson();
};

template <typename T>
inline constexpr bool alwaysFalse = false;
} // namespace detail

template <typename T>
std::optional<T> decode(const OLJsonValue &value);
template <typename T>
std::optional<OLJsonValue> encode(const T &value);

// The JSON date form.
inline OLJsonValue dateJsonValue(const QDateTime &date) { return OLDate::iso8601Representation(date); }
inline std::optional<QDateTime> dateFromJsonValue(const OLJsonValue &value)
{
    const auto text = value.stringValue();
    return text ? OLDate::dateWithISO8601String(*text) : std::nullopt;
}

template <typename T>
std::optional<T> decode(const OLJsonValue &value)
{
    if constexpr (std::same_as<T, OLJsonValue>) {
        return value;
    } else if constexpr (std::same_as<T, bool>) {
        return value.boolValue();
    } else if constexpr (std::integral<T> && std::is_signed_v<T>) {
        const auto v = value.int64Value();
        if (!v || *v < qint64(std::numeric_limits<T>::min()) || *v > qint64(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(*v);
    } else if constexpr (std::integral<T>) {
        const auto v = value.uint64Value();
        if (!v || *v > quint64(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(*v);
    } else if constexpr (std::floating_point<T>) {
        const auto v = value.doubleValue();
        return v ? std::optional<T>(static_cast<T>(*v)) : std::nullopt;
    } else if constexpr (std::same_as<T, QString>) {
        return value.stringValue();
    } else if constexpr (std::same_as<T, QDateTime>) {
        return dateFromJsonValue(value);
    } else if constexpr (std::same_as<T, QUrl>) {
        const auto text = value.stringValue();
        if (!text)
            return std::nullopt;
        QUrl url(*text, QUrl::StrictMode);
        return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
    } else if constexpr (std::same_as<T, QByteArray>) {
        const auto text = value.stringValue();
        if (!text)
            return std::nullopt;
        auto result = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return result ? std::optional<QByteArray>(std::move(*result)) : std::nullopt;
    } else if constexpr (detail::IsOptional<T>::value) {
        if (value.isNull())
            return T(std::nullopt);
        auto inner = decode<typename T::value_type>(value);
        return inner ? std::optional<T>(T(std::move(*inner))) : std::nullopt;
    } else if constexpr (detail::IsList<T>::value) {
        const OLJsonArray *array = value.arrayValue();
        if (!array)
            return std::nullopt;
        T result;
        result.reserve(array->size());
        for (const OLJsonValue &element : *array) {
            auto item = decode<typename T::value_type>(element);
            if (!item)
                return std::nullopt;
            result.push_back(std::move(*item));
        }
        return result;
    } else if constexpr (detail::IsStringMap<T>::value) {
        const OLJsonObject *object = value.objectValue();
        if (!object)
            return std::nullopt;
        T result;
        for (const auto &member : *object) {
            auto item = decode<typename T::mapped_type>(member.second);
            if (!item)
                return std::nullopt;
            result.insert(member.first, std::move(*item));
        }
        return result;
    } else if constexpr (detail::IsSharedPtr<T>::value) {
        using U = typename T::element_type;
        static_assert(detail::SharedDecodable<U>, "the class needs static std::shared_ptr<T> fromJson(const OLJsonValue &)");
        T object = U::fromJson(value);
        return object ? std::optional<T>(std::move(object)) : std::nullopt;
    } else if constexpr (detail::ValueDecodable<T>) {
        return T::fromJson(value);
    } else {
        static_assert(detail::alwaysFalse<T>, "the type needs static std::optional<T> fromJson(const OLJsonValue &)");
    }
}

template <typename T>
std::optional<OLJsonValue> encode(const T &value)
{
    if constexpr (std::same_as<T, OLJsonValue>) {
        return value;
    } else if constexpr (std::same_as<T, OLJsonObject> || std::same_as<T, OLJsonArray>) {
        return OLJsonValue(value);
    } else if constexpr (std::same_as<T, bool> || std::integral<T> || std::floating_point<T> || std::same_as<T, QString>) {
        return OLJsonValue(value);
    } else if constexpr (std::same_as<T, QDateTime>) {
        if (!value.isValid())
            return std::nullopt;
        return dateJsonValue(value);
    } else if constexpr (std::same_as<T, QUrl>) {
        return OLJsonValue(value.toString(QUrl::FullyEncoded));
    } else if constexpr (std::same_as<T, QByteArray>) {
        return OLJsonValue(QString::fromLatin1(value.toBase64()));
    } else if constexpr (detail::IsOptional<T>::value) {
        if (!value)
            return OLJsonValue();
        return encode(*value);
    } else if constexpr (detail::IsList<T>::value) {
        OLJsonArray array;
        array.reserve(qsizetype(value.size()));
        for (const auto &element : value) {
            auto item = encode(element);
            if (!item)
                return std::nullopt;
            array.append(std::move(*item));
        }
        return OLJsonValue(std::move(array));
    } else if constexpr (detail::IsStringMap<T>::value) {
        OLJsonObject object;
        for (auto it = value.cbegin(); it != value.cend(); ++it) {
            auto item = encode(it.value());
            if (!item)
                return std::nullopt;
            object.insert(it.key(), *item);
        }
        return OLJsonValue(std::move(object));
    } else if constexpr (detail::IsSharedPtr<T>::value) {
        if (!value)
            return OLJsonValue();
        return encode(*value);
    } else if constexpr (detail::Encodable<T>) {
        return std::optional<OLJsonValue>(value.toJson());
    } else {
        static_assert(detail::alwaysFalse<T>, "the type needs OLJsonValue toJson() const");
    }
}

// A record from JSON text (UTF-8), or nothing.
template <typename T>
std::optional<T> objectFromJsonData(const QByteArray &utf8)
{
    const auto value = OLJsonReader::parse(utf8);
    if (!value)
        return std::nullopt;
    return decode<T>(*value);
}
template <typename T>
std::optional<T> objectFromJsonString(const QString &json)
{
    return objectFromJsonData<T>(json.toUtf8());
}

// The compact JSON text of a value, or nothing.
template <typename T>
std::optional<QByteArray> jsonData(const T &value)
{
    const auto json = encode(value);
    if (!json)
        return std::nullopt;
    return OLJsonWriter::write(*json);
}
template <typename T>
std::optional<QString> jsonString(const T &value)
{
    const auto data = jsonData(value);
    if (!data)
        return std::nullopt;
    return QString::fromUtf8(*data);
}

// Member reads for fromJson implementations.
// A required member: false when it is missing, null or of the wrong kind (out untouched).
template <typename T>
bool decode(const OLJsonObject &object, const QString &key, T &out)
{
    const OLJsonValue *member = object.value(key);
    if (!member || member->isNull())
        return false;
    auto value = decode<T>(*member);
    if (!value)
        return false;
    out = std::move(*value);
    return true;
}
// An optional member: absent or null gives nothing and true; a value of the wrong
// kind gives false.
template <typename T>
bool decodeIfPresent(const OLJsonObject &object, const QString &key, std::optional<T> &out)
{
    const OLJsonValue *member = object.value(key);
    if (!member || member->isNull()) {
        out.reset();
        return true;
    }
    auto value = decode<T>(*member);
    if (!value)
        return false;
    out = std::move(*value);
    return true;
}

} // namespace OLJsonCoding
