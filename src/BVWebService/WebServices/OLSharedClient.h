#pragma once

#include "BVWebService/WebServices/Regions/OLServerURLs.h"

#include <functional>
#include <memory>
#include <mutex>

// The settable shared instance of a hosted-service client, created on first use.
// Creation takes the region lock first, so a client made during a region change
// reads the new region, and one made on another thread waits for the change.
template <typename T>
class OLSharedClient {
public:
    explicit OLSharedClient(std::function<std::shared_ptr<T>()> make) : m_make(std::move(make)) {}

    std::shared_ptr<T> get()
    {
        auto regionLock = OLServerURLs::regionLock();
        std::lock_guard lock(m_mutex);
        if (!m_instance)
            m_instance = m_make();
        return m_instance;
    }

    void set(const std::shared_ptr<T> &instance)
    {
        std::lock_guard lock(m_mutex);
        m_instance = instance;
    }

private:
    std::function<std::shared_ptr<T>()> m_make;
    std::mutex m_mutex;
    std::shared_ptr<T> m_instance;
};
