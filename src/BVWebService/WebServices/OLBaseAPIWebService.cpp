/*
 * Sends REST calls to a hosted service and turns each reply into a status, an optional text and an
 * optional error. webServiceCall builds the headers, moves to a worker and repeats the request
 * while the server answers 502, up to a limit; multiPartFormRequest sends a form once. Both
 * capture the Shared block instead of the object, so a call in progress outlives the service that
 * started it. Base URL and transport live in that block behind a mutex and are read again for each
 * attempt. Failed statuses pass through webServiceError, which logs them and chooses the error the
 * caller sees.
 */
#include "BVWebService/WebServices/OLBaseAPIWebService.h"

#include "BVCrypto/Encryption/OLCrypto.h"
#include "BVDataObjects/Extensions/OLData.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVWebService/WebServices/OLMultipartFormData.h"
#include "BVWebService/WebServices/OLURLEncoding.h"
#include "BVWebService/WebServices/OLWebService.h"
#include "platform/OLClock.h"
#include "platform/OLConfiguration.h"
#include "platform/OLQueue.h"
#include "platform/OLSemaphore.h"

#include <QStringDecoder>
#include <QUrl>

namespace {
const QString kComponent = QStringLiteral("OLBaseAPIWebService");
// The identifier this build presents to the hosted services.
const QString kBuiltInClientApplicationId = QStringLiteral("5d0b8f3a-2c47-4e91-b6a8-9f13e7c4d250");

void logError(const QString &message) { OLLogger::sharedLogger()->logMessage(message, kComponent, OLLogLevel::error); }

// Decodes strictly: malformed bytes give no text at all instead of text with replacement
// characters. The decoder is stateless, so a sequence cut off at the end counts as an error too.
std::optional<QString> utf8Text(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work when its result is converted to QString, so hasError() is meaningful
    // only after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Maps a failed status to the caller's error and logs it once.
OLError webServiceError(const QString &url, int status, const std::optional<QByteArray> &resultData,
                        const std::optional<OLError> &error)
{
    // A 400 body takes priority over the transport's own error because it holds the server's
    // reason. It travels as text in userInfo with code 4 for the caller to decode. An empty or
    // non-UTF-8 body falls through to the general cases.
    if (status == kHTTPStatusBadRequest && resultData && !resultData->isEmpty()) {
        if (auto body = utf8Text(*resultData)) {
            logError(QStringLiteral("Web service bad request error ") + url + QStringLiteral(", status: 400, json: ") + *body);
            return OLBaseAPIWebService::frameError(BaseAPIWebServiceErrorCode::badRequestError,
                                                   {{kBaseAPIBadRequestStringKey, *body}});
        }
    }
    if (error) {
        logError(QStringLiteral("Web service error ") + url + QStringLiteral(", status: ") + QString::number(status)
                 + QStringLiteral(", errorMessage: ") + error->description);
        return *error;
    }
    // Reached when the transport reported no error of its own, for example a plain 500; the caller
    // then gets code 1.
    logError(QStringLiteral("Web service error ") + url + QStringLiteral(", status: ") + QString::number(status));
    return OLBaseAPIWebService::frameError(BaseAPIWebServiceErrorCode::serverError);
}
} // namespace

// Settings held through a shared_ptr by the service and by its running workers. The accessors
// return copies taken under the mutex, so no lock is held during a request.
struct OLBaseAPIWebService::Shared {
    mutable std::mutex mutex;
    QString baseServiceURL;
    std::shared_ptr<OLWebServiceProtocol> webService;

    QString url() const
    {
        std::lock_guard lock(mutex);
        return baseServiceURL;
    }
    std::shared_ptr<OLWebServiceProtocol> transport() const
    {
        std::lock_guard lock(mutex);
        return webService;
    }
};

int toRawValue(BaseAPIWebServiceErrorCode code) { return static_cast<int>(code); }

template <>
std::optional<BaseAPIWebServiceErrorCode> fromRawValue<BaseAPIWebServiceErrorCode>(qint64 raw)
{
    // Keeps to the declared codes 1 to 4, so 0 or 5 gives no value instead of an enumerator that
    // does not exist. The bounds must move with the enum.
    if (raw < 1 || raw > 4)
        return std::nullopt;
    return static_cast<BaseAPIWebServiceErrorCode>(raw);
}

OLBaseAPIWebService::OLBaseAPIWebService(const QString &baseServiceURL) : m_shared(std::make_shared<Shared>())
{
    m_shared->webService = std::make_shared<OLWebService>(10.0);
    m_shared->baseServiceURL = normalizedBaseURL(baseServiceURL);
}

OLBaseAPIWebService::~OLBaseAPIWebService() = default;

QString OLBaseAPIWebService::baseServiceURL() const { return m_shared->url(); }

void OLBaseAPIWebService::setBaseServiceURL(const QString &url)
{
    // Normalised before the lock is taken, so the mutex covers just the assignment. A call already
    // in progress uses the new URL from its next attempt.
    const QString normalized = normalizedBaseURL(url);
    std::lock_guard lock(m_shared->mutex);
    m_shared->baseServiceURL = normalized;
}

std::shared_ptr<OLWebServiceProtocol> OLBaseAPIWebService::webService() const { return m_shared->transport(); }

void OLBaseAPIWebService::setWebService(const std::shared_ptr<OLWebServiceProtocol> &webService)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->webService = webService;
}

