#include "OtherWindowControllers/OLQuickStartGuidePage.h"

#include "BVDataObjects/Logger/OLLogger.h"

#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>
#include <mutex>

namespace {
std::mutex &factoryMutex()
{
    static auto *mutex = new std::mutex;
    return *mutex;
}

OLQuickStartGuidePage::Factory &factory()
{
    static auto *stored = new OLQuickStartGuidePage::Factory;
    return *stored;
}

void logError(const QString &message)
{
    if (const auto &logger = OLLogger::sharedLogger())
        logger->logMessage(message, QStringLiteral("OLQuickStartGuidePage"), OLLogLevel::error);
}
} // namespace

void OLQuickStartGuidePage::setFactory(Factory made)
{
    std::lock_guard lock(factoryMutex());
    factory() = std::move(made);
}

QString OLQuickStartGuidePage::libraryPath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void *>(&OLQuickStartGuidePage::libraryPath), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath()
           + QStringLiteral("/libBrevanoWebForPowerPointVideo.so");
}

OLQuickStartGuidePage *OLQuickStartGuidePage::create(const std::optional<OLQuickStartGuideItem> &item)
{
    Factory made;
    {
        std::lock_guard lock(factoryMutex());
        made = factory();
    }
    if (!made) {
        // Never unloaded: its page class and the media back end stay for the rest of the run.
        QLibrary library(libraryPath());
        if (!library.load()) {
            logError(QStringLiteral("The quick-start video page could not be loaded: ") + library.errorString());
            return nullptr;
        }
        std::lock_guard lock(factoryMutex());
        made = factory();
    }
    if (!made) {
        logError(QStringLiteral("The quick-start video page's library registered no page"));
        return nullptr;
    }
    return made(item);
}
