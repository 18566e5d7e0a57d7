// What a streamed body costs in memory, whatever the peer sends: measured from /proc of a
// child process that makes the request through the network layer.

#include "platform/OLNetwork.h"
#include "support/LoopbackHttpServer.h"
#include "support/MeasuredChild.h"
#include "support/TestSupport.h"
#include "support/TlsIdentity.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef BV_FETCH_PROGRAM

TEST(NetworkMemory, AnEndlessBodyIsRefusedWithinItsLimitPlusAFewMegabytes)
{
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer keeps one shadow byte for every eight the body touches.
    constexpr qint64 slack = (qint64(16) << 20) + OLHttpRequest::kDefaultMaxBodyBytes / 8;
#else
    constexpr qint64 slack = qint64(16) << 20;
#endif
    const auto endless = [](const LoopbackHttpServer::Request &) {
        LoopbackHttpServer::Response response;
        response.endless = true;
        response.body = QByteArray(256 * 1024, 'e');
        return response;
    };
    LoopbackHttpServer server(endless);
    // Over TLS the peer may offer HTTP/2, whose flow control would let it send past any
    // read buffer: the request stays on HTTP/1.1.
    const TlsIdentity identity = TlsIdentity::make();
    LoopbackHttpServer tlsServer(endless, {identity.certificatePem, identity.keyPem, {"h2", "http/1.1"}});
    const QString certificateFile = testRoot() + QStringLiteral("/loopback certificate.pem");
    {
        QFile file(certificateFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(identity.certificatePem) == identity.certificatePem.size());
    }
    const struct {
        const char *name;
        bool overTls;
        bool toFile;
        qint64 limit; // 0: the default of the kind
        qint64 allowedGrowth;
    } cases[] = {
        {"in memory", false, false, 0, OLHttpRequest::kDefaultMaxBodyBytes + slack},
        {"to a file", false, true, qint64(256) << 20, slack},
        {"in memory, over TLS offering HTTP/2", true, false, 0, OLHttpRequest::kDefaultMaxBodyBytes + slack},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = c.toFile ? testRoot() + QStringLiteral("/endless.bin") : QString();
        const QString url = (c.overTls ? tlsServer : server).url(QStringLiteral("/endless"));
        MeasuredChild child(QStringLiteral(BV_FETCH_PROGRAM),
                            {url, file, QString::number(c.limit), c.overTls ? certificateFile : QString()});
        ASSERT_TRUE(child.waitUntilReady()) << child.output().toStdString();
        qint64 largestFile = 0;
        ASSERT_TRUE(child.run(60000, [&] { largestFile = std::max(largestFile, QFileInfo(file).size()); }))
            << child.output().toStdString();

        const QList<QByteArray> done = child.doneFields();
        ASSERT_EQ(done.size(), 3) << child.output().toStdString();
        EXPECT_EQ(done[0].toInt(), int(OLNetworkError::DataLengthExceedsMaximum));
        EXPECT_EQ(done[1].toLongLong(), 0); // no part of a refused body is handed on
        const qint64 limit = c.limit > 0 ? c.limit : OLHttpRequest::kDefaultMaxBodyBytes;
        if (c.toFile) {
            EXPECT_EQ(done[2].toLongLong(), 0);
            EXPECT_LE(largestFile, limit);
            EXPECT_FALSE(QFileInfo::exists(file)) << "a refused download leaves no partial file";
        }
        const qint64 growth = child.growth().value_or(0);
        EXPECT_LE(growth, c.allowedGrowth) << "the peak was " << (growth >> 20) << " MiB over the start";
        if (c.overTls) {
            const QList<QByteArray> protocols = tlsServer.negotiatedProtocols();
            EXPECT_EQ(protocols.size(), 1);
            EXPECT_FALSE(protocols.contains("h2")) << "HTTP/2 was negotiated";
        }
        std::printf("%s: peak %lld MiB over the start\n", c.name, static_cast<long long>(growth >> 20));
    }
}

#endif
