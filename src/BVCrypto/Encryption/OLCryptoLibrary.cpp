/*
 * Owns a private OpenSSL context and the providers loaded into it, each set up once on first use.
 * Asking for DES creates the context first and then loads the legacy provider. A failed step is
 * not retried: its pointer stays null and callers get null.
 */
#include "BVCrypto/Encryption/OLCryptoLibrary.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

std::shared_ptr<OLCryptoLibrary> OLCryptoLibrary::shared()
{
    static auto *library = new std::shared_ptr<OLCryptoLibrary>(create());
    return *library;
}

// Stops OpenSSL from registering its own exit-time cleanup; this takes effect only if it runs
// before OpenSSL is otherwise initialised.
void OLCryptoLibrary::keepStateUntilExit() { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); }

std::shared_ptr<OLCryptoLibrary> OLCryptoLibrary::create(const QString &modulesPath)
{
    return std::shared_ptr<OLCryptoLibrary>(new OLCryptoLibrary(modulesPath));
}

OSSL_LIB_CTX *OLCryptoLibrary::context() const
{
    std::call_once(m_contextOnce, [this] {
        m_context = OSSL_LIB_CTX_new();
        if (!m_context)
            return;
        if (!m_modulesPath.isEmpty())
            OSSL_PROVIDER_set_default_search_path(m_context, m_modulesPath.toLocal8Bit().constData());
        // Built into libcrypto; loaded by name, as a context of our own has no fallback.
        m_default = OSSL_PROVIDER_load(m_context, "default");
    });
    return m_context;
}

bool OLCryptoLibrary::hasLegacyProvider() const
{
    desCbc();
    return m_legacy != nullptr;
}

const EVP_CIPHER *OLCryptoLibrary::desCbc() const
{
    std::call_once(m_desOnce, [this] {
        OSSL_LIB_CTX *ctx = context();
        if (!ctx)
            return;
        // A module that may be missing; then only DES is unavailable.
        m_legacy = OSSL_PROVIDER_load(ctx, "legacy");
        if (m_legacy)
            m_desCbc = EVP_CIPHER_fetch(ctx, "DES-CBC", nullptr);
    });
    return m_desCbc;
}

OLCryptoLibrary::~OLCryptoLibrary()
{
    // Released in reverse order of creation, since the cipher and the providers belong to the
    // context freed last.
    EVP_CIPHER_free(m_desCbc);
    if (m_legacy)
        OSSL_PROVIDER_unload(m_legacy);
    if (m_default)
        OSSL_PROVIDER_unload(m_default);
    OSSL_LIB_CTX_free(m_context);
}
