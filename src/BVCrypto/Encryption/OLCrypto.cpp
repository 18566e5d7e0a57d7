// SHA-256, PBKDF2 and AES go through libcrypto's own functions for each algorithm, which
// OpenSSL 3 marks deprecated but keeps: every program signs its requests and reads its
// stored sign-in at start, and the first algorithm fetched through the provider interface
// makes OpenSSL build its whole name table and method store, 2.3 MB that would then stay
// resident for the process's life. DES (legacy provider) and Ed25519 stay on the
// provider interface, set up when first used.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "BVCrypto/Encryption/OLCrypto.h"

#include "BVCrypto/Encryption/OLCryptoLibrary.h"

#include <openssl/aes.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <climits>
#include <cstring>
#include <limits>
#include <mutex>

namespace {
// Guards the slot, not the instance in it; callers use their own shared pointer after the lock is
// released.
std::mutex g_sharedMutex;

std::shared_ptr<OLCrypto> &sharedSlot()
{
    // Allocated and never deleted, so the slot outlives static destruction and can still be used
    // by code that runs during exit.
    static auto *slot = new std::shared_ptr<OLCrypto>;
    return *slot;
}

// One digest of libcrypto's own functions, for HMAC.
template <typename Context, int (*Init)(Context *), int (*Update)(Context *, const void *, size_t),
          int (*Final)(unsigned char *, Context *), int BlockSize, int Size>
struct Digest {
    using Ctx = Context;
    // The length to which HMAC pads its key: 64 bytes up to SHA-256, 128 for SHA-384 and SHA-512.
    // It follows the hash function, not the digest size.
    static constexpr int blockSize = BlockSize;
    static constexpr int size = Size;
    static void init(Ctx *c) { Init(c); }
    static void update(Ctx *c, const void *data, size_t length) { Update(c, data, length); }
    static void final(unsigned char *out, Ctx *c) { Final(out, c); }
};
using Sha1 = Digest<SHA_CTX, SHA1_Init, SHA1_Update, SHA1_Final, SHA_CBLOCK, SHA_DIGEST_LENGTH>;
using Sha224 = Digest<SHA256_CTX, SHA224_Init, SHA224_Update, SHA224_Final, SHA256_CBLOCK, SHA224_DIGEST_LENGTH>;
using Sha256 = Digest<SHA256_CTX, SHA256_Init, SHA256_Update, SHA256_Final, SHA256_CBLOCK, SHA256_DIGEST_LENGTH>;
using Sha384 = Digest<SHA512_CTX, SHA384_Init, SHA384_Update, SHA384_Final, SHA512_CBLOCK, SHA384_DIGEST_LENGTH>;
using Sha512 = Digest<SHA512_CTX, SHA512_Init, SHA512_Update, SHA512_Final, SHA512_CBLOCK, SHA512_DIGEST_LENGTH>;

// PBKDF2 (RFC 8018) with HMAC (RFC 2104) over D: the keyed inner and outer states are
// computed once and copied for each of the rounds.
template <typename D>
QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, quint64 rounds, int keyLength)
{
    typename D::Ctx inner, outer, c;
    unsigned char pad[D::blockSize] = {};
    // HMAC replaces a key longer than one block by its digest. With SHA-256 a 64-byte password is
    // used as it is, while a 65-byte one becomes 32 digest bytes followed by 32 zeros. An empty
    // password leaves the pad all zero.
    if (password.size() > D::blockSize) {
        D::init(&c);
        D::update(&c, password.constData(), size_t(password.size()));
        D::final(pad, &c);
    } else if (!password.isEmpty()) {
        std::memcpy(pad, password.constData(), size_t(password.size()));
    }
    for (unsigned char &b : pad)
        b ^= 0x36;
    D::init(&inner);
    D::update(&inner, pad, sizeof pad);
    // The pad still holds key ^ 0x36, so XOR with 0x36 ^ 0x5c cancels the inner constant and
    // leaves key ^ 0x5c, with no second copy of the key.
    for (unsigned char &b : pad)
        b ^= 0x36 ^ 0x5c;
    D::init(&outer);
    D::update(&outer, pad, sizeof pad);

    QByteArray out(keyLength, '\0');
    unsigned char u[D::size], t[D::size];
    // Each block yields one digest of output, and the number starts at 1 as PBKDF2 requires. For
    // 40 bytes with SHA-256, block 1 gives 32 bytes and block 2 the remaining 8.
    for (quint32 block = 1, produced = 0; produced < quint32(keyLength); ++block) {
        // The block number goes in big-endian whatever the machine's byte order: block 1 is 00 00
        // 00 01.
        const unsigned char index[4] = {uchar(block >> 24), uchar(block >> 16), uchar(block >> 8), uchar(block)};
        // Copying the context restores the state just after the pad, so a round does not hash the
        // pad again. The inner hash runs first, and its digest is the outer hash's only further
        // input.
        c = inner;
        D::update(&c, salt.constData(), size_t(salt.size()));
        D::update(&c, index, sizeof index);
        D::final(u, &c);
        c = outer;
        D::update(&c, u, sizeof u);
        D::final(u, &c);
        std::memcpy(t, u, sizeof t);
        // Starts at 1 because the first round, the one that takes the salt, is done above; with
        // rounds equal to 1 the loop is skipped. Each later round hashes the previous u, and t
        // collects the XOR of them all.
        for (quint64 round = 1; round < rounds; ++round) {
            c = inner;
            D::update(&c, u, sizeof u);
            D::final(u, &c);
            c = outer;
            D::update(&c, u, sizeof u);
            D::final(u, &c);
            for (int i = 0; i < D::size; ++i)
                t[i] ^= u[i];
        }
        const quint32 take = qMin(quint32(D::size), quint32(keyLength) - produced);
        std::memcpy(out.data() + produced, t, take);
        produced += take;
    }
    // The pad and the keyed states stand in for the password, and t holds output key bytes.
    // OPENSSL_cleanse is used because the compiler may drop a plain memset on memory that is not
    // read again.
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(&c, sizeof c);
    return out;
}

