#pragma once

#include "HostedService.h"
#include "Router.h"

struct StandinState;

// The account server: the sign-in page and its cookies, device authentication and
// signed-in page addresses.
class AccountService : public HostedService {
public:
    explicit AccountService(StandinState &state);
    HttpResponse handle(const HttpRequest &request) override { return m_router.dispatch(request); }

private:
    HttpResponse requestSignedUrl(const Router::Context &context);
    HttpResponse useToken(const Router::Context &context);
    HttpResponse instructorPage(const Router::Context &context) const;
    QByteArray sessionCookieHeader(const QString &value) const;

    StandinState &m_state;
    Router m_router;
};
