#pragma once

#include "BVCrypto/Encryption/OLEncryptionProtocol.h"

#include <QString>

enum class PasswordEncryptionError { InvalidPassword, EncryptionFailed, DecryptionFailed };

// AES-128-CBC with PKCS#7 padding under a key derived from a password with
// PBKDF2-HMAC-SHA1 (1000 rounds) and the stored-cookie salt; the IV is the
// stored-cookie IV. The ciphertext is bare: nothing else is stored with it, so the
// same password and data always give the same bytes. This is the stored form of
// the remembered sign-in cookies and must not change.
class OLPasswordEncryption : public OLEncryptionProtocol {
public:
    static inline const QString kErrorDomain = QStringLiteral("PasswordEncryptionError");
    static OLError error(PasswordEncryptionError code);

    explicit OLPasswordEncryption(const QString &password);

    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }

    OLEncryptionResult encrypt(const QByteArray &data) override;
    OLEncryptionResult decrypt(const QByteArray &data) override;

private:
    OLEncryptionResult transform(const QByteArray &data, bool encrypt) const;

    QString m_password;
};
