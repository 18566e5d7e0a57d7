#pragma once

#include "BVWebService/WebServices/OLWebServiceProtocol.h"

#include <QUrl>

#include <mutex>

// The HTTP transport over the platform's network thread. Every request carries the
// cookies of the process-wide cookie store and stores the cookies its reply sets.
class OLWebService : public OLWebServiceProtocol {
public:
    static constexpr double kDefaultRequestTimeout = 60.0; // the longest wait for more data
    static constexpr double kDefaultResourceTimeout = 7 * 24 * 3600.0; // the longest whole exchange
    static constexpr double kPerRequestTimeout = 60.0;

    explicit OLWebService(double timeout);

    double timeout() const override;
    // Also sets the configuration's request and resource time-outs.
    void setTimeout(double seconds) override;

    void performRequest(const QString &url, const QString &method, const std::optional<QByteArray> &body,
                        const OLHeaderFields &headers, Completion completion) override;
    void performRequest(const QString &url, const QString &method, const std::optional<QByteArray> &body,
                        const OLHeaderFields &headers, const std::optional<OLQueryParameters> &queryParameters,
                        Completion completion) override;

    double configurationRequestTimeout() const;
    double configurationResourceTimeout() const;

    // The URL text with the query pairs appended ("?" before the first pair, "&"
    // before each later one); keys and values are percent-encoded.
    static QString urlWithQuery(const QString &url, const std::optional<OLQueryParameters> &queryParameters);
    // The URL text as the transport parses it; an invalid QUrl when it does not parse.
    static QUrl parsedURL(const QString &url);

private:
    mutable std::mutex m_mutex;
    double m_timeout;
    double m_requestTimeout = kDefaultRequestTimeout;
    double m_resourceTimeout = kDefaultResourceTimeout;
};