constexpr qsizetype kAesBlock = AES_BLOCK_SIZE;

// AES in CBC or ECB mode with PKCS#7 padding; nothing for a ciphertext that is not whole
// blocks or whose padding is wrong.
std::optional<QByteArray> aes(bool encrypt, bool cbc, const QByteArray &inData, const QByteArray &key, const QByteArray &iv)
{
    AES_KEY schedule;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const int bits = int(key.size() * 8);
    // Encryption and decryption expand the key differently, so the schedule must match the
    // direction passed to the cipher calls below.
    if ((encrypt ? AES_set_encrypt_key(keyBytes, bits, &schedule) : AES_set_decrypt_key(keyBytes, bits, &schedule)) != 0)
        return std::nullopt;
    // AES_cbc_encrypt overwrites its IV argument while chaining, so it works on this copy and the
    // caller's IV stays unchanged. In ECB mode the copy stays zero and unused.
    unsigned char chain[kAesBlock] = {};
    if (cbc)
        std::memcpy(chain, iv.constData(), kAesBlock);

    QByteArray out;
    if (encrypt) {
        if (inData.size() > std::numeric_limits<qsizetype>::max() - 2 * kAesBlock)
            return std::nullopt;
        // Between 1 and 16 bytes, each holding the count: 5 bytes of input gain 11 bytes of value
        // 11, and 16 bytes gain a whole block of value 16. Some padding is thus there to remove on
        // decryption.
        const qsizetype padding = kAesBlock - inData.size() % kAesBlock;
        out = inData;
        out.append(padding, char(padding));
    } else {
        // Refusing empty input here also guarantees that out.back() below has a byte to read.
        if (inData.isEmpty() || inData.size() % kAesBlock != 0)
            return std::nullopt;
        out = inData;
    }
    // The non-const data() detaches out from the caller's array, so working in place does not
    // alter inData.
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    const int direction = encrypt ? AES_ENCRYPT : AES_DECRYPT;
    if (cbc) {
        AES_cbc_encrypt(bytes, bytes, size_t(out.size()), &schedule, chain, direction);
    } else {
        // AES_ecb_encrypt handles exactly one block per call; the size is a multiple of 16 by now
        // in both directions.
        for (qsizetype offset = 0; offset < out.size(); offset += kAesBlock)
            AES_ecb_encrypt(bytes + offset, bytes + offset, &schedule, direction);
    }
    OPENSSL_cleanse(&schedule, sizeof schedule);
    OPENSSL_cleanse(chain, sizeof chain);
    if (encrypt)
        return out;
    const int padding = uchar(out.back());
    // The range is checked first, so the loop cannot reach before the last block. An ending of 03
    // 03 03 is accepted and 3 bytes are cut off; 02 03 03 is refused at its third byte from the
    // end.
    bool padded = padding >= 1 && padding <= kAesBlock;
    for (int i = 1; padded && i <= padding; ++i)
        padded = uchar(out.at(out.size() - i)) == padding;
    if (!padded) {
        OPENSSL_cleanse(out.data(), size_t(out.size()));
        return std::nullopt;
    }
    out.chop(padding);
    return out;
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
struct PKeyDeleter {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct MdContextDeleter {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
struct BioDeleter {
    void operator()(BIO *b) const { BIO_free(b); }
};

// OpenSSL's update call takes an int length; larger inputs go through in slices.
constexpr qsizetype kMaxSlice = qsizetype(1) << 30;

std::unique_ptr<EVP_PKEY, PKeyDeleter> ed25519PublicKey(const QByteArray &text, OSSL_LIB_CTX *ctx)
{
    EVP_PKEY *key = nullptr;
    const QByteArray trimmed = text.trimmed();
    // The cap also keeps the size well within the int and long that the OpenSSL calls below take.
    if (trimmed.isEmpty() || trimmed.size() > 64 * 1024)
        return nullptr;
    if (trimmed.startsWith("-----BEGIN")) {
        // The BIO reads straight from trimmed without copying, so trimmed has to outlive it.
        std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(trimmed.constData(), int(trimmed.size())));
        if (bio)
            key = PEM_read_bio_PUBKEY_ex(bio.get(), nullptr, nullptr, nullptr, ctx, nullptr);
    } else {
        // Line breaks and tabs first become single spaces, which are then removed, because the
        // strict decoding below rejects characters outside the base64 alphabet.
        QByteArray compact = trimmed.simplified();
        compact.replace(' ', QByteArray());
        auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            return nullptr;
        // d2i_PUBKEY_ex moves this pointer past what it has read, so it gets a variable of its
        // own.
        const unsigned char *p = reinterpret_cast<const unsigned char *>(decoded.decoded.constData());
        key = d2i_PUBKEY_ex(nullptr, &p, long(decoded.decoded.size()), ctx, nullptr);
    }
    // Ownership is taken before the type check, so a key of another type, such as RSA, is freed
    // when it is refused.
    std::unique_ptr<EVP_PKEY, PKeyDeleter> owned(key);
    if (owned && !EVP_PKEY_is_a(owned.get(), "ED25519"))
        owned.reset();
    return owned;
}
} // namespace

OLCrypto::OLCrypto() : m_library(OLCryptoLibrary::shared()) {}

// A null library falls back on the shared one, which lets the other methods use m_library without
// a check.
OLCrypto::OLCrypto(std::shared_ptr<OLCryptoLibrary> library) : m_library(library ? std::move(library) : OLCryptoLibrary::shared())
{}

OLCrypto::~OLCrypto() = default;

std::shared_ptr<OLCrypto> OLCrypto::sharedInstance()
{
    std::lock_guard lock(g_sharedMutex);
    auto &slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<OLCrypto>();
    return slot;
}

void OLCrypto::setSharedInstance(const std::shared_ptr<OLCrypto> &crypto)
{
    std::lock_guard lock(g_sharedMutex);
    // Storing null makes the next sharedInstance() create a default instance. Callers that already
    // hold the former instance keep it alive.
    sharedSlot() = crypto;
}

QByteArray OLCrypto::sha256HashData(const QByteArray &data) const
{
    // Sized beforehand, as SHA256_Final writes its 32 bytes straight into the array.
    QByteArray out(SHA256_DIGEST_LENGTH, '\0');
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, data.constData(), size_t(data.size()));
    SHA256_Final(reinterpret_cast<unsigned char *>(out.data()), &ctx);
    return out;
}

