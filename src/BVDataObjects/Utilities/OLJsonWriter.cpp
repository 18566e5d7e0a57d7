/*
 * Turns a JSON value into UTF-8 text by walking it recursively and appending to one buffer. The
 * public functions create a Writer for a single call and start it with the root at depth 0. Its
 * write picks the form by type and calls itself for elements and member values, while writeDouble
 * and writeString do the number formatting and the escaping. A failure in a nested value is passed
 * straight up and becomes an empty optional, so a half-filled buffer is not handed out.
 */
#include "BVDataObjects/Utilities/OLJsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Values built in code deeper than this are a mistake; refusing them keeps the stack safe.
constexpr int kMaxWriteDepth = 4096;

// Holds the options and the output of one write. The buffer is appended to and not reset, so a
// second value written through the same object would follow directly after the first.
class Writer {
public:
    explicit Writer(const OLJsonWriter::Options &options) : m_options(options) {}

    bool write(const OLJsonValue &value, int depth)
    {
        // The root counts as depth 0, so a value at depth 4096 is still written and one at 4097
        // fails the whole write.
        if (depth > kMaxWriteDepth)
            return false;
        switch (value.type()) {
        case OLJsonValue::Type::null:
            m_out.append("null");
            return true;
        case OLJsonValue::Type::boolean:
            // The switch has already settled the type, so the optional read here, and those in the
            // cases below, hold a value.
            m_out.append(*value.boolValue() ? "true" : "false");
            return true;
        case OLJsonValue::Type::integer:
            m_out.append(QByteArray::number(*value.int64Value()));
            return true;
        case OLJsonValue::Type::unsignedInteger:
            m_out.append(QByteArray::number(*value.uint64Value()));
            return true;
        case OLJsonValue::Type::floatingPoint:
            return writeDouble(*value.doubleValue());
        case OLJsonValue::Type::string:
            writeString(*value.stringValue());
            return true;
        case OLJsonValue::Type::array: {
            m_out.append('[');
            bool first = true;
            for (const OLJsonValue &element : *value.arrayValue()) {
                if (!first)
                    m_out.append(',');
                first = false;
                if (!write(element, depth + 1))
                    return false;
            }
            m_out.append(']');
            return true;
        }
        case OLJsonValue::Type::object: {
            m_out.append('{');
            bool first = true;
            for (const auto &member : *value.objectValue()) {
                if (!first)
                    m_out.append(',');
                first = false;
                // Member names get the same escaping as string values.
                writeString(member.first);
                m_out.append(':');
                if (!write(member.second, depth + 1))
                    return false;
            }
            m_out.append('}');
            return true;
        }
        }
        return false;
    }

