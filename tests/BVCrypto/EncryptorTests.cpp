/*
 * Checks the encryptors for stored data: one keyed by a password, one by a key and vector given as
 * hex text, and one that passes bytes through. Each call returns an OLEncryptionResult, which
 * holds either data or an error with a domain and a code. The first two depend on shared state,
 * namely values in OLConfiguration and, for the password one at least, the OLCrypto shared
 * instance. Tests change that state freely because the fixture resets it after each one, so a new
 * test that touches it should use the same fixture.
 */
#include "BVCrypto/Encryption/OLAccountEncryption.h"
#include "BVCrypto/Encryption/OLCrypto.h"
#include "BVCrypto/Encryption/OLEncryptionSecrets.h"
#include "BVCrypto/Encryption/OLNoEncryption.h"
#include "BVCrypto/Encryption/OLPasswordEncryption.h"

#include "platform/OLConfiguration.h"

#include <gtest/gtest.h>

namespace {
const QString kPassword = QStringLiteral("00:1a:2b:3c:4d:5e");
// Thirty-two hex digits, 16 bytes; the vector below has the same length.
const QString kAccountKey = QStringLiteral("000102030405060708090a0b0c0d0e0f");
const QString kAccountVector = QStringLiteral("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");

// A failure must name the right domain and code and carry no data, so that partial output cannot
// be taken for a result. The success test comes first, as the error is dereferenced after it.
bool failedWith(const OLEncryptionResult &result, const QString &domain, int code)
{
    return !result.isSuccess() && result.error->is(domain, code) && result.data.isEmpty();
}

bool passwordError(const OLEncryptionResult &result, PasswordEncryptionError code)
{
    return failedWith(result, OLPasswordEncryption::kErrorDomain, int(code));
}

bool accountError(const OLEncryptionResult &result, AccountEncryptionError code)
{
    return failedWith(result, OLAccountEncryption::kErrorDomain, int(code));
}

// Restores the configuration and the shared crypto object a test changed.
class EncryptorTest : public testing::Test {
protected:
    // Runs after a failed assertion as well, so a test that stops halfway does not leave its salt,
    // IV, mask or crypto object to the next one.
    void TearDown() override
    {
        OLConfiguration::unset(OLEncryptionSecrets::kStoredCookieSaltKey);
        OLConfiguration::unset(OLEncryptionSecrets::kStoredCookieIVKey);
        OLConfiguration::unset(OLEncryptionSecrets::kAccountKeyMaskKey);
        OLCrypto::setSharedInstance(m_crypto);
    }
    // Set when the fixture object is built, before the test body can install a replacement. Each
    // test gets a fresh fixture.
    std::shared_ptr<OLCrypto> m_crypto = OLCrypto::sharedInstance();
};
} // namespace

// The stored sign-in cookies of earlier installations must stay readable: these
// ciphertexts were made independently with OpenSSL's command-line tool from the
// built-in salt, IV and mask.
TEST_F(EncryptorTest, StoredFormsMatchEarlierInstallations)
{
    // An empty input still gives one 16-byte block, and the 14 bytes of "cookie archive" also fit
    // in one. A change in derivation, salt, IV or padding would alter these texts and make
    // existing stored data unreadable.
    OLPasswordEncryption password(kPassword);
    EXPECT_EQ(password.encrypt(QByteArray()).data.toHex(), QByteArray("861ec05595b2d324b8e5f2dba20bc6bd"));
    EXPECT_EQ(password.encrypt("cookie archive").data.toHex(), QByteArray("ab44bf8bab474b95dcb3998d40130031"));
    EXPECT_EQ(password.decrypt(QByteArray::fromHex("ab44bf8bab474b95dcb3998d40130031")).data, QByteArray("cookie archive"));

    OLAccountEncryption account(kAccountKey, kAccountVector);
    EXPECT_EQ(account.encrypt("account data").data.toHex(), QByteArray("cf66358eabaaadb5758645b6ed7cc44c"));
}

