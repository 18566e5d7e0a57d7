/*
 * Checks hashing, PBKDF2, AES and DES, and Ed25519 verification behind OLCrypto against published
 * vectors and against direct OpenSSL calls. Most tests reach the code through crypto(), which asks
 * for the shared instance on each call; the provider tests build an OLCrypto on an OLCryptoLibrary
 * of their own so that what other tests loaded cannot affect them. Key derivation, encryption and
 * decryption return an optional that is empty on refusal, while signature checks return plain
 * false. The test that replaces the shared instance has to put the original back, since the rest
 * of the program's tests use the same one.
 */
#include "BVCrypto/Encryption/OLCrypto.h"
#include "BVCrypto/Encryption/OLCryptoLibrary.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <cstdint>

namespace {
// Takes pairs of hex digits to bytes, so 32 digits make a 16-byte key or block.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text)); }

// Looks the instance up on each call and does not cache it, so it follows a replacement made
// through setSharedInstance.
std::shared_ptr<OLCrypto> crypto() { return OLCrypto::sharedInstance(); }

// SP 800-38A plaintext: four blocks.
const char *const kNistPlaintext = "6bc1bee22e409f96e93d7e117393172a"
                                   "ae2d8a571e03ac9c9eb76fac45af8e51"
                                   "30c81c46a35ce411e5fbc1191a0a52ef"
                                   "f69f2445df4f9b17ad2b417be66c3710";
// Sixteen bytes, one AES block, shared by the CBC rows for all three key sizes.
const char *const kNistIV = "000102030405060708090a0b0c0d0e0f";
} // namespace

