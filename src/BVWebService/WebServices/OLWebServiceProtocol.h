#pragma once

#include "BVWebService/WebServices/OLHeader.h"
#include "platform/OLError.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

using OLQueryParameters = QMap<QString, QString>;

// The HTTP transport: one request, one reply. It knows nothing of JSON, signatures
// or retries. The completion runs exactly once per request; status is -1 when no
// HTTP response arrived.
class OLWebServiceProtocol {
public:
    using Completion = std::function<void(int status, const std::optional<QByteArray> &data,
                                          const std::optional<OLHeaderFields> &headers, const std::optional<OLError> &error)>;

    virtual ~OLWebServiceProtocol() = default;

    virtual double timeout() const = 0;
    virtual void setTimeout(double seconds) = 0;

    virtual void performRequest(const QString &url, const QString &method, const std::optional<QByteArray> &body,
                                const OLHeaderFields &headers, Completion completion) = 0;
    virtual void performRequest(const QString &url, const QString &method, const std::optional<QByteArray> &body,
                                const OLHeaderFields &headers, const std::optional<OLQueryParameters> &queryParameters,
                                Completion completion) = 0;
};
