/*
 * Holds the ids and URLs returned for an announced file and converts them from and to JSON, where
 * only the upload URL may be left out.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// The content server's answer to an announcement.
struct OLFileUploadResponse {
    QString fileId;
    std::optional<QString> uploadUrl; // absent or null: nothing is to be sent
    QString downloadUrl;

    static std::optional<OLFileUploadResponse> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLFileUploadResponse response;
        response.fileId = decoder.requiredString(QStringLiteral("fileId"));
        // Read with the lenient call, so its absence does not reject the reply; the other two
        // fields must be present.
        response.uploadUrl = decoder.absentableString(QStringLiteral("uploadUrl"));
        response.downloadUrl = decoder.requiredString(QStringLiteral("downloadUrl"));
        if (decoder.failed())
            return std::nullopt;
        return response;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("fileId"), fileId);
        // The key is omitted when there is no URL, which fromJson reads back as the same empty
        // optional.
        if (uploadUrl)
            encoder.add(QStringLiteral("uploadUrl"), *uploadUrl);
        encoder.add(QStringLiteral("downloadUrl"), downloadUrl);
        return encoder.value();
    }
};
