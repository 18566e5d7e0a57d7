#include "LoopbackConnection.h"

#include "PowerPointSetup/OLPowerPointSocketMessageDataParser.h"
#include "PowerPointSetup/OLPowerPointSocketServer.h"
#include "platform/OLClock.h"

#include "support/RecordingLogger.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Received {
    qint64 messageID;
    QString payload;
    bool operator==(const Received &) const = default;
};

void PrintTo(const Received &r, std::ostream *os) { *os << "{" << r.messageID << ", \"" << r.payload.toStdString() << "\"}"; }

class RecordingDelegate : public OLPowerPointSocketServerDelegate {
public:
    void didReceiveMessage(qint64 messageID, const QString &messageString) override
    {
        std::lock_guard lock(m_mutex);
        m_received.push_back({messageID, messageString});
    }
    std::vector<Received> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_received.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Received> m_received;
};

QByteArray frame(const QByteArray &text) { return '\x02' + text + '\x03'; }

class SocketServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A slow machine must not reach the idle time-out in tests that are not about it.
        OLClock::setScale(20.0);
        server->setLogger(logger);
        server->setDelegate(delegate);
        ASSERT_TRUE(server->startServer(0));
        port = server->listeningPort();
        ASSERT_NE(port, 0);
        logger->clear();
    }
    void TearDown() override
    {
        server->stopServer();
        server.reset();
        OLClock::setScale(1.0);
    }
    bool deliveredExactly(const std::vector<Received> &expected)
    {
        return waitFor([&] { return delegate->received().size() >= expected.size(); }, 10000) && delegate->received() == expected;
    }

    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    OLPowerPointSocketServerPtr server = OLPowerPointSocketServer::create();
    quint16 port = 0;
};

} // namespace

TEST_F(SocketServer, ChunkingsGiveTheirDeliveriesAndCloseAfterTheFirstCompletedFrame)
{
    struct Step {
        QByteArray chunk;
        std::vector<Received> delivered; // everything delivered on the connection so far
        bool closed;
    };
    const struct Case {
        const char *name;
        std::vector<Step> steps;
    } cases[] = {
        {"two frames in one read", {{frame("1_a") + frame("2_b"), {{1, "a"}, {2, "b"}}, true}}},
        {"a split frame", {{"\x02" "3_hel", {}, false}, {"lo\x03", {{3, "hello"}}, true}}},
        {"a frame and the start of another", {{frame("1_a") + "\x02" "2_b", {{1, "a"}}, true}}},
        {"a trailing opener", {{frame("1_a") + "\x02", {{1, "a"}}, true}}},
        {"an empty frame", {{"\x02\x03", {}, false}, {frame("5_x"), {{5, "x"}}, true}}},
        {"no underscore", {{frame("hello"), {{-1, "hello"}}, true}}},
        {"an ID and nothing after it", {{frame("7_"), {{7, ""}}, true}}},
        {"an ID that is no number", {{frame("x1_abc_d") + frame("+4_e") + frame("99999999999999999999_f"),
                                      {{-1, "abc_d"}, {4, "e"}, {-1, "f"}}, true}}},
        {"bytes before the opener", {{"junk" + frame("4_x"), {{4, "x"}}, true}}},
        {"a frame without its opener", {{"4_x\x03", {}, false}, {frame("8_y"), {{8, "y"}}, true}}},
        {"other bytes, then part of a frame", {{"xx\x02" "6_pa", {}, false}, {"rt\x03", {{6, "part"}}, true}}},
        {"an opener inside a frame", {{"\x02" "1_lost" + frame("2_kept"), {{2, "kept"}}, true}}},
        {"a frame that is not UTF-8", {{frame("1_\xff\xfe") + frame("2_ok"), {{2, "ok"}}, true}}},
        {"a character split over two reads", {{"\x02" "9_caf\xc3", {}, false}, {"\xa9\x03", {{9, "caf\u00e9"}}, true}}},
        {"&quot; over TCP", {{frame("3_say &quot;hi&quot;"), {{3, "say &quot;hi&quot;"}}, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delegate->clear();
        LoopbackConnection connection(port);
        ASSERT_TRUE(connection.isConnected());
        for (const Step &step : c.steps) {
            ASSERT_TRUE(connection.send(step.chunk));
            if (step.closed) {
                EXPECT_TRUE(waitFor([&] { return connection.closedByPeer(); }, 10000));
                EXPECT_TRUE(deliveredExactly(step.delivered)) << testing::PrintToString(delegate->received());
            } else {
                spinFor(100);
                EXPECT_FALSE(connection.closedByPeer());
                EXPECT_EQ(delegate->received(), step.delivered);
            }
        }
        // Once the peer has closed too, the connection leaves the table.
        connection.close();
        EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 0; }, 10000));
    }
    EXPECT_TRUE(logger->lines().isEmpty()) << logger->texts().join('\n').toStdString();
}

