#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// Text helpers shared by every deliverable: UUID texts, the PowerPoint text
// encoding, path texts, digit and number tests, hexadecimal data, random tokens,
// the user-interface language and the hardware-address text. All are stateless
// and may run on any thread.
namespace OLString {

// UUID forms.
// A new UUID as 36 lower-case characters in groups 8-4-4-4-12.
QString stringWithNewUUID();
// A new UUID as 32 upper-case hexadecimal digits without hyphens.
QString stringWithNewUnhyphenatedUUID();
// Every "-" removed, then the whole text upper-cased (any text).
QString unhyphenatedUUIDRepresentation(const QString &text);
// A 32-character text as 8-4-4-4-12 groups, lower-cased; any other length unchanged.
QString hyphenatedUUIDRepresentation(const QString &text);

// Comparison and path text.
// Unicode case folding after canonical (NFD) normalisation; not locale-dependent.
bool isEqualToCaseInsensitiveString(const QString &text, const QString &otherString);
QString stringByExpandingTildeInPath(const QString &path);
QString stringByAppendingPathComponent(const QString &path, const QString &pathComponent);
QString stringByAppendingPathExtension(const QString &path, const QString &pathExtension);
QString stringByDeletingPathExtension(const QString &path);
QString stringByDeletingLastPathComponent(const QString &path);
QString lastPathComponent(const QString &path);
QString fileExtension(const QString &path);

// Tests.
// Not empty and every scalar a decimal digit of any script (category Nd).
bool isPositiveInteger(const QString &text);
// One decimal number in the locale's notation, optionally surrounded by white space.
bool isNumeric(const QString &text, const QLocale &locale = QLocale());

// Numeric responses (see OLNumberFormatters).
// Leading white space skipped, then one number in the locale's notation that must end the text.
bool doubleScanCompletes(const QString &text, const QLocale &locale);
// The same with the locale's decimal point and negative sign given.
bool doubleScanCompletes(const QString &text, const QString &decimalPoint, const QString &negativeSign);
// The typed response in en_US notation, or nothing when its separators are ambiguous.
std::optional<QString> processedNumericResponseString(const QString &text, const QLocale &locale);

// Hexadecimal text to bytes: lower-cased, blanks removed; nothing when empty or odd.
std::optional<QByteArray> dataFromHexadecimalString(const QString &text);

// Other.
// length characters from [a-zA-Z0-9], drawn from the system's secure random source;
// "" for a length of 0 or less.
QString randomString(int length);
// The language name of the main bundle's first preferred localization, "" when unknown.
QString currentLanguage();
QString currentLanguage(const QStringList &preferredLocalizations);

// The hardware address as six lower-case hexadecimal pairs joined by ":", "" when
// there is none. Stored credentials derive their key from this text, so its form
// and the choice of interface must not change: the first interface in name order
// that is not loopback, has a non-zero 6-byte address and is backed by a device;
// failing that, the first non-loopback interface with a non-zero address.
QString primaryMACAddress();
// The same choice over a folder laid out like /sys/class/net.
QString primaryMACAddress(const QString &netClassFolder);
// Tests replace the answer of primaryMACAddress(); std::nullopt restores the system's.
void setPrimaryMACAddressOverride(const std::optional<QString> &address);

QString powerPointEncodedString(const QString &text);
QString powerPointDecodedString(const QString &text);

} // namespace OLString
