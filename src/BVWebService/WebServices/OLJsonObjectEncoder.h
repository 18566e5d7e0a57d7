#pragma once

#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <QString>

// Writes the members of one JSON object in the order they are added. A member that
// cannot be encoded is written as null (a NaN fails later, in the writer).
class OLJsonObjectEncoder {
public:
    template <typename T>
    void add(const QString &key, const T &value)
    {
        auto encoded = OLJsonCoding::encode(value);
        m_object.insert(key, encoded ? *encoded : OLJsonValue());
    }
    template <typename T>
    void addList(const QString &key, const T &list)
    {
        add(key, list);
    }
    // Written only when present.
    template <typename T>
    void addIfPresent(const QString &key, const std::optional<T> &value)
    {
        if (value)
            add(key, *value);
    }
    void addNull(const QString &key) { m_object.insert(key, OLJsonValue()); }

    OLJsonValue value() const { return OLJsonValue(m_object); }

private:
    OLJsonObject m_object;
};
