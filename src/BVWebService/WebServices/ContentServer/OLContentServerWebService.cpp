/*
 * Uploads a file in two chained requests: a JSON announcement to the API server, then a PUT of the
 * raw bytes to the URL from the reply. The second request starts inside the first one's callback,
 * so everything it needs is captured or copied beforehand. Each path through the callbacks ends in
 * at most one call of the completion, and failures of either step are reported as the same generic
 * error, with details going only to the log.
 */
#include "BVWebService/WebServices/ContentServer/OLContentServerWebService.h"

#include "BVCrypto/Encryption/OLCrypto.h"
#include "BVDataObjects/Extensions/OLData.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVWebService/WebServices/ContentServer/OLFileUploadRequest.h"
#include "BVWebService/WebServices/ContentServer/OLFileUploadResponse.h"
#include "BVWebService/WebServices/OLSharedClient.h"
#include "BVWebService/WebServices/OLWebService.h"

namespace {
const QString kComponent = QStringLiteral("OLContentServerWebService");

// Storage URLs carry their signature in the query; it stays out of the log.
QString withoutQuery(const QString &url)
{
    // With "a/b?sig=1" the mark is at 3 and "a/b" is returned; a URL without a question mark comes
    // back whole.
    const qsizetype mark = url.indexOf(QLatin1Char('?'));
    return mark < 0 ? url : url.left(mark);
}

OLSharedClient<OLContentServerWebService> &shared()
{
    static auto *client = new OLSharedClient<OLContentServerWebService>(
        [] { return std::make_shared<OLContentServerWebService>(OLServerURLs::apiServerURL()); });
    return *client;
}
} // namespace

OLContentServerWebService::OLContentServerWebService(const QString &baseServiceURL) : OLBaseAPIWebService(baseServiceURL) {}

std::shared_ptr<OLContentServerWebService> OLContentServerWebService::sharedInstance() { return shared().get(); }

void OLContentServerWebService::setSharedInstance(const std::shared_ptr<OLContentServerWebService> &instance)
{
    shared().set(instance);
}

OLError OLContentServerWebService::uploadError()
{
    return OLError(kContentServerUploadErrorDomain, 0,
                   QStringLiteral("The operation couldn't be completed. (OLContentServerUploadErrorDomain error 0.)"));
}

void OLContentServerWebService::uploadFile(OLFileUploadType type, const QString &contentType, const QString &fileName,
                                           const QByteArray &fileData, UploadCompletion completion)
{
    // Hash and length are both taken from the same bytes that the PUT sends later, so the
    // announcement describes exactly that content.
    OLFileUploadRequest announcement;
    announcement.type = type;
    announcement.hash = OLData::hexadecimalString(OLCrypto::sharedInstance()->sha256HashData(fileData));
    announcement.filename = fileName;
    announcement.contentType = contentType;
    announcement.contentLength = fileData.size();

    // Fetched before the announcement and captured by its callback, which keeps the transport
    // alive until the PUT has been started.
    auto transport = webService();
    // Like the frame's own requests, the PUT goes through a plain transport when none is set.
    if (!transport)
        transport = std::make_shared<OLWebService>(10.0);
    performApiRequest<OLFileUploadResponse, OLFileUploadRequest>(
        QStringLiteral("content/files/upload"), QStringLiteral("01"), QStringLiteral("POST"), std::nullopt,
        std::optional<OLFileUploadRequest>(announcement),
        [transport, contentType, fileData, completion](int status, const std::optional<OLFileUploadResponse> &reply,
                                                       const std::optional<OLError> &error) {
            // Captures by reference, so it may only be used while this callback runs; the PUT's
            // callback runs on its own and captures the completion by value.
            auto finish = [&](const QString &fileId, const QString &downloadUrl, const std::optional<OLError> &e) {
                if (completion)
                    completion(fileId, downloadUrl, e);
            };
            // Tested before the status, so an error fails the upload even if the status is 200. A
            // bad status or missing reply without an error takes the next branch and is not
            // logged.
            if (error) {
                OLLogger::sharedLogger()->logMessage(QStringLiteral("Error calling upload API: ") + error->description,
                                                     kComponent, OLLogLevel::error);
                finish(QString(), QString(), uploadError());
                return;
            }
            if (status != kHTTPStatusSuccess || !reply) {
                finish(QString(), QString(), uploadError());
                return;
            }
            // Having no upload URL counts as success: the completion gets the id and download URL
            // at once and no PUT is made.
            if (!reply->uploadUrl) {
                finish(reply->fileId, reply->downloadUrl, std::nullopt);
                return;
            }
            // Copied out because the reply is only a reference passed to this callback, while the
            // PUT's callback needs the values later.
            const QString uploadUrl = *reply->uploadUrl;
            const QString fileId = reply->fileId;
            const QString downloadUrl = reply->downloadUrl;
            const OLHeaderFields headers{{QStringLiteral("Content-Type"), contentType},
                                         {QStringLiteral("Content-Length"), QString::number(fileData.size())}};
            // Goes straight to the transport because the reply supplies the full target address,
            // not an endpoint of the API server.
            transport->performRequest(
                uploadUrl, QStringLiteral("PUT"), fileData, headers,
                [uploadUrl, fileId, downloadUrl, completion](int putStatus, const std::optional<QByteArray> &,
                                                             const std::optional<OLHeaderFields> &,
                                                             const std::optional<OLError> &putError) {
                    // Logged only when an error accompanies the failed status. The error text may
                    // itself quote the URL, so its query is cut there too.
                    if (putStatus != kHTTPStatusSuccess && putError)
                        OLLogger::sharedLogger()->logMessage(
                            QStringLiteral("Error uploading file to url: ") + withoutQuery(uploadUrl)
                                + QStringLiteral(", error: ")
                                + QString(putError->description).replace(uploadUrl, withoutQuery(uploadUrl)),
                            kComponent, OLLogLevel::error);
                    if (!completion)
                        return;
                    // The status alone decides here: a 200 counts as success even with an error
                    // beside it. After a failed PUT the completion still receives the id and
                    // download URL, unlike a failed announcement, which gives empty strings.
                    if (putStatus == kHTTPStatusSuccess)
                        completion(fileId, downloadUrl, std::nullopt);
                    else
                        completion(fileId, downloadUrl, uploadError());
                });
        });
}
