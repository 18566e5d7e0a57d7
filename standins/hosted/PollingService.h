#pragma once

#include "HostedService.h"

// The mobile-response polling server: its REST routes and the presenter WebSocket
// (through takeUpgrade) share this port; nothing is served yet.
class PollingService : public HostedService {
public:
    HttpResponse handle(const HttpRequest &request) override;
};
