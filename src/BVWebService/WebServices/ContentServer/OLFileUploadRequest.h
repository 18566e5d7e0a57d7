#pragma once

#include "BVWebService/WebServices/ContentServer/OLFileUploadType.h"
#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// The announcement of a file before its bytes are sent.
struct OLFileUploadRequest {
    OLFileUploadType type = OLFileUploadType::image;
    QString hash;
    QString filename;
    QString contentType;
    qint64 contentLength = 0;

    static std::optional<OLFileUploadRequest> fromJson(const OLJsonValue &json);
    OLJsonValue toJson() const;
};