TEST_F(SocketServer, AnUnfinishedFrameBeyondOneMebibyteClosesTheConnection)
{
    const qsizetype limit = OLPowerPointSocketMessageDataParser::kMaximumBufferSize;
    {
        // A frame whose text is exactly at the bound still arrives whole.
        LoopbackConnection connection(port);
        ASSERT_TRUE(connection.send(frame("2_" + QByteArray(limit - 2, 'a'))));
        ASSERT_TRUE(waitFor([&] { return delegate->received().size() == 1; }, 10000));
        EXPECT_EQ(delegate->received().front().payload.size(), limit - 2);
        EXPECT_TRUE(waitFor([&] { return connection.closedByPeer(); }, 10000));
    }
    delegate->clear();
    LoopbackConnection connection(port);
    // Sent in pieces, as a peer that never ends its frame would.
    ASSERT_TRUE(connection.send("\x02" "2_"));
    for (int i = 0; i < 4; ++i)
        connection.send(QByteArray(limit / 4, 'b'));
    EXPECT_TRUE(waitFor([&] { return connection.closedByPeer(); }, 10000));
    connection.close();
    spinFor(50);
    EXPECT_TRUE(delegate->received().empty());
    EXPECT_EQ(logger->texts(), QStringList{"OLPowerPointSocketServer: Closing connection, unfinished frame longer than "
                                           "1048576 bytes"});
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 0; }, 10000));
}

// Bytes that trickle in do not buy time: a connection that has not completed a frame
// within the message time-out of being served is closed, whether it went silent or not.
TEST_F(SocketServer, AConnectionWithoutAWholeMessageWithinTheTimeOutIsClosedHoweverItTrickles)
{
    // The clock is moved by hand, but the real time the steps take counts towards the
    // deadline too: at the scale of SetUp that margin is 20 s (the 1 s it is at scale 1
    // can pass on a loaded machine before the check).
    const double timeout = OLClock::scaled(OLPowerPointSocketServer::kMessageTimeout);
    const double second = OLClock::scaled(1.0);
    for (const bool trickles : {false, true}) {
        SCOPED_TRACE(trickles ? "trickling" : "silent");
        logger->clear();
        LoopbackConnection connection(port);
        ASSERT_TRUE(waitFor([&] { return server->connectionCount() == 1; }, 10000));
        OLClock::advance(timeout - second);
        if (trickles) {
            ASSERT_TRUE(connection.send("\x02" "1_par"));
            spinFor(200);
        }
        spinFor(100);
        EXPECT_FALSE(connection.closedByPeer());
        // Past the deadline, though the last bytes came far less than a time-out ago.
        OLClock::advance(1.5 * second);
        EXPECT_TRUE(waitFor([&] { return connection.closedByPeer(); }, 10000));
        connection.close();
        EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 0; }, 10000));
        EXPECT_EQ(logger->texts(), QStringList{"OLPowerPointSocketServer: Closing connection, no whole message within 5 s"});
        EXPECT_TRUE(delegate->received().empty());
    }
}

