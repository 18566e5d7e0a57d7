#include "BVCrypto/Encryption/OLCrypto.h"

#include "BVCrypto/Encryption/OLCryptoLibrary.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <climits>
#include <limits>
#include <mutex>

namespace {
std::mutex g_sharedMutex;

std::shared_ptr<OLCrypto> &sharedSlot()
{
    static auto *slot = new std::shared_ptr<OLCrypto>;
    return *slot;
}

const char *digestName(quint32 pseudoRandomAlgorithm)
{
    switch (pseudoRandomAlgorithm) {
    case OLCrypto::kPRFHmacSHA1:
        return "SHA1";
    case OLCrypto::kPRFHmacSHA224:
        return "SHA224";
    case OLCrypto::kPRFHmacSHA256:
        return "SHA256";
    case OLCrypto::kPRFHmacSHA384:
        return "SHA384";
    case OLCrypto::kPRFHmacSHA512:
        return "SHA512";
    default:
        return nullptr;
    }
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
struct KdfContextDeleter {
    void operator()(EVP_KDF_CTX *c) const { EVP_KDF_CTX_free(c); }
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
    if (trimmed.isEmpty() || trimmed.size() > 64 * 1024)
        return nullptr;
    if (trimmed.startsWith("-----BEGIN")) {
        std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(trimmed.constData(), int(trimmed.size())));
        if (bio)
            key = PEM_read_bio_PUBKEY_ex(bio.get(), nullptr, nullptr, nullptr, ctx, nullptr);
    } else {
        QByteArray compact = trimmed.simplified();
        compact.replace(' ', QByteArray());
        auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            return nullptr;
        const unsigned char *p = reinterpret_cast<const unsigned char *>(decoded.decoded.constData());
        key = d2i_PUBKEY_ex(nullptr, &p, long(decoded.decoded.size()), ctx, nullptr);
    }
    std::unique_ptr<EVP_PKEY, PKeyDeleter> owned(key);
    if (owned && !EVP_PKEY_is_a(owned.get(), "ED25519"))
        owned.reset();
    return owned;
}
} // namespace

OLCrypto::OLCrypto() : m_library(OLCryptoLibrary::shared()) {}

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
    sharedSlot() = crypto;
}

QByteArray OLCrypto::sha256HashData(const QByteArray &data) const
{
    const EVP_MD *md = m_library->digest("SHA256");
    if (!md)
        md = EVP_sha256();
    QByteArray out(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    std::unique_ptr<EVP_MD_CTX, MdContextDeleter> ctx(EVP_MD_CTX_new());
    bool ok = ctx && EVP_DigestInit_ex2(ctx.get(), md, nullptr) == 1;
    for (qsizetype offset = 0; ok && offset < data.size(); offset += kMaxSlice)
        ok = EVP_DigestUpdate(ctx.get(), data.constData() + offset, size_t(qMin(kMaxSlice, data.size() - offset))) == 1;
    ok = ok && EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length) == 1;
    // Only an allocation failure gets here; no digest beats a wrong one.
    if (!ok)
        return QByteArray();
    out.truncate(int(length));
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
    const EVP_CIPHER *evpCipher = nullptr;
    bool usesIv = true;
    switch (cipher) {
    case OLCipherType::des:
        evpCipher = key.size() == 8 ? m_library->desCbc() : nullptr;
        break;
    case OLCipherType::aes128:
        evpCipher = m_library->aesCbc(key.size());
        break;
    case OLCipherType::aes128_ecb:
        evpCipher = m_library->aesEcb(key.size());
        usesIv = false;
        break;
    }
    if (!evpCipher || EVP_CIPHER_get_key_length(evpCipher) != key.size())
        return std::nullopt;
    const qsizetype blockSize = EVP_CIPHER_get_block_size(evpCipher);
    // CBC reads one whole block of IV; a shorter one would be read past its end.
    if (usesIv && iv.size() < EVP_CIPHER_get_iv_length(evpCipher))
        return std::nullopt;

    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return std::nullopt;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = usesIv ? reinterpret_cast<const unsigned char *>(iv.constData()) : nullptr;
    if (EVP_CipherInit_ex2(ctx.get(), evpCipher, keyBytes, ivBytes, encrypt ? 1 : 0, nullptr) != 1)
        return std::nullopt;

    if (inData.size() > std::numeric_limits<qsizetype>::max() - 2 * blockSize)
        return std::nullopt;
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
        produced += written;
    }
    int finalWritten = 0;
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
    const char *digest = digestName(pseudoRandomAlgorithm);
    if (algorithm != kAlgorithmPBKDF2 || !digest || keyLength < 1 || iterationCount < 1 || iterationCount > qint64(UINT32_MAX)
        || !m_library->pbkdf2())
        return std::nullopt;

    std::unique_ptr<EVP_KDF_CTX, KdfContextDeleter> ctx(EVP_KDF_CTX_new(m_library->pbkdf2()));
    if (!ctx)
        return std::nullopt;
    QByteArray passwordBytes = password.toUtf8();
    QByteArray saltBytes = salt;
    uint64_t rounds = uint64_t(iterationCount);
    int pkcs5 = 1; // plain PKCS#5: no minimum lengths or round counts imposed
    char digestBuffer[16];
    qstrncpy(digestBuffer, digest, sizeof digestBuffer);
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, passwordBytes.data(), size_t(passwordBytes.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, saltBytes.data(), size_t(saltBytes.size())),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_ITER, &rounds),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digestBuffer, 0),
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &pkcs5),
        OSSL_PARAM_construct_end(),
    };
    QByteArray out(keyLength, '\0');
    const bool derived = EVP_KDF_derive(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), size_t(keyLength), params) == 1;
    OPENSSL_cleanse(passwordBytes.data(), size_t(passwordBytes.size()));
    if (!derived)
        return std::nullopt;
    return out;
}

bool OLCrypto::verifyEd25519Signature(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey) const
{
    if (signature.size() != 64)
        return false;
    auto key = ed25519PublicKey(publicKey, m_library->context());
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdContextDeleter> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit_ex(ctx.get(), nullptr, nullptr, m_library->context(), nullptr, key.get(), nullptr) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
           == 1;
}
