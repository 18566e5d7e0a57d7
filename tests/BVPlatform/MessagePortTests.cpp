/*
 * Exercises the framing of requests, an ID and a length ahead of the payload, and the local socket
 * server that receives them. The wire tests call the encoder, decoder and path functions directly.
 * The server tests connect real QLocalSocket clients, write framed bytes and wait until a handler
 * has recorded what came out. That handler runs on the server's thread while the assertions run on
 * the test's thread, so what the two share is guarded by a mutex or is atomic. A server has to be
 * started before its socket path is used to connect.
 */
#include "platform/OLClock.h"
#include "platform/OLMessagePortServer.h"
#include "platform/OLMessagePortWire.h"
#include "platform/OLPreferences.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Received {
    qint64 messageID;
    QByteArray data;
    bool operator==(const Received &o) const { return messageID == o.messageID && data == o.data; }
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print readable values
// when a comparison of Received fails.
void PrintTo(const Received &r, std::ostream *os) { *os << "{" << r.messageID << ", \"" << r.data.toStdString() << "\"}"; }

// Collects what the server hands over, together with the thread of each call. The handler captures
// this object by pointer, so an Inbox must outlive every call made through its handler.
class Inbox {
public:
    OLMessagePortServer::Handler handler()
    {
        return [this](qint64 id, const QByteArray &data) {
            std::lock_guard lock(m_mutex);
            m_received.push_back({id, data});
            m_threads.push_back(QThread::currentThread());
        };
    }
    // Returns a copy taken under the lock, so a test can go through it while the server's thread
    // is still appending.
    std::vector<Received> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    size_t count() const { return received().size(); }
    // Compares with the calling thread, so it has to be called from the test's main thread. With
    // nothing received it returns true, so check the count first.
    bool allOffMainThread() const
    {
        std::lock_guard lock(m_mutex);
        for (auto *t : m_threads)
            if (t == QThread::currentThread())
                return false;
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Received> m_received;
    std::vector<QThread *> m_threads;
};

// Frames a payload with the real encoder. If the encoder refuses the payload, the result is an
// empty array rather than an error.
QByteArray request(qint32 id, const QByteArray &payload)
{
    auto bytes = OLMessagePortWire::encodeRequest(id, std::string_view(payload.constData(), size_t(payload.size())));
    return bytes ? QByteArray::fromStdString(*bytes) : QByteArray();
}

// Builds the eight header bytes by hand, most significant byte first, so a test can announce a
// length the encoder would refuse or that no payload matches. For example, header(1, 10) gives 00
// 00 00 01 00 00 00 0A.
QByteArray header(quint32 id, quint32 length)
{
    QByteArray h;
    for (quint32 v : {id, length})
        for (int shift = 24; shift >= 0; shift -= 8)
            h.append(char((v >> shift) & 0xFF));
    return h;
}

// Returns null if no connection is made within two seconds, so callers must test the pointer
// before using it.
std::unique_ptr<QLocalSocket> connectClient(const QString &path)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(path);
    if (!socket->waitForConnected(2000))
        return nullptr;
    return socket;
}

bool waitDisconnected(QLocalSocket &socket, int ms = 3000)
{
    return waitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, ms);
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    // A null value unsets the variable. The old value is copied into a string because setenv may
    // invalidate the pointer from getenv, while the name is kept as a bare pointer and must
    // outlive the object.
    ScopedEnv(const char *name, const char *value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // An empty m_old means the variable did not exist before, so it is removed again instead of
    // being left as an empty string.
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

class MessagePortServerTest : public ::testing::Test {
protected:
    // A failed ASSERT returns from this helper only, not from the test that called it. Callers
    // therefore wrap it in ASSERT_NO_FATAL_FAILURE, or they would go on with an empty path.
    void startServer()
    {
        server = OLMessagePortServer::create(QString::fromStdString(OLMessagePortWire::addInPortName()), inbox.handler());
        ASSERT_TRUE(server->start()) << server->lastError().toStdString();
        path = server->socketPath();
    }
    // GoogleTest runs this even after a fatal failure in the test body. The clock scale is set
    // through a static call and not tied to the fixture, so without the reset a shortened time-out
    // would carry over into later tests.
    void TearDown() override
    {
        server.reset();
        OLClock::setScale(1.0);
    }

    // Declared before the server so that it is destroyed after it, because the server's handler
    // points into it.
    Inbox inbox;
    std::shared_ptr<OLMessagePortServer> server;
    QString path;
};

} // namespace

