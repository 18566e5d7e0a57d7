/*
 * Encrypts and decrypts data with a key and IV that stay stored as hexadecimal text. Both
 * directions run through one transform, which decodes the text anew on each call, masks the two
 * values and hands them to the shared OLCrypto. A malformed key or vector has an error code of its
 * own, while a missing mask or a failed cipher call gives the code of the direction asked for.
 */
#include "BVCrypto/Encryption/OLAccountEncryption.h"

#include "BVCrypto/Encryption/OLCrypto.h"
#include "BVCrypto/Encryption/OLEncryptionSecrets.h"
#include "BVDataObjects/Extensions/OLString.h"

namespace {
constexpr int kLength = 16;
} // namespace

OLError OLAccountEncryption::error(AccountEncryptionError code)
{
    switch (code) {
    case AccountEncryptionError::InvalidEncryptionInfo:
        return OLError(kErrorDomain, int(code), QStringLiteral("The encryption key or vector is not valid."));
    case AccountEncryptionError::EncryptionFailed:
        return OLError(kErrorDomain, int(code), QStringLiteral("The data could not be encrypted."));
    case AccountEncryptionError::DecryptionFailed:
        // Leaves the switch for the return below, which also serves a value outside the enum.
        break;
    }
    return OLError(kErrorDomain, int(code), QStringLiteral("The data could not be decrypted."));
}

OLAccountEncryption::OLAccountEncryption(const QString &encryptionKey, const QString &vector)
    : m_encryptionKey(encryptionKey), m_vector(vector)
{}

OLEncryptionResult OLAccountEncryption::encrypt(const QByteArray &data) { return transform(data, true); }

OLEncryptionResult OLAccountEncryption::decrypt(const QByteArray &data) { return transform(data, false); }

OLEncryptionResult OLAccountEncryption::transform(const QByteArray &data, bool encrypt) const
{
    auto key = OLString::dataFromHexadecimalString(m_encryptionKey);
    auto vector = OLString::dataFromHexadecimalString(m_vector);
    if (!key || !vector || key->size() != kLength || vector->size() != kLength)
        return OLEncryptionResult::failure(error(AccountEncryptionError::InvalidEncryptionInfo));
    const OLError failed = error(encrypt ? AccountEncryptionError::EncryptionFailed : AccountEncryptionError::DecryptionFailed);
    const auto mask = OLEncryptionSecrets::accountKeyMask();
    if (!mask)
        return OLEncryptionResult::failure(failed);
    // The length check above keeps these indexes inside key and vector. The XOR changes the
    // decoded copies only: a key byte 0x0F under a mask byte 0xF0 becomes 0xFF.
    for (int i = 0; i < kLength; ++i) {
        (*key)[i] = char((*key)[i] ^ (*mask)[i]);
        (*vector)[i] = char((*vector)[i] ^ (*mask)[i]);
    }

    auto crypto = OLCrypto::sharedInstance();
    const auto result = encrypt ? crypto->encryptData(data, *key, *vector, OLCipherType::aes128)
                                : crypto->decryptData(data, *key, *vector, OLCipherType::aes128);
    if (!result)
        return OLEncryptionResult::failure(failed);
    return OLEncryptionResult::success(*result);
}
