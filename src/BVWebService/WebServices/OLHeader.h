#pragma once

#include <QList>
#include <QString>

// One request or response header as it travels between the REST frame, the
// transport and the mobile-response channel.
struct OLHeader {
    QString name;
    QString value;

    bool operator==(const OLHeader &other) const = default;
};

using OLHeaderFields = QList<OLHeader>;

inline constexpr int kHTTPStatusSuccess = 200;
inline constexpr int kHTTPStatusBadRequest = 400;
inline constexpr int kHTTPStatusBadGateway = 502;
