/*
 * Connects client and server sockets over loopback and checks what their handlers report: bytes,
 * tags, connects, closes and the threads they run on. A TcpPair holds the listening server and
 * collects the sockets it accepts, while recordingHandlers gives a socket handlers that write into
 * a SocketLog. The test's thread polls those logs with waitFor. Data is delivered on request only,
 * so a test must call readData before it can expect bytes, and handlers that read again keep the
 * chain going.
 */
#include "platform/OLNetwork.h"
#include "platform/OLQueue.h"
#include "platform/OLTcpServer.h"
#include "platform/OLTcpSocket.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QTcpServer>
#include <QThread>

#include <mutex>

namespace {

// Everything one socket reported, with the threads it ran on.
struct SocketLog {
    // Handlers write the fields below under this lock, since they run on queue threads while the
    // test's thread looks on.
    std::mutex mutex;
    QByteArray data;
    QList<long> readTags;
    int connects = 0;
    int closes = 0;
    // Empty both before a close and after one without an error, so it means something only once
    // closes has been counted.
    std::optional<OLError> closeError;
    bool ranOnMainOrNetwork = false;
    int concurrent = 0;
    bool overlapped = false;

    // Called with the mutex held. The flag is never reset, so a single event on the main or
    // network thread is enough to fail a test.
    void noteThread()
    {
        QThread *t = QThread::currentThread();
        if (t == QCoreApplication::instance()->thread() || t == OLNetwork::shared().thread())
            ranOnMainOrNetwork = true;
    }
    // Marks an event as running; a second one running at the same time is a fault.
    void enter()
    {
        // The lock ends with this call and does not span the event; otherwise a second event would
        // wait here and never be seen as overlapping.
        std::lock_guard lock(mutex);
        if (++concurrent > 1)
            overlapped = true;
        noteThread();
    }
    void leave()
    {
        std::lock_guard lock(mutex);
        --concurrent;
    }
    QByteArray bytes()
    {
        std::lock_guard lock(mutex);
        // Hands out a copy, so the caller can compare it after the lock is released.
        return data;
    }
    int closeCount()
    {
        std::lock_guard lock(mutex);
        return closes;
    }
};

// Handlers that record into log; with readAgain every read asks for the next one.
OLTcpSocket::Handlers recordingHandlers(const std::shared_ptr<SocketLog> &log, const std::weak_ptr<OLTcpSocket> &socket,
                                        bool readAgain)
{
    // The handlers own the log but refer to the socket weakly: they are given to that same socket,
    // and a strong reference would let it keep itself alive.
    OLTcpSocket::Handlers h;
    h.connected = [log] {
        log->enter();
        {
            std::lock_guard lock(log->mutex);
            ++log->connects;
        }
        log->leave();
    };
    h.dataRead = [log, socket, readAgain](const QByteArray &data, long tag) {
        log->enter();
        QThread::msleep(2); // widen the window in which a second event could overlap
        {
            std::lock_guard lock(log->mutex);
            log->data += data;
            log->readTags << tag;
        }
        // Leaves before asking for the next read: on a concurrent queue that read's event could
        // start at once on another thread and be taken for an overlap.
        log->leave();
        // Each read asks for the next with a tag one higher, so readData(0) leads to tags 0, 1, 2
        // and so on. The chain ends when the socket is gone.
        if (auto s = socket.lock(); s && readAgain)
            s->readData(tag + 1);
    };
    h.disconnected = [log](const std::optional<OLError> &error) {
        log->enter();
        {
            std::lock_guard lock(log->mutex);
            ++log->closes;
            log->closeError = error;
        }
        log->leave();
    };
    return h;
}

struct Accepted {
    std::mutex mutex;
    QList<OLTcpSocketPtr> sockets;
    int count()
    {
        std::lock_guard lock(mutex);
        return int(sockets.size());
    }
    OLTcpSocketPtr at(int i)
    {
        std::lock_guard lock(mutex);
        // value() gives a null pointer for an index not yet filled, where operator[] would need a
        // valid one.
        return sockets.value(i);
    }
};

// Both queues are concurrent, so they do not keep one socket's events apart by themselves; that
// has to come from the socket. The server is declared after serverQueue because its initializer
// uses it.
struct TcpPair {
    OLQueuePtr serverQueue = OLQueue::concurrent(QStringLiteral("test.tcp.server"));
    OLQueuePtr clientQueue = OLQueue::concurrent(QStringLiteral("test.tcp.client"));
    OLTcpServerPtr server = OLTcpServer::create(serverQueue);
    std::shared_ptr<Accepted> accepted = std::make_shared<Accepted>();

