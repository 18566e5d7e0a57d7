#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

// A JSON value of any shape, held in a QVariant, with which a document keeps
// and writes back members it does not know.
//
// Decoded: null as an invalid QVariant; Booleans as bool; a whole number (3, 3.0,
// 3e2) as qint64, a whole number above that range as quint64, any other number as
// double; strings as QString; arrays as QVariantList; objects as QVariantMap.
// Built in code it may also hold the 8- to 64-bit integers, float, QDateTime (the
// JSON date form), QUrl (its text), QStringList, QVariantHash, OLJsonValue and
// OLJsonObject (written as they are); anything else cannot be encoded.
struct AnyCodable {
    QVariant value;

    AnyCodable() = default;
    AnyCodable(const QVariant &value) : value(value) {}
    // An absent value is null.
    static AnyCodable fromOptional(const std::optional<QVariant> &value) { return AnyCodable(value ? *value : QVariant()); }

    bool isNull() const;

    static std::optional<AnyCodable> fromJson(const OLJsonValue &json);
    // Nothing, with errorDescription "AnyCodable value cannot be encoded", when the
    // held value (or one nested in it) has no JSON form.
    std::optional<OLJsonValue> toJson(QString *errorDescription = nullptr) const;

    bool operator==(const AnyCodable &other) const { return value == other.value; }

    static QVariant variantFromJson(const OLJsonValue &json);
    static std::optional<OLJsonValue> jsonFromVariant(const QVariant &value);
};

Q_DECLARE_METATYPE(AnyCodable)
