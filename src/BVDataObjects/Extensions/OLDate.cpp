/*
 * Writes and reads date texts in fixed forms, and writes one display form that follows the locale.
 * compile() turns a pattern into tokens, and the same token list can drive both format() and
 * parse(), so the written and read forms stay in step. The public functions choose the pattern,
 * the time zone and the AM/PM texts. Compiled patterns, the English markers and the last system
 * zone are kept in statics that are never destroyed; only the zone changes later, under a mutex.
 */
#include "BVDataObjects/Extensions/OLDate.h"

#include <QList>

#include <mutex>

namespace {

// A date pattern of the Unicode locale data markup, reduced to the letters the
// system's forms use.
struct Token {
    // A new kind needs a letter in compile() and a case in both format() and parse().
    enum Kind { literal, month, day, year, hour12, hour24, minute, second, fraction, marker, zone };
    Kind kind;
    // The length of the letter run, used as the minimum digit count when writing. Literals leave
    // it 0, and markers and zones ignore it.
    int width = 0;
    QString text; // literal text
};

// Turns runs of one known letter into fields and everything else into literals. "M/d/yyyy" becomes
// month (width 1), "/", day (width 1), "/", year (width 4).
QList<Token> compile(QStringView pattern)
{
    QList<Token> tokens;
    qsizetype i = 0;
    auto appendLiteral = [&tokens](const QString &s) {
        // Neighbouring literals are joined into one token, so a quoted text followed by a
        // separator is matched in one step.
        if (!tokens.isEmpty() && tokens.last().kind == Token::literal)
            tokens.last().text += s;
        else
            tokens.append(Token{Token::literal, 0, s});
    };
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype close = pattern.indexOf(QLatin1Char('\''), i + 1);
            // A quote that is never closed takes the rest of the pattern; i then passes the end
            // and the loop stops.
            const qsizetype end = close < 0 ? pattern.size() : close;
            appendLiteral(pattern.sliced(i + 1, end - i - 1).toString());
            i = end + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        Token::Kind kind;
        switch (c.unicode()) {
        case 'M':
            kind = Token::month;
            break;
        case 'd':
            kind = Token::day;
            break;
        case 'y':
            kind = Token::year;
            break;
        case 'h':
            kind = Token::hour12;
            break;
        case 'H':
            kind = Token::hour24;
            break;
        case 'm':
            kind = Token::minute;
            break;
        case 's':
            kind = Token::second;
            break;
        case 'S':
            kind = Token::fraction;
            break;
        case 'a':
            kind = Token::marker;
            break;
        case 'Z':
            kind = Token::zone;
            break;
        default:
            // Separators land here, but so does a letter without a case above: it is copied into
            // the output as it stands.
            appendLiteral(pattern.sliced(i, run).toString());
            i += run;
            continue;
        }
        tokens.append(Token{kind, int(run), {}});
        i += run;
    }
    return tokens;
}

// Pads but never cuts: 5 at width 2 gives "05", 12 at width 1 gives "12".
QString padded(int value, int width) { return QString::number(value).rightJustified(width, QLatin1Char('0')); }

QString zoneText(int offsetSeconds)
{
    const QChar sign = offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // The sign is taken off first, so the division works on a positive number: -12600 seconds is
    // 210 minutes and gives "-0330". Seconds within the offset are dropped.
    const int minutes = std::abs(offsetSeconds) / 60;
    return sign + padded(minutes / 60, 2) + padded(minutes % 60, 2);
}

