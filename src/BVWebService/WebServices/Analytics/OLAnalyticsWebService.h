#pragma once

#include "BVWebService/WebServices/OLBaseAPIWebService.h"

#include <QByteArray>

#include <functional>
#include <memory>

// Posts one usage-analytics document to the current region's API server. Its
// transport gives up after 2 s, so an unreachable server holds nobody up for long.
class OLAnalyticsWebService : public OLBaseAPIWebService {
public:
    static constexpr double kTimeout = 2.0;

    explicit OLAnalyticsWebService(const QString &baseServiceURL);

    // Created on first use with the current region's API server URL.
    static std::shared_ptr<OLAnalyticsWebService> sharedService();
    static void setSharedService(const std::shared_ptr<OLAnalyticsWebService> &service);

    // success is true exactly for status 200 without error. Without a current region
    // (or without its API server URL) the completion runs at once with false.
    virtual void createAnalytics(const QByteArray &jsonData, std::function<void(bool success)> completion);
};