TEST_F(EncryptorTest, EncryptorsRoundTripEveryLength)
{
    // Held through the common interface, so one loop puts both through the same checks.
    std::vector<std::pair<const char *, std::shared_ptr<OLEncryptionProtocol>>> encryptors = {
        {"password", std::make_shared<OLPasswordEncryption>(kPassword)},
        {"account", std::make_shared<OLAccountEncryption>(kAccountKey, kAccountVector)},
    };
    for (const auto &[name, encryptor] : encryptors) {
        for (int length : {0, 1, 15, 16, 17, 4000}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(length));
            QByteArray data(length, '\0');
            for (int i = 0; i < length; ++i)
                data[i] = char(i * 7);
            const auto encrypted = encryptor->encrypt(data);
            ASSERT_TRUE(encrypted.isSuccess());
            // Integer division gives the full blocks and one more is added for padding: 15 bytes
            // give 16, 16 give 32 and 4000 give 4016.
            EXPECT_EQ(encrypted.data.size(), (length / 16 + 1) * 16);
            EXPECT_EQ(encryptor->encrypt(data).data, encrypted.data); // no salt or IV of its own
            const auto decrypted = encryptor->decrypt(encrypted.data);
            ASSERT_TRUE(decrypted.isSuccess());
            EXPECT_EQ(decrypted.data, data);
        }
    }
}

TEST_F(EncryptorTest, PasswordEncryptionFailures)
{
    const QByteArray stored = OLPasswordEncryption(kPassword).encrypt("cookies").data;
    // Braces are needed: with parentheses this line would declare a function.
    OLPasswordEncryption empty{QString()};
    EXPECT_TRUE(passwordError(empty.encrypt("cookies"), PasswordEncryptionError::InvalidPassword));
    EXPECT_TRUE(passwordError(empty.decrypt(stored), PasswordEncryptionError::InvalidPassword));

    OLPasswordEncryption encryption(kPassword);
    // None of these lengths is a multiple of 16, so decryption must fail whatever the key is.
    for (int length : {1, 15, 17, 31}) {
        SCOPED_TRACE(length);
        EXPECT_TRUE(passwordError(encryption.decrypt(QByteArray(length, 'g')), PasswordEncryptionError::DecryptionFailed));
    }
    // The password differs in its last digit. Wrong padding is likely but not certain, so either
    // an error or other bytes will do.
    const auto wrongPassword = OLPasswordEncryption("00:1a:2b:3c:4d:5f").decrypt(stored);
    EXPECT_TRUE(!wrongPassword.isSuccess() || wrongPassword.data != "cookies");

    // The new password must take effect on an object that already exists, so its next result
    // differs from the one stored under the old password.
    encryption.setPassword("other");
    EXPECT_EQ(encryption.password(), "other");
    EXPECT_NE(encryption.encrypt("cookies").data, stored);
}

TEST_F(EncryptorTest, ConfiguredSaltAndIvReplaceTheBuiltInOnes)
{
    // Taken before any value is configured, so it stands for the built-in salt and IV.
    const QByteArray builtIn = OLPasswordEncryption(kPassword).encrypt("cookies").data;

    // The same values written differently give the same ciphertext.
    OLConfiguration::set(OLEncryptionSecrets::kStoredCookieSaltKey, "33D4 6E62 8CA0 54DD D768 8F18 2E3E AD60");
    // Spaces and capital letters in the configured hex text make no difference; the bytes it
    // stands for are what count.
    EXPECT_EQ(OLPasswordEncryption(kPassword).encrypt("cookies").data, builtIn);

    OLConfiguration::set(OLEncryptionSecrets::kStoredCookieSaltKey, "00112233445566778899aabbccddeeff");
    const QByteArray otherSalt = OLPasswordEncryption(kPassword).encrypt("cookies").data;
    EXPECT_NE(otherSalt, builtIn);
    EXPECT_EQ(OLPasswordEncryption(kPassword).decrypt(otherSalt).data, "cookies");
    // The salt is put back before the IV is changed, so that the difference seen next comes from
    // the IV alone.
    OLConfiguration::unset(OLEncryptionSecrets::kStoredCookieSaltKey);

    OLConfiguration::set(OLEncryptionSecrets::kStoredCookieIVKey, "ffeeddccbbaa99887766554433221100");
    EXPECT_NE(OLPasswordEncryption(kPassword).encrypt("cookies").data, builtIn);

    // A malformed value is a failure, never a silent switch to other values.
    for (const char *bad : {"", "00112233", "00112233445566778899aabbccddeeff00", "zz112233445566778899aabbccddeeff"}) {
        SCOPED_TRACE(bad);
        OLConfiguration::set(OLEncryptionSecrets::kStoredCookieIVKey, bad);
        // The same broken setting is reported under the code of the operation that was asked for,
        // as the next check shows for decryption.
        EXPECT_TRUE(passwordError(OLPasswordEncryption(kPassword).encrypt("cookies"), PasswordEncryptionError::EncryptionFailed));
        EXPECT_TRUE(passwordError(OLPasswordEncryption(kPassword).decrypt(builtIn), PasswordEncryptionError::DecryptionFailed));
    }
}