QString format(const QDateTime &instant, const QList<Token> &pattern, const QTimeZone &zone, const QString &am, const QString &pm)
{
    if (!instant.isValid())
        return QString();
    // An invalid zone means the system's local time here.
    const QDateTime local = zone.isValid() ? instant.toTimeZone(zone) : instant.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    QString out;
    for (const Token &t : pattern) {
        switch (t.kind) {
        case Token::literal:
            out += t.text;
            break;
        case Token::month:
            out += padded(date.month(), t.width);
            break;
        case Token::day:
            out += padded(date.day(), t.width);
            break;
        case Token::year:
            // Width 2 writes the last two digits, 2024 as "24"; parse() adds 2000 when it reads
            // them back.
            out += t.width == 2 ? padded(date.year() % 100, 2) : padded(date.year(), t.width);
            break;
        case Token::hour12: {
            const int h = time.hour() % 12;
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            out += padded(h == 0 ? 12 : h, t.width);
            break;
        }
        case Token::hour24:
            out += padded(time.hour(), t.width);
            break;
        case Token::minute:
            out += padded(time.minute(), t.width);
            break;
        case Token::second:
            out += padded(time.second(), t.width);
            break;
        case Token::fraction:
            // Padding to three digits comes first, so that 7 ms reads as "007" and not as 7
            // tenths. A shorter width then cuts digits without rounding, and a longer one adds
            // zeros on the right.
            out += padded(time.msec(), 3).left(t.width).leftJustified(t.width, QLatin1Char('0'));
            break;
        case Token::marker:
            out += time.hour() < 12 ? am : pm;
            break;
        case Token::zone:
            // The offset is the one in force at this instant, so it follows daylight saving time.
            out += zoneText(local.offsetFromUtc());
            break;
        }
    }
    return out;
}

// Reads 1 to maxDigits ASCII digits at pos.
std::optional<int> readNumber(QStringView text, qsizetype &pos, int maxDigits, int *digitCount = nullptr)
{
    // With no digit at pos, pos stays put and the result is empty. The callers ask for at most 9
    // digits, which keeps the value within an int.
    int value = 0;
    int count = 0;
    while (pos < text.size() && count < maxDigits && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9')) {
        value = value * 10 + (text[pos].unicode() - '0');
        ++pos;
        ++count;
    }
    if (count == 0)
        return std::nullopt;
    if (digitCount)
        *digitCount = count;
    return value;
}