OLError OLBaseAPIWebService::frameError(BaseAPIWebServiceErrorCode code, const QVariantMap &userInfo)
{
    // The number appears both as the error's code and in its text, so badRequestError reads "error
    // 4".
    const int raw = toRawValue(code);
    return OLError(kBaseAPIWebServiceErrorDomain, raw,
                   QStringLiteral("The operation couldn't be completed. (OLBaseAPIWebServiceErrorDomain error %1.)").arg(raw),
                   userInfo);
}

QString OLBaseAPIWebService::normalizedBaseURL(const QString &url)
{
    QString text = url.trimmed();
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://")))
        text.prepend(QStringLiteral("https://"));
    QString encoded = OLURLEncoding::baseURLEncoded(text);
    if (!OLWebService::parsedURL(encoded).isValid())
        return QString();
    return encoded;
}

QString OLBaseAPIWebService::clientApplicationId()
{
    return OLConfiguration::string(QStringLiteral("clientApplicationId"), kBuiltInClientApplicationId);
}

QString OLBaseAPIWebService::applicationSecret(const QString &applicationId)
{
    // The date is taken in UTC so that the secret does not depend on the local time zone. For 7
    // March 2024 the text after the identifier is "03-07-2024", zero-padded, and the secret
    // changes at midnight UTC.
    const QDate today = OLClock::now().toUTC().date();
    const QString date = QString::asprintf("%02d-%02d-%04d", today.month(), today.day(), today.year());
    const QByteArray digest = OLCrypto::sharedInstance()->sha256HashData((applicationId + date).toUtf8());
    return OLData::hexadecimalString(digest);
}

OLHeaderFields OLBaseAPIWebService::requestHeaders(const QString &apiVersion)
{
    // Read once and used for both headers, so the secret always matches the identifier sent with
    // it.
    const QString applicationId = clientApplicationId();
    return {
        {QStringLiteral("Content-Type"), QStringLiteral("application/json")},
        {QStringLiteral("Accept"), QStringLiteral("application/json")},
        {QStringLiteral("Accept-Encoding"), QString()},
        {QStringLiteral("Api-Version"), apiVersion},
        {QStringLiteral("Application-Id"), applicationId},
        {QStringLiteral("Application-Secret"), applicationSecret(applicationId)},
    };
}

OLHeaderFields OLBaseAPIWebService::multipartFormDataHeaders(const QString &contentType, const QString &apiVersion)
{
    const QString applicationId = clientApplicationId();
    // The content type is passed in because a multipart type has to name the boundary that the
    // body uses.
    return {
        {QStringLiteral("Content-Type"), contentType},
        {QStringLiteral("Api-Version"), apiVersion},
        {QStringLiteral("Application-Id"), applicationId},
        {QStringLiteral("Application-Secret"), applicationSecret(applicationId)},
    };
}

bool OLBaseAPIWebService::isJsonData(const OLHeaderFields &headers)
{
    for (const OLHeader &header : headers) {
        // HTTP header names ignore case, so "content-type" matches as well. The value is searched
        // and not compared, so "application/json; charset=utf-8" also counts as JSON.
        if (header.name.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0
            && header.value.contains(QLatin1String("application/json")))
            return true;
    }
    return false;
}

OLQueryParameters OLBaseAPIWebService::paginationParameters(int offset) const
{
    return {{QStringLiteral("offset"), QString::number(offset)}};
}

