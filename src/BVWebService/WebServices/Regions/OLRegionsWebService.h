#pragma once

#include "BVWebService/WebServices/OLBaseAPIWebService.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"

#include <QList>

#include <functional>
#include <memory>
#include <mutex>

// Fetches the list of hosting regions. The shared instance always talks to the
// production regions endpoint; setting the current region never re-points it.
class OLRegionsWebService : public OLBaseAPIWebService {
public:
    explicit OLRegionsWebService(const QString &baseServiceURL);

    static std::shared_ptr<OLRegionsWebService> sharedInstance();
    static void setSharedInstance(const std::shared_ptr<OLRegionsWebService> &instance);

    // Whether the last fetch that had a completion ended with status 200 and no error.
    virtual bool loadedRegions() const;
    virtual void setLoadedRegions(bool loaded);
    // The list stored by the last completed loadRegions (empty after a failed one).
    virtual QList<OLRegionPtr> regions() const;
    virtual void setRegions(const QList<OLRegionPtr> &regions);

    // Stores the list in regions(), then calls the completion.
    virtual void loadRegions(std::function<void()> completion);
    // The list, empty on any failure; without a completion nothing is recorded.
    virtual void getRegions(std::function<void(const QList<OLRegionPtr> &regions)> completion);

private:
    // Shared with the completions, which may outlive a client made for one fetch.
    struct State {
        std::mutex mutex;
        bool loadedRegions = false;
        QList<OLRegionPtr> regions;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
