#pragma once

#include "BVPolling/Polling/OLPollingService.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLCookieStore.h"
#include "support/StandinValues.h"
#include "support/TestSupport.h"

#include <atomic>
#include <memory>
#include <string>

// The presenter signed in to a running hosted stand-in, its mobile-response client made
// the shared one and a session "BENCH" created on it; null, with `error` said, when the
// stand-in gives no session.
inline std::shared_ptr<OLMobileResponsesWebService> openHostedBenchSession(const StandinProcess &standin,
                                                                           const StandinControl &control, std::string *error)
{
    OLCookieStore::shared().deleteAllCookies();
    OLServerURLs::setCurrentRegion(standinRegion(control));
    control.signInAndStoreCookie();
    auto client = OLMobileResponsesWebService::create(standin.baseUrl("polling"));
    OLMobileResponsesWebService::setSharedInstance(client);
    OLPollingService::setSharedService(nullptr);
    std::atomic<int> step{0};
    client->authenticate([&](bool ok) { step = ok ? 1 : -1; });
    waitFor([&] { return step.load() != 0; }, 10000);
    client->createSession("BENCH", std::nullopt,
                          [&](OLPXCreateSessionResult r) { step = r == OLPXCreateSessionResult::success ? 2 : -1; });
    if (!waitFor([&] { return step.load() == 2 || step.load() < 0; }, 10000) || step.load() != 2) {
        *error = "no session on the stand-in";
        return nullptr;
    }
    return client;
}
