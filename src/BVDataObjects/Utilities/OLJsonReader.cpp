/*
 * Turns JSON text into an OLJsonValue tree with a strict recursive-descent parser. The parse
 * overloads all end in the one taking options, which checks the input size, bounds the nesting
 * depth and runs a Parser over the bytes. parseValue picks a routine by the first byte, and arrays
 * and objects call back into it for their contents. All routines share one cursor, which moves
 * forward as text is accepted. A failure records a message and byte offset, then travels up as
 * false until the whole parse returns nothing.
 */
#include "BVDataObjects/Utilities/OLJsonReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Deeper limits would risk the stack of a pool thread.
constexpr int kDepthCeiling = 1024;

class Parser {
public:
    // Only pointers into the caller's bytes are kept, so the buffer must outlive the parser.
    Parser(const char *data, qsizetype size, int maxDepth) : m_p(data), m_begin(data), m_end(data + size), m_maxDepth(maxDepth) {}

    std::optional<OLJsonValue> parseDocument()
    {
        // A UTF-8 byte order mark is accepted at the very start only. It still counts in error
        // offsets, which are measured from the first byte of the input.
        if (m_end - m_p >= 3 && uchar(m_p[0]) == 0xEF && uchar(m_p[1]) == 0xBB && uchar(m_p[2]) == 0xBF)
            m_p += 3;
        skipWhiteSpace();
        OLJsonValue value;
        if (!parseValue(value, 0))
            return std::nullopt;
        skipWhiteSpace();
        // One value must fill the whole text: "1 2" or "truex" parses its first part and is then
        // rejected here.
        if (m_p != m_end)
            return fail(QStringLiteral("Garbage after the JSON value"));
        return value;
    }

    OLJsonReader::Error error() const { return m_error; }

private:
    // Only the first failure is stored, so the innermost cause survives. The offset is wherever
    // the cursor stands, so the cursor has to be at the offending place before this is called.
    std::nullopt_t fail(const QString &message)
    {
        if (m_error.message.isEmpty()) {
            m_error.message = message;
            m_error.offset = m_p - m_begin;
        }
        return std::nullopt;
    }
    bool failed(const QString &message)
    {
        fail(message);
        return false;
    }

    void skipWhiteSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    bool literal(const char *word, qsizetype length)
    {
        // The remaining length is tested first so that memcmp cannot read past the end on input
        // such as "tr".
        if (m_end - m_p < length || std::memcmp(m_p, word, size_t(length)) != 0)
            return failed(QStringLiteral("Invalid literal"));
        m_p += length;
        return true;
    }

    bool parseValue(OLJsonValue &out, int depth)
    {
        if (m_p >= m_end)
            return failed(QStringLiteral("Unexpected end of the JSON text"));
        switch (*m_p) {
        case '{':
            // Depth counts open containers and starts at 0 for the document, so scalars add
            // nothing. With a limit of 2, "[[1]]" passes, while the third bracket of "[[[1]]]"
            // arrives with depth 3 and fails.
            return parseObject(out, depth + 1);
        case '[':
            return parseArray(out, depth + 1);
        case '"': {
            QString s;
            if (!parseString(s))
                return false;
            out = OLJsonValue(std::move(s));
            return true;
        }
        case 't':
            if (!literal("true", 4))
                return false;
            out = OLJsonValue(true);
            return true;
        case 'f':
            if (!literal("false", 5))
                return false;
            out = OLJsonValue(false);
            return true;
        case 'n':
            if (!literal("null", 4))
                return false;
            out = OLJsonValue();
            return true;
        default:
            // Only a minus sign or a digit may start a number, so "+1" and ".5" are refused as
            // unexpected characters.
            if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9'))
                return parseNumber(out);
            return failed(QStringLiteral("Unexpected character"));
        }
    }

