/*
 * Converts and tests text, mostly with pure functions that take a text and return a new one. The
 * path functions other than tilde expansion first pass their input through standardizedSlashes, so
 * they need not handle doubled or trailing slashes. isNumeric and doubleScanCompletes rest on
 * scanNumber, whose end position they check against the length of the text. PowerPoint text is
 * encoded one UTF-16 unit at a time, and decoding puts surrogate pairs together again. The only
 * shared state that changes is the hardware-address override, which is read and written under one
 * mutex.
 */
#include "BVDataObjects/Extensions/OLString.h"

#include "platform/OLBundle.h"
#include "platform/OLSystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// Grapheme-cluster boundaries of text, ends included; ASCII text takes the fast path.
std::vector<qsizetype> characterBoundaries(const QString &text)
{
    std::vector<qsizetype> bounds;
    bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        bounds.reserve(size_t(text.size()) + 1);
        for (qsizetype i = 0; i <= text.size(); ++i)
            bounds.push_back(i);
        return bounds;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    bounds.push_back(0);
    while (finder.toNextBoundary() != -1)
        bounds.push_back(finder.position());
    // Callers rely on the last entry being the text's length, and on n characters giving n + 1
    // entries.
    if (bounds.back() != text.size())
        bounds.push_back(text.size());
    return bounds;
}

// Digits of other scripts are refused here, so scanNumber stops at them although isPositiveInteger
// accepts them.
bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Reads one floating-point number at pos in the locale's notation: optional sign,
// digits with the locale's decimal separator (at least one digit), optional
// exponent with at least one digit. Returns the position after it, or -1.
// Whether `token` stands in the text at `pos` (QStringView::startsWith, without its
// general comparison machinery for what is nearly always one character).
inline bool startsAt(const QString &text, qsizetype pos, const QString &token)
{
    // The length test must come first: it keeps memcmp from reading past the end of the text. An
    // empty token would match everywhere, which is why scanNumber checks for that before calling.
    return pos + token.size() <= text.size()
           && std::memcmp(text.constData() + pos, token.constData(), size_t(token.size()) * sizeof(QChar)) == 0;
}

// With "," as the decimal separator, "-1,5e3" moves i past the sign to 1, the digit to 2, the
// fraction to 4 and the exponent to 6, the text's length. Text after the number is no failure
// here; callers compare the returned position with the end they expect.
qsizetype scanNumber(const QString &text, qsizetype pos, const QString &decimal, const QString &minus)
{
    const qsizetype n = text.size();
    qsizetype i = pos;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    else if (!minus.isEmpty() && startsAt(text, i, minus))
        i += minus.size();
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (!decimal.isEmpty() && startsAt(text, i, decimal)) {
        qsizetype j = i + decimal.size();
        qsizetype fraction = 0;
        while (j < n && isAsciiDigit(text[j])) {
            ++j;
            ++fraction;
        }
        // A separator counts only with a digit on at least one side: "5." and ".5" are numbers,
        // while a lone "." leaves digits at 0 and ends in -1.
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return -1;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        qsizetype expDigits = 0;
        while (j < n && isAsciiDigit(text[j])) {
            ++j;
            ++expDigits;
        }
        // Without exponent digits i stays before the "e", so "2e" returns 1 and a caller that
        // wants the whole text consumed rejects it.
        if (expDigits > 0)
            i = j;
    }
    return i;
}

qsizetype scanNumber(const QString &text, qsizetype pos, const QLocale &locale)
{
    return scanNumber(text, pos, locale.decimalPoint(), locale.negativeSign());
}

qsizetype skipWhiteSpace(const QString &text, qsizetype pos)
{
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    return pos;
}

// The mutex is allocated once and never deleted, so it can still be locked while static objects
// are being destroyed at exit.
std::mutex &macOverrideLock()
{
    static auto *lock = new std::mutex;
    return *lock;
}

// Hold macOverrideLock() for as long as the returned reference is used. An empty optional means
// that no override is set, whereas an empty string is an override like any other.
std::optional<QString> &macOverride()
{
    static auto *value = new std::optional<QString>;
    return *value;
}

