/*
 * Sets the web engine's sandbox variables from the user id while the QCoreApplication is being
 * constructed. prepare() does this once and keeps the answer that sandboxDisabled() returns;
 * configure() rewrites the environment on each call.
 */
#include "BVUI/UI/Web/OLWebEngineEnvironment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>

#include <unistd.h>

namespace {
bool g_prepared = false;
bool g_disabled = false;

void prepareAtStart() { OLWebEngineEnvironment::prepare(); }
} // namespace

Q_COREAPP_STARTUP_FUNCTION(prepareAtStart)

namespace OLWebEngineEnvironment {

bool configure(bool superuser)
{
    if (superuser) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        return true;
    }
    // An inherited switch must not turn the sandbox off for an ordinary user.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("no-sandbox")) {
        // Splitting at single spaces gives empty pieces where spaces are doubled, so those are
        // dropped too: "--no-sandbox  --disable-gpu" becomes "--disable-gpu".
        QList<QByteArray> kept;
        for (const QByteArray &flag : flags.split(' '))
            if (!flag.isEmpty() && flag != "--no-sandbox" && flag != "--no-zygote-sandbox")
                kept << flag;
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", kept.join(' '));
    }
    return false;
}

void prepare()
{
    if (g_prepared)
        return;
    g_prepared = true;
    // The effective id counts, not the id of the user who started the program.
    g_disabled = configure(geteuid() == 0);
}

bool sandboxDisabled() { return g_disabled; }

} // namespace OLWebEngineEnvironment