    TcpPair()
    {
        // The handler captures the list and not this, so an accept reported after the pair is gone
        // still has somewhere to go.
        auto acc = accepted;
        server->setHandlers({[acc](const OLTcpSocketPtr &s) {
            std::lock_guard lock(acc->mutex);
            acc->sockets << s;
        }});
    }
};

} // namespace

TEST(TcpSocket, ExchangesDataInOrderOnTheNamedQueuesAndReportsEachCloseOnce)
{
    TcpPair pair;
    // listen() returns an error or nothing, so no value means success. Port 0 lets the system
    // choose a free port, which port() then tells.
    ASSERT_FALSE(pair.server->listen(QStringLiteral("127.0.0.1"), 0).has_value());
    ASSERT_TRUE(pair.server->isListening());
    ASSERT_GT(pair.server->port(), 0);

    auto client = OLTcpSocket::create(pair.clientQueue);
    auto clientLog = std::make_shared<SocketLog>();
    client->setHandlers(recordingHandlers(clientLog, client, true));
    client->connectToHost(QStringLiteral("127.0.0.1"), pair.server->port());
    // Both conditions are needed: the client can be connected before the accept handler has run,
    // and then at(0) would be null.
    ASSERT_TRUE(waitFor([&] { return pair.accepted->count() == 1 && client->isConnected(); }));

    OLTcpSocketPtr peer = pair.accepted->at(0);
    EXPECT_EQ(peer->connectedHost(), QStringLiteral("127.0.0.1"));
    EXPECT_GT(peer->connectedPort(), 0);
    EXPECT_EQ(client->connectedPort(), pair.server->port());

    // The peer writes before anyone reads: nothing is delivered until a read is asked for.
    auto peerLog = std::make_shared<SocketLog>();
    peer->setHandlers(recordingHandlers(peerLog, peer, false));
    client->readData(0);
    QByteArray expected;
    for (int i = 0; i < 50; ++i) {
        const QByteArray chunk = "chunk-" + QByteArray::number(i) + ';';
        expected += chunk;
        peer->writeData(chunk, i);
    }
    // TCP keeps the order of bytes but not the borders of writes, so the 50 chunks may arrive in
    // fewer or more reads; only the joined bytes are compared.
    ASSERT_TRUE(waitFor([&] { return clientLog->bytes() == expected; }));
    {
        std::lock_guard lock(clientLog->mutex);
        ASSERT_FALSE(clientLog->readTags.isEmpty());
        for (int i = 0; i < clientLog->readTags.size(); ++i)
            EXPECT_EQ(clientLog->readTags[i], i); // each read carries its own request's tag
        EXPECT_EQ(clientLog->connects, 1);
        EXPECT_FALSE(clientLog->overlapped);
        EXPECT_FALSE(clientLog->ranOnMainOrNetwork);
    }

    // A read request on the accepted side gets what the client sent meanwhile.
    client->writeData("hello", 7);
    spinFor(50);
    // No read is outstanding on the accepted side, so the bytes have to stay in the socket until
    // the request below.
    EXPECT_TRUE(peerLog->bytes().isEmpty());
    peer->readData(3);
    ASSERT_TRUE(waitFor([&] { return peerLog->bytes() == "hello"; }));

    // Our own close is reported to us like the peer's close is reported to the peer.
    client->disconnect();
    ASSERT_TRUE(waitFor([&] { return clientLog->closeCount() == 1 && peerLog->closeCount() == 1; }));
    // A second report of the same close would need time to show up, hence the pause before the
    // counts are checked again.
    spinFor(100);
    EXPECT_EQ(clientLog->closeCount(), 1);
    EXPECT_EQ(peerLog->closeCount(), 1);
    EXPECT_FALSE(clientLog->closeError.has_value());
    EXPECT_FALSE(client->isConnected());
    EXPECT_FALSE(peerLog->ranOnMainOrNetwork);
}

