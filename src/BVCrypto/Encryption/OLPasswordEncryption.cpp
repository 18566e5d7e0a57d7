/*
 * Encrypts and decrypts under a key derived from the password. Both directions run through
 * transform(), which checks the password, fetches salt and IV, derives the key and then calls the
 * cipher, stopping at the first step that fails. The key is derived anew on each call, so a
 * password set with setPassword() counts from the next call on.
 */
#include "BVCrypto/Encryption/OLPasswordEncryption.h"

#include "BVCrypto/Encryption/OLCrypto.h"
#include "BVCrypto/Encryption/OLEncryptionSecrets.h"

namespace {
// In bytes; has to match the key size of OLCipherType::aes128, which transform() passes to the
// cipher.
constexpr int kKeyLength = 16;
// Part of the key derivation: another count gives another key, and data already stored could no
// longer be decrypted.
constexpr int kRounds = 1000;
} // namespace

OLError OLPasswordEncryption::error(PasswordEncryptionError code)
{
    switch (code) {
    case PasswordEncryptionError::InvalidPassword:
        return OLError(kErrorDomain, int(code), QStringLiteral("The password is empty."));
    case PasswordEncryptionError::EncryptionFailed:
        return OLError(kErrorDomain, int(code), QStringLiteral("The data could not be encrypted."));
    case PasswordEncryptionError::DecryptionFailed:
        break;
    }
    return OLError(kErrorDomain, int(code), QStringLiteral("The data could not be decrypted."));
}

OLPasswordEncryption::OLPasswordEncryption(const QString &password) : m_password(password) {}

OLEncryptionResult OLPasswordEncryption::encrypt(const QByteArray &data) { return transform(data, true); }

OLEncryptionResult OLPasswordEncryption::decrypt(const QByteArray &data) { return transform(data, false); }

OLEncryptionResult OLPasswordEncryption::transform(const QByteArray &data, bool encrypt) const
{
    // Tested first, so an empty password is reported as InvalidPassword in both directions, even
    // when the salt or IV is malformed too.
    if (m_password.isEmpty())
        return OLEncryptionResult::failure(error(PasswordEncryptionError::InvalidPassword));
    // The later steps share this one error, so a caller cannot tell a malformed salt from a failed
    // cipher call.
    const OLError failed = error(encrypt ? PasswordEncryptionError::EncryptionFailed : PasswordEncryptionError::DecryptionFailed);

    // A malformed configured salt or IV is a failure, never a silent switch to
    // other values that would make the stored data unreadable.
    const auto salt = OLEncryptionSecrets::storedCookieSalt();
    const auto iv = OLEncryptionSecrets::storedCookieIV();
    if (!salt || !iv)
        return OLEncryptionResult::failure(failed);

    auto crypto = OLCrypto::sharedInstance();
    const auto key =
        crypto->derivedKeyData(kKeyLength, OLCrypto::kAlgorithmPBKDF2, m_password, *salt, OLCrypto::kPRFHmacSHA1, kRounds);
    if (!key)
        return OLEncryptionResult::failure(failed);
    const auto result = encrypt ? crypto->encryptData(data, *key, *iv, OLCipherType::aes128)
                                : crypto->decryptData(data, *key, *iv, OLCipherType::aes128);
    if (!result)
        return OLEncryptionResult::failure(failed);
    return OLEncryptionResult::success(*result);
}
