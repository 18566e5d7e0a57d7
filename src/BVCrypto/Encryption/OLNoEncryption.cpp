/*
 * Hands the input back as a successful result in both directions, empty input included.
 */
#include "BVCrypto/Encryption/OLNoEncryption.h"

OLEncryptionResult OLNoEncryption::encrypt(const QByteArray &data) { return OLEncryptionResult::success(data); }

OLEncryptionResult OLNoEncryption::decrypt(const QByteArray &data) { return OLEncryptionResult::success(data); }