TEST(TcpSocket, ReportsEventsThatCameBeforeItsHandlersAndNoneAfterDetach)
{
    TcpPair pair;
    ASSERT_FALSE(pair.server->listen(QStringLiteral("127.0.0.1"), 0));
    auto client = OLTcpSocket::create(pair.clientQueue);
    auto clientLog = std::make_shared<SocketLog>();
    client->setHandlers(recordingHandlers(clientLog, client, true));
    client->connectToHost(QStringLiteral("127.0.0.1"), pair.server->port());
    ASSERT_TRUE(waitFor([&] { return pair.accepted->count() == 1 && client->isConnected(); }));

    // The peer's close happens before the accepted socket has handlers: it is kept.
    OLTcpSocketPtr peer = pair.accepted->at(0);
    client->disconnect();
    ASSERT_TRUE(waitFor([&] { return clientLog->closeCount() == 1; }));
    // Gives the accepted socket time to notice the close while it still has no handlers; setting
    // them afterwards must deliver it.
    spinFor(50);
    auto peerLog = std::make_shared<SocketLog>();
    peer->setHandlers(recordingHandlers(peerLog, peer, false));
    EXPECT_TRUE(waitFor([&] { return peerLog->closeCount() == 1; }));

    // A detached socket reports nothing more.
    auto second = OLTcpSocket::create(pair.clientQueue);
    auto secondLog = std::make_shared<SocketLog>();
    second->setHandlers(recordingHandlers(secondLog, second, true));
    second->connectToHost(QStringLiteral("127.0.0.1"), pair.server->port());
    ASSERT_TRUE(waitFor([&] { return pair.accepted->count() == 2 && second->isConnected(); }));
    second->detach();
    pair.accepted->at(1)->writeData("ignored", 0);
    pair.accepted->at(1)->disconnect();
    // That nothing happens cannot be polled for, so the test waits long enough for the peer's
    // close to have arrived.
    spinFor(150);
    EXPECT_EQ(secondLog->closeCount(), 0);
    EXPECT_TRUE(secondLog->bytes().isEmpty());
}

TEST(TcpSocket, FailuresComeBackAsValues)
{
    // A port that is taken cannot be listened on; the error says why.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    TcpPair pair;
    const auto error = pair.server->listen(QStringLiteral("127.0.0.1"), holder.serverPort());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, OLTcpServer::errorDomain);
    EXPECT_FALSE(error->description.isEmpty());
    EXPECT_FALSE(pair.server->isListening());
    // The port is free to choose here, so the address alone can be the cause of the error.
    EXPECT_TRUE(pair.server->listen(QStringLiteral("not an address"), 0).has_value());

    // Connecting where nobody listens ends in one close carrying the error.
    const quint16 closedPort = holder.serverPort();
    holder.close();
    auto client = OLTcpSocket::create(pair.clientQueue);
    auto log = std::make_shared<SocketLog>();
    client->setHandlers(recordingHandlers(log, client, true));
    client->connectToHost(QStringLiteral("127.0.0.1"), closedPort);
    ASSERT_TRUE(waitFor([&] { return log->closeCount() == 1; }));
    std::lock_guard lock(log->mutex);
    EXPECT_TRUE(log->closeError.has_value());
    EXPECT_EQ(log->connects, 0);

    // Writing to and closing a socket that never opened is harmless.
    auto idle = OLTcpSocket::create(pair.clientQueue);
    idle->writeData("x", 0);
    idle->disconnect();
}

