#pragma once

#include "BVWebService/WebServices/Updates/OLServerProduct.h"
#include "BVWebService/WebServices/Updates/OLServerProducts.h"
#include "platform/OLError.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class OLBaseAPIWebService;

// The gateway's update check: the product catalogue of the signed-in user and the
// entry it offers over the running version.
class OLGatewayProductUpdates {
public:
    static inline const QString kProductUpdatesEndPoint = QStringLiteral("account-api/users/productUpdates");
    static inline const QString kProductUpdatesApiVersion = QStringLiteral("11");

    // product: the offered entry or null; error: set when the request failed, the
    // status was not 2xx or the reply did not decode.
    using Completion = std::function<void(const OLServerProductPtr &product, const std::optional<OLError> &error)>;

    // checkForUpdates(withCurrentVersion:) of the gateway: GET of the catalogue, then
    // the first entry for the add-in above currentVersion. The completion runs on
    // the HTTP stack's callback thread.
    static void checkForUpdates(const std::shared_ptr<OLBaseAPIWebService> &gateway, const QString &currentVersion,
                                Completion completion);

    // The first entry in catalogue order whose product code is the add-in's (case
    // ignored) and whose version is above currentVersion; null when none is.
    static OLServerProductPtr firstOfferedProduct(const OLServerProducts &catalogue,
                                                  const OLServerProductVersion &currentVersion);
};
