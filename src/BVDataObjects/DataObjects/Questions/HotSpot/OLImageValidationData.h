#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The verdict of the hot-spot image check. Every image that passes is re-encoded and
// reported converted; valid is never given, unknown only starts a new record.
enum class OLImageValidationStatus { unknown, valid, tooLarge, converted, error };

struct OLImageValidationData {
    OLImageValidationStatus status = OLImageValidationStatus::unknown;
    // Set only by a file check that converted the image: the converted file.
    std::optional<QString> updatedImagePath;
    // Set only by a check of bytes that converted the image: the JPEG bytes.
    std::optional<QByteArray> updatedImageData;
};
