#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"
#include "BVWebService/WebServices/OLHeader.h"
#include "BVWebService/WebServices/OLJsonRecord.h"
#include "BVWebService/WebServices/OLWebServiceProtocol.h"
#include "platform/OLError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class OLMultipartFormData;

inline const QString kBaseAPIWebServiceErrorDomain = QStringLiteral("OLBaseAPIWebServiceErrorDomain");
inline const QString kBaseAPIBadRequestStringKey = QStringLiteral("OLBaseAPIBadRequestStringKey");
inline const QString kContentTypeHeader = QStringLiteral("Content-Type");

enum class BaseAPIWebServiceErrorCode {
    serverError = 1,
    conversionToJsonObjectFailed = 2,
    dataParsingFailed = 3,
    badRequestError = 4,
};
int toRawValue(BaseAPIWebServiceErrorCode code);
template <>
std::optional<BaseAPIWebServiceErrorCode> fromRawValue<BaseAPIWebServiceErrorCode>(qint64 raw);

// Base of every hosted-service REST client: a normalised base URL, the HTTP
// transport, the six standard headers with the dated application secret, JSON
// coding, the repetition of HTTP 502 and the mapping of failures to errors.
//
// Calls return at once; the request loop runs on a worker of the global queue and
// the completion on the transport's callback thread, never on the main thread.
class OLBaseAPIWebService {
public:
    template <typename R>
    using Completion = std::function<void(int status, const std::optional<R> &record, const std::optional<OLError> &error)>;
    using MultipartCompletion = std::function<void(int status, const std::optional<OLError> &error)>;

    static constexpr int kMaximumBadGatewayRepeats = 5;

    explicit OLBaseAPIWebService(const QString &baseServiceURL);
    virtual ~OLBaseAPIWebService();
    OLBaseAPIWebService(const OLBaseAPIWebService &) = delete;
    OLBaseAPIWebService &operator=(const OLBaseAPIWebService &) = delete;

    virtual QString baseServiceURL() const;
    // Stores the normalised form of url.
    virtual void setBaseServiceURL(const QString &url);
    virtual std::shared_ptr<OLWebServiceProtocol> webService() const;
    // Without a transport (null) requests go through a plain one.
    virtual void setWebService(const std::shared_ptr<OLWebServiceProtocol> &webService);

    // No query, no body.
    template <typename R>
    void performApiRequest(const QString &endPoint, const QString &apiVersion, const QString &method, Completion<R> completion)
    {
        webServiceCall(endPoint, apiVersion, method, std::nullopt, std::nullopt, resultStep<R>(std::move(completion)));
    }

    // No query; the body is the JSON text of object (none when absent or when it does not encode).
    template <typename R, typename O>
    void performApiRequest(const QString &endPoint, const QString &apiVersion, const QString &method,
                           const std::optional<O> &object, Completion<R> completion)
    {
        performApiRequest<R, O>(endPoint, apiVersion, method, std::nullopt, object, std::move(completion));
    }

    template <typename R, typename O>
    void performApiRequest(const QString &endPoint, const QString &apiVersion, const QString &method,
                           const std::optional<OLQueryParameters> &queryParameters, const std::optional<O> &object,
                           Completion<R> completion)
    {
        std::optional<QByteArray> body;
        if (object) {
            if (auto text = OLJsonRecord::encode(*object))
                body = text->toUtf8();
        }
        webServiceCall(endPoint, apiVersion, method, queryParameters, body, resultStep<R>(std::move(completion)));
    }

    // requestData goes unchanged as the body, still with the JSON headers.
    template <typename R>
    void performRequest(const QString &endPoint, const QString &apiVersion, const QString &method,
                        const std::optional<OLQueryParameters> &queryParameters, const std::optional<QByteArray> &requestData,
                        Completion<R> completion)
    {
        webServiceCall(endPoint, apiVersion, method, queryParameters, requestData, resultStep<R>(std::move(completion)));
    }

    virtual OLQueryParameters paginationParameters(int offset) const;

    // POST of a multipart/form-data body; a 502 is not repeated and the reply is not decoded.
    virtual void multiPartFormRequest(const QString &endPoint, const QString &apiVersion,
                                      const std::shared_ptr<OLMultipartFormData> &multipartFormData,
                                      MultipartCompletion completion);

    // Trimmed, "/" at the end, "https://" in front unless "http://" or "https://"
    // begins it, percent-encoded; "" when the result does not parse as a URL.
    static QString normalizedBaseURL(const QString &url);
    // The client application identifier (configuration value "clientApplicationId").
    static QString clientApplicationId();
    // SHA-256 of the identifier followed by today's UTC date as "MM-dd-yyyy", as 64
    // lower-case hexadecimal digits.
    static QString applicationSecret(const QString &applicationId);
    // The six headers of a JSON call, in order.
    static OLHeaderFields requestHeaders(const QString &apiVersion);
    static OLHeaderFields multipartFormDataHeaders(const QString &contentType, const QString &apiVersion);
    static bool isJsonData(const OLHeaderFields &headers);

protected:
    // What a JSON call hands to its result step: the status, the reply text and the error.
    using ResultStep =
        std::function<void(int status, const std::optional<QString> &replyText, const std::optional<OLError> &error)>;

    // Builds the headers on the calling thread, then runs the request loop on a
    // worker. An empty resultStep stands for a call without completion.
    void webServiceCall(const QString &endPoint, const QString &apiVersion, const QString &method,
                        const std::optional<OLQueryParameters> &queryParameters, const std::optional<QByteArray> &body,
                        ResultStep resultStep);

private:
    template <typename R>
    static ResultStep resultStep(Completion<R> completion)
    {
        if (!completion)
            return {};
        return [completion = std::move(completion)](int status, const std::optional<QString> &replyText,
                                                    const std::optional<OLError> &error) {
            std::optional<R> record;
            std::optional<OLError> result = error;
            if (replyText) {
                record = OLJsonRecord::decode<R>(*replyText);
                if (!record && !result)
                    result = frameError(BaseAPIWebServiceErrorCode::conversionToJsonObjectFailed);
            }
            completion(status, record, result);
        };
    }

public:
    static OLError frameError(BaseAPIWebServiceErrorCode code, const QVariantMap &userInfo = {});

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