TEST(CryptoTest, Sha256MatchesKnownDigests)
{
    // The lengths matter as much as the text. The third input has 56 bytes: with one padding byte
    // and the 8-byte length field it needs 65, so it spills into a second 64-byte block. The last
    // input runs the hash over many blocks.
    struct Case {
        QByteArray input;
        const char *digest;
    } cases[] = {
        {QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {QByteArray(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto &c : cases) {
        // Cuts the trace to 20 bytes, or a failure in the last row would print a million letters.
        SCOPED_TRACE(c.input.left(20).constData());
        EXPECT_EQ(crypto()->sha256HashData(c.input).toHex(), QByteArray(c.digest));
    }
}

TEST(CryptoTest, Pbkdf2MatchesKnownVectors)
{
    // The explicit lengths 9 and 5 keep the zero bytes inside the password and salt; code that
    // stopped at the first zero would derive another key. The 25-byte key needs two SHA-1 outputs
    // of 20 bytes, with the second cut to 5, and so tests joining and trimming.
    struct Case {
        QString password;
        QByteArray salt;
        quint32 prf;
        qint64 rounds;
        int length;
        const char *key;
    } cases[] = {
        // RFC 6070
        {"password", "salt", OLCrypto::kPRFHmacSHA1, 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", OLCrypto::kPRFHmacSHA1, 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", OLCrypto::kPRFHmacSHA1, 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", OLCrypto::kPRFHmacSHA1, 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {QString::fromUtf8("pass\0word", 9), QByteArray("sa\0lt", 5), OLCrypto::kPRFHmacSHA1, 4096, 16,
         "56fa6aa75548099dcc37d7f03425e0c3"},
        // All UTF-8 bytes of a password outside ASCII take part.
        {QString::fromUtf8("pässwörd€"), "salt", OLCrypto::kPRFHmacSHA1, 1000, 16, "906eafff297499937059ed52cba22187"},
        {"password", "salt", OLCrypto::kPRFHmacSHA256, 4096, 32,
         "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        auto key = crypto()->derivedKeyData(c.length, OLCrypto::kAlgorithmPBKDF2, c.password, c.salt, c.prf, c.rounds);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->toHex(), QByteArray(c.key));
    }
}

TEST(CryptoTest, Pbkdf2RefusesInputsItCannotTake)
{
    // Each row changes one number of the accepted set 16, 2, 1, 1000, so a refusal can be put down
    // to that number alone.
    struct Case {
        const char *what;
        int length;
        quint32 algorithm;
        quint32 prf;
        // Wide enough to carry a count beyond 32 bits to the method. UINT32_MAX is converted
        // before 1 is added, since the sum would otherwise wrap to 0 and just repeat the
        // zero-rounds row. The result, 4294967296, has 32 zero low bits, so a narrowing cast
        // inside would lose it.
        qint64 rounds;
    } cases[] = {
        {"zero length", 0, 2, 1, 1000},
        {"negative length", -16, 2, 1, 1000},
        {"zero rounds", 16, 2, 1, 0},
        {"negative rounds", 16, 2, 1, -1},
        {"rounds above 32 bits", 16, 2, 1, qint64(UINT32_MAX) + 1},
        {"unknown algorithm", 16, 3, 1, 1000},
        {"unknown function", 16, 2, 6, 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(crypto()->derivedKeyData(c.length, c.algorithm, "password", "salt", c.prf, c.rounds));
    }
}

TEST(CryptoTest, CiphersMatchKnownVectorsAndRoundTrip)
{
    // The AES rows use the same enum value for 128, 192 and 256 bits: the length of the key picks
    // the variant, here 32, 48 or 64 hex digits. The enum value tells CBC from ECB and AES from
    // DES.
    struct Case {
        const char *what;
        OLCipherType cipher;
        const char *key;
        const char *iv;
        const char *plaintext;
        const char *ciphertext; // without the final padding block
    } cases[] = {
        {"AES-128-CBC", OLCipherType::aes128, "2b7e151628aed2a6abf7158809cf4f3c", kNistIV, kNistPlaintext,
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"AES-192-CBC", OLCipherType::aes128, "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", kNistIV, kNistPlaintext,
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
         "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
        {"AES-256-CBC", OLCipherType::aes128, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", kNistIV,
         kNistPlaintext,
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
        {"AES-128-ECB", OLCipherType::aes128_ecb, "2b7e151628aed2a6abf7158809cf4f3c", "", kNistPlaintext,
         "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
         "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
        {"AES-256-ECB", OLCipherType::aes128_ecb, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", "",
         kNistPlaintext,
         "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
         "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7"},
        {"DES-CBC", OLCipherType::des, "133457799bbcdff1", "0000000000000000", "0123456789abcdef", "85e813540f0ab405"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray plaintext = hex(c.plaintext);
        const QByteArray expected = hex(c.ciphertext);
        // The block size decides how much padding is added to an input that already fills its
        // blocks: 8 bytes for DES, 16 for AES.
        const int block = c.cipher == OLCipherType::des ? 8 : 16;
        auto encrypted = crypto()->encryptData(plaintext, hex(c.key), hex(c.iv), c.cipher);
        // Asserted, since the lines below dereference the optional. The return leaves the whole
        // test, so later rows are not run after such a failure.
        ASSERT_TRUE(encrypted.has_value());
        EXPECT_EQ(encrypted->size(), expected.size() + block); // whole input plus one padding block
        // The published vectors carry no padding, so they are compared with the front of the
        // output. For the AES rows that is 64 of 80 bytes; the last block is covered by
        // decrypting.
        EXPECT_EQ(encrypted->left(expected.size()).toHex(), expected.toHex());
        auto decrypted = crypto()->decryptData(*encrypted, hex(c.key), hex(c.iv), c.cipher);
        ASSERT_TRUE(decrypted.has_value());
        EXPECT_EQ(*decrypted, plaintext);
    }
}

TEST(CryptoTest, PaddingGivesWholeBlocksForEveryLength)
{
    // One 16-byte IV serves the DES rows too, although DES needs 8 bytes. A longer IV is therefore
    // accepted, while a shorter one is refused in the test of bad inputs.
    const QByteArray aesKey(16, '\x11'), desKey(8, '\x22'), iv(16, '\x33');
    struct Case {
        OLCipherType cipher;
        QByteArray key;
        int length;
        int expected;
    } cases[] = {
        {OLCipherType::aes128, aesKey, 0, 16},  {OLCipherType::aes128, aesKey, 1, 16},  {OLCipherType::aes128, aesKey, 15, 16},
        {OLCipherType::aes128, aesKey, 16, 32}, {OLCipherType::aes128, aesKey, 17, 32}, {OLCipherType::aes128_ecb, aesKey, 0, 16},
        {OLCipherType::des, desKey, 0, 8},      {OLCipherType::des, desKey, 8, 16},     {OLCipherType::des, desKey, 9, 16},
    };
    // Padding adds at least one byte, so an input that fills its blocks gains a whole extra one:
    // 15 bytes give 16, 16 give 32, and an empty input still gives 16. Without that rule
    // decryption could not tell padding from data.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        const QByteArray input(c.length, 'x');
        auto encrypted = crypto()->encryptData(input, c.key, iv, c.cipher);
        ASSERT_TRUE(encrypted.has_value());
        EXPECT_EQ(encrypted->size(), c.expected);
        // Comparing with a filled optional makes a failed decryption differ from a correct one
        // even for the empty input, where both would otherwise look like no bytes.
        EXPECT_EQ(crypto()->decryptData(*encrypted, c.key, iv, c.cipher), std::optional<QByteArray>(input));
    }
    // DES with a partial last block, checked against OpenSSL's command-line tool.
    EXPECT_EQ(crypto()->encryptData("abc", hex("133457799bbcdff1"), QByteArray(8, '\0'), OLCipherType::des)->toHex(),
              QByteArray("daadbf9a3c471fc4"));
}

TEST(CryptoTest, EcbIgnoresTheIvAndRepeatsEqualBlocks)
{
    const QByteArray key = hex("2b7e151628aed2a6abf7158809cf4f3c");
    const QByteArray twoEqualBlocks(32, 'q');
    // No IV at all is accepted for ECB, whereas CBC with an empty IV is refused.
    auto a = crypto()->encryptData(twoEqualBlocks, key, QByteArray(), OLCipherType::aes128_ecb);
    auto b = crypto()->encryptData(twoEqualBlocks, key, QByteArray(16, '\x7f'), OLCipherType::aes128_ecb);
    // Both results must exist before they are dereferenced below.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    // ECB encrypts each block by itself, so the two equal halves of the 32-byte input give equal
    // ciphertext blocks. With chaining they would differ, which tells the two modes apart here.
    EXPECT_EQ(a->mid(0, 16), a->mid(16, 16));
}

TEST(CryptoTest, BadKeysIvsAndCiphertextsFailCleanly)
{
    // Long enough for both ciphers, so rows that use it fail for the key or the data and not for
    // the IV.
    const QByteArray iv(16, '\0');
    struct Case {
        const char *what;
        // Chooses the direction for the row, as key and IV checks apply to both but the
        // whole-block rule applies to decryption alone: "data" has 4 bytes and may be encrypted.
        bool encrypt;
        OLCipherType cipher;
        QByteArray key;
        QByteArray iv;
        QByteArray data;
    } cases[] = {
        {"15-byte AES key", true, OLCipherType::aes128, QByteArray(15, 'k'), iv, "data"},
        {"33-byte AES key", true, OLCipherType::aes128, QByteArray(33, 'k'), iv, "data"},
        {"empty AES key", true, OLCipherType::aes128_ecb, QByteArray(), iv, "data"},
        {"16-byte DES key", true, OLCipherType::des, QByteArray(16, 'k'), iv, "data"},
        {"7-byte DES key", true, OLCipherType::des, QByteArray(7, 'k'), iv, "data"},
        {"short CBC IV", true, OLCipherType::aes128, QByteArray(16, 'k'), QByteArray(15, '\0'), "data"},
        {"empty CBC IV", false, OLCipherType::aes128, QByteArray(16, 'k'), QByteArray(), QByteArray(16, 'c')},
        {"short DES IV", true, OLCipherType::des, QByteArray(8, 'k'), QByteArray(7, '\0'), "data"},
        {"not whole blocks", false, OLCipherType::aes128, QByteArray(16, 'k'), iv, QByteArray(17, 'c')},
        {"no blocks", false, OLCipherType::aes128, QByteArray(16, 'k'), iv, QByteArray()},
        {"DES not whole blocks", false, OLCipherType::des, QByteArray(8, 'k'), iv, QByteArray(12, 'c')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto result = c.encrypt ? crypto()->encryptData(c.data, c.key, c.iv, c.cipher)
                                : crypto()->decryptData(c.data, c.key, c.iv, c.cipher);
        // Refusal has to come back as an empty optional; an empty byte array would be taken for a
        // valid result of decrypting padding alone.
        EXPECT_FALSE(result.has_value());
    }

    // A wrong key is seen only through the padding: never the plaintext.
    const QByteArray key(16, 'k'), plaintext("remembered cookies");
    auto encrypted = crypto()->encryptData(plaintext, key, iv, OLCipherType::aes128);
    ASSERT_TRUE(encrypted);
    // Tries the letters A to P as key bytes; the real key uses a small k, which is not among them.
    // The check is for a different result and not for a failure, because a wrong key can by chance
    // leave valid padding and then returns meaningless bytes.
    for (char wrong = 'A'; wrong < 'A' + 16; ++wrong) {
        auto decrypted = crypto()->decryptData(*encrypted, QByteArray(16, wrong), iv, OLCipherType::aes128);
        EXPECT_NE(decrypted, std::optional<QByteArray>(plaintext));
    }
}

TEST(CryptoTest, DesFailsCleanlyWithoutTheLegacyProvider)
{
    // The shared library must have the provider, since the DES rows of the other tests depend on
    // it.
    EXPECT_TRUE(OLCryptoLibrary::shared()->hasLegacyProvider());

    // The directory exists but holds no modules, so the provider cannot be found there.
    QDir(testRoot()).mkpath("no-modules");
    // Only this object uses the restricted library. The shared instance keeps its own, and so can
    // serve as the reference for the digest at the end.
    OLCrypto withoutLegacy(OLCryptoLibrary::create(testRoot() + "/no-modules"));
    EXPECT_FALSE(withoutLegacy.encryptData("data", QByteArray(8, 'k'), QByteArray(8, '\0'), OLCipherType::des));
    EXPECT_FALSE(withoutLegacy.decryptData(QByteArray(8, 'c'), QByteArray(8, 'k'), QByteArray(8, '\0'), OLCipherType::des));
    // Everything else works without it.
    EXPECT_TRUE(withoutLegacy.encryptData("data", QByteArray(16, 'k'), QByteArray(16, '\0'), OLCipherType::aes128));
    EXPECT_EQ(withoutLegacy.sha256HashData("abc"), crypto()->sha256HashData("abc"));
}

// Signing requests and reading the stored sign-in must not set up OpenSSL's providers:
// the legacy one is loaded only when DES is first used, in each library of its own.
TEST(CryptoTest, LegacyProviderLoadsOnlyWithTheFirstDesUse)
{
    // A library of its own is essential: DES tests that ran earlier may already have loaded the
    // provider into the shared one.
    auto library = OLCryptoLibrary::create();
    OLCrypto own(library);
    const QByteArray key(16, 'k'), iv(16, '\0');
    // The calls that must not load the provider come first. Once DES has been used in this
    // library, the check below could no longer show anything.
    ASSERT_TRUE(own.decryptData(*own.encryptData("cookies", key, iv, OLCipherType::aes128), key, iv, OLCipherType::aes128));
    ASSERT_TRUE(own.derivedKeyData(16, OLCrypto::kAlgorithmPBKDF2, "password", "salt", OLCrypto::kPRFHmacSHA1, 1000));
    ASSERT_EQ(own.sha256HashData("abc").size(), 32);
    // Asks about this library's context, so a provider active in another context does not count.
    EXPECT_FALSE(OSSL_PROVIDER_available(library->context(), "legacy"));
    EXPECT_TRUE(own.encryptData("data", QByteArray(8, 'k'), QByteArray(8, '\0'), OLCipherType::des));
    EXPECT_TRUE(OSSL_PROVIDER_available(library->context(), "legacy"));
}

namespace {
// OpenSSL's provider interface, as a second opinion on the digests, PBKDF2 and AES.
QByteArray evpPbkdf2(const QByteArray &password, const QByteArray &salt, int rounds, const EVP_MD *md, int length)
{
    // The buffer has its full size before the call, because OpenSSL writes straight into it.
    QByteArray out(length, '\0');
    // Lengths are passed explicitly, so zero bytes in the password or salt count as data.
    PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                      int(salt.size()), rounds, md, length, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

// Runs AES with OpenSSL directly and gives an empty optional when a step fails, in the same form
// as OLCrypto's results so that the two can be compared without unpacking. Key sizes other than 16
// and 24 bytes are treated as 32, so callers must pass one of the three.
std::optional<QByteArray> evpAes(bool encrypt, const QByteArray &in, const QByteArray &key, const QByteArray &iv, bool cbc)
{
    const EVP_CIPHER *cipher = nullptr;
    switch (key.size()) {
    case 16:
        cipher = cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
        break;
    case 24:
        cipher = cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
        break;
    default:
        cipher = cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
        break;
    }
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    // Padding can add up to one block, so 16 spare bytes are enough for both directions.
    QByteArray out(in.size() + 16, '\0');
    int written = 0, last = 0;
    // The steps depend on each other, and the chain stops at the first failure. The final step
    // writes behind what the update wrote; when decrypting, it is also where wrong padding is
    // noticed.
    const bool ok = EVP_CipherInit_ex(ctx, cipher, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                                      cbc ? reinterpret_cast<const unsigned char *>(iv.constData()) : nullptr, encrypt ? 1 : 0)
                        == 1
                    && EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &written,
                                        reinterpret_cast<const unsigned char *>(in.constData()), int(in.size()))
                           == 1
                    && EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + written, &last) == 1;
    // Freed before the result is looked at, so the failure path releases the context too.
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return std::nullopt;
    // Cuts off the unused spare bytes. Encrypting 17 bytes writes 16 in the update and 16 in the
    // final step, so 32 of the 33 bytes are kept.
    out.truncate(written + last);
    return out;
}
} // namespace

TEST(CryptoTest, DigestsKeysAndAesAgreeWithOpenSslsProviders)
{
    // A fixed pattern instead of random data, so a failure can be repeated. It starts 7, 138, 13;
    // as 131 is odd, all 256 byte values occur before it repeats.
    QByteArray bytes;
    for (int i = 0; i < 300; ++i)
        bytes.append(char((i * 131 + 7) % 256));
    // The lengths lie around the points where SHA-256 padding changes. With 9 bytes of padding and
    // length, 55 bytes just fill one 64-byte block and 56 need a second; 119 just fill two.
    for (int length : {0, 1, 55, 56, 63, 64, 65, 119, 200, 300}) {
        SCOPED_TRACE(length);
        QByteArray digest(32, '\0');
        EVP_Digest(bytes.constData(), size_t(length), reinterpret_cast<unsigned char *>(digest.data()), nullptr, EVP_sha256(), nullptr);
        EXPECT_EQ(crypto()->sha256HashData(bytes.left(length)), digest);
    }

    // Passwords shorter than, as long as and longer than each digest's block (64 or 128
    // bytes); keys of part of a block, one block and several.
    const struct {
        quint32 prf;
        const EVP_MD *md;
    } functions[] = {{OLCrypto::kPRFHmacSHA1, EVP_sha1()},     {OLCrypto::kPRFHmacSHA224, EVP_sha224()},
                     {OLCrypto::kPRFHmacSHA256, EVP_sha256()}, {OLCrypto::kPRFHmacSHA384, EVP_sha384()},
                     {OLCrypto::kPRFHmacSHA512, EVP_sha512()}};
    // Pairs the code's own number for each function with OpenSSL's digest, so a number mapped to
    // the wrong digest gives a differing key.
    for (const auto &f : functions) {
        for (int passwordLength : {0, 5, 64, 65, 128, 129, 200}) {
            for (int keyLength : {1, 16, 20, 33, 64, 65, 130}) {
                SCOPED_TRACE(testing::Message() << f.prf << " " << passwordLength << " " << keyLength);
                // Base64 makes the password plain ASCII, so its bytes stay the same when the
                // QString is encoded as UTF-8; raw bytes above 127 would become two each and no
                // longer match the bytes given to OpenSSL. The text is longer than its source, so
                // cutting gives the exact length: 5 bytes make 8 characters, of which 5 are kept.
                const QByteArray password = bytes.mid(1, passwordLength).toBase64().left(passwordLength);
                // The start moves with the password length, for example 64 % 7 = 1 and 65 % 7 = 2,
                // so the salt varies between cases.
                const QByteArray salt = bytes.mid(passwordLength % 7, 9);
                // Three rounds are enough to run the repeated step while keeping the many
                // combinations quick. An empty optional compares unequal to the bytes, so a
                // refusal fails here too.
                EXPECT_EQ(crypto()->derivedKeyData(keyLength, OLCrypto::kAlgorithmPBKDF2, QString::fromLatin1(password), salt, f.prf, 3),
                          evpPbkdf2(password, salt, 3, f.md, keyLength));
            }
        }
    }

    const QByteArray iv = bytes.mid(100, 16);
    for (int keyLength : {16, 24, 32}) {
        // The key starts at its own length, so the three sizes use different stretches of the
        // pattern.
        const QByteArray key = bytes.mid(keyLength, keyLength);
        for (bool cbc : {true, false}) {
            const OLCipherType cipher = cbc ? OLCipherType::aes128 : OLCipherType::aes128_ecb;
            // Runs past three blocks, so each remainder from 0 to 15 is seen with full blocks
            // before it and the step at 48 bytes, which gives 64, is included.
            for (int length = 0; length <= 49; ++length) {
                SCOPED_TRACE(testing::Message() << keyLength << " " << cbc << " " << length);
                const QByteArray plaintext = bytes.mid(7, length);
                const auto encrypted = crypto()->encryptData(plaintext, key, iv, cipher);
                EXPECT_EQ(encrypted, evpAes(true, plaintext, key, iv, cbc));
                // Any ciphertext of whole blocks, as OpenSSL reads it: the same plaintext,
                // or nothing where the padding is wrong.
                if (length % 16 == 0 && length > 0) {
                    // The patterned bytes are used as ciphertext here, for lengths 16, 32 and 48.
                    // Two empty optionals compare equal, so agreeing that the padding is wrong
                    // also passes.
                    EXPECT_EQ(crypto()->decryptData(plaintext, key, iv, cipher), evpAes(false, plaintext, key, iv, cbc));
                }
            }
        }
    }
}

TEST(CryptoTest, SharedInstanceCanBeReplaced)
{
    // Replaces the digest alone and inherits the rest, which shows that calls through the shared
    // pointer reach an override.
    struct FixedDigest : OLCrypto {
        QByteArray sha256HashData(const QByteArray &) const override { return QByteArray(32, 'f'); }
    };
    // Holds a reference so that the original outlives its replacement and can be put back.
    auto original = OLCrypto::sharedInstance();
    EXPECT_EQ(original, OLCrypto::sharedInstance());
    OLCrypto::setSharedInstance(std::make_shared<FixedDigest>());
    EXPECT_EQ(OLCrypto::sharedInstance()->sha256HashData("abc"), QByteArray(32, 'f'));
    // The checks before this line are of the kind that continues after a failure, so the original
    // is restored even when one of them does not hold.
    OLCrypto::setSharedInstance(original);
    EXPECT_EQ(OLCrypto::sharedInstance(), original);
}

// RFC 8032, test 1 (empty message) and test 2 (one byte).
namespace {
const char *const kRfcPublicKey1 = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
const char *const kRfcSignature1 = "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b"
                                   "46bd25bf5f0595bbe24655141438e7a100b";
const char *const kRfcPublicKey2 = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
const char *const kRfcSignature2 = "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11"
                                   "d8c387b2eaeb4302aeeb00d291612bb0c00";

// Puts a fixed 12-byte header before the 32 raw key bytes. The resulting 44 bytes become 60 base64
// characters, which the rows below cut or split.
QByteArray spkiBase64(const char *rawKey) { return (hex("302a300506032b6570032100") + hex(rawKey)).toBase64(); }

QByteArray pem(const char *rawKey)
{
    // The 60 characters fit on one line of PEM text, so no wrapping is needed.
    QByteArray b64 = spkiBase64(rawKey);
    return "-----BEGIN PUBLIC KEY-----\n" + b64 + "\n-----END PUBLIC KEY-----\n";
}
} // namespace

TEST(CryptoTest, Ed25519SignaturesVerifyOnlyForTheirMessageAndKey)
{
    // The valid rows show the accepted key forms: PEM, and base64 DER with or without line breaks
    // and spaces inside. The others start from the valid one-byte case and spoil one part. The raw
    // 32 key bytes are refused even though they hold the right key, and cutting the base64 to 40
    // characters leaves 30 of its 44 bytes.
    struct Case {
        const char *what;
        QByteArray message;
        QByteArray signature;
        QByteArray key;
        bool valid;
    } cases[] = {
        {"PEM key", QByteArray(), hex(kRfcSignature1), pem(kRfcPublicKey1), true},
        {"base64 DER key", QByteArray(), hex(kRfcSignature1), spkiBase64(kRfcPublicKey1), true},
        {"base64 DER key in lines", QByteArray(), hex(kRfcSignature1), spkiBase64(kRfcPublicKey1).insert(20, "\n  "), true},
        {"one-byte message", hex("72"), hex(kRfcSignature2), pem(kRfcPublicKey2), true},
        {"changed message", hex("73"), hex(kRfcSignature2), pem(kRfcPublicKey2), false},
        {"other key", hex("72"), hex(kRfcSignature2), pem(kRfcPublicKey1), false},
        {"changed signature", hex("72"), hex(kRfcSignature2).replace(0, 1, "\x93"), pem(kRfcPublicKey2), false},
        {"short signature", hex("72"), hex(kRfcSignature2).left(63), pem(kRfcPublicKey2), false},
        {"empty signature", hex("72"), QByteArray(), pem(kRfcPublicKey2), false},
        {"empty key", hex("72"), hex(kRfcSignature2), QByteArray(), false},
        {"raw key bytes", hex("72"), hex(kRfcSignature2), hex(kRfcPublicKey2), false},
        {"not base64", hex("72"), hex(kRfcSignature2), "not a key!", false},
        {"truncated DER", hex("72"), hex(kRfcSignature2), spkiBase64(kRfcPublicKey2).left(40), false},
        {"broken PEM", hex("72"), hex(kRfcSignature2), "-----BEGIN PUBLIC KEY-----\nAAAA\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A key that cannot be read and a signature that does not match both give false; the
        // caller cannot tell them apart.
        EXPECT_EQ(crypto()->verifyEd25519Signature(c.message, c.signature, c.key), c.valid);
    }
}

TEST(CryptoTest, Ed25519RefusesKeysOfOtherKinds)
{
    // Makes a key in the same outer format but of another kind, so it can be decoded and has to be
    // refused for its type.
    EVP_PKEY *ec = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    ASSERT_NE(ec, nullptr);
    // Must be null on entry: i2d_PUBKEY then allocates the buffer itself, and the test has to
    // release it with OPENSSL_free.
    unsigned char *der = nullptr;
    int length = i2d_PUBKEY(ec, &der);
    ASSERT_GT(length, 0);
    // The bytes are encoded into a new array here, so the buffer and the key can be freed before
    // the check.
    QByteArray key = QByteArray(reinterpret_cast<char *>(der), length).toBase64();
    OPENSSL_free(der);
    EVP_PKEY_free(ec);
    // The signature has the proper 64 bytes, so its length gives no reason for the refusal.
    EXPECT_FALSE(crypto()->verifyEd25519Signature("message", QByteArray(64, 's'), key));
}
