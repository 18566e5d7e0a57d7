#pragma once

#include "BVCrypto/Encryption/OLEncryptionProtocol.h"

// Passes the data through unchanged; never fails.
class OLNoEncryption : public OLEncryptionProtocol {
public:
    OLNoEncryption() = default;

    OLEncryptionResult encrypt(const QByteArray &data) override;
    OLEncryptionResult decrypt(const QByteArray &data) override;
};
