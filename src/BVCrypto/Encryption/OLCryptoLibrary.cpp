#include "BVCrypto/Encryption/OLCryptoLibrary.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/provider.h>

#include <cstring>

namespace {
const char *const kDigestNames[] = {"SHA1", "SHA224", "SHA256", "SHA384", "SHA512"};

int aesIndex(qsizetype keyLength)
{
    switch (keyLength) {
    case 16:
        return 0;
    case 24:
        return 1;
    case 32:
        return 2;
    default:
        return -1;
    }
}
} // namespace

std::shared_ptr<OLCryptoLibrary> OLCryptoLibrary::shared()
{
    static auto *library = new std::shared_ptr<OLCryptoLibrary>(create());
    return *library;
}

void OLCryptoLibrary::keepStateUntilExit() { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); }

std::shared_ptr<OLCryptoLibrary> OLCryptoLibrary::create(const QString &modulesPath)
{
    std::shared_ptr<OLCryptoLibrary> library(new OLCryptoLibrary);
    library->m_context = OSSL_LIB_CTX_new();
    OSSL_LIB_CTX *ctx = library->m_context;
    if (!ctx)
        return library;
    if (!modulesPath.isEmpty())
        OSSL_PROVIDER_set_default_search_path(ctx, modulesPath.toLocal8Bit().constData());

    // The default provider is built into libcrypto; the legacy one is a module that
    // may be missing, and then only DES is unavailable.
    library->m_default = OSSL_PROVIDER_load(ctx, "default");
    library->m_legacy = OSSL_PROVIDER_load(ctx, "legacy");

    if (library->m_legacy)
        library->m_desCbc = EVP_CIPHER_fetch(ctx, "DES-CBC", nullptr);
    const char *cbc[] = {"AES-128-CBC", "AES-192-CBC", "AES-256-CBC"};
    const char *ecb[] = {"AES-128-ECB", "AES-192-ECB", "AES-256-ECB"};
    for (int i = 0; i < 3; ++i) {
        library->m_aesCbc[i] = EVP_CIPHER_fetch(ctx, cbc[i], nullptr);
        library->m_aesEcb[i] = EVP_CIPHER_fetch(ctx, ecb[i], nullptr);
    }
    for (int i = 0; i < 5; ++i)
        library->m_digests[i] = EVP_MD_fetch(ctx, kDigestNames[i], nullptr);
    library->m_pbkdf2 = EVP_KDF_fetch(ctx, "PBKDF2", nullptr);
    return library;
}

OLCryptoLibrary::~OLCryptoLibrary()
{
    EVP_KDF_free(m_pbkdf2);
    for (EVP_MD *md : m_digests)
        EVP_MD_free(md);
    for (int i = 0; i < 3; ++i) {
        EVP_CIPHER_free(m_aesCbc[i]);
        EVP_CIPHER_free(m_aesEcb[i]);
    }
    EVP_CIPHER_free(m_desCbc);
    if (m_legacy)
        OSSL_PROVIDER_unload(m_legacy);
    if (m_default)
        OSSL_PROVIDER_unload(m_default);
    OSSL_LIB_CTX_free(m_context);
}

const EVP_CIPHER *OLCryptoLibrary::aesCbc(qsizetype keyLength) const
{
    int i = aesIndex(keyLength);
    return i < 0 ? nullptr : m_aesCbc[i];
}

const EVP_CIPHER *OLCryptoLibrary::aesEcb(qsizetype keyLength) const
{
    int i = aesIndex(keyLength);
    return i < 0 ? nullptr : m_aesEcb[i];
}

const EVP_MD *OLCryptoLibrary::digest(const char *name) const
{
    for (int i = 0; i < 5; ++i) {
        if (std::strcmp(name, kDigestNames[i]) == 0)
            return m_digests[i];
    }
    return nullptr;
}
