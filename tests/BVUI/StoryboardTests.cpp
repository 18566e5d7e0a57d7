/*
 * Checks that controllers are built from factories registered under a storyboard name and an
 * identifier, and that the web engine's environment variables follow the sandbox setting. The
 * registry is static, so a storyboard object built earlier sees later registrations. The sandbox
 * test reads what start-up left behind before it calls configure, which overwrites it for the
 * whole process.
 */
#include "BVUI/UI/Web/OLWebEngineEnvironment.h"
#include "BVUI/UI/Windows/OLStoryboard.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <unistd.h>

TEST(StoryboardTest, InstantiatesRegisteredControllersByName)
{
    int made = 0;
    // The factory holds a reference to a local counter, so it must be replaced before this test
    // returns.
    OLStoryboard::registerController(QStringLiteral("Probe"), QStringLiteral("timer"), [&made] {
        ++made;
        return std::unique_ptr<QObject>(new QTimer);
    });
    OLStoryboard::registerInitialController(QStringLiteral("Probe"), [] { return std::make_unique<QObject>(); });
    const OLStoryboard probe(QStringLiteral("Probe"));

    EXPECT_TRUE(probe.instantiateController<QTimer>(QStringLiteral("timer")));
    EXPECT_TRUE(probe.instantiateController(QStringLiteral("timer")));
    // The typed and the untyped call each ran the factory: nothing is cached.
    EXPECT_EQ(made, 2);
    // A controller of another type, an unknown identifier or storyboard: nothing.
    EXPECT_FALSE(probe.instantiateInitialController<QTimer>());
    // The initial controller is a plain QObject, so the untyped call succeeds where the QTimer one
    // gave nothing.
    EXPECT_TRUE(probe.instantiateInitialController());
    EXPECT_FALSE(probe.instantiateController(QStringLiteral("Timer")));
    EXPECT_FALSE(OLStoryboard(QStringLiteral("probe")).instantiateController(QStringLiteral("timer")));

    // A later registration replaces the earlier one.
    OLStoryboard::registerController(QStringLiteral("Probe"), QStringLiteral("timer"), [] { return std::unique_ptr<QObject>(); });
    EXPECT_FALSE(probe.instantiateController(QStringLiteral("timer")));
    EXPECT_EQ(made, 2);
}

TEST(WebEngineEnvironmentTest, SandboxIsOffOnlyForTheSuperuser)
{
    // Done at the application's start already.
    EXPECT_EQ(OLWebEngineEnvironment::sandboxDisabled(), geteuid() == 0);
    EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), geteuid() == 0 ? QByteArray("1") : QByteArray());

    // Turning the sandbox on strips --no-sandbox and keeps the unrelated flag.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    EXPECT_FALSE(OLWebEngineEnvironment::configure(false));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), QByteArray("--disable-gpu"));

    EXPECT_TRUE(OLWebEngineEnvironment::configure(true));
    EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray("1"));
}