    QByteArray result() const { return m_out; }

private:
    // The shortest text that reads back as the same double: plain decimals for
    // magnitudes from 1e-4 up to 2^53, exponent form ("1e+16", "1.5e-05") beyond.
    bool writeDouble(double value)
    {
        if (!std::isfinite(value))
            return false;
        char buffer[64];
        // to_chars without a precision gives the shortest digits that read back as the same
        // double, and it ignores the locale, so the point is a '.' everywhere. It writes no
        // terminating zero; r.ptr marks the end.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        std::string sci(buffer, r.ptr);
        const size_t e = sci.find('e');
        std::string mantissa = sci.substr(0, e);
        // The exponent and the bare digits are split apart so that the point can be placed anew:
        // 1234.5 arrives as "1.2345e+03" and gives exponent 3 and digits "12345".
        const int exponent = std::stoi(sci.substr(e + 1));
        // The sign is taken from the text, not from a comparison with 0, so negative zero keeps it
        // and is written as "-0".
        const bool negative = !mantissa.empty() && mantissa[0] == '-';
        if (negative)
            mantissa.erase(0, 1);
        std::string digits;
        for (char c : mantissa)
            if (c != '.')
                digits.push_back(c);

        const double magnitude = std::fabs(value);
        std::string text = negative ? "-" : "";
        if (magnitude == 0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0)) {
            const int point = exponent + 1; // digits before the decimal point
            if (magnitude == 0) {
                text += "0";
            } else if (point <= 0) {
                // For 0.00015 the exponent is -4 and point is -3, so three zeros go between "0."
                // and the digits "15".
                text += "0." + std::string(size_t(-point), '0') + digits;
            } else if (size_t(point) >= digits.size()) {
                // A whole number: 1200 has digits "12" and point 4, so two zeros are added. No
                // ".0" follows, so the text does not tell a whole double from an integer.
                text += digits + std::string(size_t(point) - digits.size(), '0');
            } else {
                // For 1234.5 point is 4, which splits "12345" into "1234" and "5".
                text += digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
            }
        } else {
            text += digits.substr(0, 1);
            if (digits.size() > 1) {
                // Two appends: GCC 12 at -O3 warns falsely (-Wrestrict) about "." + string.
                text += '.';
                text += digits.substr(1);
            }
            char exp[16];
            std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
            text += exp;
        }
        m_out.append(text.data(), qsizetype(text.size()));
        return true;
    }

    void writeString(const QString &s)
    {
        static const char hex[] = "0123456789abcdef";
        m_out.append('"');
        const QChar *p = s.constData();
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A run of characters that need no escape goes in at once.
            qsizetype j = i;
            while (j < n) {
                const char16_t r = p[j].unicode();
                // The slash ends a run too, because its form depends on the options.
                if (r < 0x20 || r >= 0x80 || r == '"' || r == '\\' || r == '/')
                    break;
                ++j;
            }
            if (j > i) {
                const qsizetype start = m_out.size();
                m_out.resize(start + (j - i));
                // The pointer is taken after the resize, which may move the buffer. Each character
                // in the run is below 0x80, so one UTF-16 unit becomes exactly one byte.
                char *d = m_out.data() + start;
                for (qsizetype k = i; k < j; ++k)
                    *d++ = char(p[k].unicode());
                // The loop's own ++i then lands on j, the first character outside the run.
                i = j - 1;
                continue;
            }
            const char16_t c = p[i].unicode();
            if (c < 0x80) {
                switch (c) {
                case '"':
                    m_out.append("\\\"");
                    break;
                case '\\':
                    m_out.append("\\\\");
                    break;
                case '/':
                    if (m_options.escapeSlashes)
                        m_out.append("\\/");
                    else
                        m_out.append('/');
                    break;
                case '\b':
                    m_out.append("\\b");
                    break;
                case '\f':
                    m_out.append("\\f");
                    break;
                case '\n':
                    m_out.append("\\n");
                    break;
                case '\r':
                    m_out.append("\\r");
                    break;
                case '\t':
                    m_out.append("\\t");
                    break;
                default:
                    if (c < 0x20) {
                        const char esc[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                        m_out.append(esc, 6);
                    } else {
                        m_out.append(char(c));
                    }
                }
            } else if (c < 0x800) {
                // Two-byte UTF-8 form: U+00E9 becomes C3 A9.
                m_out.append(char(0xC0 | (c >> 6)));
                m_out.append(char(0x80 | (c & 0x3F)));
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate()) {
                // A valid pair is joined into one code point and written as four bytes: D83D DE00
                // is U+1F600 and becomes F0 9F 98 80. This test and the one for single surrogates
                // must precede the three-byte branch, which would otherwise encode each half
                // separately and yield invalid UTF-8.
                const char32_t cp = QChar::surrogateToUcs4(c, p[i + 1].unicode());
                // Skips the low half, which would otherwise be written again as a lone surrogate.
                ++i;
                m_out.append(char(0xF0 | (cp >> 18)));
                m_out.append(char(0x80 | ((cp >> 12) & 0x3F)));
                m_out.append(char(0x80 | ((cp >> 6) & 0x3F)));
                m_out.append(char(0x80 | (cp & 0x3F)));
            } else if (QChar::isSurrogate(c)) {
                // No UTF-8 form: the escape keeps the unit.
                const char esc[] = {'\\', 'u', hex[c >> 12], hex[(c >> 8) & 0xF], hex[(c >> 4) & 0xF], hex[c & 0xF]};
                m_out.append(esc, 6);
            } else {
                // Three-byte form for the rest of the basic plane: U+20AC becomes E2 82 AC.
                m_out.append(char(0xE0 | (c >> 12)));
                m_out.append(char(0x80 | ((c >> 6) & 0x3F)));
                m_out.append(char(0x80 | (c & 0x3F)));
            }
        }
        m_out.append('"');
    }

    OLJsonWriter::Options m_options;
    QByteArray m_out;
};

} // namespace

std::optional<QByteArray> OLJsonWriter::write(const OLJsonValue &value) { return write(value, Options{}); }

std::optional<QByteArray> OLJsonWriter::write(const OLJsonValue &value, const Options &options)
{
    Writer writer(options);
    if (!writer.write(value, 0))
        return std::nullopt;
    return writer.result();
}

std::optional<QString> OLJsonWriter::writeString(const OLJsonValue &value)
{
    // Uses the default options, so slashes are escaped in this form as well.
    const std::optional<QByteArray> data = write(value);
    if (!data)
        return std::nullopt;
    return QString::fromUtf8(*data);
}
