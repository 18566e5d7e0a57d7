/*
 * Supplies the 16-byte values the encryptors work with, taking each from the configuration and
 * using a built-in hexadecimal text as its default. The three accessors go through configured(),
 * which hands the text to parse16Bytes(). Nothing is cached here, so each call reads and parses
 * again. A configured text that does not parse gives nothing; the built-in value does not step in
 * for it.
 */
#include "BVCrypto/Encryption/OLEncryptionSecrets.h"

#include "platform/OLConfiguration.h"

namespace {
// Fixed once for all builds: changing one makes stored data unreadable.
const char *const kBuiltInStoredCookieSalt = "33d46e628ca054ddd7688f182e3ead60";
const char *const kBuiltInStoredCookieIV = "09f44d6e0bcbed08078b8cedc85786b3";
const char *const kBuiltInAccountKeyMask = "a0c09075e3c4463846bf96284fb01cec";

bool isHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

std::optional<QByteArray> configured(const QString &key, const char *builtIn)
{
    return OLEncryptionSecrets::parse16Bytes(OLConfiguration::string(key, QString::fromLatin1(builtIn)));
}
} // namespace

std::optional<QByteArray> OLEncryptionSecrets::storedCookieSalt()
{
    return configured(kStoredCookieSaltKey, kBuiltInStoredCookieSalt);
}

std::optional<QByteArray> OLEncryptionSecrets::storedCookieIV() { return configured(kStoredCookieIVKey, kBuiltInStoredCookieIV); }

std::optional<QByteArray> OLEncryptionSecrets::accountKeyMask() { return configured(kAccountKeyMaskKey, kBuiltInAccountKeyMask); }

std::optional<QByteArray> OLEncryptionSecrets::parse16Bytes(const QString &text)
{
    QByteArray digits;
    for (QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        // QByteArray::fromHex() skips characters that are not hexadecimal digits, so a mistyped
        // one has to be refused here.
        if (!isHexDigit(c.unicode()))
            return std::nullopt;
        digits.append(char(c.unicode()));
    }
    // Counted after the blanks are dropped: two digits make a byte, so 32 digits give 16 bytes.
    if (digits.size() != 32)
        return std::nullopt;
    return QByteArray::fromHex(digits);
}