TEST(MessagePortWire, RequestsRoundTripAndNeedTheirWholeLength)
{
    // The IDs cover zero, a negative one and both ends of the 32-bit range. The payload with a
    // zero byte needs its explicit length of 3, since the constructor would otherwise stop at that
    // byte.
    struct Case {
        qint32 id;
        QByteArray payload;
    } cases[] = {
        {0, ""},
        {-1, "abc"},
        {std::numeric_limits<qint32>::min(), "x"},
        {std::numeric_limits<qint32>::max(), "caf\xC3\xA9 \xE2\x82\xAC"},
        {23, QByteArray("a\0b", 3)},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = request(c.id, c.payload);
        ASSERT_EQ(bytes.size(), 8 + c.payload.size());
        const std::string_view view(bytes.constData(), size_t(bytes.size()));
        // Tries each proper prefix. For "abc" the frame is 11 bytes, so cuts 0 to 7 lack part of
        // the header and cuts 8 to 10 lack part of the payload.
        for (size_t cut = 0; cut < view.size(); ++cut)
            EXPECT_EQ(OLMessagePortWire::decodeRequest(view.substr(0, cut)).status, OLMessagePortWire::DecodeStatus::Incomplete)
                << c.id << " cut at " << cut;
        // A following request's bytes do not belong to this one.
        const QByteArray twice = bytes + request(7, "next");
        // The decoder sees both frames but must report only the first as consumed. For "abc" that
        // is 11 of 23 bytes, which tells a reader where the next request begins.
        const auto result = OLMessagePortWire::decodeRequest(std::string_view(twice.constData(), size_t(twice.size())));
        ASSERT_EQ(result.status, OLMessagePortWire::DecodeStatus::Complete);
        EXPECT_EQ(result.messageID, c.id);
        EXPECT_EQ(QByteArray(result.payload.data(), qsizetype(result.payload.size())), c.payload);
        EXPECT_EQ(result.consumed, size_t(bytes.size()));
    }
    // Big-endian ID, then big-endian length.
    EXPECT_EQ(request(0x01020304, "hi"), QByteArray("\x01\x02\x03\x04\x00\x00\x00\x02hi", 10));
}

TEST(MessagePortWire, LengthsOverTheLimitAreRefused)
{
    // Only headers are passed here. A length exactly at the limit is still acceptable and merely
    // waits for its payload, while one byte more is refused from the header alone, before any
    // payload has come.
    const QByteArray atLimit = header(1, OLMessagePortWire::kMaxPayloadSize);
    const QByteArray overLimit = header(1, OLMessagePortWire::kMaxPayloadSize + 1);
    const QByteArray huge = header(1, 0xFFFFFFFFu);
    auto status = [](const QByteArray &b) {
        return OLMessagePortWire::decodeRequest(std::string_view(b.constData(), size_t(b.size()))).status;
    };
    EXPECT_EQ(status(atLimit), OLMessagePortWire::DecodeStatus::Incomplete);
    EXPECT_EQ(status(overLimit), OLMessagePortWire::DecodeStatus::TooLarge);
    EXPECT_EQ(status(huge), OLMessagePortWire::DecodeStatus::TooLarge);
    const std::string tooLong(OLMessagePortWire::kMaxPayloadSize + 1, 'x');
    EXPECT_FALSE(OLMessagePortWire::encodeRequest(1, tooLong));
}

TEST(MessagePortWire, PortIsNamedAfterTheSharedDomainInLowerCase)
{
    // The literal pins the name that clients depend on, and the second check ties it to the
    // preferences domain, so changing either one alone fails the test.
    EXPECT_EQ(OLMessagePortWire::addInPortName(), "com.osterlin.brevano-web-add-in.powerpoint");
    EXPECT_EQ(QString::fromStdString(OLMessagePortWire::addInPortName()),
              OLPreferences::sharedDomain().toLower() + QStringLiteral(".powerpoint"));
}

TEST(MessagePortWire, SocketPathUsesRuntimeFolderElseAPrivateFolderOfTheUser)
{
    // Read before the variable is cleared further down. The test needs XDG_RUNTIME_DIR to be set
    // in its environment and stops here otherwise.
    const std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    ASSERT_FALSE(runtime.empty());
    EXPECT_EQ(OLMessagePortWire::socketPath("a.powerpoint", false), runtime + "/a.powerpoint");
    for (const char *bad : {"", "a/b", "..", "."})
        EXPECT_FALSE(OLMessagePortWire::socketPath(bad, false)) << bad;
    // On Linux a socket address holds 108 bytes of path, so a name of 120 characters cannot fit
    // whatever the folder is.
    EXPECT_FALSE(OLMessagePortWire::socketPath(std::string(120, 'n'), false)) << "longer than a socket address";

    const QString tmp = testRoot() + "/porttmp";
    // Folders left by an earlier run would break the steps below, which expect the user's folder
    // to be missing at first and create "elsewhere" with a plain mkdir.
    QDir(tmp).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(tmp));
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv tmpdir("TMPDIR", tmp.toLocal8Bit().constData());
    // The fallback folder is named after the effective user ID, so user 1000 gets "1000" inside
    // TMPDIR.
    const std::string folder = tmp.toStdString() + "/" + std::to_string(geteuid());

    EXPECT_FALSE(OLMessagePortWire::socketPath("p", false)) << "nothing to send to before a server made the folder";
    EXPECT_EQ(OLMessagePortWire::socketPath("p", true), folder + "/p");
    struct stat st {};
    // lstat does not follow links, so the mode checked is that of the entry itself.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(OLMessagePortWire::socketPath("p", false), folder + "/p");

    // A folder others may enter, or a link in its place, is not used.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_FALSE(OLMessagePortWire::socketPath("p", true));
    // rmdir succeeds only on an empty folder, so this also shows that asking for a path puts no
    // file there. It frees the name for the link made next.
    ASSERT_EQ(rmdir(folder.c_str()), 0);
    const std::string elsewhere = tmp.toStdString() + "/elsewhere";
    // The link's target is itself a private folder with mode 0700, so the refusal below can only
    // come from the link and not from the permissions behind it.
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
    EXPECT_FALSE(OLMessagePortWire::socketPath("p", true));
}

