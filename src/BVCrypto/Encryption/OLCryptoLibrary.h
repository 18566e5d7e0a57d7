#pragma once

#include <QString>

#include <openssl/types.h>

#include <memory>

// One OpenSSL library context with the default provider and the legacy provider
// (DES) loaded explicitly. Ciphers, digests and the key-derivation function are
// fetched once here and shared; the fetched objects are safe to use from any thread.
class OLCryptoLibrary {
public:
    // The process-wide context, created on first use and kept until the process ends.
    static std::shared_ptr<OLCryptoLibrary> shared();
    // A context of its own. modulesPath names the folder the providers are loaded
    // from; empty means OpenSSL's own modules folder.
    static std::shared_ptr<OLCryptoLibrary> create(const QString &modulesPath = {});
    // First thing in a program's main(), before anything else starts OpenSSL: it then
    // keeps its process-wide state until the process ends instead of freeing it at exit,
    // where a thread that used it and is still ending would lose (leak) its own state
    // or use what was freed. Each thread's state is still freed as that thread ends.
    static void keepStateUntilExit();

    ~OLCryptoLibrary();
    OLCryptoLibrary(const OLCryptoLibrary &) = delete;
    OLCryptoLibrary &operator=(const OLCryptoLibrary &) = delete;

    OSSL_LIB_CTX *context() const { return m_context; }
    bool hasLegacyProvider() const { return m_legacy != nullptr; }

    // Null when the algorithm is not available (DES without the legacy provider).
    const EVP_CIPHER *desCbc() const { return m_desCbc; }
    // keyLength 16, 24 or 32; null for any other length.
    const EVP_CIPHER *aesCbc(qsizetype keyLength) const;
    const EVP_CIPHER *aesEcb(qsizetype keyLength) const;
    // "SHA1", "SHA224", "SHA256", "SHA384" or "SHA512"; null for any other name.
    const EVP_MD *digest(const char *name) const;
    EVP_KDF *pbkdf2() const { return m_pbkdf2; }

private:
    OLCryptoLibrary() = default;

    OSSL_LIB_CTX *m_context = nullptr;
    OSSL_PROVIDER *m_default = nullptr;
    OSSL_PROVIDER *m_legacy = nullptr;
    EVP_CIPHER *m_desCbc = nullptr;
    EVP_CIPHER *m_aesCbc[3] = {};
    EVP_CIPHER *m_aesEcb[3] = {};
    EVP_MD *m_digests[5] = {};
    EVP_KDF *m_pbkdf2 = nullptr;
};
