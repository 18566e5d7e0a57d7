#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The fixed 16-byte values the encryptors need. Each is a configuration value
// (32 hexadecimal digits) whose default is the value every installation has used,
// so data stored under the defaults stays readable.
class OLEncryptionSecrets {
public:
    static inline const QString kStoredCookieSaltKey = QStringLiteral("storedCookieSalt");
    static inline const QString kStoredCookieIVKey = QStringLiteral("storedCookieIV");
    static inline const QString kAccountKeyMaskKey = QStringLiteral("accountKeyMask");

    // Nothing when the configured text is not exactly 16 bytes of hexadecimal digits.
    static std::optional<QByteArray> storedCookieSalt();
    static std::optional<QByteArray> storedCookieIV();
    static std::optional<QByteArray> accountKeyMask();

    // 32 hexadecimal digits (blanks allowed between them), either case; else nothing.
    static std::optional<QByteArray> parse16Bytes(const QString &text);
};
