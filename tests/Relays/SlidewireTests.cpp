/*
 * Runs the slidewire program as a child process and checks what reaches a message port that the
 * test itself opens under the add-in's port name. The port's handler appends to a list guarded by
 * a mutex, and the tests poll copies of that list, since a message may arrive after the child has
 * ended. They also check that the program exits with 0 and prints nothing, with or without a port
 * to send to.
 */
#include "platform/OLMessagePortServer.h"
#include "platform/OLMessagePortWire.h"
#include "platform/OLRunLoopThread.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

#include <limits>
#include <mutex>
#include <vector>

namespace {

struct Received {
    qint64 messageID;
    QByteArray data;
    bool operator==(const Received &o) const { return messageID == o.messageID && data == o.data; }
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// Received.
void PrintTo(const Received &r, std::ostream *os) { *os << "{" << r.messageID << ", \"" << r.data.toStdString() << "\"}"; }

struct SlidewireRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray output; // standard output and standard error
};

SlidewireRun runSlidewire(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(BV_SLIDEWIRE_PATH), arguments);
    SlidewireRun run;
    // QProcess learns of the child's end through this thread's event loop, so the wait has to let
    // events run and not just sleep.
    run.finished = waitFor([&] { return process.state() == QProcess::NotRunning; }, 10000);
    // A crash is reported as -1, so it cannot pass for an exit code of 0.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAll();
    return run;
}

class SlidewireTest : public ::testing::Test {
protected:
    void startPort()
    {
        port = OLMessagePortServer::create(QString::fromStdString(OLMessagePortWire::addInPortName()),
                                           [this](qint64 id, const QByteArray &data) {
                                               std::lock_guard lock(mutex);
                                               received.push_back({id, data});
                                           });
        // A failed assertion only leaves this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to end the test as well.
        ASSERT_TRUE(port->start()) << port->lastError().toStdString();
    }
    std::vector<Received> inbox()
    {
        std::lock_guard lock(mutex);
        return received;
    }
    // The port goes while the mutex and the list still exist, because its handler writes to both.
    void TearDown() override { port.reset(); }

    std::mutex mutex;
    std::vector<Received> received;
    std::shared_ptr<OLMessagePortServer> port;
};

} // namespace

// What stands before the first underscore is the ID if it is a whole number that fits in 32 signed
// bits, otherwise the ID is 0: 2147483647 is kept, 2147483648 becomes 0. Later underscores belong
// to the payload, and without one the whole argument is the payload.
TEST_F(SlidewireTest, SplitsTheArgumentAtTheFirstUnderscore)
{
    ASSERT_NO_FATAL_FAILURE(startPort());
    const struct Case {
        QString argument;
        qint64 id;
        QByteArray payload;
    } cases[] = {
        {"7_", 7, ""},
        {"_abc", 0, "abc"},
        {"abc", 0, "abc"},
        {"12_a_b", 12, "a_b"},
        {"x1_abc", 0, "abc"},
        {"-3_x", -3, "x"},
        {"+4_y", 4, "y"},
        {"-_z", 0, "z"},
        {"2147483647_max", std::numeric_limits<qint32>::max(), "max"},
        {"-2147483648_min", std::numeric_limits<qint32>::min(), "min"},
        {"2147483648_wide", 0, "wide"},
        {"99999999999999999999_huge", 0, "huge"},
        {QStringLiteral("5_caf\u00E9 \u20AC &quot;q&quot;"), 5, "caf\xC3\xA9 \xE2\x82\xAC &quot;q&quot;"},
    };
    std::vector<Received> expected;
    for (const auto &c : cases) {
        const SlidewireRun run = runSlidewire({c.argument});
        ASSERT_TRUE(run.finished) << c.argument.toStdString();
        EXPECT_EQ(run.exitCode, 0) << c.argument.toStdString();
        EXPECT_TRUE(run.output.isEmpty()) << c.argument.toStdString() << ": " << run.output.toStdString();
        expected.push_back({c.id, c.payload});
        // One run at a time, so that the order of arrival is the order of the table.
        ASSERT_TRUE(waitFor([&] { return inbox().size() == expected.size(); })) << c.argument.toStdString();
    }
    EXPECT_EQ(inbox(), expected);
}

TEST_F(SlidewireTest, SendsNothingWithoutAnArgumentAndReadsOnlyTheFirst)
{
    ASSERT_NO_FATAL_FAILURE(startPort());
    for (const QStringList &arguments : {QStringList{}, QStringList{"8_first", "9_second"}, QStringList{"10_marker"}}) {
        const SlidewireRun run = runSlidewire(arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.output.isEmpty());
    }
    ASSERT_TRUE(waitFor([&] { return inbox().size() >= 2; }));
    // The extra time lets a stray message, such as one for "9_second", arrive and fail the
    // comparison. The marker sent by the last run shows that the port was still receiving.
    spinFor(100);
    EXPECT_EQ(inbox(), (std::vector<Received>{{8, "first"}, {10, "marker"}}));
}

TEST_F(SlidewireTest, EndsQuietlyWhenTheAddInApplicationIsNotRunning)
{
    for (const QString &argument : {QStringLiteral("7_hello"), QString()}) {
        const SlidewireRun run = runSlidewire({argument});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.output.isEmpty());
    }
    // A stopped port leaves no socket behind to write to either.
    ASSERT_NO_FATAL_FAILURE(startPort());
    port->stop();
    const SlidewireRun run = runSlidewire({"7_hello"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(inbox().empty());
}

namespace {
// Stopping every run-loop thread is the process's shut-down and cannot be undone, so
// this runs in a child process of its own: later tests still get working threads.
int releaseAfterShutdownScenario()
{
    std::shared_ptr<OLMessagePortServer> port =
        OLMessagePortServer::create(QString::fromStdString(OLMessagePortWire::addInPortName()), [](qint64, const QByteArray &) {});
    // Each failing step has its own exit code, from 2 to 5, so the death test's report tells which
    // one failed.
    if (!port->start())
        return 2;
    // The path is read now because the port no longer exists when the file is checked.
    const QString path = port->socketPath();
    OLRunLoopThread::stopAll();
    port.reset();
    if (QFileInfo::exists(path))
        return 3;
    const SlidewireRun run = runSlidewire({"7_after"});
    if (!run.finished)
        return 4;
    if (run.exitCode != 0)
        return 5;
    return 0;
}
} // namespace

TEST_F(SlidewireTest, PortReleasedAfterThePlatformStoppedItsThreadEndsCleanly)
{
    // The add-in application keeps its port to the end; the platform's shutdown ends
    // the port's thread first, and releasing the port afterwards must neither hang nor crash.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The "threadsafe" style starts the test program anew for the child, so it does not inherit
    // locks held by threads that a fork would not copy. _exit() skips static destructors, so the
    // exit code is the scenario's own.
    EXPECT_EXIT(_exit(releaseAfterShutdownScenario()), testing::ExitedWithCode(0), "");
}
