#pragma once

#include "BVCrypto/Encryption/OLEncryptionProtocol.h"

#include <QString>

enum class AccountEncryptionError { InvalidEncryptionInfo, EncryptionFailed, DecryptionFailed };

// AES-CBC with PKCS#7 padding under a key and IV given as hexadecimal text
// (16 bytes each), both masked with the account key mask before use.
class OLAccountEncryption : public OLEncryptionProtocol {
public:
    static inline const QString kErrorDomain = QStringLiteral("AccountEncryptionError");
    static OLError error(AccountEncryptionError code);

    OLAccountEncryption(const QString &encryptionKey, const QString &vector);

    // Names the key pair; not used by the encryption itself.
    QString encryptionIdentifier() const { return m_encryptionIdentifier; }
    void setEncryptionIdentifier(const QString &identifier) { m_encryptionIdentifier = identifier; }
    QString encryptionKey() const { return m_encryptionKey; }
    void setEncryptionKey(const QString &key) { m_encryptionKey = key; }
    QString vector() const { return m_vector; }
    void setVector(const QString &vector) { m_vector = vector; }

    OLEncryptionResult encrypt(const QByteArray &data) override;
    OLEncryptionResult decrypt(const QByteArray &data) override;

private:
    OLEncryptionResult transform(const QByteArray &data, bool encrypt) const;

    QString m_encryptionIdentifier;
    QString m_encryptionKey;
    QString m_vector;
};
