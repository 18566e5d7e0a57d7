/*
 * Generates a throwaway Ed25519 key pair through OpenSSL, signs bytes with its private half and
 * exports the public half as PEM, so that a test can hand a verifier both a key and signatures
 * that match it.
 */
#pragma once

#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/pem.h>

// An Ed25519 key pair made for one test.
class SigningKey {
public:
    SigningKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}
    ~SigningKey() { EVP_PKEY_free(m_key); }
    SigningKey(const SigningKey &) = delete;
    SigningKey &operator=(const SigningKey &) = delete;

    QByteArray sign(const QByteArray &data) const
    {
        // An Ed25519 signature is 64 bytes long; length goes in as the buffer's capacity.
        QByteArray signature(64, '\0');
        size_t length = size_t(signature.size());
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        // The digest stays null because Ed25519 does its own hashing and signs in one call.
        const bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key) == 1
                        && EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length,
                                          reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
                               == 1;
        EVP_MD_CTX_free(ctx);
        return ok ? signature : QByteArray();
    }
    QByteArray publicKeyPem() const
    {
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, m_key);
        char *data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        // Copies the bytes, which belong to the BIO, before it is freed.
        QByteArray pem(data, int(length));
        BIO_free(bio);
        return pem;
    }

private:
    EVP_PKEY *m_key;
};
