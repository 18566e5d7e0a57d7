#include "BVSignIn/SignIn/OLSignInPane.h"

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

OLSignInPane::Factory &factory()
{
    static auto *stored = new OLSignInPane::Factory;
    return *stored;
}

void logError(const QString &message)
{
    if (const auto &logger = OLLogger::sharedLogger())
        logger->logMessage(message, QStringLiteral("OLSignInPane"), OLLogLevel::error);
}
} // namespace

void OLSignInPane::setFactory(Factory made)
{
    std::lock_guard lock(factoryMutex());
    factory() = std::move(made);
}

QString OLSignInPane::libraryPath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void *>(&OLSignInPane::libraryPath), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath() + QStringLiteral("/libBVSignInWeb.so");
}

OLSignInPane *OLSignInPane::create(QWidget *parent)
{
    Factory made;
    {
        std::lock_guard lock(factoryMutex());
        made = factory();
    }
    if (!made) {
        // Never unloaded: its pane class and the engine stay for the rest of the run.
        QLibrary library(libraryPath());
        if (!library.load()) {
            logError(QStringLiteral("The sign-in pane could not be loaded: ") + library.errorString());
            return nullptr;
        }
        std::lock_guard lock(factoryMutex());
        made = factory();
    }
    if (!made) {
        logError(QStringLiteral("The sign-in pane's library registered no pane"));
        return nullptr;
    }
    return made(parent);
}
