#pragma once

#include <QString>

#include <functional>

// Where the frame and the gateway reach the mobile-response service, which is built
// on top of them in this library. Until that service installs its handlers (from a
// registrar in its own source, run when the library loads), both calls do nothing.
//
// - repointService: the region change hands it the new region's polling-server URL,
//   between the gateway and the account server; the service assigns it to its
//   `baseServiceURL` (creating its shared instance when it does not exist yet).
// - clearLastRunSession: sign-out clears the service's `lastRunSession` with it.
class OLMobileResponsesHooks {
public:
    using RepointHandler = std::function<void(const QString &pollingServerUrl)>;
    using ClearHandler = std::function<void()>;

    // Each returns the handler it replaces, so a stand-in can put it back.
    static RepointHandler setRepointHandler(RepointHandler handler);
    static ClearHandler setClearLastRunSessionHandler(ClearHandler handler);

    static void repointService(const QString &pollingServerUrl);
    static void clearLastRunSession();
};
