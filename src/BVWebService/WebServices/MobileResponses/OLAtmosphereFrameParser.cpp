#include "BVWebService/WebServices/MobileResponses/OLAtmosphereFrameParser.h"

#include <QTextBoundaryFinder>

#include <limits>
#include <optional>

namespace {
// The value of an optional sign followed by digits; nothing for anything else or a
// negative value. Values too large for the frame saturate (the message takes the rest).
std::optional<qint64> lengthPrefix(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (value < std::numeric_limits<qint64>::max() / 10)
            value = value * 10 + (c - u'0');
        else
            value = std::numeric_limits<qint64>::max();
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

bool isSimpleAscii(char16_t c)
{
    // Printable ASCII and tab: each is a cluster of its own and never joins its
    // neighbour. CR/LF and other controls take the general path.
    return (c >= 0x20 && c < 0x7f) || c == u'\t';
}
} // namespace

qsizetype OLAtmosphereFrameParser::advanceCharacters(const QString &text, qsizetype from, qsizetype count)
{
    const qsizetype size = text.size();
    const QChar *chars = text.constData();
    qsizetype position = std::min(from, size);
    // Plain ASCII is counted unit by unit; only a cluster that may be longer than one
    // unit goes through the segmentation rules, on a small window of its own, so the
    // whole pass stays linear in the frame's length.
    unsigned char attributes[256];
    for (qint64 left = count; left > 0 && position < size; --left) {
        if (isSimpleAscii(chars[position].unicode()) && (position + 1 == size || isSimpleAscii(chars[position + 1].unicode()))) {
            ++position;
            continue;
        }
        for (qsizetype window = 16;; window *= 2) {
            const qsizetype length = std::min(window, size - position);
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, chars + position, length, attributes,
                                       qsizetype(sizeof(attributes)));
            qsizetype next = finder.toNextBoundary();
            if (next <= 0)
                next = length;
            // A boundary at the window's end is only the window's; look further.
            if (next < length || position + length == size) {
                position += next;
                break;
            }
        }
    }
    return position;
}

void OLAtmosphereFrameParser::parse(const QString &frame, const MessageHandler &onMessage, const DiscardHandler &onDiscard)
{
    // Trim without copying the frame.
    qsizetype begin = 0;
    qsizetype end = frame.size();
    while (begin < end && frame.at(begin).isSpace())
        ++begin;
    while (end > begin && frame.at(end - 1).isSpace())
        --end;
    if (begin == end)
        return;
    const QString text = (begin == 0 && end == frame.size()) ? frame : frame.mid(begin, end - begin);
    const qsizetype size = text.size();

    qsizetype position = 0;
    while (position < size) {
        const qsizetype bar = text.indexOf(QLatin1Char('|'), position);
        if (bar < 0) {
            if (onDiscard)
                onDiscard(text.mid(position));
            return;
        }
        const auto length = lengthPrefix(QStringView(text).mid(position, bar - position));
        if (!length) {
            if (onDiscard)
                onDiscard(text.mid(position));
            return;
        }
        const qsizetype start = bar + 1;
        const qsizetype stop = advanceCharacters(text, start, *length);
        if (onMessage)
            onMessage(text.mid(start, stop - start));
        position = stop;
    }
}
