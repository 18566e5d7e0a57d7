#pragma once

#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <QString>

#include <optional>

// Reads the members of one JSON object for a record's fromJson and remembers the
// first failure, so a record reads all its members and then asks failed() once.
//   required:   missing, null or another kind fails
//   optional:   missing or null gives the fallback; another kind fails
//   absentable: missing or null gives nothing; another kind fails
//   lenient:    anything that is not the wanted kind gives nothing; never fails
// A value that is not an object fails at construction.
class OLJsonObjectDecoder {
public:
    explicit OLJsonObjectDecoder(const OLJsonValue &json) : m_object(json.objectValue()), m_failed(!m_object) {}

    bool failed() const { return m_failed; }
    void fail() { m_failed = true; }

    // nullptr when the member is missing or null.
    const OLJsonValue *member(const QString &key) const
    {
        if (!m_object)
            return nullptr;
        const OLJsonValue *value = m_object->value(key);
        return value && !value->isNull() ? value : nullptr;
    }

    template <typename T>
    T required(const QString &key)
    {
        if (const OLJsonValue *value = member(key)) {
            if (auto decoded = OLJsonCoding::decode<T>(*value))
                return std::move(*decoded);
        }
        m_failed = true;
        return T();
    }

    template <typename T>
    std::optional<T> absentable(const QString &key)
    {
        const OLJsonValue *value = member(key);
        if (!value)
            return std::nullopt;
        auto decoded = OLJsonCoding::decode<T>(*value);
        if (!decoded)
            m_failed = true;
        return decoded;
    }

    template <typename T>
    T optional(const QString &key, const T &fallback)
    {
        auto value = absentable<T>(key);
        return value ? std::move(*value) : fallback;
    }

    template <typename T>
    std::optional<T> lenient(const QString &key) const
    {
        const OLJsonValue *value = member(key);
        return value ? OLJsonCoding::decode<T>(*value) : std::nullopt;
    }

    QString requiredString(const QString &key) { return required<QString>(key); }
    QString optionalString(const QString &key, const QString &fallback = QString()) { return optional<QString>(key, fallback); }
    std::optional<QString> absentableString(const QString &key) { return absentable<QString>(key); }
    std::optional<QString> lenientString(const QString &key) const { return lenient<QString>(key); }
    qint64 requiredInt64(const QString &key) { return required<qint64>(key); }
    template <typename T>
    QList<T> requiredList(const QString &key)
    {
        return required<QList<T>>(key);
    }

private:
    const OLJsonObject *m_object;
    bool m_failed;
};