// Removes trailing "/" (but keeps a lone root "/") and collapses runs of "/".
QString standardizedSlashes(const QString &path)
{
    // "/a//b/" becomes "/a/b" and "//" becomes "/". The components "." and ".." are left as they
    // are.
    QString result;
    result.reserve(path.size());
    for (QChar c : path) {
        if (c == QLatin1Char('/') && result.endsWith(QLatin1Char('/')))
            continue;
        result.append(c);
    }
    if (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

} // namespace

namespace OLString {

QString stringWithNewUUID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

QString stringWithNewUnhyphenatedUUID() { return QUuid::createUuid().toString(QUuid::Id128).toUpper(); }

QString unhyphenatedUUIDRepresentation(const QString &text)
{
    QString result = text;
    result.remove(QLatin1Char('-'));
    return result.toUpper();
}

QString hyphenatedUUIDRepresentation(const QString &text)
{
    const std::vector<qsizetype> bounds = characterBoundaries(text);
    // 33 boundaries enclose 32 characters. They are counted as grapheme clusters, so bounds[cut]
    // converts a character count into a UTF-16 offset and no cluster is split by a hyphen.
    if (bounds.size() != 33)
        return text;
    QString result;
    result.reserve(text.size() + 4);
    qsizetype from = 0;
    for (int cut : {8, 12, 16, 20}) {
        result.append(QStringView(text).sliced(from, bounds[cut] - from));
        result.append(QLatin1Char('-'));
        from = bounds[cut];
    }
    result.append(QStringView(text).sliced(from));
    return result.toLower();
}

bool isEqualToCaseInsensitiveString(const QString &text, const QString &otherString)
{
    auto folded = [](const QString &s) {
        // Folding can leave text that is no longer in normal form, hence the second normalisation.
        // An accented letter then matches whether it is stored as one code point or as a base
        // letter with a combining mark.
        return s.normalized(QString::NormalizationForm_D).toCaseFolded().normalized(QString::NormalizationForm_D);
    };
    return folded(text) == folded(otherString);
}

QString stringByExpandingTildeInPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    qsizetype slash = path.indexOf(QLatin1Char('/'));
    // For "~user/x" the slash is at 5 and the name is the 4 characters after the tilde. For "~/x"
    // the length is 0, so the name is empty and the current user's home is taken. Without a slash,
    // -1 takes everything that remains.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    QString home;
    if (user.isEmpty()) {
        home = QDir::homePath();
    } else {
        const QByteArray name = user.toLocal8Bit();
        // sysconf returns -1 when the system states no limit; 16384 bytes are then used.
        long size = sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size_t(size > 0 ? size : 16384));
        passwd entry{};
        passwd *found = nullptr;
        // An unknown user is reported as success with a null found, so both must be tested. On
        // failure the path goes back unchanged. The strings in entry point into buffer, which
        // therefore has to outlive the decodeName call below.
        if (getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
            return path;
        home = QFile::decodeName(found->pw_dir);
    }
    if (home.size() > 1 && home.endsWith(QLatin1Char('/')))
        home.chop(1);
    if (rest.isEmpty())
        return home;
    // With "/" as home, plain joining would turn "~/x" into "//x"; rest already begins with its
    // own slash.
    return home == QLatin1String("/") ? rest : home + rest;
}

QString stringByAppendingPathComponent(const QString &path, const QString &pathComponent)
{
    if (path.isEmpty())
        return standardizedSlashes(pathComponent);
    if (pathComponent.isEmpty())
        return standardizedSlashes(path);
    // The joining slash is added without looking at either side, since standardizedSlashes merges
    // duplicates: "a/" and "/b" give "a/b".
    return standardizedSlashes(path + QLatin1Char('/') + pathComponent);
}

QString stringByAppendingPathExtension(const QString &path, const QString &pathExtension)
{
    const QString base = standardizedSlashes(path);
    // A path with no component to extend, or an extension that would add a component, returns the
    // original text, not the standardized one.
    if (base.isEmpty() || base == QLatin1String("/") || pathExtension.contains(QLatin1Char('/')))
        return path;
    return base + QLatin1Char('.') + pathExtension;
}

QString stringByDeletingPathExtension(const QString &path)
{
    QString base = standardizedSlashes(path);
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // A dot that starts the last component is part of its name, not an extension.
    if (dot <= slash + 1)
        return base;
    // Only the last extension goes: "a.tar.gz" becomes "a.tar". When there is no slash, slash is
    // -1 and the test above compares the dot with 0, so ".profile" is kept whole.
    return base.left(dot);
}

QString stringByDeletingLastPathComponent(const QString &path)
{
    QString base = standardizedSlashes(path);
    if (base == QLatin1String("/"))
        return base;
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    // A lone component has no parent and gives "", while "/a" gives "/" and "a/b/" gives "a".
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return base.left(slash);
}

QString lastPathComponent(const QString &path)
{
    QString base = standardizedSlashes(path);
    if (base == QLatin1String("/"))
        return base;
    return base.mid(base.lastIndexOf(QLatin1Char('/')) + 1);
}

QString fileExtension(const QString &path)
{
    const QString component = lastPathComponent(path);
    const qsizetype dot = component.lastIndexOf(QLatin1Char('.'));
    // A position of 0 is a leading dot, so ".profile" has no extension, in step with
    // stringByDeletingPathExtension.
    if (dot <= 0 || component == QLatin1String("/"))
        return QString();
    return component.mid(dot + 1);
}

bool isPositiveInteger(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Going through UCS-4 joins surrogate pairs, so a digit outside the basic plane is tested as
    // one scalar and not as two halves that are no digits.
    const QList<uint> scalars = text.toUcs4();
    return std::all_of(scalars.cbegin(), scalars.cend(),
                       [](uint c) { return QChar::category(char32_t(c)) == QChar::Number_DecimalDigit; });
}

bool isNumeric(const QString &text, const QLocale &locale)
{
    const qsizetype end = scanNumber(text, skipWhiteSpace(text, 0), locale);
    // The test for -1 must stay first, because skipWhiteSpace would otherwise index the text at a
    // negative position.
    return end >= 0 && skipWhiteSpace(text, end) == text.size();
}

bool doubleScanCompletes(const QString &text, const QLocale &locale)
{
    return doubleScanCompletes(text, locale.decimalPoint(), locale.negativeSign());
}

bool doubleScanCompletes(const QString &text, const QString &decimalPoint, const QString &negativeSign)
{
    if (text.isEmpty())
        return false;
    // Unlike in isNumeric, trailing white space makes this false. A failed scan gives -1, which
    // can never equal the length.
    return scanNumber(text, skipWhiteSpace(text, 0), decimalPoint, negativeSign) == text.size();
}

// Tries the user's notation first, then the French one, and passes over a notation whose group
// separator occurs in the text. In a US locale "3,5" contains the group separator, so the French
// attempt takes it and returns "3.5". In a German locale "1.234,5" fits neither attempt and gives
// std::nullopt.
std::optional<QString> processedNumericResponseString(const QString &text, const QLocale &locale)
{
    QString t = text.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);

    // The empty separator is never found: QString::contains("") would say yes.
    auto has = [](const QString &s, const QString &separator) { return !separator.isEmpty() && s.contains(separator); };
    auto replaced = [](QString s, const QString &from) {
        if (!from.isEmpty())
            s.replace(from, QStringLiteral("."));
        return s;
    };

    const QLocale french(QLocale::French, QLocale::France);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (!has(text, locale.groupSeparator()) && doubleScanCompletes(t, locale))
        return replaced(t, locale.decimalPoint());
    if (!has(text, french.groupSeparator()) && doubleScanCompletes(t, french))
        return replaced(t, QStringLiteral(","));
    // Text without a comma is returned even when no scan accepted it, so "abc" comes back as
    // "abc". A returned value is therefore no proof of a number, and the caller still has to
    // convert it.
    if (!text.contains(QLatin1Char(',')))
        return t;
    if (doubleScanCompletes(t, english))
        return t;
    return std::nullopt;
}

