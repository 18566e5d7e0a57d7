#pragma once

#include "platform/OLError.h"

#include <QByteArray>

#include <optional>

// The outcome of one encryption or decryption: the bytes, or the encryptor's error
// (its own domain and the code of its error case). No partial output on failure.
struct OLEncryptionResult {
    QByteArray data;
    std::optional<OLError> error;

    bool isSuccess() const { return !error.has_value(); }
    static OLEncryptionResult success(const QByteArray &bytes) { return {bytes, std::nullopt}; }
    static OLEncryptionResult failure(const OLError &e) { return {QByteArray(), e}; }
};

// Turns data into ciphertext and back.
class OLEncryptionProtocol {
public:
    virtual ~OLEncryptionProtocol() = default;
    virtual OLEncryptionResult encrypt(const QByteArray &data) = 0;
    virtual OLEncryptionResult decrypt(const QByteArray &data) = 0;
};