void OLBaseAPIWebService::webServiceCall(const QString &endPoint, const QString &apiVersion, const QString &method,
                                         const std::optional<OLQueryParameters> &queryParameters,
                                         const std::optional<QByteArray> &body, ResultStep resultStep)
{
    // Built once for all attempts: a repeat sends the same secret even if the UTC date has changed
    // in between.
    const OLHeaderFields headers = requestHeaders(apiVersion);
    auto shared = m_shared;
    // The worker stays occupied until the final reply has been handled, because each attempt waits
    // for its callback.
    OLQueue::global()->async([shared, endPoint, method, queryParameters, body, headers, resultStep = std::move(resultStep)] {
        // Shared with the transport's callback, which may still be returning from
        // signal() when this worker wakes up.
        struct Attempt {
            OLSemaphore done{0};
            bool repeat = false;
        };
        int repeats = 0;
        bool repeat = false;
        do {
            auto attempt = std::make_shared<Attempt>();
            // URL and transport are fetched inside the loop, so a change made between two attempts
            // applies to the next one.
            const QString url = shared->url() + endPoint;
            auto transport = shared->transport();
            if (!transport)
                transport = std::make_shared<OLWebService>(10.0);
            // With a maximum of 5, requests one to five may be repeated. For the sixth, repeats is
            // 5 and the flag is false, so its 502 is reported like any other failure.
            const bool mayRepeat = repeats < kMaximumBadGatewayRepeats;
            transport->performRequest(url, method, body, headers, queryParameters,
                                      [attempt, url, mayRepeat, resultStep](int status, const std::optional<QByteArray> &data,
                                                                            const std::optional<OLHeaderFields> &responseHeaders,
                                                                            const std::optional<OLError> &error) {
                                          // A repeatable 502 skips the result step, so the caller
                                          // gets one completion for the whole call and not one per
                                          // attempt. The next request follows without a delay.
                                          if (status == kHTTPStatusBadGateway && mayRepeat) {
                                              // Must be set before signal(), because the worker
                                              // reads it as soon as it wakes up.
                                              attempt->repeat = true;
                                              attempt->done.signal();
                                              return;
                                          }
                                          // Comes after the 502 test, so a call without completion
                                          // is still repeated; decoding and error logging are
                                          // skipped for it.
                                          if (!resultStep) {
                                              attempt->done.signal();
                                              return;
                                          }
                                          std::optional<QString> replyText;
                                          std::optional<OLError> result;
                                          // Text is passed on just for a non-empty JSON body. A
                                          // 204, or a reply of another type, ends with neither
                                          // text nor a new error, so the completion sees no record
                                          // and, if the transport reported none, no error.
                                          if (status >= 200 && status <= 299) {
                                              result = error;
                                              if (data && responseHeaders && !data->isEmpty() && isJsonData(*responseHeaders)) {
                                                  replyText = utf8Text(*data);
                                                  // A transport error already present is kept, as it
                                                  // says more about the cause than the failed
                                                  // decoding.
                                                  if (!replyText && !result)
                                                      result = frameError(BaseAPIWebServiceErrorCode::dataParsingFailed);
                                              }
                                          } else {
                                              result = webServiceError(url, status, data, error);
                                          }
                                          // Runs on the transport's callback thread and before
                                          // signal(), so a slow completion also holds the worker.
                                          resultStep(status, replyText, result);
                                          attempt->done.signal();
                                      });
            // Waits without a time limit and so relies on the transport calling back for every
            // request, failed ones included.
            attempt->done.wait();
            repeat = attempt->repeat;
            if (repeat)
                ++repeats;
        } while (repeat);
    });
}

void OLBaseAPIWebService::multiPartFormRequest(const QString &endPoint, const QString &apiVersion,
                                               const std::shared_ptr<OLMultipartFormData> &multipartFormData,
                                               MultipartCompletion completion)
{
    auto shared = m_shared;
    // The form is shared with the worker and its body is built there, so the caller must not
    // change it after this call.
    OLQueue::global()->async([shared, endPoint, apiVersion, multipartFormData, completion = std::move(completion)] {
        // A null form still sends a request, with an empty body and an empty content type.
        const QByteArray body = multipartFormData ? multipartFormData->requestBody() : QByteArray();
        const QString contentType = multipartFormData ? multipartFormData->contentTypeHeader() : QString();
        const OLHeaderFields headers = multipartFormDataHeaders(contentType, apiVersion);
        const QString url = shared->url() + endPoint;
        auto transport = shared->transport();
        if (!transport)
            transport = std::make_shared<OLWebService>(10.0);
        // No semaphore is needed because there is no loop: the worker does not wait for the reply,
        // and the callback owns copies of all it uses.
        transport->performRequest(url, QStringLiteral("POST"), body, headers,
                                  [url, completion](int status, const std::optional<QByteArray> &data,
                                                    const std::optional<OLHeaderFields> &, const std::optional<OLError> &error) {
                                      std::optional<OLError> result = error;
                                      // For 200 to 299 a transport error goes to the caller as it
                                      // is and is not logged; other statuses are mapped and logged
                                      // as in webServiceCall.
                                      if (status < 200 || status > 299)
                                          result = webServiceError(url, status, data, error);
                                      if (completion)
                                          completion(status, result);
                                  });
    });
}