    bool parseArray(OLJsonValue &out, int depth)
    {
        if (depth > m_maxDepth)
            return failed(QStringLiteral("JSON nested too deeply"));
        ++m_p; // '['
        OLJsonArray array;
        skipWhiteSpace();
        // The empty array is handled before the loop, because the loop demands an element on each
        // pass. That is also why "[1,]" fails: after the comma, parseValue meets the closing
        // bracket.
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            out = OLJsonValue(std::move(array));
            return true;
        }
        for (;;) {
            skipWhiteSpace();
            OLJsonValue element;
            if (!parseValue(element, depth))
                return false;
            array.append(std::move(element));
            skipWhiteSpace();
            if (m_p >= m_end)
                return failed(QStringLiteral("Unterminated array"));
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == ']') {
                ++m_p;
                break;
            }
            return failed(QStringLiteral("Expected ',' or ']' in an array"));
        }
        out = OLJsonValue(std::move(array));
        return true;
    }

    bool parseObject(OLJsonValue &out, int depth)
    {
        if (depth > m_maxDepth)
            return failed(QStringLiteral("JSON nested too deeply"));
        ++m_p; // '{'
        OLJsonObject object;
        skipWhiteSpace();
        // As with arrays, only an object without members may close at once. After a comma the loop
        // insists on another quoted name, so a trailing comma is an error.
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            out = OLJsonValue(std::move(object));
            return true;
        }
        for (;;) {
            skipWhiteSpace();
            if (m_p >= m_end || *m_p != '"')
                return failed(QStringLiteral("Expected a member name"));
            QString name;
            if (!parseString(name))
                return false;
            skipWhiteSpace();
            if (m_p >= m_end || *m_p != ':')
                return failed(QStringLiteral("Expected ':' after a member name"));
            ++m_p;
            skipWhiteSpace();
            OLJsonValue value;
            if (!parseValue(value, depth))
                return false;
            object.insert(name, value);
            skipWhiteSpace();
            if (m_p >= m_end)
                return failed(QStringLiteral("Unterminated object"));
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == '}') {
                ++m_p;
                break;
            }
            return failed(QStringLiteral("Expected ',' or '}' in an object"));
        }
        out = OLJsonValue(std::move(object));
        return true;
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool parseHex4(char16_t &unit)
    {
        if (m_end - m_p < 4)
            return failed(QStringLiteral("Bad \\u escape"));
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(m_p[i]);
            if (h < 0)
                return failed(QStringLiteral("Bad \\u escape"));
            value = value * 16 + unsigned(h);
        }
        m_p += 4;
        unit = char16_t(value);
        return true;
    }

    // Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
    bool decodeUtf8(QString &out)
    {
        // The first byte gives the sequence length and the top bits of the code point. 0xC0 and
        // 0xC1 are left out because they could only begin overlong two-byte forms, and 0x80 to
        // 0xBF because they are continuation bytes.
        const uchar b0 = uchar(*m_p);
        int length;
        char32_t cp;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            cp = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            cp = b0 & 0x07;
        } else {
            return failed(QStringLiteral("Invalid UTF-8"));
        }
        if (m_end - m_p < length)
            return failed(QStringLiteral("Invalid UTF-8"));
        for (int i = 1; i < length; ++i) {
            const uchar b = uchar(m_p[i]);
            if ((b & 0xC0) != 0x80)
                return failed(QStringLiteral("Invalid UTF-8"));
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 =
            // 233, U+00E9.
            cp = (cp << 6) | (b & 0x3F);
        }
        // The lead byte alone cannot exclude these cases. E0 82 A9 gives 0xA9, which fits in two
        // bytes; ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000, above the
        // Unicode limit.
        if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return failed(QStringLiteral("Invalid UTF-8"));
        m_p += length;
        // QString holds UTF-16, so a code point above 0xFFFF goes in as two units.
        if (cp >= 0x10000) {
            out.append(QChar::highSurrogate(cp));
            out.append(QChar::lowSurrogate(cp));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        return true;
    }

    // Expects the cursor on the opening quote and leaves it just past the closing one. It first
    // tries to take the string in one piece; an escape, a non-ASCII byte or an error sends it to
    // the general loop.
    bool parseString(QString &out)
    {
        ++m_p; // opening quote
        out.clear();
        {
            // Most strings are one run of plain ASCII: one allocation of the right size.
            const char *q = m_p;
            while (q < m_end && uchar(*q) >= 0x20 && uchar(*q) < 0x80 && *q != '"' && *q != '\\')
                ++q;
            // The cursor has not moved yet, so if the scan stopped at anything but the closing
            // quote, the loop below starts again from the first character.
            if (q < m_end && *q == '"') {
                out = QString::fromLatin1(m_p, q - m_p);
                m_p = q + 1;
                return true;
            }
        }
        for (;;) {
            // A run of plain ASCII goes in at once.
            const char *run = m_p;
            while (m_p < m_end && uchar(*m_p) >= 0x20 && uchar(*m_p) < 0x80 && *m_p != '"' && *m_p != '\\')
                ++m_p;
            if (m_p > run)
                out.append(QLatin1StringView(run, m_p - run));
            if (m_p >= m_end)
                return failed(QStringLiteral("Unterminated string"));
            const uchar c = uchar(*m_p);
            if (c == '"') {
                ++m_p;
                return true;
            }
            // Raw control characters, including line breaks, must be written as escapes in JSON.
            if (c < 0x20)
                return failed(QStringLiteral("Control character in a string"));
            if (c >= 0x80) {
                if (!decodeUtf8(out))
                    return false;
                continue;
            }
            // Backslash.
            ++m_p;
            if (m_p >= m_end)
                return failed(QStringLiteral("Unterminated string"));
            const char e = *m_p++;
            switch (e) {
            case '"':
                out.append(QLatin1Char('"'));
                break;
            case '\\':
                out.append(QLatin1Char('\\'));
                break;
            case '/':
                out.append(QLatin1Char('/'));
                break;
            case 'b':
                out.append(QLatin1Char('\b'));
                break;
            case 'f':
                out.append(QLatin1Char('\f'));
                break;
            case 'n':
                out.append(QLatin1Char('\n'));
                break;
            case 'r':
                out.append(QLatin1Char('\r'));
                break;
            case 't':
                out.append(QLatin1Char('\t'));
                break;
            case 'u': {
                char16_t unit;
                if (!parseHex4(unit))
                    return false;
                out.append(QChar(unit));
                break;
            }
            default:
                // Steps back onto the character after the backslash, so that the error offset
                // points at it.
                --m_p;
                return failed(QStringLiteral("Bad escape in a string"));
            }
        }
    }

    // Checks the JSON number grammar by hand before converting, because from_chars would also
    // accept forms JSON forbids, such as "01" or "1.". Plain integers stay exact while they fit 64
    // bits; everything else becomes a double.
    bool parseNumber(OLJsonValue &out)
    {
        const char *start = m_p;
        bool negative = false;
        if (*m_p == '-') {
            negative = true;
            ++m_p;
        }
        if (m_p >= m_end || !(*m_p >= '0' && *m_p <= '9'))
            return failed(QStringLiteral("Bad number"));
        if (*m_p == '0') {
            ++m_p;
            if (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                return failed(QStringLiteral("Leading zero in a number"));
        } else {
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        const char *integerEnd = m_p;
        // The spelling decides the kind, not the value: "1" gives an integer, while "1.0" and
        // "1e2" give doubles.
        bool isInteger = true;
        bool negativeExponent = false;
        if (m_p < m_end && *m_p == '.') {
            isInteger = false;
            ++m_p;
            if (m_p >= m_end || !(*m_p >= '0' && *m_p <= '9'))
                return failed(QStringLiteral("Bad number"));
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            isInteger = false;
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                negativeExponent = *m_p++ == '-';
            if (m_p >= m_end || !(*m_p >= '0' && *m_p <= '9'))
                return failed(QStringLiteral("Bad number"));
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }

        if (isInteger) {
            // The minus sign is skipped because the digits are read as an unsigned magnitude,
            // which covers both the signed and the unsigned range.
            const char *digits = start + (negative ? 1 : 0);
            quint64 magnitude = 0;
            const auto r = std::from_chars(digits, integerEnd, magnitude);
            if (r.ec == std::errc() && r.ptr == integerEnd) {
                if (!negative) {
                    // Up to 9223372036854775807 the value is stored signed. From there to
                    // 18446744073709551615 it is stored unsigned, and anything larger makes
                    // from_chars fail and falls through to the double conversion.
                    if (magnitude <= quint64(std::numeric_limits<qint64>::max()))
                        out = OLJsonValue(qint64(magnitude));
                    else
                        out = OLJsonValue(magnitude);
                    return true;
                }
                // An integer has no negative zero: "-0" keeps its sign as a double.
                if (magnitude == 0) {
                    out = OLJsonValue(-0.0);
                    return true;
                }
                if (magnitude <= quint64(std::numeric_limits<qint64>::max())) {
                    out = OLJsonValue(-qint64(magnitude));
                    return true;
                }
                // The lowest qint64 needs its own case: its magnitude, 9223372036854775808, does
                // not fit a qint64 and so cannot be converted and then negated as above.
                if (magnitude == quint64(std::numeric_limits<qint64>::max()) + 1) {
                    out = OLJsonValue(std::numeric_limits<qint64>::min());
                    return true;
                }
            }
            // Beyond both integer ranges: a double.
        }
        double value = 0;
        const auto r = std::from_chars(start, m_p, value, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range && negativeExponent) {
            value = negative ? -0.0 : 0.0; // underflow
        } else if (r.ec != std::errc() || r.ptr != m_p || !std::isfinite(value)) {
            // Back to the start of the number, so that the error offset marks where it begins and
            // not where it ends.
            m_p = start;
            return failed(QStringLiteral("Number out of range"));
        }
        out = OLJsonValue(value);
        return true;
    }

    const char *m_p;
    const char *m_begin;
    const char *m_end;
    int m_maxDepth;
    OLJsonReader::Error m_error;
};

} // namespace

