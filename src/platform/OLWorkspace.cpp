#include "platform/OLWorkspace.h"

#include "platform/OLQueue.h"

#include <QDesktopServices>

#include <mutex>

namespace {
std::mutex g_mutex;
OLWorkspace::UrlOpener &opener()
{
    static auto *o = new OLWorkspace::UrlOpener;
    return *o;
}
bool defaultOpen(const QUrl &url) { return QDesktopServices::openUrl(url); }
} // namespace

bool OLWorkspace::openUrl(const QUrl &url)
{
    UrlOpener open;
    {
        std::lock_guard lock(g_mutex);
        open = opener() ? opener() : UrlOpener(defaultOpen);
    }
    if (OLQueue::isMainThread())
        return open(url);
    OLQueue::main()->async([open, url] { open(url); });
    return true;
}

OLWorkspace::UrlOpener OLWorkspace::setUrlOpener(UrlOpener newOpener)
{
    std::lock_guard lock(g_mutex);
    UrlOpener previous = opener();
    opener() = std::move(newOpener);
    return previous;
}
