#pragma once

#include <atomic>
#include <memory>
#include <mutex>

// A replaceable shared instance: created on first use by make(), swapped atomically by
// set(). Declare one as a leaked static so nothing runs during static destruction.
template <typename T>
class OLSharedInstance {
public:
    template <typename Make>
    std::shared_ptr<T> get(Make &&make)
    {
        if (auto instance = m_slot.load())
            return instance;
        std::lock_guard lock(m_creation);
        auto instance = m_slot.load();
        if (!instance) {
            instance = make();
            m_slot.store(instance);
        }
        return instance;
    }

    std::shared_ptr<T> get()
    {
        return get([] { return std::make_shared<T>(); });
    }

    void set(std::shared_ptr<T> instance) { m_slot.store(std::move(instance)); }

private:
    std::atomic<std::shared_ptr<T>> m_slot;
    std::mutex m_creation;
};
