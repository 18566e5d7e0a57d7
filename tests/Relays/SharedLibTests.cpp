/*
 * Loads the shared library at run time and calls its exported functions through pointers looked up
 * by name. Socket sends go to a recorder that listens on its own thread and keeps a connection's
 * bytes once the peer has closed it, so the tests poll for the result. Port messages go to a
 * message port server created under the legacy name, and converted text is compared byte by byte.
 * The fixture opens the library before a test body runs and closes it afterwards.
 */
#include "OLSharedLib/OLSharedLib.h"

#include "platform/OLMessagePortServer.h"
#include "platform/OLRunLoopThread.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <limits>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The library as the add-in loads it: from the copy, by its plain names.
struct SharedLib {
    SharedLib()
    {
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test.
        // RTLD_LOCAL keeps the library's names out of the global scope, so the lookups have to go
        // through this handle.
        handle = dlopen(BV_OLSHAREDLIB_COPY, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        sendMessageSocket = reinterpret_cast<decltype(sendMessageSocket)>(dlsym(handle, "SendMessageSocket"));
        sendMessage = reinterpret_cast<decltype(sendMessage)>(dlsym(handle, "SendMessage"));
        createData = reinterpret_cast<decltype(createData)>(dlsym(handle, "CFDataCreateFromString"));
        releaseData = reinterpret_cast<decltype(releaseData)>(dlsym(handle, "OLDataRelease"));
    }
    ~SharedLib()
    {
        if (handle)
            dlclose(handle);
    }
    bool loaded() const { return handle && sendMessageSocket && sendMessage && createData && releaseData; }

    void *handle = nullptr;
    int (*sendMessageSocket)(int32_t, int, const char *) = nullptr;
    int (*sendMessage)(int32_t, const char *) = nullptr;
    OLData *(*createData)(const OLString *) = nullptr;
    void (*releaseData)(OLData *) = nullptr;
};

// Records the bytes of each TCP connection once its peer closes it.
class TcpRecorder {
public:
    TcpRecorder() : m_thread(OLRunLoopThread::create(QStringLiteral("tcp-recorder")))
    {
        m_thread->sync([this] {
            m_server = new QTcpServer(m_thread->context());
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                    auto bytes = std::make_shared<QByteArray>();
                    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                     [socket, bytes] { bytes->append(socket->readAll()); });
                    // A connection is recorded only when it ends, so a half-received frame does
                    // not show up in the list. The last readAll() picks up bytes that the
                    // readyRead handler has not taken.
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, bytes] {
                        bytes->append(socket->readAll());
                        std::lock_guard lock(m_mutex);
                        m_connections.push_back(*bytes);
                        socket->deleteLater();
                    });
                }
            });
            // Port 0 lets the system choose a free port. If listening fails, serverPort() gives 0,
            // which a test can check.
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
        });
    }
    ~TcpRecorder()
    {
        // The server has to be deleted on the thread it lives on, so this must come before stop(),
        // while that thread can still run it.
        m_thread->sync([this] { delete m_server; });
        m_thread->stop();
    }
    quint16 port() const { return m_port; }
    std::vector<QByteArray> connections() const
    {
        std::lock_guard lock(m_mutex);
        return m_connections;
    }

private:
    std::shared_ptr<OLRunLoopThread> m_thread;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<QByteArray> m_connections;
};

int openDescriptors()
{
    // The listing itself holds a descriptor open, so only the difference between two calls means
    // something.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// Null data and empty data both come back as an empty array; isNull tells them apart. The OLString
// borrows the UTF-16 buffer of the text, and its size counts code units, so U+1F600 counts as 2.
QByteArray macRoman(SharedLib &lib, const QString &text, bool *isNull = nullptr)
{
    const OLString string{reinterpret_cast<const uint16_t *>(text.utf16()), size_t(text.size())};
    OLData *data = lib.createData(&string);
    if (isNull)
        *isNull = !data;
    if (!data)
        return {};
    QByteArray bytes(reinterpret_cast<const char *>(data->bytes), qsizetype(data->length));
    lib.releaseData(data);
    return bytes;
}

class SharedLibTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can call the pointers
    // without checking them.
    void SetUp() override { ASSERT_TRUE(lib.loaded()) << dlerror(); }
    SharedLib lib;
};

} // namespace