// A message whose handler runs longer than the time-out (a slide refresh) is not cut off:
// the time-out counts only while bytes are awaited.
TEST_F(SocketServer, AHandlerLongerThanTheTimeOutKeepsItsConnection)
{
    // The time-out is 0.25 s of real time here; the handler takes twice that.
    OLClock::setScale(0.05);
    class SlowDelegate : public RecordingDelegate {
    public:
        void didReceiveMessage(qint64 messageID, const QString &messageString) override
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(500)); // a worker of the server's queue
            RecordingDelegate::didReceiveMessage(messageID, messageString);
        }
    };
    auto slow = std::make_shared<SlowDelegate>();
    server->setDelegate(slow);
    LoopbackConnection connection(port);
    ASSERT_TRUE(connection.send(frame("3_refresh")));
    ASSERT_TRUE(waitFor([&] { return slow->received().size() == 1; }, 10000));
    EXPECT_TRUE(waitFor([&] { return connection.closedByPeer(); }, 10000));
    connection.close();
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 0; }, 10000));
    EXPECT_EQ(slow->received(), (std::vector<Received>{{3, "refresh"}}));
    EXPECT_TRUE(logger->lines().isEmpty()) << logger->texts().join('\n').toStdString();
}

// A local process that fills every place and every waiting slot with connections that
// trickle a byte now and then, and opens a new one whenever one is closed, cannot hold
// the add-in's end-polling message back: it is delivered while the crowd still pushes.
TEST_F(SocketServer, ACrowdOfTricklingConnectionsCannotHoldTheAddInsMessageBack)
{
    // The product's marks: the crowd trickles far faster than the message time-out.
    OLClock::setScale(1.0);
    const int crowdSize = OLPowerPointSocketServer::kMaximumConnections + OLPowerPointSocketServer::kMaximumWaitingConnections;
    std::vector<std::unique_ptr<LoopbackConnection>> crowd;
    auto joinCrowd = [&] {
        auto connection = std::make_unique<LoopbackConnection>(port);
        connection->send("\x02" "21_", 0);
        crowd.push_back(std::move(connection));
    };
    for (int i = 0; i < crowdSize; ++i)
        joinCrowd();
    ASSERT_TRUE(waitFor([&] { return server->connectionCount() == OLPowerPointSocketServer::kMaximumConnections; }, 10000));

    QElapsedTimer sinceSent;
    sinceSent.start();
    LoopbackConnection addIn(port);
    ASSERT_TRUE(addIn.isConnected());
    ASSERT_TRUE(addIn.send(frame("21_")));
    int reopened = 0;
    const bool delivered = waitFor(
        [&] {
            for (auto &connection : crowd) {
                if (connection->closedByPeer()) {
                    connection = std::make_unique<LoopbackConnection>(port);
                    connection->send("\x02" "21_", 0);
                    ++reopened;
                } else {
                    connection->send("x", 0);
                }
            }
            return !delegate->received().empty();
        },
        20000);
    QMap<QString, int> lines;
    for (const QString &line : logger->texts())
        ++lines[line];
    QStringList counted;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        counted << QStringLiteral("%1 x %2").arg(it.value()).arg(it.key());
    EXPECT_TRUE(delivered) << "the crowd reopened " << reopened << " connections; " << counted.join("; ").toStdString();
    std::printf("delivered %lld ms after it was sent, the crowd reopening %d connections meanwhile\n",
                static_cast<long long>(sinceSent.elapsed()), reopened);
    EXPECT_EQ(delegate->received(), (std::vector<Received>{{21, ""}}));
    crowd.clear();
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 0 && server->waitingConnectionCount() == 0; }, 20000));
    // The network thread has worked through the crowd once the listener's close, queued
    // behind it, has taken effect.
    server->stopServer();
    EXPECT_TRUE(waitFor([&] { return !LoopbackConnection(port).isConnected(); }, 20000));
}

