/*
 * Runs OLWebSocket clients against servers on the loopback interface and checks what reaches their
 * handlers: opening, text, failure and closing. EchoServer completes the handshake and answers
 * text, while RawServer speaks plain TCP so that an upgrade can be refused or left unanswered.
 * Each server lives on its own run loop thread, which the test reaches through sync calls. A
 * Recorder supplies the handlers and keeps what they saw in atomics and a locked list, which the
 * test thread polls with waitFor. Tests that open a socket set its handlers before open(), so that
 * no event comes too early for them.
 */
#include "platform/OLRunLoopThread.h"
#include "platform/OLWebSocket.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <atomic>
#include <mutex>

namespace {

// Echoes text frames back, upper-cased, and records the handshake's headers.
struct EchoServer {
    // The server and its sockets are made, used and deleted on this thread, because Qt sockets
    // must be used from the thread they belong to.
    std::shared_ptr<OLRunLoopThread> thread = OLRunLoopThread::create(QStringLiteral("EchoServer"));
    QWebSocketServer *server = nullptr;
    quint16 port = 0;
    // Guards lastApiVersion, which the server's thread writes and the test thread reads.
    std::mutex mutex;
    QByteArray lastApiVersion;
    QList<QWebSocket *> clients;

    // A frame size of 0 leaves Qt's own default in place.
    explicit EchoServer(qint64 outgoingFrameSize = 0)
    {
        // The tests read port as soon as the constructor returns, so listening has to be set up by
        // then; hence sync.
        thread->sync([this, outgoingFrameSize] {
            server = new QWebSocketServer(QStringLiteral("echo"), QWebSocketServer::NonSecureMode, thread->context());
            QObject::connect(server, &QWebSocketServer::newConnection, server, [this, outgoingFrameSize] {
                // One signal may stand for several waiting connections, so the loop runs until
                // none is left and null comes back.
                while (QWebSocket *c = server->nextPendingConnection()) {
                    {
                        std::lock_guard lock(mutex);
                        lastApiVersion = c->request().rawHeader("Api-Version");
                        clients << c;
                    }
                    // Set before the first echo, so every reply is split: with 512, a text of 3072
                    // ASCII characters goes back in six frames.
                    if (outgoingFrameSize > 0)
                        c->setOutgoingFrameSize(quint64(outgoingFrameSize));
                    QObject::connect(c, &QWebSocket::textMessageReceived, c,
                                     [c](const QString &t) { c->sendTextMessage(t.toUpper()); });
                }
            });
            // Port 0 lets the system pick a free port, which is known only after listen() and is
            // read on the next line.
            server->listen(QHostAddress::LocalHost, 0);
            port = server->serverPort();
        });
    }
    ~EchoServer()
    {
        // The server does not own the sockets it hands out.
        thread->sync([this] {
            // Dropped clients stay in the list, so each socket is deleted here exactly once,
            // whether or not it is still connected.
            qDeleteAll(clients);
            delete server;
        });
        // The thread stops last, because the deletion above still has to run on it.
        thread->stop();
    }
    void dropClients()
    {
        thread->sync([this] {
            std::lock_guard lock(mutex);
            // abort() cuts the connection without a closing handshake, so the client sees the
            // server vanish.
            for (auto *c : clients)
                c->abort();
        });
    }
};

// Accepts TCP and answers the upgrade with a fixed reply (or never).
struct RawServer {
    std::shared_ptr<OLRunLoopThread> thread = OLRunLoopThread::create(QStringLiteral("RawServer"));
    QTcpServer *server = nullptr;
    quint16 port = 0;
    // An empty reply means the connection is accepted and kept open without an answer.
    explicit RawServer(QByteArray reply)
    {
        thread->sync([this, reply = std::move(reply)] {
            server = new QTcpServer(thread->context());
            QObject::connect(server, &QTcpServer::newConnection, server, [this, reply] {
                while (QTcpSocket *s = server->nextPendingConnection()) {
                    QObject::connect(s, &QTcpSocket::readyRead, s, [s, reply] {
                        // The request is thrown away unparsed; its arrival alone brings the reply.
                        s->readAll();
                        if (!reply.isEmpty()) {
                            s->write(reply);
                            // Qt closes the connection only after the pending reply has been
                            // written, so the client gets all of it.
                            s->disconnectFromHost();
                        }
                    });
                }
            });
            server->listen(QHostAddress::LocalHost, 0);
            port = server->serverPort();
        });
    }
    ~RawServer()
    {
        // Accepted QTcpSockets are children of their QTcpServer and go with it, so no list of
        // clients is needed here.
        thread->sync([this] { delete server; });
        thread->stop();
    }
};

// Shared with its handlers: an event still under way when a test ends finds it alive.
struct Recorder : std::enable_shared_from_this<Recorder> {
    std::atomic<bool> opened{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> closed{false};
    // -1 means that no failure was reported. A failure without an HTTP answer reports 0, so the
    // two can be told apart.
    std::atomic<int> status{-1};
    std::atomic<int> closeCode{0};
    std::atomic<int> errorCode{0};
    // Set by a handler that runs on a wrong thread and never cleared, so one check at the end of a
    // test covers all earlier events.
    std::atomic<bool> onNetworkOrMainThread{false};
    std::mutex mutex;
    QStringList texts;

    OLWebSocket::Handlers handlers()
    {
        // Works only for a Recorder held by a shared_ptr; on any other, shared_from_this() throws.
        auto self = shared_from_this();
        auto check = [self] {
            if (QThread::currentThread() == OLNetwork::shared().thread() || OLQueue::isMainThread())
                self->onNetworkOrMainThread = true;
        };
        OLWebSocket::Handlers h;
        h.opened = [self, check] {
            check();
            self->opened = true;
        };
        h.textReceived = [self, check](const QString &t) {
            check();
            std::lock_guard lock(self->mutex);
            self->texts << t;
        };
        h.failed = [self, check](const OLError &e, int s) {
            check();
            // The details are stored before the flag: a test that waits for failed may then read
            // errorCode and status at once.
            self->errorCode = e.code;
            self->status = s;
            self->failed = true;
        };
        h.closed = [self, check](int code, const QString &, bool) {
            check();
            // As with failed, the code comes before the flag that the tests wait for.
            self->closeCode = code;
            self->closed = true;
        };
        return h;
    }
    int textCount()
    {
        std::lock_guard lock(mutex);
        return int(texts.size());
    }
};

} // namespace

TEST(WebSocket, OpensWithHeadersExchangesTextAndReportsAServerDrop)
{
    EchoServer server;
    auto rec = std::make_shared<Recorder>();
    // An http address is opened as its ws form.
    auto ws = OLWebSocket::create(QUrl(QStringLiteral("http://127.0.0.1:%1/socket").arg(server.port)), {{"Api-Version", "03"}}, 5,
                                  OLQueue::concurrent(QStringLiteral("ws.events")));
    ws->setHandlers(rec->handlers());
    EXPECT_FALSE(ws->sendText(QStringLiteral("early"))); // not open yet
    ws->open();
    ASSERT_TRUE(waitFor([&] { return rec->opened.load(); }));
    EXPECT_EQ(ws->state(), OLWebSocket::State::Open);
    {
        std::lock_guard lock(server.mutex);
        EXPECT_EQ(server.lastApiVersion, QByteArray("03"));
    }
    EXPECT_TRUE(ws->sendText(QStringLiteral("héllo 😀")));
    ASSERT_TRUE(waitFor([&] { return rec->textCount() == 1; }));
    // Letters outside ASCII and a surrogate pair must survive the trip through UTF-8 both ways.
    // The list is read without its lock because only one text was sent, so no handler is still
    // appending.
    EXPECT_EQ(rec->texts.value(0), QStringLiteral("HÉLLO 😀"));

    server.dropClients();
    ASSERT_TRUE(waitFor([&] { return rec->closed.load(); }));
    // Losing a connection that was already open counts as a close; failed is not called as well.
    EXPECT_FALSE(rec->failed.load());
    EXPECT_FALSE(rec->onNetworkOrMainThread.load());
}

TEST(WebSocket, RefusedUpgradeReportsItsHttpStatus)
{
    RawServer server("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n");
    auto rec = std::make_shared<Recorder>();
    auto ws = OLWebSocket::create(QUrl(QStringLiteral("ws://127.0.0.1:%1/s").arg(server.port)), {}, 5, OLQueue::global());
    ws->setHandlers(rec->handlers());
    ws->open();
    ASSERT_TRUE(waitFor([&] { return rec->failed.load(); }));
    EXPECT_EQ(rec->status.load(), 401);
    EXPECT_FALSE(rec->opened.load());
    // Gives a late closed report time to arrive before its absence is checked.
    spinFor(100);
    EXPECT_FALSE(rec->closed.load()); // one report only
}

TEST(WebSocket, UpgradeWithoutAnswerTimesOut)
{
    RawServer server{QByteArray()}; // never answers
    auto rec = std::make_shared<Recorder>();
    // The timeout of 0.3, against 5 in the other tests, runs out well within the 3000 ms wait
    // below.
    auto ws = OLWebSocket::create(QUrl(QStringLiteral("ws://127.0.0.1:%1/s").arg(server.port)), {}, 0.3, OLQueue::global());
    ws->setHandlers(rec->handlers());
    ws->open();
    ASSERT_TRUE(waitFor([&] { return rec->failed.load(); }, 3000));
    EXPECT_EQ(rec->errorCode.load(), int(OLWebSocket::UpgradeTimedOut));
    // No HTTP answer came, so the status is 0 and not the Recorder's initial -1.
    EXPECT_EQ(rec->status.load(), 0);
}

TEST(WebSocket, DetachedSocketDeliversNothingAndBadUrlFails)
{
    EchoServer server;
    auto rec = std::make_shared<Recorder>();
    auto ws = OLWebSocket::create(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.port)), {}, 5, OLQueue::global());
    ws->setHandlers(rec->handlers());
    ws->open();
    ASSERT_TRUE(waitFor([&] { return rec->opened.load(); }));
    // Detaching comes before closing: the socket still reaches the Closed state, but its closed
    // handler must stay silent.
    ws->detach();
    ws->close();
    spinFor(200);
    EXPECT_FALSE(rec->closed.load());
    EXPECT_EQ(ws->state(), OLWebSocket::State::Closed);

    auto bad = std::make_shared<Recorder>();
    // Nothing needs to listen at this address, since the scheme alone makes it unusable. The error
    // comes through the failed handler, not from create() or open().
    auto broken = OLWebSocket::create(QUrl(QStringLiteral("ftp://127.0.0.1/")), {}, 5, OLQueue::global());
    broken->setHandlers(bad->handlers());
    broken->open();
    ASSERT_TRUE(waitFor([&] { return bad->failed.load(); }));
    EXPECT_EQ(bad->errorCode.load(), int(OLWebSocket::BadURL));
}

