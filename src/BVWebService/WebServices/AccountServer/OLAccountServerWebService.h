#pragma once

#include "BVWebService/WebServices/OLBaseAPIWebService.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The account server: device authentication from the stored cookies, and signed
// addresses of the instructor web pages.
class OLAccountServerWebService : public OLBaseAPIWebService {
public:
    explicit OLAccountServerWebService(const QString &baseServiceURL);

    // Created on first use with the current region's account URL.
    static std::shared_ptr<OLAccountServerWebService> sharedInstance();
    static void setSharedInstance(const std::shared_ptr<OLAccountServerWebService> &instance);

    // True exactly when the call ends without an error and with status 200.
    virtual void authenticate(std::function<void(bool authenticated)> completion);
    // Blocks the calling thread (also the main thread) until the reply has been
    // handled; the address that opens url signed in, or nothing.
    virtual std::optional<QString> authenticatedRequestURL(const QString &url);
};
