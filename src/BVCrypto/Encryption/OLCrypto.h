#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class OLCryptoLibrary;

// The block cipher, mode and padding of one encryption. The key length picks the
// AES variant (16, 24 or 32 bytes); DES takes an 8-byte key. All pad with PKCS#7.
enum class OLCipherType {
    des, // DES-CBC
    aes128, // AES-CBC
    aes128_ecb, // AES-ECB, the IV is ignored
};

// The one place where the system touches cryptography. Stateless apart from the
// OpenSSL context it works in, so any number of threads may use one instance.
class OLCrypto {
public:
    // The platform's numeric identifiers, passed through derivedKeyData unchanged.
    static constexpr quint32 kAlgorithmPBKDF2 = 2;
    static constexpr quint32 kPRFHmacSHA1 = 1;
    static constexpr quint32 kPRFHmacSHA224 = 2;
    static constexpr quint32 kPRFHmacSHA256 = 3;
    static constexpr quint32 kPRFHmacSHA384 = 4;
    static constexpr quint32 kPRFHmacSHA512 = 5;

    OLCrypto();
    explicit OLCrypto(std::shared_ptr<OLCryptoLibrary> library);
    virtual ~OLCrypto();

    // Created on first use; a replacement installed with setSharedInstance serves
    // every later caller.
    static std::shared_ptr<OLCrypto> sharedInstance();
    static void setSharedInstance(const std::shared_ptr<OLCrypto> &crypto);

    // The 32-byte SHA-256 digest of data (empty only when memory runs out).
    virtual QByteArray sha256HashData(const QByteArray &data) const;
    // The plaintext with the padding removed, or nothing on any failure.
    virtual std::optional<QByteArray> decryptData(const QByteArray &inData, const QByteArray &key, const QByteArray &iv,
                                                  OLCipherType cipher) const;
    // The padded ciphertext, or nothing on any failure.
    virtual std::optional<QByteArray> encryptData(const QByteArray &inData, const QByteArray &key, const QByteArray &iv,
                                                  OLCipherType cipher) const;
    // keyLength bytes of key from the password's UTF-8 bytes and the salt; nothing
    // for an unknown algorithm or function, a keyLength below 1 or a round count
    // outside 1 to 4294967295.
    virtual std::optional<QByteArray> derivedKeyData(int keyLength, quint32 algorithm, const QString &password,
                                                     const QByteArray &salt, quint32 pseudoRandomAlgorithm,
                                                     qint64 iterationCount) const;

    // True when signature (64 bytes) is a valid Ed25519 signature of message under
    // publicKey, given as PEM ("-----BEGIN PUBLIC KEY-----") or as base64 of the DER
    // SubjectPublicKeyInfo. Any malformed input gives false.
    virtual bool verifyEd25519Signature(const QByteArray &message, const QByteArray &signature,
                                        const QByteArray &publicKey) const;

private:
    std::optional<QByteArray> transform(bool encrypt, const QByteArray &inData, const QByteArray &key, const QByteArray &iv,
                                        OLCipherType cipher) const;

    std::shared_ptr<OLCryptoLibrary> m_library;
};
