// What a streamed body costs in memory, whatever the peer sends: measured from /proc of a
// child process that makes the request through the network layer.

#include "platform/OLNetwork.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <optional>

#ifdef BV_FETCH_PROGRAM

namespace {

// A field of /proc/<pid>/status in bytes ("VmRSS", "VmHWM").
std::optional<qint64> statusBytes(qint64 pid, const QByteArray &field)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return std::nullopt;
}

} // namespace

TEST(NetworkMemory, AnEndlessBodyIsRefusedWithinItsLimitPlusAFewMegabytes)
{
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer keeps one shadow byte for every eight the body touches.
    constexpr qint64 slack = (qint64(16) << 20) + OLHttpRequest::kDefaultMaxBodyBytes / 8;
#else
    constexpr qint64 slack = qint64(16) << 20;
#endif
    LoopbackHttpServer server([](const LoopbackHttpServer::Request &) {
        LoopbackHttpServer::Response response;
        response.endless = true;
        response.body = QByteArray(256 * 1024, 'e');
        return response;
    });
    const struct {
        const char *name;
        bool toFile;
        qint64 limit; // 0: the default of the kind
        qint64 allowedGrowth;
    } cases[] = {
        {"in memory", false, 0, OLHttpRequest::kDefaultMaxBodyBytes + slack},
        {"to a file", true, qint64(256) << 20, slack},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = c.toFile ? testRoot() + QStringLiteral("/endless.bin") : QString();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Under AddressSanitizer freed blocks wait in a quarantine that would count as held.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS"))
                               + QStringLiteral(":quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_leaks=0"));
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(BV_FETCH_PROGRAM), {server.url(QStringLiteral("/endless")), file, QString::number(c.limit)});
        QByteArray output;
        // Until the output after the last match holds text.
        qsizetype from = 0;
        auto readUntil = [&](const QByteArray &text, int timeoutMs) {
            return waitFor(
                [&] {
                    output += child.readAllStandardOutput();
                    const qsizetype at = output.indexOf(text, from);
                    if (at >= 0)
                        from = at + text.size();
                    return at >= 0;
                },
                timeoutMs);
        };
        ASSERT_TRUE(readUntil("READY", 10000)) << child.readAllStandardError().toStdString();
        const auto before = statusBytes(child.processId(), "VmRSS");
        ASSERT_TRUE(before);
        child.write("go\n");
        ASSERT_TRUE(readUntil("DONE", 60000) && readUntil("\n", 5000)) << output.toStdString();
        const auto peak = statusBytes(child.processId(), "VmHWM");
        child.closeWriteChannel();
        EXPECT_TRUE(child.waitForFinished(10000));
        ASSERT_TRUE(peak);

        const QList<QByteArray> done = output.mid(output.indexOf("DONE")).trimmed().split(' ');
        ASSERT_EQ(done.size(), 4) << output.toStdString();
        EXPECT_EQ(done[1].toInt(), int(OLNetworkError::DataLengthExceedsMaximum));
        EXPECT_EQ(done[2].toLongLong(), 0); // no part of a refused body is handed on
        const qint64 limit = c.limit > 0 ? c.limit : OLHttpRequest::kDefaultMaxBodyBytes;
        if (c.toFile) {
            EXPECT_LE(done[3].toLongLong(), limit);
            EXPECT_LE(QFileInfo(file).size(), limit);
            QFile::remove(file);
        }
        const qint64 growth = *peak - *before;
        EXPECT_LE(growth, c.allowedGrowth) << "the peak was " << (growth >> 20) << " MiB over the start";
        std::printf("%s: peak %lld MiB over the start\n", c.name, static_cast<long long>(growth >> 20));
    }
}

#endif