std::optional<QByteArray> dataFromHexadecimalString(const QString &text)
{
    QString lower = text.toLower();
    lower.remove(QLatin1Char(' '));
    // Pairs are formed from code points, so the even-length test above counts a surrogate pair as
    // one character.
    const QList<uint> chars = lower.toUcs4();
    if (chars.isEmpty() || chars.size() % 2 != 0)
        return std::nullopt;

    auto hexDigit = [](uint c) -> int {
        if (c >= '0' && c <= '9')
            return int(c - '0');
        if (c >= 'a' && c <= 'f')
            return int(c - 'a' + 10);
        return -1;
    };
    auto isCSpace = [](uint c) { return c == ' ' || (c >= '\t' && c <= '\r'); };

    QByteArray result;
    result.reserve(chars.size() / 2);
    for (qsizetype i = 0; i < chars.size(); i += 2) {
        // The two characters read the way strtol(pair, nullptr, 16) reads them.
        const uint pair[2] = {chars[i], chars[i + 1]};
        int k = 0;
        while (k < 2 && isCSpace(pair[k]))
            ++k;
        bool negative = false;
        if (k < 2 && (pair[k] == '+' || pair[k] == '-')) {
            negative = pair[k] == '-';
            ++k;
        }
        // Digits are read until the first character that is not one: "4g" gives 4 and "zz" gives
        // 0, neither being an error. For "-1" the value is -1, and the mask below stores it as the
        // byte 0xFF.
        int value = 0;
        while (k < 2 && hexDigit(pair[k]) >= 0)
            value = value * 16 + hexDigit(pair[k++]);
        if (negative)
            value = -value;
        result.append(char(value & 0xFF));
    }
    return result;
}