// The expected frame is 0x02, the decimal ID, an underscore, the text and 0x03. The text's bytes
// go out unchanged, even a 0x03 among them, and null text gives the same frame as empty text.
TEST_F(SharedLibTest, SendMessageSocketWritesOneFramePerConnection)
{
    TcpRecorder recorder;
    ASSERT_NE(recorder.port(), 0);
    const struct Case {
        int32_t id;
        const char *text;
        // The literals are split where a digit follows \x02, because a hex escape takes in every
        // hex digit after it: "\x025" would be one escape.
        QByteArray frame;
    } cases[] = {
        {5, nullptr,
         QByteArray("\x02"
                    "5_\x03")},
        {5, "",
         QByteArray("\x02"
                    "5_\x03")},
        {-1, "a_b", QByteArray("\x02-1_a_b\x03")},
        {std::numeric_limits<int32_t>::max(), "x",
         QByteArray("\x02"
                    "2147483647_x\x03")},
        {std::numeric_limits<int32_t>::min(), "x", QByteArray("\x02-2147483648_x\x03")},
        {7, "caf\xC3\xA9 &quot;",
         QByteArray("\x02"
                    "7_caf\xC3\xA9 &quot;\x03")},
        {8, "cut\x03here",
         QByteArray("\x02"
                    "8_cut\x03here\x03")},
    };
    std::vector<QByteArray> expected;
    for (const auto &c : cases) {
        EXPECT_EQ(lib.sendMessageSocket(c.id, recorder.port(), c.text), 0) << c.id;
        expected.push_back(c.frame);
        // Waiting for this connection to be recorded before the next send keeps the recorded order
        // equal to the table's.
        ASSERT_TRUE(waitFor([&] { return recorder.connections().size() == expected.size(); })) << c.id;
    }
    // Only the port's low 16 bits count.
    EXPECT_EQ(lib.sendMessageSocket(9, recorder.port() + 65536, "hi"), 0);
    // For a recorder on port 40000 the call above passes 105536, or 0x19C40; the low 16 bits,
    // 0x9C40, are 40000 again.
    expected.push_back(QByteArray("\x02"
                                  "9_hi\x03"));
    ASSERT_TRUE(waitFor([&] { return recorder.connections().size() == expected.size(); }));
    EXPECT_EQ(recorder.connections(), expected);
}

TEST_F(SharedLibTest, SendMessageSocketAnswersMinusOneForAClosedPortAndLeavesNoSocketOpen)
{
    quint16 closedPort = 0;
    {
        // The system picks a free port, and the probe stops listening at the end of the block, so
        // connecting to that port is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // Counted after the probe is gone. With five calls, one descriptor leaked per call would show
    // as a difference of five.
    const int before = openDescriptors();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lib.sendMessageSocket(1, closedPort, "nobody"), -1);
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(SharedLibTest, SendMessageSocketAnswersMinusOneWhenTheFrameCannotBeWrittenWhole)
{
    // A peer that takes the connection and resets it without reading: the large frame
    // cannot go out whole, and that is a failure, not a send.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const int port = ntohs(address.sin_port);

    std::thread resetter([listener] {
        const int peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0)
            return;
        ::usleep(100 * 1000); // let the sender fill the buffers
        // Linger switched on with a zero timeout makes close() send a reset instead of an orderly
        // end, so the sender's write fails.
        const linger abort{1, 0};
        ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(peer);
    });
    // 64 MiB is meant to be more than the socket buffers take from a peer that reads nothing, so
    // the send is still under way when the reset comes.
    const std::string text(64 * 1024 * 1024, 'x');
    std::atomic<int> result{1};
    std::thread sender([&] { result = lib.sendMessageSocket(3, port, text.c_str()); });
    EXPECT_TRUE(waitFor([&] { return result.load() != 1; }, 20000));
    sender.join();
    resetter.join();
    ::close(listener);
    EXPECT_EQ(result.load(), -1);
}

