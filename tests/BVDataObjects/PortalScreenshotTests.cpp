// The desktop portal's screenshot client against the portal stand-in on a session bus of
// this test program's own (a real dbus-daemon): the answers a portal gives, the file it
// names read and removed, and a bus without any portal.
#include "BVDataObjects/Other/OLDesktopPortalScreenshot.h"

#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using Failure = OLDesktopPortalScreenshot::Failure;

// One session bus for the whole program: the client's connection to the session bus is
// made once per process.
class PortalScreenshot : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Nothing on it is started on demand: the system's activation files would start the
        // desktop's own portal.
        const QString config = QDir::temp().filePath(QStringLiteral("portal-test-bus.conf"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        s_bus = new QProcess;
        s_bus->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address=1")});
        QByteArray address;
        waitFor(
            [&] {
                address += s_bus->readAllStandardOutput();
                return address.contains('\n') || s_bus->state() == QProcess::NotRunning;
            },
            10000);
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
    }
    static void TearDownTestSuite()
    {
        s_bus->kill();
        s_bus->waitForFinished(5000);
        delete s_bus;
        s_bus = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty()) << "no session bus (dbus-daemon)";
        ASSERT_TRUE(m_folder.isValid());
        // The last test's portal has left the bus.
        ASSERT_TRUE(waitFor([] { return !portalOnTheBus(); }, 10000));
    }

    static bool portalOnTheBus()
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    void startPortal(const QString &answer)
    {
        m_portal = std::make_unique<StandinProcess>(QStringLiteral(BV_PORTAL_STANDIN),
                                                    QStringList{QStringLiteral("--answer"), answer, QStringLiteral("--folder"),
                                                                m_folder.path()});
        ASSERT_TRUE(m_portal->isRunning()) << m_portal->output().toStdString();
    }

    // Waits on the main loop for the answer, which comes on the portal's thread.
    static std::optional<OLDesktopPortalScreenshot::Result> take(bool probe = false)
    {
        auto result = std::make_shared<std::optional<OLDesktopPortalScreenshot::Result>>();
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto completion = [result, done](const OLDesktopPortalScreenshot::Result &r) {
            *result = r;
            done->store(true);
        };
        if (probe)
            OLDesktopPortalScreenshot::probe(completion);
        else
            OLDesktopPortalScreenshot::take(completion);
        if (!waitFor([&] { return done->load(); }, 20000))
            return std::nullopt;
        return *result;
    }

    QStringList written() const { return QDir(m_folder.path()).entryList(QDir::Files); }

    static QProcess *s_bus;
    QTemporaryDir m_folder;
    std::unique_ptr<StandinProcess> m_portal;
};

QProcess *PortalScreenshot::s_bus = nullptr;

} // namespace

// The picture the portal wrote comes back as it was, and its file is gone.
TEST_F(PortalScreenshot, ThePortalsPictureIsReadAndItsFileRemoved)
{
    ASSERT_NO_FATAL_FAILURE(startPortal(QStringLiteral("picture")));
    for (int round = 0; round < 2; ++round) {
        const auto result = take();
        ASSERT_TRUE(result.has_value()) << "no answer";
        EXPECT_EQ(result->failure, Failure::none) << result->detail.toStdString();
        ASSERT_TRUE(result->image.has_value());
        EXPECT_EQ(result->image->size(), QSize(64, 36));
        EXPECT_EQ(result->image->pixel(5, 5), qRgb(255, 0, 0));
        EXPECT_EQ(result->image->pixel(60, 30), qRgb(0, 0, 255));
        EXPECT_TRUE(written().isEmpty()) << written().join(' ').toStdString();
    }
    const auto probe = take(true);
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->failure, Failure::none) << probe->detail.toStdString();
}

// Each way a portal says no, or answers with what is not a local picture, is a failure of
// its kind, never a picture; a file that is not a picture is removed all the same.
TEST_F(PortalScreenshot, RefusalsAndBadAnswersAreFailuresOfTheirKind)
{
    const struct {
        const char *answer;
        Failure failure;
    } cases[] = {
        {"refuse", Failure::refused}, {"deny", Failure::refused},   {"fail", Failure::failed},
        {"garbage", Failure::failed}, {"remote", Failure::failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_NO_FATAL_FAILURE(startPortal(QString::fromLatin1(c.answer)));
        const auto result = take();
        ASSERT_TRUE(result.has_value()) << "no answer";
        EXPECT_EQ(result->failure, c.failure) << result->detail.toStdString();
        EXPECT_FALSE(result->image.has_value());
        EXPECT_FALSE(result->detail.isEmpty());
        EXPECT_TRUE(written().isEmpty()) << written().join(' ').toStdString();
        // The portal is there all the same.
        const auto probe = take(true);
        ASSERT_TRUE(probe.has_value());
        EXPECT_EQ(probe->failure, Failure::none) << probe->detail.toStdString();
        m_portal.reset();
        // Gone from the bus before the next one takes the name.
        ASSERT_TRUE(waitFor([] { return !portalOnTheBus(); }, 10000));
    }
}

// A bus without a portal: unavailable, for the probe and for a screenshot.
TEST_F(PortalScreenshot, WithoutAPortalItIsUnavailable)
{
    for (const bool probe : {true, false}) {
        const auto result = take(probe);
        ASSERT_TRUE(result.has_value()) << "no answer";
        EXPECT_EQ(result->failure, Failure::unavailable) << result->detail.toStdString();
        EXPECT_FALSE(result->image.has_value());
    }
}
