/*
 * Encodes texts byte by byte for use in URLs and finds dot segments in a finished URL's path. The
 * named encoders share percentEncoded and differ only in the characters they let through.
 */
#include "BVWebService/WebServices/OLURLEncoding.h"

namespace {
bool isAlphaNumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
} // namespace

QString OLURLEncoding::percentEncoded(const QString &text, const QByteArray &allowed)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80 && (isAlphaNumeric(ch) || allowed.contains(ch))) {
            out += ch;
        } else {
            out += '%';
            // For "é", UTF-8 C3 A9, the high and low half of each byte give "%C3%A9".
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return QString::fromLatin1(out);
}

QString OLURLEncoding::baseURLEncoded(const QString &text)
{
    // "%" is not in the set, so text that is already encoded is encoded again: "%20" becomes
    // "%2520".
    return percentEncoded(text, QByteArrayLiteral("@!$&'()*+,-./:;=?[]_~"));
}

QString OLURLEncoding::pathSegment(const QString &text) { return percentEncoded(text, QByteArrayLiteral("-._~")); }

QString OLURLEncoding::queryComponent(const QString &text) { return percentEncoded(text, QByteArrayLiteral("-._~")); }

bool OLURLEncoding::hasDotSegment(const QUrl &url)
{
    const QString path = url.path(QUrl::FullyEncoded);
    for (const QStringView segment : QStringView(path).split(QLatin1Char('/'))) {
        // The longest spelling of ".." is "%2E%2E", six characters, so longer segments need no
        // decoding.
        if (segment.isEmpty() || segment.size() > 6)
            continue;
        const QByteArray decoded = QByteArray::fromPercentEncoding(segment.toLatin1());
        if (decoded == "." || decoded == "..")
            return true;
    }
    return false;
}