TEST(TcpServer, ClosedServerAcceptsNoMoreButKeepsItsConnections)
{
    TcpPair pair;
    ASSERT_FALSE(pair.server->listen(QStringLiteral("127.0.0.1"), 0));
    // Kept for the late client, which tries the same port after the server has closed.
    const quint16 port = pair.server->port();
    auto client = OLTcpSocket::create(pair.clientQueue);
    auto log = std::make_shared<SocketLog>();
    client->setHandlers(recordingHandlers(log, client, true));
    client->connectToHost(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(waitFor([&] { return pair.accepted->count() == 1 && client->isConnected(); }));
    // Leaves a read outstanding across the server's close, so data that arrives afterwards is
    // delivered without another request.
    client->readData(0);

    pair.server->close();
    EXPECT_FALSE(pair.server->isListening());
    pair.accepted->at(0)->writeData("still here", 0);
    EXPECT_TRUE(waitFor([&] { return log->bytes() == "still here"; }));

    auto late = OLTcpSocket::create(pair.clientQueue);
    auto lateLog = std::make_shared<SocketLog>();
    late->setHandlers(recordingHandlers(lateLog, late, true));
    late->connectToHost(QStringLiteral("127.0.0.1"), port);
    // The refused attempt ends in a close report, and the accepted count stays at the one earlier
    // connection.
    EXPECT_TRUE(waitFor([&] { return lateLog->closeCount() == 1; }));
    EXPECT_EQ(pair.accepted->count(), 1);
}

TEST(TcpServer, APausedServerHoldsNewPeersBackAndAcceptsThemWhenResumed)
{
    TcpPair pair;
    // Set before listen(), where the system takes the backlog. 256 leaves ample room for the 40
    // peers that wait unaccepted.
    pair.server->setListenBacklogSize(256);
    ASSERT_FALSE(pair.server->listen(QStringLiteral("127.0.0.1"), 0));
    pair.server->setAcceptingPaused(true);
    std::vector<OLTcpSocketPtr> clients;
    std::vector<std::shared_ptr<SocketLog>> logs;
    for (int i = 0; i < 40; ++i) {
        clients.push_back(OLTcpSocket::create(pair.clientQueue));
        logs.push_back(std::make_shared<SocketLog>());
        clients.back()->setHandlers(recordingHandlers(logs.back(), clients.back(), true));
        clients.back()->connectToHost(QStringLiteral("127.0.0.1"), pair.server->port());
        clients.back()->writeData("hello " + QByteArray::number(i), 0);
    }
    // The system completes the connections; nothing is accepted, nothing is refused.
    ASSERT_TRUE(waitFor([&] {
        // Connected here means completed by the system: the peers sit in the backlog although the
        // server has accepted none.
        return std::all_of(clients.begin(), clients.end(), [](const OLTcpSocketPtr &c) { return c->isConnected(); });
    }));
    spinFor(100);
    EXPECT_EQ(pair.accepted->count(), 0);
    for (const auto &log : logs)
        EXPECT_EQ(log->closeCount(), 0);

    pair.server->setAcceptingPaused(false);
    ASSERT_TRUE(waitFor([&] { return pair.accepted->count() == 40; }));
}

TEST(TcpSocket, AClosedSocketThatNobodyHoldsStillSendsItsDataAndReportsTheClose)
{
    TcpPair pair;
    ASSERT_FALSE(pair.server->listen(QStringLiteral("127.0.0.1"), 0));
    auto client = OLTcpSocket::create(pair.clientQueue);
    auto clientLog = std::make_shared<SocketLog>();
    client->setHandlers(recordingHandlers(clientLog, client, true));
    client->connectToHost(QStringLiteral("127.0.0.1"), pair.server->port());
    ASSERT_TRUE(waitFor([&] { return pair.accepted->count() == 1 && client->isConnected(); }));
    auto peerLog = std::make_shared<SocketLog>();
    OLTcpSocketPtr peer = pair.accepted->at(0);
    peer->setHandlers(recordingHandlers(peerLog, peer, true));
    peer->readData(0);

    const QByteArray last(256 * 1024, 'z'); // more than one write of the kernel can take
    client->writeData(last, 1);
    client->disconnect();
    // Drops the test's only handle right after the close was asked for, so the unsent data and the
    // close report depend on what keeps the socket going internally.
    client.reset();
    EXPECT_TRUE(waitFor([&] { return clientLog->closeCount() == 1; }));
    EXPECT_TRUE(waitFor([&] { return peerLog->closeCount() == 1; }));
    // The peer reads on after every delivery, so by the time its close is counted all 256 KiB must
    // have come through.
    EXPECT_EQ(peerLog->bytes(), last);
}

TEST(TcpSocket, APeerThatNeverEndsAFrameIsHeldBackAtTheReadBufferLimit)
{
    TcpPair pair;
    ASSERT_FALSE(pair.server->listen(QStringLiteral("127.0.0.1"), 0));
    auto client = OLTcpSocket::create(pair.clientQueue);
    client->setHandlers({});
    client->connectToHost(QStringLiteral("127.0.0.1"), pair.server->port());
    ASSERT_TRUE(waitFor([&] { return pair.accepted->count() == 1 && client->isConnected(); }));

    // The listening side's socket, with a small limit so that the test stays quick.
    constexpr qint64 limit = 16 * 1024;
    OLTcpSocketPtr listenerSide = pair.accepted->at(0);
    // Set before the client sends anything, so the limit applies from the first byte.
    listenerSide->setReadBufferLimit(limit);
    struct Reads {
        std::mutex mutex;
        QList<qsizetype> sizes;
        qint64 total = 0;
        qint64 bytes()
        {
            std::lock_guard lock(mutex);
            return total;
        }
    };
    auto reads = std::make_shared<Reads>();
    std::weak_ptr<OLTcpSocket> weak = listenerSide;
    OLTcpSocket::Handlers handlers;
    handlers.dataRead = [reads, weak](const QByteArray &data, long tag) {
        {
            std::lock_guard lock(reads->mutex);
            reads->sizes << data.size();
            reads->total += data.size();
        }
        // The tag works as a switch: 0 asks for a single read, any positive tag repeats itself
        // until everything has arrived.
        if (auto s = weak.lock(); s && tag > 0)
            s->readData(tag);
    };
    listenerSide->setHandlers(handlers);

    // Bytes without any frame end, far more than the limit, while nobody reads: the
    // socket holds at most the limit, so the first read cannot bring more.
    constexpr qint64 sent = 8 * 1024 * 1024;
    client->writeData(QByteArray(sent, 'x'), 0);
    // Time for the socket to fill up to its limit. 8 MiB is 512 times 16 KiB, so without a limit
    // the first read could bring far more.
    spinFor(300);
    listenerSide->readData(0);
    // Tag 0 asks for no further read, so the total here is the size of that one delivery.
    ASSERT_TRUE(waitFor([&] { return reads->bytes() > 0; }));
    EXPECT_LE(reads->bytes(), limit);

    // Reading on, everything arrives, never more than the limit at a time.
    listenerSide->readData(1);
    // At no more than 16 KiB a time this takes at least 512 reads in all, hence the longer limit.
    ASSERT_TRUE(waitFor([&] { return reads->bytes() == sent; }, 20000)) << reads->bytes();
    std::lock_guard lock(reads->mutex);
    for (qsizetype size : reads->sizes)
        EXPECT_LE(size, limit);
    client->disconnect();
}
