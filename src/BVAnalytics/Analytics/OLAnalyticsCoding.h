#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <QDateTime>
#include <QString>

#include <optional>

// JSON forms shared by the analytics records: dates in UTC, an open end date written
// as the time of encoding, and a reader that treats a missing key and null alike and
// fails on a value of the wrong kind.
namespace OLAnalyticsCoding {

OLJsonValue dateValue(const QDateTime &date);
// An absent end is written as the moment of encoding; the record stays open.
OLJsonValue endDateValue(const std::optional<QDateTime> &date);
OLJsonValue optionalTextValue(const std::optional<QString> &text);

class Reader {
public:
    // Not an object: the reader starts failed.
    explicit Reader(const OLJsonValue &json);

    bool ok() const { return m_ok; }
    QString text(const QString &key, const QString &fallback);
    std::optional<QString> optionalText(const QString &key);
    qint64 integer(const QString &key, qint64 fallback);
    bool boolean(const QString &key, bool fallback);
    // A text that is not in the date form counts as missing.
    std::optional<QDateTime> date(const QString &key);

private:
    // The member, or nullptr when it is missing or null.
    const OLJsonValue *present(const QString &key) const;

    const OLJsonObject *m_object = nullptr;
    bool m_ok = false;
};

} // namespace OLAnalyticsCoding