TEST_F(EncryptorTest, CryptoFailuresBecomeTheEncryptorsErrors)
{
    // Refuses each derivation, a failure that valid inputs would not bring about.
    struct NoKeys : OLCrypto {
        std::optional<QByteArray> derivedKeyData(int, quint32, const QString &, const QByteArray &, quint32,
                                                 qint64) const override
        {
            return std::nullopt;
        }
    };
    OLCrypto::setSharedInstance(std::make_shared<NoKeys>());
    OLPasswordEncryption encryption(kPassword);
    EXPECT_TRUE(passwordError(encryption.encrypt("cookies"), PasswordEncryptionError::EncryptionFailed));
    // One whole block, so the length cannot be what makes decryption fail.
    EXPECT_TRUE(passwordError(encryption.decrypt(QByteArray(16, 'c')), PasswordEncryptionError::DecryptionFailed));
}

TEST_F(EncryptorTest, AccountKeyAndVectorTexts)
{
    // Key and vector must each come to exactly 16 bytes once spaces are dropped; the case of the
    // letters is ignored. The valid rows spell the same values differently and so have to give the
    // same ciphertext.
    struct Case {
        const char *key;
        const char *vector;
        bool valid;
    } cases[] = {
        {"000102030405060708090A0B0C0D0E0F", "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF", true},
        {"00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f", "f0f1f2f3 f4f5f6f7 f8f9fafb fcfdfeff", true},
        {"0001020304050607080900a0b0c0d0e", "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", false}, // 31 digits
        {"000102030405060708090a0b0c0d0e", "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", false}, // 30 digits
        {"000102030405060708090a0b0c0d0e0f10", "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", false}, // 34 digits
        {"000102030405060708090a0b0c0d0e0f", "", false},
        {"", "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", false},
    };
    const QByteArray expected = OLAccountEncryption(kAccountKey, kAccountVector).encrypt("account data").data;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        OLAccountEncryption encryption(c.key, c.vector);
        if (c.valid) {
            EXPECT_EQ(encryption.encrypt("account data").data, expected);
            EXPECT_EQ(encryption.decrypt(expected).data, "account data");
        } else {
            EXPECT_TRUE(accountError(encryption.encrypt("x"), AccountEncryptionError::InvalidEncryptionInfo));
            // This ciphertext is valid for the proper key, so the error comes from the key or
            // vector text and not from the data.
            EXPECT_TRUE(accountError(encryption.decrypt(expected), AccountEncryptionError::InvalidEncryptionInfo));
        }
    }

    OLAccountEncryption encryption(kAccountKey, kAccountVector);
    EXPECT_TRUE(encryption.encryptionIdentifier().isEmpty());
    EXPECT_TRUE(accountError(encryption.decrypt(QByteArray(20, 'g')), AccountEncryptionError::DecryptionFailed));

    // The mask is configuration; a malformed one fails rather than using other bytes.
    OLConfiguration::set(OLEncryptionSecrets::kAccountKeyMaskKey, "00000000000000000000000000000000");
    // The object was built and used before the mask was set, yet its output changes: the mask is
    // read when encrypting and not kept from construction.
    EXPECT_NE(encryption.encrypt("account data").data, expected);
    OLConfiguration::set(OLEncryptionSecrets::kAccountKeyMaskKey, "mask");
    // A bad mask is reported as a failed operation, unlike a bad key or vector, which counts as
    // invalid encryption info.
    EXPECT_TRUE(accountError(encryption.encrypt("account data"), AccountEncryptionError::EncryptionFailed));
}

TEST_F(EncryptorTest, NoEncryptionPassesBytesThrough)
{
    OLNoEncryption none;
    // The length 8 is given because the data starts with a zero byte, at which a plain C string
    // would end.
    for (const QByteArray &data : {QByteArray(), QByteArray("\0\xff plain", 8)}) {
        EXPECT_EQ(none.encrypt(data).data, data);
        // Checked separately, since a failed result also has empty data and would pass the
        // comparison for the empty input.
        EXPECT_TRUE(none.decrypt(data).isSuccess());
        EXPECT_EQ(none.decrypt(data).data, data);
    }
}
