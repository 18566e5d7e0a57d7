/*
 * Carries the callback URL of a sign-out reply between JSON and C++; a reply without it is
 * refused.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

struct OLSignOutResponse {
    QString callbackUrl;

    static std::optional<OLSignOutResponse> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLSignOutResponse response;
        response.callbackUrl = decoder.requiredString(QStringLiteral("callbackUrl"));
        /* Asked only after the read, since failed() can speak only for members already read. */
        if (decoder.failed())
            return std::nullopt;
        return response;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("callbackUrl"), callbackUrl);
        return encoder.value();
    }
};
