#pragma once

#include "HostedService.h"
#include "Router.h"

struct StandinState;

// A regions endpoint (production or test environment), base path "/api/".
class RegionsService : public HostedService {
public:
    RegionsService(StandinState &state, bool test);
    HttpResponse handle(const HttpRequest &request) override { return m_router.dispatch(request); }

private:
    Router m_router;
};