QString randomString(int length)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    if (length <= 0)
        return QString();
    QString result(length, Qt::Uninitialized);
    QRandomGenerator *random = QRandomGenerator::system();
    // The alphabet has 26 + 26 + 10 = 62 characters and the bound is exclusive, so the terminating
    // zero of the array is never drawn.
    for (int i = 0; i < length; ++i)
        result[i] = QLatin1Char(alphabet[random->bounded(62)]);
    return result;
}

QString currentLanguage()
{
    const std::shared_ptr<OLBundle> bundle = OLBundle::main();
    return bundle ? currentLanguage(bundle->preferredLocalizations()) : QString();
}

QString currentLanguage(const QStringList &preferredLocalizations)
{
    static const auto *names = new QHash<QString, QString>{
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("da"), QStringLiteral("Dansk")},
        {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("fr"), QStringLiteral("français")},
        {QStringLiteral("ar"), QStringLiteral("العربية")},
        {QStringLiteral("es"), QStringLiteral("español")},
        {QStringLiteral("cs"), QStringLiteral("Čeština")},
        {QStringLiteral("nl"), QStringLiteral("Nederlands")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("ja"), QStringLiteral("日本語")},
        // Exactly these code points, Latin P and c among them.
        {QStringLiteral("ru"), QString::fromUtf16(u"\u0050\u0079\u0063\u0063\u0138\u0438\u0439")},
        {QStringLiteral("pl"), QStringLiteral("Polski")},
        {QStringLiteral("sv"), QStringLiteral("Svenska")},
        {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
    };
    if (preferredLocalizations.isEmpty())
        return QString();
    // Only the first entry counts, and it must equal a key exactly: "en-GB" is not in the table
    // and gives "".
    return names->value(preferredLocalizations.first());
}

QString primaryMACAddress()
{
    {
        // The inner block releases the mutex before the system is asked, so that query does not
        // hold up other threads.
        std::lock_guard<std::mutex> guard(macOverrideLock());
        if (macOverride())
            return *macOverride();
    }
    return OLSystemInfo::primaryHardwareAddress();
}

// Reads the given folder directly and ignores any override.
QString primaryMACAddress(const QString &netClassFolder) { return OLSystemInfo::primaryHardwareAddress(netClassFolder); }

void setPrimaryMACAddressOverride(const std::optional<QString> &address)
{
    std::lock_guard<std::mutex> guard(macOverrideLock());
    macOverride() = address;
}

