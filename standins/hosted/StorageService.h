#pragma once

#include "HostedService.h"
#include "Router.h"

struct StandinState;

// The storage host behind content uploads: takes the PUT of the announced bytes.
class StorageService : public HostedService {
public:
    explicit StorageService(StandinState &state);
    HttpResponse handle(const HttpRequest &request) override { return m_router.dispatch(request); }

private:
    HttpResponse put(const Router::Context &context);
    HttpResponse get(const Router::Context &context) const;

    StandinState &m_state;
    Router m_router;
};