std::optional<QByteArray> OLCrypto::decryptData(const QByteArray &inData, const QByteArray &key, const QByteArray &iv,
                                                OLCipherType cipher) const
{
    return transform(false, inData, key, iv, cipher);
}

std::optional<QByteArray> OLCrypto::encryptData(const QByteArray &inData, const QByteArray &key, const QByteArray &iv,
                                                OLCipherType cipher) const
{
    return transform(true, inData, key, iv, cipher);
}

std::optional<QByteArray> OLCrypto::transform(bool encrypt, const QByteArray &inData, const QByteArray &key, const QByteArray &iv,
                                              OLCipherType cipher) const
{
    if (cipher != OLCipherType::des) {
        if (key.size() != 16 && key.size() != 24 && key.size() != 32)
            return std::nullopt;
        const bool cbc = cipher == OLCipherType::aes128;
        // CBC reads one whole block of IV; a shorter one would be read past its end.
        if (cbc && iv.size() < kAesBlock)
            return std::nullopt;
        return aes(encrypt, cbc, inData, key, iv);
    }

    // The library is asked for DES only when the key has 8 bytes, so a key of the wrong length
    // does not cause the legacy provider to be loaded.
    const EVP_CIPHER *evpCipher = key.size() == 8 ? m_library->desCbc() : nullptr;
    if (!evpCipher || EVP_CIPHER_get_key_length(evpCipher) != key.size())
        return std::nullopt;
    const qsizetype blockSize = EVP_CIPHER_get_block_size(evpCipher);
    if (iv.size() < EVP_CIPHER_get_iv_length(evpCipher))
        return std::nullopt;

    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return std::nullopt;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.constData());
    // Padding is not set here because EVP contexts apply PKCS#7 by default.
    if (EVP_CipherInit_ex2(ctx.get(), evpCipher, keyBytes, ivBytes, encrypt ? 1 : 0, nullptr) != 1)
        return std::nullopt;

    if (inData.size() > std::numeric_limits<qsizetype>::max() - 2 * blockSize)
        return std::nullopt;
    // One spare block leaves room for the padding: 16 bytes encrypt to 24 under DES, whose block
    // is 8 bytes.
    QByteArray out(inData.size() + blockSize, '\0');
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    qsizetype produced = 0;
    for (qsizetype offset = 0; offset < inData.size(); offset += kMaxSlice) {
        const int slice = int(qMin(kMaxSlice, inData.size() - offset));
        int written = 0;
        if (EVP_CipherUpdate(ctx.get(), outBytes + produced, &written,
                             reinterpret_cast<const unsigned char *>(inData.constData()) + offset, slice)
            != 1)
            return std::nullopt;
        // Update may hold back an incomplete block, or the last one when decrypting, so the write
        // position follows the bytes written and not the bytes read.
        produced += written;
    }
    int finalWritten = 0;
    // Writes the padded last block when encrypting, and checks and strips the padding when
    // decrypting. For 10 bytes to encrypt, the update writes 8 and this call 8 more; the 18-byte
    // buffer is then cut to 16.
    if (EVP_CipherFinal_ex(ctx.get(), outBytes + produced, &finalWritten) != 1)
        return std::nullopt;
    produced += finalWritten;
    out.truncate(produced);
    return out;
}

