#pragma once

#include "BVWebService/WebServices/ContentServer/OLFileUploadType.h"
#include "BVWebService/WebServices/OLBaseAPIWebService.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

inline const QString kContentServerUploadErrorDomain = QStringLiteral("OLContentServerUploadErrorDomain");

// Puts a file on the content server: an announcement with its SHA-256 hash, then a
// PUT of the bytes to the storage URL the announcement returns.
class OLContentServerWebService : public OLBaseAPIWebService {
public:
    using UploadCompletion =
        std::function<void(const QString &fileId, const QString &downloadUrl, const std::optional<OLError> &error)>;

    explicit OLContentServerWebService(const QString &baseServiceURL);

    // Created on first use with the current region's API server URL.
    static std::shared_ptr<OLContentServerWebService> sharedInstance();
    static void setSharedInstance(const std::shared_ptr<OLContentServerWebService> &instance);

    virtual void uploadFile(OLFileUploadType type, const QString &contentType, const QString &fileName,
                            const QByteArray &fileData, UploadCompletion completion);

    // The one upload error: code 0, no user information.
    static OLError uploadError();
};