TEST_F(SharedLibTest, SendMessageAnswersTwoWithoutTheLegacyPortAndSendsMacRomanToIt)
{
    EXPECT_EQ(lib.sendMessage(1, "hello"), OLSHAREDLIB_PORT_MISSING);
    EXPECT_EQ(lib.sendMessage(1, nullptr), OLSHAREDLIB_PORT_MISSING);

    // The port is nobody's in this system; a test server stands in to see what arrives.
    std::mutex mutex;
    std::vector<std::pair<qint64, QByteArray>> received;
    auto port = OLMessagePortServer::create(QStringLiteral(OLSHAREDLIB_LEGACY_PORT_NAME), [&](qint64 id, const QByteArray &data) {
        std::lock_guard lock(mutex);
        received.emplace_back(id, data);
    });
    ASSERT_TRUE(port->start());
    EXPECT_EQ(lib.sendMessage(9, "caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"), 0);
    EXPECT_EQ(lib.sendMessage(-2, nullptr), 0);
    // 0xFF cannot occur in UTF-8, so there is no text to convert. The message still goes out with
    // its ID, and its data arrives empty.
    EXPECT_EQ(lib.sendMessage(3, "bad \xFF utf-8"), 0) << "sent, without data";
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return received.size() == 3;
    }));
    // The checks below read the list without the lock, which relies on the handler not being
    // called again once the port is released.
    port.reset();
    EXPECT_EQ(received[0], std::make_pair(qint64(9), QByteArray("caf\x8E \xDB ?")));
    EXPECT_EQ(received[1], std::make_pair(qint64(-2), QByteArray()));
    EXPECT_EQ(received[2], std::make_pair(qint64(3), QByteArray()));
}

TEST_F(SharedLibTest, CFDataCreateFromStringMapsToMacRoman)
{
    const struct Case {
        QString text;
        // Bytes that contain a NUL need an explicit length, because a QByteArray made from a bare
        // literal stops at the first NUL.
        QByteArray bytes;
    } cases[] = {
        {"", ""},
        {"Plain ASCII ~", "Plain ASCII ~"},
        {QString(QChar(0)) + "x", QByteArray("\0x", 2)},
        {QStringLiteral("\u00E9"), "\x8E"},
        {QStringLiteral("\u20AC"), "\xDB"},
        {QStringLiteral("\u00C4\u00FC\u00DF"), "\x80\x9F\xA7"},
        {QStringLiteral("\u2020\u03A9\u00A0\uFB01\uF8FF\u02C7"), "\xA0\xBD\xCA\xDE\xF0\xFF"},
        {QStringLiteral("\u201Cq\u201D \u2026"), "\xD2q\xD3 \xC9"},
        {QStringLiteral("a\u4E2Db"), "a?b"},
        {QStringLiteral("\u00A4\u2126"), "??"}, // currency sign and ohm sign have no form of their own
        {QStringLiteral("\U0001F600!"), "?!"}, // one character, one "?"
        {QString(QChar(0xD800)) + "z", "?z"}, // a lone surrogate
    };
    for (const auto &c : cases) {
        bool isNull = true;
        EXPECT_EQ(macRoman(lib, c.text, &isNull), c.bytes) << c.text.toStdString();
        EXPECT_FALSE(isNull) << c.text.toStdString();
    }
    EXPECT_EQ(lib.createData(nullptr), nullptr);
    const OLString broken{nullptr, 3};
    EXPECT_EQ(lib.createData(&broken), nullptr);
    // Releasing null has to be harmless; the test passes if this call simply returns.
    lib.releaseData(nullptr);
}
