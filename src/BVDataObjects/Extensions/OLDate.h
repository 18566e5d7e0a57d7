#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

// The system's date forms. Machine forms use en_US and the Gregorian calendar with
// ASCII digits whatever the user's locale; only what the presenter reads follows
// the user's locale. Patterns are written and read here, not by Qt's format
// letters, which differ. Every function takes the time zone to use, by default the
// device's, so tests can pin one. Reading is strict: the whole text must match.
namespace OLDate {

// The device's zone, as QTimeZone::systemTimeZone() gives it, made again only when the
// device's zone has changed.
QTimeZone systemTimeZone();

// "M/d/yyyy hh:mm:ss a" in en_US, the device's zone: '12/21/2026 06:26:17 PM'.
std::optional<QDateTime> dateWithOLXMLString(const QString &text, const QTimeZone &zone = OLDate::systemTimeZone());
QString olXMLRepresentation(const QDateTime &date, const QTimeZone &zone = OLDate::systemTimeZone());

// "yyyy-MM-dd'T'HH:mm:ss.SSSZ": '2026-12-21T13:26:17.042-0500'. The offset in the
// text decides the instant; the zone given only decides the written offset.
// The JSON date form. Reading also takes "Z" and "+hh:mm" for the offset.
std::optional<QDateTime> dateWithISO8601String(const QString &text);
QString iso8601Representation(const QDateTime &date, const QTimeZone &zone = OLDate::systemTimeZone());

// The same pattern written in UTC: '2026-12-21T18:26:17.042+0000'.
std::optional<QDateTime> dateWithUTCISO8601String(const QString &text);
QString utcIso8601Representation(const QDateTime &date);

// "MM-dd-yyyy h:mm a" with the locale's AM/PM marker: '12-21-2026 6:26 PM'.
QString formattedSessionName(const QDateTime &date, const QLocale &locale = QLocale(),
                             const QTimeZone &zone = OLDate::systemTimeZone());
// The locale's short date and medium time (with seconds).
QString formattedDateTime(const QDateTime &date, const QLocale &locale = QLocale(),
                          const QTimeZone &zone = OLDate::systemTimeZone());

} // namespace OLDate