// The status is taken out of Qt's error text, with or without words around it. Text that names no
// status, and empty text, give 0.
TEST(WebSocket, StatusFromErrorText)
{
    struct Case {
        const char *text;
        int status;
    } cases[] = {
        {"QWebSocketPrivate::processHandshake: Unhandled http status code: 401 (Unauthorized).", 401},
        {"Unhandled http status code: 503", 503},
        {"Connection refused", 0},
        {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OLWebSocket::httpStatusFromErrorText(QString::fromLatin1(c.text)), c.status) << c.text;
}

TEST(WebSocket, FramesAndMessagesOverTheLimitsCloseWithTooMuchData)
{
    // The server echoes in frames of 512 bytes, or in one frame; the client takes
    // frames of up to 1 KiB and messages of up to 4 KiB (small limits, a quick test).
    const struct {
        const char *name;
        qint64 serverFrameSize; // 0: one frame
        int textSize;
        bool refused;
    } cases[] = {
        {"message within both limits", 512, 3 * 1024, false},
        {"one frame over the frame limit", 0, 2 * 1024, true},
        {"small frames over the message limit", 512, 8 * 1024, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A plain 0 would mean Qt's default frame size to EchoServer, so the one-frame case asks
        // for 1 MiB, far above its 2048-character reply.
        EchoServer server(c.serverFrameSize > 0 ? c.serverFrameSize : 1 << 20);
        auto rec = std::make_shared<Recorder>();
        auto ws = OLWebSocket::create(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.port)), {}, 5,
                                      OLQueue::concurrent(QStringLiteral("ws.limits")));
        // With these limits 3072 bytes in six frames pass. A single frame of 2048 breaks the frame
        // limit of 1024. In the last case each frame of 512 is allowed, but eight of them fill the
        // 4096 bytes and the ninth goes over.
        ws->setIncomingLimits(1024, 4 * 1024);
        ws->setHandlers(rec->handlers());
        ws->open();
        ASSERT_TRUE(waitFor([&] { return rec->opened.load(); }));
        ASSERT_TRUE(ws->sendText(QString(c.textSize, QLatin1Char('a'))));
        if (!c.refused) {
            ASSERT_TRUE(waitFor([&] { return rec->textCount() == 1; }));
            EXPECT_EQ(rec->texts.value(0).size(), c.textSize);
            EXPECT_EQ(ws->state(), OLWebSocket::State::Open);
            ws->close();
            EXPECT_TRUE(waitFor([&] { return rec->closed.load(); }));
            continue;
        }
        // Waiting for either report ends the wait at once on a wrong outcome, and the next line
        // then shows which one came.
        ASSERT_TRUE(waitFor([&] { return rec->closed.load() || rec->failed.load(); }));
        EXPECT_TRUE(rec->closed.load());
        EXPECT_EQ(rec->closeCode.load(), 1009); // too much data
        // Nothing of a refused message is delivered, not even the frames that came within the
        // limits.
        EXPECT_EQ(rec->textCount(), 0);
        EXPECT_EQ(ws->state(), OLWebSocket::State::Closed);
    }
}

TEST(WebSocket, ByDefaultAMessageOfMoreThanEightMebibytesIsRefused)
{
    EchoServer server(1 << 20); // frames within the default frame limit
    auto rec = std::make_shared<Recorder>();
    auto ws = OLWebSocket::create(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.port)), {}, 5,
                                  OLQueue::concurrent(QStringLiteral("ws.limits")));
    ws->setHandlers(rec->handlers());
    ws->open();
    ASSERT_TRUE(waitFor([&] { return rec->opened.load(); }));
    // Each "a" is one byte in UTF-8, so the message is one byte over the limit. The limit concerns
    // incoming data: sending succeeds, and the echo is what gets refused.
    ASSERT_TRUE(ws->sendText(QString(int(OLWebSocket::kDefaultMaxIncomingMessageBytes) + 1, QLatin1Char('a'))));
    // The longer wait allows for the whole message travelling to the server and back.
    ASSERT_TRUE(waitFor([&] { return rec->closed.load() || rec->failed.load(); }, 15000));
    EXPECT_EQ(rec->closeCode.load(), 1009);
    EXPECT_EQ(rec->textCount(), 0);
}