// `zone` is asked for only when the text has no offset of its own.
template <typename Zone>
std::optional<QDateTime> parse(QStringView text, const QList<Token> &pattern, Zone zone, const QString &am, const QString &pm)
{
    // Date fields and the hour start at -1, so a pattern that lacks one of them is refused at the
    // end. Minute, second and millisecond may be absent from a pattern and then count as 0.
    int year = -1, month = -1, day = -1, hour = -1, minute = 0, second = 0, msec = 0;
    int isPM = -1; // -1 no marker read
    bool twelveHour = false;
    std::optional<int> offset;
    qsizetype pos = 0;
    for (const Token &t : pattern) {
        // Number fields must fill this, or the text is refused after the switch. Literals, markers
        // and zones do their own checks and skip that test with continue.
        std::optional<int> v;
        switch (t.kind) {
        case Token::literal:
            if (!text.sliced(pos).startsWith(t.text))
                return std::nullopt;
            pos += t.text.size();
            continue;
        case Token::month:
            v = readNumber(text, pos, 2);
            month = v.value_or(-1);
            break;
        case Token::day:
            v = readNumber(text, pos, 2);
            day = v.value_or(-1);
            break;
        case Token::year:
            // The pattern's width does not bind the reader except for two-digit years: "yyyy"
            // takes one to six digits, so "24" under it is the year 24.
            v = readNumber(text, pos, t.width == 2 ? 2 : 6);
            year = v.value_or(-1);
            if (v && t.width == 2)
                year += 2000;
            break;
        case Token::hour12:
            v = readNumber(text, pos, 2);
            twelveHour = true;
            if (v && (*v < 1 || *v > 12))
                return std::nullopt;
            hour = v.value_or(-1);
            break;
        case Token::hour24:
            v = readNumber(text, pos, 2);
            if (v && *v > 23)
                return std::nullopt;
            hour = v.value_or(-1);
            break;
        case Token::minute:
            v = readNumber(text, pos, 2);
            if (v && *v > 59)
                return std::nullopt;
            minute = v.value_or(0);
            break;
        case Token::second:
            v = readNumber(text, pos, 2);
            if (v && *v > 59)
                return std::nullopt;
            second = v.value_or(0);
            break;
        case Token::fraction: {
            int digits = 0;
            v = readNumber(text, pos, 9, &digits);
            if (v) {
                // The digits are a decimal fraction, so their count sets the scale: "5" becomes
                // 500 ms, and "123456" becomes 123 ms with the rest cut off.
                int ms = *v;
                for (; digits < 3; ++digits)
                    ms *= 10;
                for (; digits > 3; --digits)
                    ms /= 10;
                msec = ms;
            }
            break;
        }
        case Token::marker: {
            const QStringView rest = text.sliced(pos);
            // An empty marker is skipped, because every text starts with the empty string and it
            // would match at once.
            if (!am.isEmpty() && rest.startsWith(am, Qt::CaseInsensitive)) {
                isPM = 0;
                pos += am.size();
            } else if (!pm.isEmpty() && rest.startsWith(pm, Qt::CaseInsensitive)) {
                isPM = 1;
                pos += pm.size();
            } else {
                return std::nullopt;
            }
            continue;
        }
        // Accepts "Z", "+hhmm" and "+hh:mm", or the same with "-". Both parts need exactly two
        // digits, so "+05" is refused.
        case Token::zone: {
            const QStringView rest = text.sliced(pos);
            if (rest.startsWith(QLatin1Char('Z'))) {
                offset = 0;
                ++pos;
                continue;
            }
            if (rest.isEmpty() || (rest[0] != QLatin1Char('+') && rest[0] != QLatin1Char('-')))
                return std::nullopt;
            const int sign = rest[0] == QLatin1Char('-') ? -1 : 1;
            ++pos;
            int digits = 0;
            const auto hours = readNumber(text, pos, 2, &digits);
            if (!hours || digits != 2)
                return std::nullopt;
            if (pos < text.size() && text[pos] == QLatin1Char(':'))
                ++pos;
            const auto minutes = readNumber(text, pos, 2, &digits);
            if (!minutes || digits != 2 || *hours > 23 || *minutes > 59)
                return std::nullopt;
            // The sign applies to hours and minutes together: "-0330" gives -(10800 + 1800) =
            // -12600 seconds.
            offset = sign * (*hours * 3600 + *minutes * 60);
            continue;
        }
        }
        if (!v)
            return std::nullopt;
    }
    // The whole text must be used up; even a trailing space is refused.
    if (pos != text.size() || year < 0 || month < 0 || day < 0 || hour < 0)
        return std::nullopt;
    if (twelveHour) {
        // A 12-hour time without a marker is ambiguous. This test must stay ahead of the next
        // line, where -1 would count as PM.
        if (isPM < 0)
            return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12 and 2 PM becomes 14.
        hour = hour % 12 + (isPM ? 12 : 0);
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    // The fields were read without regard to each other; 30 February is caught here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // A fixed offset needs no zone object (and +0000 is held as plain UTC, without a private
    // part): a participant's join time stamp is one of these.
    QDateTime result = offset ? QDateTime(date, time, Qt::OffsetFromUTC, *offset) : QDateTime(date, time, zone());
    if (!result.isValid())
        return std::nullopt;
    return result;
}

const QString &englishAM()
{
    static const auto *text = new QString(QStringLiteral("AM"));
    return *text;
}

const QString &englishPM()
{
    static const auto *text = new QString(QStringLiteral("PM"));
    return *text;
}

QString markerText(const QLocale &locale, bool pm)
{
    // Some locales have no AM/PM text. The English one stands in, so that a 12-hour time stays
    // unambiguous.
    const QString text = pm ? locale.pmText() : locale.amText();
    return text.isEmpty() ? (pm ? englishPM() : englishAM()) : text;
}

// Each pattern is compiled once.
const QList<Token> &xmlPattern()
{
    // Writes 14:05:09 on 7 March 2024 as "3/7/2024 02:05:09 PM". Since widths do not bind the
    // reader, "03/07/2024 2:5:9 pm" reads as the same time.
    static const auto *tokens = new QList<Token>(compile(u"M/d/yyyy hh:mm:ss a"));
    return *tokens;
}

const QList<Token> &isoPattern()
{
    // Written as "2024-03-07T14:05:09.250+0100". The fraction and the offset are required on
    // reading, so a text ending in ":09Z" is refused.
    static const auto *tokens = new QList<Token>(compile(u"yyyy-MM-dd'T'HH:mm:ss.SSSZ"));
    return *tokens;
}

const QList<Token> &sessionPattern()
{
    static const auto *tokens = new QList<Token>(compile(u"MM-dd-yyyy h:mm a"));
    return *tokens;
}

auto given(const QTimeZone &zone)
{
    // Captures by reference, so the callable must not outlive the zone passed in; here it is used
    // only within the call to parse().
    return [&zone] { return zone; };
}

} // namespace