// Writes each UTF-16 unit as its own decimal reference: "A" becomes "&#65;". A character beyond
// U+FFFF gives two, so U+1F600 becomes "&#55357;&#56832;", which powerPointDecodedString joins
// again.
QString powerPointEncodedString(const QString &text)
{
    const qsizetype n = text.size();
    // At most "&#65535;" (8 units) per unit.
    QString result(n * 8, Qt::Uninitialized);
    QChar *out = result.data();
    const QChar *in = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        unsigned value = in[i].unicode();
        *out++ = QLatin1Char('&');
        *out++ = QLatin1Char('#');
        char digits[5];
        int count = 0;
        // Digits come out lowest first and are copied back in reverse. The do-while makes a value
        // of 0 still produce one digit, "&#0;".
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value);
        while (count)
            *out++ = QLatin1Char(digits[--count]);
        *out++ = QLatin1Char(';');
    }
    result.truncate(out - result.constData());
    return result;
}

QString powerPointDecodedString(const QString &text)
{
    // Text without any reference passes through unchanged. Once there is one, only numbers
    // survive: in "x&#65;" the x makes the whole segment invalid and the result is empty.
    if (!text.contains(QLatin1String("&#")))
        return text;

    const qsizetype n = text.size();
    const QChar *in = text.constData();
    QString result;
    result.reserve(n / 4 + 1);

    qsizetype i = 0;
    // Running up to and including n lets the last segment end without a ";". After a final ";"
    // this adds one empty segment, which is skipped below.
    while (i <= n) {
        // One segment runs to the next ';' (or the end). Its "&#" pairs are dropped
        // in one left-to-right pass; what is left must read as a signed 32-bit number.
        bool empty = true, valid = true, negative = false, anyDigit = false;
        qint64 value = 0;
        while (i < n && in[i] != QLatin1Char(';')) {
            if (in[i] == QLatin1Char('&') && i + 1 < n && in[i + 1] == QLatin1Char('#')) {
                i += 2;
                continue;
            }
            const char16_t c = in[i].unicode();
            if (valid) {
                // A sign counts only as the first character left in the segment; later on it makes
                // the segment invalid.
                if (empty && (c == u'+' || c == u'-')) {
                    negative = c == u'-';
                } else if (c >= u'0' && c <= u'9') {
                    anyDigit = true;
                    // Growth stops once the value exceeds 2^32. This keeps long digit runs from
                    // overflowing 64 bits, yet leaves the value large enough to fail the 32-bit
                    // range test.
                    if (value <= qint64(1) << 32)
                        value = value * 10 + (c - u'0');
                } else {
                    valid = false;
                }
            }
            empty = false;
            ++i;
        }
        ++i; // past the ';'
        if (empty || !valid || !anyDigit)
            continue;
        const qint64 number = negative ? -value : value;
        if (number < qint64(INT32_MIN) || number > qint64(INT32_MAX))
            continue;
        // Surrogate values are appended as they come, since the partner may follow in the next
        // segment; unpaired ones can only be recognised after the loop.
        if (number >= 0 && number <= 0xFFFF) {
            result.append(QChar(char16_t(number)));
        } else if (number > 0xFFFF && number <= 0x10FFFF) {
            result.append(QChar::highSurrogate(char32_t(number)));
            result.append(QChar::lowSurrogate(char32_t(number)));
        }
        // Values below 0 or beyond U+10FFFF stand for no character and are dropped.
    }

    // A surrogate without its partner stands for no character; U+FFFD keeps the
    // text valid for the XML and UTF-8 conversions that follow.
    const qsizetype m = result.size();
    QChar *units = result.data();
    for (qsizetype k = 0; k < m; ++k) {
        // The extra step passes over the low half of a valid pair, which would otherwise be seen
        // as unpaired and replaced.
        if (units[k].isHighSurrogate() && k + 1 < m && units[k + 1].isLowSurrogate()) {
            ++k;
        } else if (units[k].isSurrogate()) {
            units[k] = QChar(QChar::ReplacementCharacter);
        }
    }
    return result;
}

} // namespace OLString