TEST_F(SocketServer, ConnectionsBeyondTheCapAreHeldBackUnreadAndServedWhenPlacesFree)
{
    const int served = OLPowerPointSocketServer::kMaximumConnections;
    const int heldBack = 100;
    std::vector<std::unique_ptr<LoopbackConnection>> open;
    for (int i = 0; i < served; ++i) {
        open.push_back(std::make_unique<LoopbackConnection>(port));
        ASSERT_TRUE(open.back()->isConnected());
        // Each holds part of a frame of its own.
        ASSERT_TRUE(open.back()->send("\x02" + QByteArray::number(i) + "_p"));
    }
    ASSERT_TRUE(waitFor([&] { return server->connectionCount() == served; }, 10000));
    for (int i = served; i < served + heldBack; ++i) {
        open.push_back(std::make_unique<LoopbackConnection>(port));
        ASSERT_TRUE(open.back()->isConnected());
        ASSERT_TRUE(open.back()->send(frame(QByteArray::number(i) + "_w" + QByteArray::number(i))));
    }
    spinFor(200);
    EXPECT_EQ(server->connectionCount(), served);
    EXPECT_TRUE(delegate->received().empty()); // none is read while all places are taken
    for (auto &connection : open)
        EXPECT_FALSE(connection->closedByPeer()); // and none is refused

    // Finished in reverse order: the parts never mix, and each close lets another in.
    for (int i = served - 1; i >= 0; --i)
        ASSERT_TRUE(open[size_t(i)]->send(QByteArray::number(i) + "\x03"));
    // A place is free once both ends have closed, as the add-in's library closes after its frame.
    ASSERT_TRUE(waitFor(
        [&] {
            for (auto &connection : open)
                if (connection->closedByPeer())
                    connection->close();
            return delegate->received().size() == open.size();
        },
        20000))
        << delegate->received().size();
    auto received = delegate->received();
    std::sort(received.begin(), received.end(), [](const Received &a, const Received &b) { return a.messageID < b.messageID; });
    for (int i = 0; i < int(received.size()); ++i)
        EXPECT_EQ(received[size_t(i)], (Received{i, (i < served ? "p" : "w") + QString::number(i)}));
    open.clear();
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 0 && server->waitingConnectionCount() == 0; }, 10000));
    EXPECT_TRUE(logger->lines().isEmpty()) << logger->texts().join('\n').toStdString();
}

TEST_F(SocketServer, RestartingStopsFirstAndKeepsOpenConnections)
{
    LoopbackConnection early(port);
    ASSERT_TRUE(early.send("\x02" "1_ear"));
    ASSERT_TRUE(waitFor([&] { return server->connectionCount() == 1; }, 10000));

    ASSERT_TRUE(server->startServer(0));
    EXPECT_EQ(logger->texts(), (QStringList{"BVPowerPointSocketServer: Stopping Server",
                                            "OLPowerPointSocketServer: Starting Server, listening on port 0"}));
    for (const LogLine &line : logger->lines())
        EXPECT_EQ(line.level, OLLogLevel::info);
    ASSERT_TRUE(early.send("ly\x03"));
    EXPECT_TRUE(deliveredExactly({{1, "early"}}));

    LoopbackConnection later(server->listeningPort());
    ASSERT_TRUE(later.send(frame("2_later")));
    EXPECT_TRUE(deliveredExactly({{1, "early"}, {2, "later"}}));
}

TEST_F(SocketServer, ListeningFailuresAreLoggedAndReported)
{
    auto other = OLPowerPointSocketServer::create();
    other->setLogger(logger);
    EXPECT_FALSE(other->startServer(port)); // taken by the fixture's server
    EXPECT_FALSE(other->startServer(70000));
    EXPECT_FALSE(other->startServer(-1));
    EXPECT_FALSE(other->isListening());
    const QStringList texts = logger->texts();
    ASSERT_EQ(texts.size(), 6);
    EXPECT_TRUE(texts[1].startsWith("OLPowerPointSocketServer: Error starting server, ")) << texts[1].toStdString();
    EXPECT_EQ(texts[3], "OLPowerPointSocketServer: Error starting server, The port 70000 lies outside 0 to 65535");
    EXPECT_EQ(logger->lines()[3].level, OLLogLevel::error);

    server->stopServer();
    EXPECT_FALSE(server->isListening());
    LoopbackConnection after(port);
    EXPECT_FALSE(after.isConnected() && !waitFor([&] { return after.closedByPeer(); }, 5000));
}
