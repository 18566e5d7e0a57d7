/*
 * Maps a storyboard name and an identifier to a factory in one process-wide table, and builds a
 * controller through it on request.
 */
#include "BVUI/UI/Windows/OLStoryboard.h"

#include <QHash>
#include <QPair>

#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    QHash<QPair<QString, QString>, OLStoryboard::Factory> factories;
};

Registry &registry()
{
    // Created at first use, so registering during static initialisation works in whatever order
    // that runs.
    static auto *instance = new Registry;
    return *instance;
}

} // namespace

bool OLStoryboard::registerController(const QString &storyboard, const QString &identifier, Factory factory)
{
    auto &r = registry();
    std::lock_guard lock(r.mutex);
    r.factories.emplace(qMakePair(storyboard, identifier), std::move(factory)); // replaces, like insert
    return true;
}

std::unique_ptr<QObject> OLStoryboard::instantiateController(const QString &identifier) const
{
    Factory factory;
    {
        auto &r = registry();
        std::lock_guard lock(r.mutex);
        // Copied out so that the factory runs without the lock and may use the registry itself. An
        // unknown pair gives an empty factory, hence a null controller.
        factory = r.factories.value(qMakePair(m_name, identifier));
    }
    return factory ? factory() : nullptr;
}
