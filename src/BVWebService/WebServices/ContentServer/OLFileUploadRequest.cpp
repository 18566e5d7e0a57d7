/*
 * Converts the announcement between its record and JSON, with all five fields required when
 * reading.
 */
#include "BVWebService/WebServices/ContentServer/OLFileUploadRequest.h"

std::optional<OLFileUploadRequest> OLFileUploadRequest::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    OLFileUploadRequest request;
    // Kept optional until the end, because text such as "VIDEO" is a valid string for the decoder
    // and yet names no known type. Hence the separate test beside failed(), which covers the reads
    // of all fields together.
    const auto type = fromRawValue<OLFileUploadType>(decoder.requiredString(QStringLiteral("type")));
    request.hash = decoder.requiredString(QStringLiteral("hash"));
    request.filename = decoder.requiredString(QStringLiteral("filename"));
    request.contentType = decoder.requiredString(QStringLiteral("contentType"));
    request.contentLength = decoder.requiredInt64(QStringLiteral("contentLength"));
    if (decoder.failed() || !type)
        return std::nullopt;
    request.type = *type;
    return request;
}

OLJsonValue OLFileUploadRequest::toJson() const
{
    OLJsonObjectEncoder encoder;
    encoder.add(QStringLiteral("type"), toRawValue(type));
    encoder.add(QStringLiteral("hash"), hash);
    encoder.add(QStringLiteral("filename"), filename);
    encoder.add(QStringLiteral("contentType"), contentType);
    encoder.add(QStringLiteral("contentLength"), contentLength);
    return encoder.value();
}
