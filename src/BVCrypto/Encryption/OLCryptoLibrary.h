#pragma once

#include <QString>

#include <openssl/types.h>

#include <memory>
#include <mutex>

// One OpenSSL library context for what OLCrypto takes from OpenSSL's providers: DES (the
// legacy provider) and Ed25519 signatures (the default provider). Nothing is created,
// loaded or fetched before it is first asked for, since a context's first fetch builds
// OpenSSL's whole name table. Each piece is set up once, under its own once-flag; what
// it hands out is safe to use from any thread.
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

    // The context with the default provider loaded (null only when memory runs out).
    OSSL_LIB_CTX *context() const;
    // Loads the legacy provider when it was not tried yet.
    bool hasLegacyProvider() const;

    // Null when the algorithm is not available (DES without the legacy provider).
    const EVP_CIPHER *desCbc() const;

private:
    explicit OLCryptoLibrary(const QString &modulesPath) : m_modulesPath(modulesPath) {}

    const QString m_modulesPath;
    mutable std::once_flag m_contextOnce;
    mutable OSSL_LIB_CTX *m_context = nullptr;
    mutable OSSL_PROVIDER *m_default = nullptr;
    mutable std::once_flag m_desOnce;
    mutable OSSL_PROVIDER *m_legacy = nullptr;
    mutable EVP_CIPHER *m_desCbc = nullptr;
};