TEST_F(MessagePortServerTest, DeliversRequestsOfSeveralClientsOnItsOwnThread)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    auto a = connectClient(path);
    auto b = connectClient(path);
    auto c = connectClient(path);
    ASSERT_TRUE(a && b && c);

    // b's request arrives in pieces, c sends two in one write, a sends bytes that are not UTF-8.
    const QByteArray split = request(2, "caf\xC3\xA9");
    // Three bytes are not even a whole message ID, so the server must keep them for this
    // connection until the rest arrives.
    b->write(split.left(3));
    b->flush();
    a->write(request(-7, "\xFF\xFEnot text"));
    a->flush();
    // Waiting for a's request while b's is still incomplete shows that one unfinished client does
    // not hold up another. It also makes a's request certain to be the first one received.
    ASSERT_TRUE(waitFor([&] { return inbox.count() == 1; }));
    b->write(split.mid(3));
    c->write(request(3, "") + request(4, "a_b &quot;x&quot;"));
    b->flush();
    c->flush();
    ASSERT_TRUE(waitFor([&] { return inbox.count() == 4; }));
    // Leaves time for a wrongly repeated delivery to show up before the exact count is checked.
    spinFor(50);

    auto got = inbox.received();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], (Received{-7, "\xFF\xFEnot text"}));
    // Requests from b and c travel on separate connections and may arrive in either order, so they
    // are searched for rather than compared by position.
    std::vector<Received> rest(got.begin() + 1, got.end());
    auto has = [&](const Received &r) { return std::find(rest.begin(), rest.end(), r) != rest.end(); };
    EXPECT_TRUE(has({2, "caf\xC3\xA9"}));
    EXPECT_TRUE(has({3, ""}));
    EXPECT_TRUE(has({4, "a_b &quot;x&quot;"})) << "the payload is passed on as sent";
    // c's two requests keep their order.
    auto pos = [&](qint64 id) {
        return std::find_if(got.begin(), got.end(), [&](const Received &r) { return r.messageID == id; }) - got.begin();
    };
    EXPECT_LT(pos(3), pos(4));
    EXPECT_TRUE(inbox.allOffMainThread());

    EXPECT_EQ(OLMessagePortServer::textFromData("caf\xC3\xA9"), QStringLiteral("caf\u00E9"));
    // Empty data is valid and yields an empty text, which differs from the missing result for
    // malformed UTF-8 checked below.
    EXPECT_EQ(OLMessagePortServer::textFromData(""), QString());
    EXPECT_FALSE(OLMessagePortServer::textFromData("\xFF\xFEnot text"));
    EXPECT_FALSE(OLMessagePortServer::textFromData("cut \xE2\x82")) << "a sequence cut short";
}

TEST_F(MessagePortServerTest, BadFramesCloseTheirConnectionOnly)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"length over the limit", header(1, OLMessagePortWire::kMaxPayloadSize + 1) + "abc"},
        {"length of 4 GiB", header(1, 0xFFFFFFFFu)},
        {"good request, then an oversized one", request(5, "kept") + header(6, 0xFFFFFF00u)},
    };
    // Each case gets its own connection to the same server. In the last one, request 5 is complete
    // before the oversized header follows, so it must still be delivered although the connection
    // is then closed.
    for (const auto &c : cases) {
        auto socket = connectClient(path);
        ASSERT_TRUE(socket) << c.what;
        socket->write(c.bytes);
        socket->flush();
        EXPECT_TRUE(waitDisconnected(*socket)) << c.what << ": the server closes the connection";
    }

    // A request cut short by its sender is dropped.
    {
        auto socket = connectClient(path);
        ASSERT_TRUE(socket);
        // Announces ten payload bytes but sends three, then disconnects. Request 8 must therefore
        // be missing from the inbox at the end.
        socket->write(header(8, 10) + "abc");
        socket->flush();
        socket->disconnectFromServer();
    }
    auto after = connectClient(path);
    ASSERT_TRUE(after);
    after->write(request(9, "still listening"));
    after->flush();
    // The two expected deliveries are 5, from the last bad case, and 9, from the client that
    // connected afterwards. The comparison is exact, so a delivery made from any of the broken
    // frames fails it.
    ASSERT_TRUE(waitFor([&] { return inbox.count() == 2; }));
    spinFor(50);
    EXPECT_EQ(inbox.received(), (std::vector<Received>{{5, "kept"}, {9, "still listening"}}));
}

