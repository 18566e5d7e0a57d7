/*
 * Makes a throwaway TLS identity in memory with OpenSSL: make() generates an EC key, fills in a
 * certificate, signs it with that same key and returns both as text. Both conversions share pem(),
 * which lends a memory BIO to the given writer and copies out what it wrote.
 */
#pragma once

#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

// A key and a self-signed certificate for 127.0.0.1, made for one test, as PEM.
struct TlsIdentity {
    QByteArray certificatePem;
    QByteArray keyPem;

    static TlsIdentity make()
    {
        TlsIdentity identity;
        EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
        X509 *cert = X509_new();
        // X.509 counts versions from zero: 2 means version 3, which extensions need.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Backdated by an hour, so a slightly slow clock still accepts it.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        for (const auto &[nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(cert, extension, -1);
            X509_EXTENSION_free(extension);
        }
        // Signed last: the signature covers the fields and extensions set above.
        X509_sign(cert, key, EVP_sha256());
        identity.certificatePem = pem([&](BIO *bio) { PEM_write_bio_X509(bio, cert); });
        identity.keyPem = pem([&](BIO *bio) { PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
        X509_free(cert);
        EVP_PKEY_free(key);
        return identity;
    }

private:
    template <typename Write>
    static QByteArray pem(Write write)
    {
        BIO *bio = BIO_new(BIO_s_mem());
        write(bio);
        char *data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        // data points into the BIO's own memory, so the bytes are copied before BIO_free.
        QByteArray text(data, int(length));
        BIO_free(bio);
        return text;
    }
};
