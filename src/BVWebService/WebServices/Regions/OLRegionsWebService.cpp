/*
 * Fetches the hosting regions and keeps the last result for later readers. loadRegions calls
 * getRegions and stores its list; getRegions sends the request and records in loadedRegions
 * whether it succeeded. Both callbacks hold a copy of m_state instead of this, so they do not
 * touch the service object itself. One mutex guards that state and another the shared instance.
 */
#include "BVWebService/WebServices/Regions/OLRegionsWebService.h"

#include "BVWebService/WebServices/Regions/OLRegionsResponse.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"

namespace {
std::mutex g_sharedMutex;

std::shared_ptr<OLRegionsWebService> &sharedSlot()
{
    // Allocated once and never deleted, so the slot stays usable during static destruction at
    // exit.
    static auto *slot = new std::shared_ptr<OLRegionsWebService>;
    return *slot;
}
} // namespace

OLRegionsWebService::OLRegionsWebService(const QString &baseServiceURL) : OLBaseAPIWebService(baseServiceURL) {}

std::shared_ptr<OLRegionsWebService> OLRegionsWebService::sharedInstance()
{
    std::lock_guard lock(g_sharedMutex);
    // After setSharedInstance(nullptr) the next call makes a new client with the region server URL
    // of that moment.
    if (!sharedSlot())
        sharedSlot() = std::make_shared<OLRegionsWebService>(OLServerURLs::regionServerURL());
    return sharedSlot();
}

void OLRegionsWebService::setSharedInstance(const std::shared_ptr<OLRegionsWebService> &instance)
{
    std::lock_guard lock(g_sharedMutex);
    sharedSlot() = instance;
}

bool OLRegionsWebService::loadedRegions() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->loadedRegions;
}

void OLRegionsWebService::setLoadedRegions(bool loaded)
{
    std::lock_guard lock(m_state->mutex);
    m_state->loadedRegions = loaded;
}

QList<OLRegionPtr> OLRegionsWebService::regions() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->regions;
}

void OLRegionsWebService::setRegions(const QList<OLRegionPtr> &regions)
{
    std::lock_guard lock(m_state->mutex);
    m_state->regions = regions;
}

void OLRegionsWebService::getRegions(std::function<void(const QList<OLRegionPtr> &)> completion)
{
    Completion<OLRegionsResponse> step;
    // Without a completion no step is made, so loadedRegions keeps its old value.
    if (completion) {
        auto state = m_state;
        step = [state, completion = std::move(completion)](int status, const std::optional<OLRegionsResponse> &reply,
                                                           const std::optional<OLError> &error) {
            {
                // The lock ends before completion runs, since std::mutex is not recursive and the
                // completion may call regions().
                std::lock_guard lock(state->mutex);
                state->loadedRegions = !error && status == kHTTPStatusSuccess;
            }
            completion(reply ? reply->regions : QList<OLRegionPtr>());
        };
    }
    performRequest<OLRegionsResponse>(QStringLiteral("region"), QStringLiteral("05"), QStringLiteral("GET"), std::nullopt,
                                      std::nullopt, step);
}

void OLRegionsWebService::loadRegions(std::function<void()> completion)
{
    auto state = m_state;
    getRegions([state, completion = std::move(completion)](const QList<OLRegionPtr> &regions) {
        {
            std::lock_guard lock(state->mutex);
            // A request that failed arrives as an empty list and replaces the stored one;
            // loadedRegions tells the cases apart.
            state->regions = regions;
        }
        if (completion)
            completion();
    });
}