std::optional<OLJsonValue> OLJsonReader::parse(const QByteArray &utf8, Error *error) { return parse(utf8, Options{}, error); }

std::optional<OLJsonValue> OLJsonReader::parse(const QByteArray &utf8, const Options &options, Error *error)
{
    // The size is tested before parsing begins, so oversized input costs no parsing work. Input of
    // exactly maxInputBytes is still accepted.
    if (utf8.size() > options.maxInputBytes) {
        if (error)
            *error = Error{QStringLiteral("JSON text too large"), 0};
        return std::nullopt;
    }
    // The requested depth is forced into 1 to 1024: 0 becomes 1 and 5000 becomes 1024, so a caller
    // cannot lift the bound on recursion.
    Parser parser(utf8.constData(), utf8.size(), std::clamp(options.maxDepth, 1, kDepthCeiling));
    std::optional<OLJsonValue> value = parser.parseDocument();
    // The caller's error object is written only on failure. After a success it keeps its old
    // contents, so the returned optional is what tells the outcome.
    if (!value && error)
        *error = parser.error();
    return value;
}

std::optional<OLJsonValue> OLJsonReader::parse(const QString &text, Error *error)
{
    // Error offsets count bytes of this UTF-8 copy, not QString positions: after a single "é" they
    // are already one ahead.
    return parse(text.toUtf8(), Options{}, error);
}
