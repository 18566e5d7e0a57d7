/*
 * Asks the gateway for the product catalogue and hands the caller at most one entry from it. The
 * callback sorts the reply into error, bad status or catalogue, and firstOfferedProduct then picks
 * from the catalogue. A null product without an error means that nothing newer is on offer.
 */
#include "BVWebService/WebServices/Updates/OLGatewayProductUpdates.h"

#include "BVWebService/WebServices/OLBaseAPIWebService.h"

void OLGatewayProductUpdates::checkForUpdates(const std::shared_ptr<OLBaseAPIWebService> &gateway, const QString &currentVersion,
                                              Completion completion)
{
    // Never null, since any text gives a version, so the callback dereferences it unchecked.
    // Unreadable text counts as 0.0.0.
    const OLServerProductVersionPtr current = OLServerProductVersion::fromVersionString(currentVersion);
    if (!gateway) {
        // Here the completion runs before the function returns, on the caller's thread.
        if (completion)
            completion(nullptr, OLBaseAPIWebService::frameError(BaseAPIWebServiceErrorCode::serverError));
        return;
    }
    gateway->performApiRequest<OLServerProductsPtr>(
        kProductUpdatesEndPoint, kProductUpdatesApiVersion, QStringLiteral("GET"),
        [current, completion = std::move(completion)](int status, const std::optional<OLServerProductsPtr> &catalogue,
                                                      const std::optional<OLError> &error) {
            if (!completion)
                return;
            // Tested before the status, so a failed request keeps its own error instead of the
            // general serverError.
            if (error) {
                completion(nullptr, error);
                return;
            }
            // A failed status never counts as an empty catalogue.
            if (status < 200 || status > 299) {
                completion(nullptr, OLBaseAPIWebService::frameError(BaseAPIWebServiceErrorCode::serverError));
                return;
            }
            completion(catalogue && *catalogue ? firstOfferedProduct(**catalogue, *current) : nullptr, std::nullopt);
        });
}

OLServerProductPtr OLGatewayProductUpdates::firstOfferedProduct(const OLServerProducts &catalogue,
                                                                const OLServerProductVersion &currentVersion)
{
    for (const OLServerProductPtr &product : catalogue.products()) {
        // With 3.2.1 running, 3.2.1 itself is passed over, and a list of 3.3.0 then 4.0.0 gives
        // 3.3.0.
        if (product && product->isBrevanoWebAddInMac() && product->version()->isGreaterThanVersion(currentVersion))
            return product;
    }
    return nullptr;
}