std::optional<QByteArray> OLCrypto::derivedKeyData(int keyLength, quint32 algorithm, const QString &password,
                                                   const QByteArray &salt, quint32 pseudoRandomAlgorithm,
                                                   qint64 iterationCount) const
{
    if (algorithm != kAlgorithmPBKDF2 || keyLength < 1 || iterationCount < 1 || iterationCount > qint64(UINT32_MAX))
        return std::nullopt;
    // A separate UTF-8 copy, so that it can be wiped below without touching the caller's string.
    QByteArray passwordBytes = password.toUtf8();
    const quint64 rounds = quint64(iterationCount);
    std::optional<QByteArray> key;
    switch (pseudoRandomAlgorithm) {
    case kPRFHmacSHA1:
        key = pbkdf2<Sha1>(passwordBytes, salt, rounds, keyLength);
        break;
    case kPRFHmacSHA224:
        key = pbkdf2<Sha224>(passwordBytes, salt, rounds, keyLength);
        break;
    case kPRFHmacSHA256:
        key = pbkdf2<Sha256>(passwordBytes, salt, rounds, keyLength);
        break;
    case kPRFHmacSHA384:
        key = pbkdf2<Sha384>(passwordBytes, salt, rounds, keyLength);
        break;
    case kPRFHmacSHA512:
        key = pbkdf2<Sha512>(passwordBytes, salt, rounds, keyLength);
        break;
    // Leaves key empty and does not return at once, so the password copy is wiped on this path
    // too.
    default:
        break;
    }
    OPENSSL_cleanse(passwordBytes.data(), size_t(passwordBytes.size()));
    return key;
}

bool OLCrypto::verifyEd25519Signature(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey) const
{
    if (signature.size() != 64)
        return false;
    auto key = ed25519PublicKey(publicKey, m_library->context());
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdContextDeleter> ctx(EVP_MD_CTX_new());
    // No digest is named, as Ed25519 does its own hashing. It also needs the whole message at
    // once, hence the one-shot EVP_DigestVerify with no update calls.
    if (!ctx || EVP_DigestVerifyInit_ex(ctx.get(), nullptr, nullptr, m_library->context(), nullptr, key.get(), nullptr) != 1)
        return false;
    // Only 1 means a valid signature; 0 is a mismatch and other values are errors, and both come
    // out as false.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
           == 1;
}
