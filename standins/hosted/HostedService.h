#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"

class QTcpSocket;

// One of the hosted services, served on its own port.
class HostedService {
public:
    virtual ~HostedService() = default;
    virtual HttpResponse handle(const HttpRequest &request) = 0;
    // Offered a WebSocket upgrade request with its socket unread; true when taken.
    virtual bool takeUpgrade(const HttpRequest &, QTcpSocket *) { return false; }
};