TEST_F(MessagePortServerTest, ClientThatNeverFinishesItsRequestIsDroppedAfterTheReceiveTimeOut)
{
    OLClock::setScale(0.02); // 5 s become 100 ms
    // Guards the list below, which the callback fills while the test reads it from its own thread.
    std::mutex mutex;
    QList<qint64> withoutData;
    server = OLMessagePortServer::create(QString::fromStdString(OLMessagePortWire::addInPortName()), inbox.handler(),
                                         [&](qint64 id) {
                                             std::lock_guard lock(mutex);
                                             withoutData << id;
                                         });
    ASSERT_TRUE(server->start()) << server->lastError().toStdString();
    path = server->socketPath();
    auto silent = connectClient(path);
    auto partial = connectClient(path);
    auto shortHeader = connectClient(path);
    ASSERT_TRUE(silent && partial && shortHeader);
    partial->write(header(3, 10) + "abc");
    partial->flush();
    // Five bytes hold the whole ID but only the first byte of the length. Such a header does not
    // count as received, so ID 4 must not be reported.
    shortHeader->write(header(4, 10).left(5));
    shortHeader->flush();
    EXPECT_TRUE(waitDisconnected(*silent, 3000));
    EXPECT_TRUE(waitDisconnected(*partial, 3000));
    EXPECT_TRUE(waitDisconnected(*shortHeader, 3000));
    EXPECT_EQ(inbox.count(), 0u);
    // Only the request whose header came is reported, once.
    spinFor(50);
    std::lock_guard lock(mutex);
    EXPECT_EQ(withoutData, QList<qint64>{3});
}

TEST_F(MessagePortServerTest, TakesOverAStaleSocketFileAndRemovesItWhenStopped)
{
    const QString stale = QString::fromStdString(*OLMessagePortWire::socketPath(OLMessagePortWire::addInPortName(), true));
    {
        // An ordinary file is enough to occupy the path. Binding a local socket to a name that
        // already exists fails, so start() succeeds only if the leftover is dealt with first.
        QFile file(stale);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_NO_FATAL_FAILURE(startServer());
    EXPECT_EQ(path, stale);
    EXPECT_TRUE(server->start()) << "starting again keeps the running server";
    struct stat st {};
    ASSERT_EQ(stat(path.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask 077 selects the permission bits of the group and of others, all of which must be
    // clear.
    EXPECT_EQ(st.st_mode & 077, 0u) << "only this user may connect";

    server->stop();
    EXPECT_FALSE(server->isListening());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(connectClient(path));

    // A stopped server can listen again.
    ASSERT_TRUE(server->start());
    auto client = connectClient(path);
    ASSERT_TRUE(client);
    client->write(request(1, "again"));
    client->flush();
    EXPECT_TRUE(waitFor([&] { return inbox.count() == 1; }));
}

TEST_F(MessagePortServerTest, StopFromInsideTheHandlerDoesNotHang)
{
    // The handler holds what it touches: it runs on the server's thread.
    auto handled = std::make_shared<std::atomic<bool>>(false);
    // The handler has to exist before the server it stops, so it shares a slot that is filled
    // after creation and before start(). The slot holds a weak pointer because a shared one would
    // make the server own itself through its handler and never be destroyed.
    auto self = std::make_shared<std::weak_ptr<OLMessagePortServer>>();
    server = OLMessagePortServer::create(QStringLiteral("stop.powerpoint"), [handled, self](qint64, const QByteArray &) {
        if (auto s = self->lock())
            s->stop();
        *handled = true;
    });
    *self = server;
    ASSERT_TRUE(server->start());
    auto client = connectClient(server->socketPath());
    ASSERT_TRUE(client);
    client->write(request(1, "stop"));
    client->flush();
    // The flag is set after stop() has returned, so seeing it proves that the call came back. A
    // stop() that waited for the server's thread to end would be waiting here for itself.
    ASSERT_TRUE(waitFor([&] { return handled->load(); }));
    EXPECT_TRUE(waitDisconnected(*client));
    EXPECT_FALSE(server->isListening());
}