namespace OLDate {

QTimeZone systemTimeZone()
{
    // Making the zone reads and copies the zone's whole rule table; naming it costs a
    // look at the environment and /etc/localtime. So the zone is made again only when
    // its name has changed.
    static auto *mutex = new std::mutex;
    static auto *id = new QByteArray;
    static auto *zone = new QTimeZone;
    // The name is fetched before locking, so the mutex guards only the cached pair. The return
    // value is copied while the lock is still held.
    const QByteArray current = QTimeZone::systemTimeZoneId();
    std::lock_guard lock(*mutex);
    if (current != *id || !zone->isValid()) {
        *zone = QTimeZone::systemTimeZone();
        *id = current;
    }
    return *zone;
}

std::optional<QDateTime> dateWithOLXMLString(const QString &text, const QTimeZone &zone)
{
    // The markers are English whatever the user's locale, so a document reads the same everywhere.
    return parse(text, xmlPattern(), given(zone), englishAM(), englishPM());
}

QString olXMLRepresentation(const QDateTime &date, const QTimeZone &zone)
{
    return format(date, xmlPattern(), zone, englishAM(), englishPM());
}

std::optional<QDateTime> dateWithISO8601String(const QString &text)
{
    // The text's own offset fixes the instant, and the result keeps that offset.
    return parse(text, isoPattern(), systemTimeZone, englishAM(), englishPM());
}

QString iso8601Representation(const QDateTime &date, const QTimeZone &zone)
{
    return format(date, isoPattern(), zone, englishAM(), englishPM());
}

std::optional<QDateTime> dateWithUTCISO8601String(const QString &text)
{
    return parse(text, isoPattern(), QTimeZone::utc, englishAM(), englishPM());
}

QString utcIso8601Representation(const QDateTime &date)
{
    // UTC is written as "+0000", not as "Z".
    return format(date, isoPattern(), QTimeZone::utc(), englishAM(), englishPM());
}

QString formattedSessionName(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    // The locale supplies only the AM/PM text; the order of the fields is fixed, as in "03-07-2024
    // 2:05 PM".
    return format(date, sessionPattern(), zone, markerText(locale, false), markerText(locale, true));
}

QString formattedDateTime(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    if (!date.isValid())
        return QString();
    const QDateTime local = zone.isValid() ? date.toTimeZone(zone) : date.toLocalTime();
    // The locale's long time form without its zone name is its medium time.
    QString timeFormat;
    // Only a "t" outside quotes stands for the zone name; one inside quoted words must stay. The
    // quotes are copied too, because toString() needs them to tell text from fields.
    bool quoted = false;
    for (QChar c : locale.timeFormat(QLocale::LongFormat)) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        timeFormat += c;
    }
    // Removing the zone leaves its space behind: "h:mm:ss t" becomes "h:mm:ss " and is trimmed
    // here.
    timeFormat = timeFormat.trimmed();
    return locale.toString(local.date(), QLocale::ShortFormat) + QStringLiteral(", ") + locale.toString(local.time(), timeFormat);
}

} // namespace OLDate
