/*
 * Tests the presenter's message channel in three stages: the splitting of frames alone, bundles
 * handed to the channel without a socket, and whole connections to a server on loopback. The
 * pattern throughout is that an acknowledgement announces how many members follow, the channel
 * gathers them, hands the bundle to its delegate and then sends the acknowledgement back. With a
 * socket, bundles are processed away from the main thread, so what the delegate records is guarded
 * by its mutex and the tests poll with waitFor while the server runs on the main thread. The
 * socket tests also slow nothing down in real time: they run on a scaled clock, which the fixture
 * sets up and puts back.
 */
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXClearResponse.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXResponse.h"
#include "BVWebService/WebServices/MobileResponses/OLAtmosphereFrameParser.h"
#include "BVWebService/WebServices/MobileResponses/OLAtmosphereService.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "platform/OLClock.h"
#include "platform/OLWebSocket.h"
#include "support/RecordingLogger.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

// ---------------------------------------------------------------- frame splitting

QString framed(const QString &json, qsizetype characters = -1)
{
    // A frame is a length, a bar and the text: {"a":1} becomes 7|{"a":1}. The default length
    // counts UTF-16 units, which equals the number of characters for plain ASCII only. Other
    // texts, and deliberately wrong lengths, need the second argument.
    return QString::number(characters < 0 ? json.size() : characters) + QLatin1Char('|') + json;
}

// One frame with the messages it must yield in order. discards says whether an unreadable rest has
// to be reported.
struct FrameCase {
    const char *name;
    QString frame;
    QStringList messages;
    bool discards;
};

// The length in a frame counts characters as a reader sees them, not UTF-8 bytes or UTF-16 units.
// Most cases append 2|{} because a miscounted first message would shift the start of the second
// and spoil it as well.
TEST(AtmosphereFrameParser, SplitsFramesByCharacterCount)
{
    const QString accented = QStringLiteral("{\"t\":\"caf\u00e9\"}"); // é: 1 character, 2 UTF-8 bytes
    // The whole text is 9 characters but 10 UTF-16 units. Counting units would cut off the closing
    // brace and leave it in front of the next length.
    const QString emoji = QString::fromUtf8("{\"t\":\"\xF0\x9F\x98\x80\"}"); // 1 character, 2 UTF-16 units
    const QString flag = QString::fromUtf8("{\"t\":\"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\"}"); // 1 character, 4 units
    const QString combining = QStringLiteral("{\"t\":\"e\u0301\"}"); // e + combining acute: 1 character
    // One character of 41 UTF-16 units: longer than the segmentation window.
    const QString longCluster = QStringLiteral("{\"t\":\"e") + QString(40, QChar(0x0301)) + QStringLiteral("\"}");
    // Lengths are read with some tolerance: a plus sign is fine, and a length past the end of the
    // frame, even one too big for an integer, takes what is there. Length 0 yields an empty
    // message. A rest without a bar, or with a negative, empty or non-numeric length, is
    // discarded, but the messages before it stand. White space is accepted around the frame, not
    // between messages.
    const QList<FrameCase> cases = {
        {"long cluster", framed(longCluster, 9) + QStringLiteral("2|{}"), {longCluster, QStringLiteral("{}")}, false},
        {"CR LF is one character", QStringLiteral("3|\"\r\n\"2|{}"), {QStringLiteral("\"\r\n\""), QStringLiteral("{}")}, false},
        {"two back to back",
         framed(QStringLiteral("{\"a\":1}")) + framed(QStringLiteral("{\"b\":2}")),
         {QStringLiteral("{\"a\":1}"), QStringLiteral("{\"b\":2}")},
         false},
        {"accented letter", framed(accented, 12) + QStringLiteral("2|{}"), {accented, QStringLiteral("{}")}, false},
        {"emoji", framed(emoji, 9) + QStringLiteral("2|{}"), {emoji, QStringLiteral("{}")}, false},
        {"flag of two code points", framed(flag, 9) + QStringLiteral("2|{}"), {flag, QStringLiteral("{}")}, false},
        {"combining mark", framed(combining, 9) + QStringLiteral("2|{}"), {combining, QStringLiteral("{}")}, false},
        {"surrounding white space", QStringLiteral(" \r\n 2|{}\n\t"), {QStringLiteral("{}")}, false},
        {"white space only", QStringLiteral(" \n\t "), {}, false},
        {"length beyond the frame", QStringLiteral("50|{\"a\":1}"), {QStringLiteral("{\"a\":1}")}, false},
        {"length zero", QStringLiteral("0|2|{}"), {QString(), QStringLiteral("{}")}, false},
        {"plus sign", QStringLiteral("+2|{}"), {QStringLiteral("{}")}, false},
        {"huge length", QStringLiteral("99999999999999999999999|{}"), {QStringLiteral("{}")}, false},
        {"no separator", QStringLiteral("2|{}{\"a\":1}"), {QStringLiteral("{}")}, true},
        {"negative length", QStringLiteral("2|{}-1|{}"), {QStringLiteral("{}")}, true},
        {"non-numeric length", QStringLiteral("2|{}x2|{}"), {QStringLiteral("{}")}, true},
        {"empty length", QStringLiteral("|{}"), {}, true},
        {"line break between messages", QStringLiteral("2|{}\n2|{}"), {QStringLiteral("{}")}, true},
    };
    for (const FrameCase &c : cases) {
        QStringList messages;
        QStringList discarded;
        // The first callback gets each message in turn, the second the rest that could not be
        // split.
        OLAtmosphereFrameParser::parse(
            c.frame, [&](const QString &m) { messages << m; }, [&](const QString &rest) { discarded << rest; });
        EXPECT_EQ(messages, c.messages) << c.name;
        // The rest is reported once and in one piece, however many messages it might have held.
        EXPECT_EQ(discarded.size(), c.discards ? 1 : 0) << c.name;
    }
}

// ---------------------------------------------------------------- bundles without a socket

class RecordingDelegate : public OLAtmosphereServiceDelegate {
public:
    // Condenses a bundle into one text such as "R:d1,C:d2", so that a test can compare content and
    // order at once. Messages that are neither a response nor a clear appear under their type. The
    // lock is needed because the channel may call this from another thread than the one on which
    // the test reads.
    void processMessages(const QList<OLAtmosphereMessagePtr> &messages, OLAtmosphereService &) override
    {
        std::lock_guard lock(mutex);
        QStringList summary;
        for (const auto &m : messages) {
            if (auto r = std::dynamic_pointer_cast<OLPXResponse>(m))
                summary << QStringLiteral("R:") + r->deviceId();
            else if (auto c = std::dynamic_pointer_cast<OLPXClearResponse>(m))
                summary << QStringLiteral("C:") + c->deviceId();
            else
                summary << toRawValue(m->type());
        }
        // An empty bundle adds an empty text, so it still counts as a delivery and can be told
        // from none.
        bundles << summary.join(QLatin1Char(','));
        events << QStringLiteral("deliver");
    }
    // The counter is atomic so that tests can poll it without the mutex; the event list needs the
    // lock.
    void atmosphereDisconnected() override
    {
        ++disconnects;
        std::lock_guard lock(mutex);
        events << QStringLiteral("disconnected");
    }
    // Empties the list as it reads it, so each check sees only the bundles since the last one. The
    // events are left alone.
    QStringList takeBundles()
    {
        std::lock_guard lock(mutex);
        return std::exchange(bundles, {});
    }
    std::mutex mutex;
    QStringList bundles;
    QStringList events;
    std::atomic<int> disconnects{0};
};

// Opens a bundle: count is the number of members that have to follow before it is delivered.
QString ack(const QString &id, int count)
{
    return framed(QStringLiteral("{\"type\":\"ACK\",\"id\":\"%1\",\"numberOfMessages\":%2}").arg(id).arg(count));
}

// keys is pasted into the JSON array as it stands, so texts must bring their own quotes, as the
// default does.
QString response(const QString &device, const QString &keys = QStringLiteral("\"A\""))
{
    return framed(QStringLiteral("{\"type\":\"RESPONSE\",\"deviceId\":\"%1\",\"responses\":[%2]}").arg(device, keys));
}

// Drives the channel without a socket: frames go in through processAtmosphereMessage, and what it
// would send ends up in sent. The tests look at the outcome right after the call, without waiting.
struct ChannelFixture : ::testing::Test {
    void SetUp() override
    {
        channel = OLAtmosphereService::create();
        delegate = std::make_shared<RecordingDelegate>();
        channel->setDelegate(delegate);
        // Sends and deliveries go into the same event list under the same mutex, which is what
        // lets a test check which came first.
        channel->setSendHandler([this](const QString &text) {
            std::lock_guard lock(delegate->mutex);
            sent << text;
            delegate->events << QStringLiteral("send");
        });
    }
    // Shortens each sent text to id and count, as in "b1/2", and checks on the way that nothing
    // but acknowledgements was sent. It also empties the list, so a text is seen by one check
    // only.
    QStringList sentIds()
    {
        std::lock_guard lock(delegate->mutex);
        QStringList ids;
        for (const QString &text : sent) {
            const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
            EXPECT_EQ(o.value(QStringLiteral("type")).toString(), QStringLiteral("ACK"));
            ids << o.value(QStringLiteral("id")).toString() + QLatin1Char('/')
                       + QString::number(o.value(QStringLiteral("numberOfMessages")).toInt());
        }
        sent.clear();
        return ids;
    }
    std::shared_ptr<OLAtmosphereService> channel;
    std::shared_ptr<RecordingDelegate> delegate;
    QStringList sent;
};

// A bundle may be spread over several frames. It is delivered once its last member is in, and not
// in parts.
TEST_F(ChannelFixture, DeliversCompleteBundleOnceThenEchoesItsAcknowledgement)
{
    // Two members are announced and one arrives, so the bundle stays open and nothing is delivered
    // yet.
    channel->processAtmosphereMessage(ack(QStringLiteral("b1"), 2) + response(QStringLiteral("d1")));
    EXPECT_TRUE(delegate->takeBundles().isEmpty());
    channel->processAtmosphereMessage(response(QStringLiteral("d2")));
    EXPECT_EQ(delegate->takeBundles(), QStringList{QStringLiteral("R:d1,R:d2")});
    EXPECT_EQ(sentIds(), QStringList{QStringLiteral("b1/2")});
    // Delivery comes before the acknowledgement, so the server is not told that a bundle arrived
    // before the delegate has had it.
    EXPECT_EQ(delegate->events, (QStringList{QStringLiteral("deliver"), QStringLiteral("send")}));

    // An empty bundle completes with its acknowledgement; a member without a bundle is dropped.
    channel->processAtmosphereMessage(ack(QStringLiteral("b0"), 0) + response(QStringLiteral("stray")));
    EXPECT_EQ(delegate->takeBundles(), QStringList{QString()});
    EXPECT_EQ(sentIds(), QStringList{QStringLiteral("b0/0")});
}

// A repeat is acknowledged again, so that the server can stop sending it, but the delegate does
// not see it twice.
TEST_F(ChannelFixture, RepeatedBundleAmongTheLastFiveIsOnlyEchoed)
{
    auto bundle = [](const QString &id) { return ack(id, 1) + response(QStringLiteral("dev-") + id); };
    channel->processAtmosphereMessage(bundle(QStringLiteral("x")));
    channel->processAtmosphereMessage(bundle(QStringLiteral("x")));
    EXPECT_EQ(delegate->takeBundles().size(), 1);
    EXPECT_EQ(sentIds(), (QStringList{QStringLiteral("x/1"), QStringLiteral("x/1")}));

    // With x these four make five remembered bundles, so the x that follows is still known and
    // only four deliveries are counted.
    for (int i = 1; i <= 4; ++i)
        channel->processAtmosphereMessage(bundle(QString::number(i)));
    channel->processAtmosphereMessage(bundle(QStringLiteral("x"))); // still among the last five
    EXPECT_EQ(delegate->takeBundles().size(), 4);
    // Bundle 5 pushes x out, although x was repeated a moment ago: a repeat does not renew its
    // place. The x after it is therefore delivered as new.
    channel->processAtmosphereMessage(bundle(QStringLiteral("5")));
    channel->processAtmosphereMessage(bundle(QStringLiteral("x"))); // has left the cache
    EXPECT_EQ(delegate->takeBundles(), (QStringList{QStringLiteral("R:dev-5"), QStringLiteral("R:dev-x")}));
}

// A member that cannot be read still uses up one of the announced places; otherwise the bundle
// would wait for a member that never comes.
TEST_F(ChannelFixture, BadMembersCountAndTheValidOnesAreDelivered)
{
    // Five members: one valid response, one that is not JSON, one whose point lacks
    // "y", a heartbeat and an unknown type (both become placeholders), then a clear.
    const QString frame = ack(QStringLiteral("m"), 6) + response(QStringLiteral("ok")) + framed(QStringLiteral("{\"type\":"))
                          + framed(QStringLiteral("{\"type\":\"RESPONSE\",\"deviceId\":\"bad\",\"pointResponse\":{\"x\":1}}"))
                          + framed(QStringLiteral("{\"type\":\"HEARTBEAT\"}")) + framed(QStringLiteral("{\"type\":\"response\"}"))
                          + framed(QStringLiteral("{\"type\":\"RESPONSE_CLEAR\",\"deviceId\":\"c\"}"));
    // Six members are announced and six arrive. The two unreadable ones are missing from the
    // delivery, which leaves four, but the acknowledgement still says 6. The type response in
    // lower case counts as unknown, so types are matched by exact case.
    channel->processAtmosphereMessage(frame);
    EXPECT_EQ(delegate->takeBundles(), QStringList{QStringLiteral("R:ok,UNKNOWN,UNKNOWN,C:c")});
    EXPECT_EQ(sentIds(), QStringList{QStringLiteral("m/6")});
}

// The bundle "short" has one of three members when the next acknowledgement arrives. It is neither
// delivered nor acknowledged, and its member does not slip into the new bundle.
TEST_F(ChannelFixture, NewAcknowledgementDropsAnIncompleteBundle)
{
    channel->processAtmosphereMessage(ack(QStringLiteral("short"), 3) + response(QStringLiteral("lost")));
    channel->processAtmosphereMessage(ack(QStringLiteral("next"), 1) + response(QStringLiteral("kept")));
    EXPECT_EQ(delegate->takeBundles(), QStringList{QStringLiteral("R:kept")});
    EXPECT_EQ(sentIds(), QStringList{QStringLiteral("next/1")});
}

// A frame that breaks off does not close the bundle that it began.
TEST_F(ChannelFixture, ABadLengthKeepsTheMessagesBeforeIt)
{
    // The x| is no length, so everything after it is discarded, the response b included. Bundle f
    // then holds one of its two members, and c from the next frame completes it.
    channel->processAtmosphereMessage(ack(QStringLiteral("f"), 2) + response(QStringLiteral("a")) + QStringLiteral("x|")
                                      + response(QStringLiteral("b")));
    channel->processAtmosphereMessage(response(QStringLiteral("c")));
    EXPECT_EQ(delegate->takeBundles(), QStringList{QStringLiteral("R:a,R:c")});
}

// Once the owner has disconnected, a late confirmation must not bring the connection back to life:
// no heartbeat, and nothing is sent.
TEST_F(ChannelFixture, ConfirmationHandledAfterDisconnectStartsNoHeartbeat)
{
    // The owner ended the session while the server's SOCKET_OPEN still waited its turn.
    channel->disconnect();
    channel->processAtmosphereMessage(framed(QStringLiteral("{\"type\":\"SOCKET_OPEN\"}")));
    EXPECT_FALSE(channel->isHeartbeatRunning());
    EXPECT_TRUE(sent.isEmpty());
}

// Covers what is logged for bad input, and that a long frame full of bundles is worked through
// completely.
TEST_F(ChannelFixture, BadInputIsLoggedCutShortAndAFloodOfBundlesIsDelivered)
{
    // The logger is shared by the process, so the previous one is kept and put back before the
    // checks begin.
    auto logger = std::make_shared<RecordingLogger>();
    const auto previous = OLLogger::sharedLogger();
    OLLogger::setSharedLogger(logger);

    const QString longJunk = QStringLiteral("{\"type\":\"RESPONSE\",") + QString(500, QLatin1Char('x'));
    // This one frame causes two log lines. The junk member has a correct length but is no JSON;
    // the text from oops on has no bar and is discarded as the rest of the frame.
    channel->processAtmosphereMessage(ack(QStringLiteral("short"), 3) + framed(longJunk) + QStringLiteral("oops")
                                      + QString(300, QLatin1Char('y')));
    // This acknowledgement drops the bundle "short", in which the junk member counted as one of
    // three. That gives the third line, with "1 of 3". Announcing no members, it is itself
    // complete at once.
    channel->processAtmosphereMessage(ack(QStringLiteral("after"), 0));

    // All 500 bundles travel in a single frame, each with an id of its own so that none is taken
    // for a repeat.
    QString flood;
    for (int i = 0; i < 500; ++i)
        flood += ack(QStringLiteral("f%1").arg(i), 1) + response(QStringLiteral("d%1").arg(i));
    channel->processAtmosphereMessage(flood);
    OLLogger::setSharedLogger(previous);

    // One empty bundle from "after" and 500 from the flood; "short" is in neither count.
    EXPECT_EQ(delegate->takeBundles().size(), 1 + 500);
    EXPECT_EQ(sentIds().size(), 1 + 500);
    const QStringList lines = logger->texts();
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    for (const QString &line : lines) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("OLAtmosphereService: ")));
        // 21 is the length of "OLAtmosphereService: " and 37 that of "Received invalid atmosphere
        // message: ". That leaves at most 200 characters for the quoted input, which was more than
        // 500 long in the first line.
        EXPECT_LE(line.size(), 21 + 37 + 200) << line.toStdString();
    }
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("OLAtmosphereService: Received invalid atmosphere message: ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("OLAtmosphereService: oops")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("short")) && lines[2].contains(QStringLiteral("1 of 3")))
        << lines[2].toStdString();
}

// ---------------------------------------------------------------- over a real socket

// A presenter socket server on loopback, driven from the test on the main thread.
class PresenterServer {
public:
    // confirmThenOversized: confirms each socket, then sends a message over the client's limit.
    // confirmThenVaried: confirms each socket, then loses it in turn to an oversized message
    // and to a close of its own.
    // bundleThenConfirm: the first socket gets a bundle, then its confirmation (the test
    // closes it); later ones get nothing.
    enum class Mode { confirm, deny, silent, refuse401, closeAtOnce, confirmThenOversized, confirmThenVaried, bundleThenConfirm };

    // Port 0 lets the system pick a free port, which url() then reads back. The mode decides which
    // of the two servers listens: QWebSocketServer answers the handshake itself, so a refusal with
    // 401 needs a plain TCP server that writes the HTTP answer by hand.
    explicit PresenterServer(Mode mode) : m_mode(mode), m_server(QStringLiteral("presenter"), QWebSocketServer::NonSecureMode)
    {
        if (mode == Mode::refuse401) {
            m_tcp.listen(QHostAddress::LocalHost, 0);
            QObject::connect(&m_tcp, &QTcpServer::newConnection, [this] {
                // The loop takes all waiting connections, as several may be pending when the
                // signal is handled.
                while (QTcpSocket *s = m_tcp.nextPendingConnection()) {
                    // Counts attempts, refused ones included, which is how a test sees whether the
                    // client tried again.
                    ++upgrades;
                    QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                        s->write("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                        s->disconnectFromHost();
                    });
                }
            });
            return;
        }
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, [this] {
            while (QWebSocket *s = m_server.nextPendingConnection()) {
                ++upgrades;
                // Both headers are overwritten with every new socket, so they show the latest one.
                cookie = QString::fromUtf8(s->request().rawHeader("Cookie"));
                apiVersion = QString::fromUtf8(s->request().rawHeader("Api-Version"));
                QObject::connect(s, &QWebSocket::textMessageReceived, s, [this](const QString &t) {
                    std::lock_guard lock(mutex);
                    received << t;
                });
                // Lost sockets stay in the list, so the newest is always the last, and their
                // number does not shrink.
                m_sockets << s;
                if (m_mode == Mode::confirm || m_mode == Mode::confirmThenOversized || m_mode == Mode::confirmThenVaried)
                    s->sendTextMessage(framed(QStringLiteral("{\"type\":\"SOCKET_OPEN\"}")));
                // Only the first socket gets the bundle and the confirmation. Later ones stay
                // silent, so any sign of a confirmed connection after that can only stem from the
                // first.
                if (m_mode == Mode::bundleThenConfirm && upgrades.load() == 1) {
                    s->sendTextMessage(ack(QStringLiteral("first"), 1) + response(QStringLiteral("d")));
                    s->sendTextMessage(framed(QStringLiteral("{\"type\":\"SOCKET_OPEN\"}")));
                }
                // In the varied mode the odd sockets, 1, 3 and 5, get the oversized message, and
                // the even ones are closed by the server.
                const bool oversized =
                    m_mode == Mode::confirmThenOversized || (m_mode == Mode::confirmThenVaried && upgrades.load() % 2 == 1);
                // One character beyond the client's limit; each x is one byte, so characters and
                // bytes agree here.
                if (oversized)
                    s->sendTextMessage(QString(int(OLWebSocket::kDefaultMaxIncomingMessageBytes + 1), QLatin1Char('x')));
                else if (m_mode == Mode::confirmThenVaried)
                    s->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("restarting"));
                else if (m_mode == Mode::deny)
                    s->sendTextMessage(framed(QStringLiteral("{\"type\":\"SOCKET_DENIED\"}")));
                else if (m_mode == Mode::closeAtOnce)
                    s->abort();
            }
        });
    }
    // This runs before the members are destroyed, so the sockets go while the mutex and the list
    // that their handlers use still exist.
    ~PresenterServer() { qDeleteAll(m_sockets); }
    // The address is given as http, and the client has to open a web socket to it.
    QString url() const
    {
        const quint16 port = m_mode == Mode::refuse401 ? m_tcp.serverPort() : m_server.serverPort();
        return QStringLiteral("http://127.0.0.1:%1/polling-server/legacy/pollingPresenter/S1").arg(port);
    }
    // Goes to the newest socket. Before the first connection it does nothing, so a test has to
    // wait for the connect to complete.
    void send(const QString &frame)
    {
        if (!m_sockets.isEmpty())
            m_sockets.last()->sendTextMessage(frame);
    }
    // Aborting skips the closing handshake, so to the client it looks like a connection that
    // broke.
    void dropAll()
    {
        for (QWebSocket *s : m_sockets)
            s->abort();
    }
    // Counts texts that match exactly, which also fixes how a heartbeat is written.
    int heartbeats()
    {
        std::lock_guard lock(mutex);
        return int(received.count(QStringLiteral("{\"type\":\"HEARTBEAT\"}")));
    }
    QStringList texts()
    {
        std::lock_guard lock(mutex);
        return received;
    }

    std::atomic<int> upgrades{0};
    QString cookie;
    QString apiVersion;

private:
    Mode m_mode;
    QWebSocketServer m_server;
    QTcpServer m_tcp;
    QList<QWebSocket *> m_sockets;
    std::mutex mutex;
    QStringList received;
};

// Runs the channel over real sockets on a clock at a tenth of its length. Clock scale and logger
// are shared by the process, so TearDown puts both back.
struct SocketFixture : ::testing::Test {
    void SetUp() override
    {
        OLClock::setScale(0.1); // watchdog 1.5 s, heartbeat 1.5 s, reconnect waits 0 to 0.4 s
        previousLogger = OLLogger::sharedLogger();
        OLLogger::setSharedLogger(logger);
        channel = OLAtmosphereService::create();
        delegate = std::make_shared<RecordingDelegate>();
        channel->setDelegate(delegate);
    }
    void TearDown() override
    {
        // Disconnecting first keeps the channel from reconnecting while the clock and the logger
        // are being put back.
        channel->disconnect();
        OLClock::setScale(1.0);
        OLClock::resetOffset();
        OLLogger::setSharedLogger(previousLogger);
        // Runs after every test of this fixture, so failed opens, reconnects and give-ups are all
        // covered by the check that the cookie's value stays out of the log.
        for (const QString &line : logger->texts())
            EXPECT_FALSE(line.contains(QStringLiteral("secret-value"))) << "the cookie was logged";
    }
    // Sends one extra header and one cookie along, which the server side can then check, and
    // records how often, with what result and on which thread the completion came.
    void connect(PresenterServer &server)
    {
        QNetworkCookie cookie("osterlin_session", "secret-value");
        channel->connect(server.url(), {{QStringLiteral("Api-Version"), QStringLiteral("03")}}, {cookie},
                         [c = m_connected](bool ok) {
                             ++c->completions;
                             c->result = ok;
                             c->onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
                         });
    }
    std::shared_ptr<OLAtmosphereService> channel;
    std::shared_ptr<RecordingDelegate> delegate;
    // What connect completions reported; shared with them, so that one that comes after
    // the test finds it alive.
    struct Connected {
        // A count instead of a flag, so that a second completion of the same connect would show.
        std::atomic<int> completions{0};
        std::atomic<bool> result{false};
        std::atomic<bool> onMain{false};
    };
    std::shared_ptr<Connected> m_connected = std::make_shared<Connected>();
    // Short names for the shared fields. They have to be declared after m_connected, because
    // members are initialised in that order.
    std::atomic<int> &completions = m_connected->completions;
    std::atomic<bool> &result = m_connected->result;
    std::atomic<bool> &onMain = m_connected->onMain;
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<OLLoggerProtocol> previousLogger;
};

// Follows one healthy connection from the handshake to the owner's disconnect.
TEST_F(SocketFixture, ConfirmedOpenCompletesOnMainAndStartsHeartbeatUntilDisconnect)
{
    PresenterServer server(PresenterServer::Mode::confirm);
    connect(server);
    ASSERT_TRUE(waitFor([&] { return completions.load() > 0; }));
    EXPECT_TRUE(result);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(server.cookie, QStringLiteral("osterlin_session=secret-value"));
    EXPECT_EQ(server.apiVersion, QStringLiteral("03"));
    // The interval is 1.5 s on this clock, so a first heartbeat within 2 s and a second within 4 s
    // leave room for a slow machine.
    ASSERT_TRUE(waitFor([&] { return server.heartbeats() >= 1; }, 2000)) << "first heartbeat at once";
    ASSERT_TRUE(waitFor([&] { return server.heartbeats() >= 2; }, 4000)) << "then every interval";

    server.send(ack(QStringLiteral("w1"), 1) + response(QStringLiteral("d")));
    ASSERT_TRUE(waitFor(
        [&] { return server.texts().contains(QStringLiteral("{\"type\":\"ACK\",\"id\":\"w1\",\"numberOfMessages\":1}")); }));
    // No waiting is needed here: the channel delivers before it acknowledges, and the server
    // already has the acknowledgement.
    EXPECT_EQ(delegate->takeBundles(), QStringList{QStringLiteral("R:d")});

    channel->disconnect();
    EXPECT_FALSE(channel->isHeartbeatRunning());
    const int before = server.heartbeats();
    // 2.5 s is longer than one interval of 1.5 s, so a heartbeat that was still running would be
    // counted.
    spinFor(2500);
    EXPECT_EQ(server.heartbeats(), before);
    // Ending the session on purpose neither completes the connect again nor reports a lost
    // connection to the delegate.
    EXPECT_EQ(completions.load(), 1);
    EXPECT_EQ(delegate->disconnects.load(), 0);
}

// A socket that opens is not yet a connection. If the server stays silent the watchdog ends it, if
// it denies the session the answer does, and in neither case is another attempt made.
TEST_F(SocketFixture, OpenWithoutConfirmationOrDeniedGivesUpWithoutReconnect)
{
    for (auto mode : {PresenterServer::Mode::silent, PresenterServer::Mode::deny}) {
        PresenterServer server(mode);
        // Both modes use the same channel and delegate, so the counts have to start from zero for
        // each.
        completions = 0;
        delegate->disconnects = 0;
        connect(server);
        ASSERT_TRUE(waitFor([&] { return completions.load() > 0; }, 5000));
        EXPECT_FALSE(result);
        EXPECT_EQ(delegate->disconnects.load(), 1);
        {
            std::lock_guard lock(delegate->mutex);
            EXPECT_EQ(delegate->events.last(), QStringLiteral("disconnected"));
        }
        // The longest reconnect wait is 0.4 s on this clock, so an attempt that should not happen
        // would show within 0.6 s.
        spinFor(600);
        EXPECT_EQ(server.upgrades.load(), 1);
        EXPECT_EQ(completions.load(), 1);
        EXPECT_EQ(delegate->disconnects.load(), 1);
    }
}

// Contrasts a refusal, which is final, with a socket that opens and breaks, which is tried again
// until the series is used up. Either way the connect completes once.
TEST_F(SocketFixture, RefusedUpgradeAndExhaustedSeriesCompleteOnceWithFailure)
{
    {
        PresenterServer server(PresenterServer::Mode::refuse401);
        connect(server);
        ASSERT_TRUE(waitFor([&] { return completions.load() > 0; }));
        EXPECT_FALSE(result);
        EXPECT_EQ(delegate->disconnects.load(), 1);
        // The first reconnect of a series has no wait, so 0.3 s is enough to notice one.
        spinFor(300);
        EXPECT_EQ(server.upgrades.load(), 1) << "no reconnect after 401";
    }
    completions = 0;
    delegate->disconnects = 0;
    // Here the handshake succeeds and the server then aborts the socket, so the client sees a loss
    // and not a refusal.
    PresenterServer server(PresenterServer::Mode::closeAtOnce);
    connect(server);
    ASSERT_TRUE(waitFor([&] { return completions.load() > 0; }, 8000));
    EXPECT_FALSE(result);
    EXPECT_EQ(server.upgrades.load(), 6) << "the first open and five reconnects";
    EXPECT_EQ(delegate->disconnects.load(), 1);
    spinFor(300);
    EXPECT_EQ(completions.load(), 1);

    // A URL that does not parse completes at once.
    completions = 0;
    // The completion runs before connect returns, so the count is checked without waiting.
    channel->connect(QStringLiteral("::not a url"), {}, {}, [c = m_connected](bool ok) {
        ++c->completions;
        c->result = ok;
    });
    EXPECT_EQ(completions.load(), 1);
    EXPECT_FALSE(result);
}

// Guards against an endless loop: if every confirmation reset the count of attempts, a server like
// this would be reconnected without pause for ever.
TEST_F(SocketFixture, AServerThatConfirmsAndThenDropsEverySocketIsGivenUpAfterBackingOff)
{
    // Each SOCKET_OPEN ends a reconnect series; a loss before the connection proved itself
    // must still count on, with the series' growing waits, and end in a lost connection,
    // also when the losses differ.
    for (const auto mode : {PresenterServer::Mode::confirmThenOversized, PresenterServer::Mode::confirmThenVaried}) {
        SCOPED_TRACE(mode == PresenterServer::Mode::confirmThenOversized ? "oversized" : "varied");
        completions = 0;
        result = false;
        delegate->disconnects = 0;
        PresenterServer server(mode);
        QElapsedTimer timer;
        timer.start();
        connect(server);
        // Waits for the delegate and not for the completion, because the latter already comes with
        // the first confirmed socket.
        ASSERT_TRUE(waitFor([&] { return delegate->disconnects.load() > 0; }, 20000))
            << server.upgrades.load() << " sockets opened without giving up";
        // The waits add up to 10 s, which the scale of 0.1 turns into the 1000 ms checked below.
        // Less would mean that the waits did not grow from loss to loss.
        const qint64 elapsed = timer.elapsed();
        EXPECT_EQ(server.upgrades.load(), 6) << "the first open and five reconnects";
        // Waits of 0, 1, 2, 3 and 4 s, on a tenth of the clock.
        EXPECT_GE(elapsed, 1000);
        EXPECT_TRUE(logger->find(QStringLiteral("WebSocket re-connect timed out")));
        // Longer than the longest wait of 0.4 s, so a seventh attempt would be seen.
        spinFor(1000);
        EXPECT_EQ(server.upgrades.load(), 6);
        EXPECT_EQ(delegate->disconnects.load(), 1);
        EXPECT_EQ(completions.load(), 1);
        EXPECT_TRUE(result) << "the first socket was confirmed";

        // A later connect from outside starts afresh.
        connect(server);
        // The count goes on from six, so the seventh socket is the one this connect opened. The
        // spent series must not hold it back.
        ASSERT_TRUE(waitFor([&] { return server.upgrades.load() >= 7; }, 5000));
        channel->disconnect();
    }
}

// The counterpart of the test before: once a connection has proved itself, its loss no longer
// counts towards giving up.
TEST_F(SocketFixture, AConnectionThatProvedItselfStartsAFreshSeriesAtEachLoss)
{
    // Up for longer than the proving time, or having carried a bundle: every drop is
    // reconnected at once, however many there are.
    PresenterServer server(PresenterServer::Mode::confirm);
    connect(server);
    ASSERT_TRUE(waitFor([&] { return completions.load() > 0; }));
    // Eight drops are more than the five reconnects of one series, so the channel would give up on
    // the way if they were added together.
    for (int drop = 1; drop <= 8; ++drop) {
        SCOPED_TRACE(drop);
        // Odd drops prove the connection by age, even ones by a delivered bundle, so that each way
        // is shown to be enough without the other.
        if (drop % 2) {
            // The proving time shrinks with the clock's scale, so the step is scaled as well; the
            // 1 puts it past the limit.
            OLClock::advance(OLClock::scaled(OLAtmosphereService::kProvenConnectionSeconds) + 1);
        } else {
            server.send(ack(QStringLiteral("b%1").arg(drop), 1) + response(QStringLiteral("d")));
            ASSERT_TRUE(waitFor([&] { return !delegate->takeBundles().isEmpty(); }));
        }
        server.dropAll();
        // The first connect opened one socket, so after drop n there must be n + 1.
        ASSERT_TRUE(waitFor([&] { return server.upgrades.load() == drop + 1; }, 3000));
        // The heartbeat starts with the confirmation. Without this wait the next drop could hit a
        // socket that is not confirmed yet, which would be a different case.
        ASSERT_TRUE(waitFor([&] { return !channel->isReconnecting() && channel->isHeartbeatRunning(); }));
    }
    EXPECT_EQ(delegate->disconnects.load(), 0);
    EXPECT_FALSE(logger->find(QStringLiteral("WebSocket re-connect timed out")));
}

// Confirmations are handled in a queue and may be taken up after their socket is gone, so each has
// to be matched to the socket that it came from.
TEST_F(SocketFixture, AConfirmationOfALostSocketSaysNothingOfTheNextOne)
{
    // The delegate holds the processing queue on the first bundle, so the first socket's
    // confirmation is handled only after that socket closed and the reconnect opened the
    // next one, which the server never confirms.
    auto holding = std::make_shared<std::atomic<bool>>(true);
    // Tells the test that the processing queue is now inside the delegate. Both flags are shared
    // with the delegate, so they live as long as either side needs them.
    auto entered = std::make_shared<std::atomic<bool>>(false);
    class HoldingDelegate : public RecordingDelegate {
    public:
        HoldingDelegate(std::shared_ptr<std::atomic<bool>> holding, std::shared_ptr<std::atomic<bool>> entered)
            : m_holding(std::move(holding)), m_entered(std::move(entered))
        {
        }
        // Blocks the processing queue until the test lets go, and only then records the bundle.
        // The main thread stays free, which it must be for the server to answer the reconnect.
        void processMessages(const QList<OLAtmosphereMessagePtr> &messages, OLAtmosphereService &service) override
        {
            m_entered->store(true);
            while (m_holding->load())
                QThread::msleep(5);
            RecordingDelegate::processMessages(messages, service);
        }
        std::shared_ptr<std::atomic<bool>> m_holding;
        std::shared_ptr<std::atomic<bool>> m_entered;
    };
    auto holder = std::make_shared<HoldingDelegate>(holding, entered);
    // The fixture's pointer moves along, so that the counts and bundles read below come from the
    // holding delegate.
    delegate = holder;
    channel->setDelegate(delegate);
    PresenterServer server(PresenterServer::Mode::bundleThenConfirm);
    connect(server);
    // The first socket closes only once its bundle is being processed.
    ASSERT_TRUE(waitFor([&] { return entered->load(); }, 5000));
    server.dropAll();
    // Both conditions have to hold before the queue is released: the server has seen the second
    // attempt and the channel already has the new socket. Earlier, the old confirmation would meet
    // no socket to be mistaken for.
    ASSERT_TRUE(waitFor([&] { return server.upgrades.load() == 2 && channel->hasSocket(); }, 5000));
    holding->store(false);
    // The next socket's watchdog still runs out: the connection is reported lost, and the
    // connect fails.
    ASSERT_TRUE(waitFor([&] { return completions.load() > 0; }, 5000));
    // Had the confirmation been credited to the second socket, the result would be true and a
    // heartbeat would be running.
    EXPECT_FALSE(result);
    EXPECT_EQ(delegate->disconnects.load(), 1);
    EXPECT_FALSE(channel->isHeartbeatRunning());
    // The held bundle is still delivered; the processing queue may finish it after the
    // failed connect was reported.
    QStringList bundles;
    // The outcome of the wait is not checked itself; if the bundle never comes, the comparison
    // after it fails. Adding to the list keeps what an earlier poll has already taken.
    waitFor([&] { bundles += delegate->takeBundles(); return !bundles.isEmpty(); }, 2000);
    EXPECT_EQ(bundles, QStringList{QStringLiteral("R:d")});
}

// What the channel remembers about delivered bundles holds for one connection only, since after a
// reconnect the same id may carry something new.
TEST_F(SocketFixture, DroppedSocketReconnectsAndClearsTheDuplicateCache)
{
    PresenterServer server(PresenterServer::Mode::confirm);
    connect(server);
    ASSERT_TRUE(waitFor([&] { return completions.load() > 0; }));
    server.send(ack(QStringLiteral("same"), 1) + response(QStringLiteral("first")));
    ASSERT_TRUE(waitFor([&] { return !delegate->takeBundles().isEmpty(); }));
    server.dropAll();
    ASSERT_TRUE(waitFor([&] { return server.upgrades.load() == 2; }));
    // Waits until the new socket is confirmed, so that the second bundle is sent over a working
    // connection.
    ASSERT_TRUE(waitFor([&] { return !channel->isReconnecting() && channel->isHeartbeatRunning(); }));
    // The id is the same as before the drop, but the device differs. If the old id were still
    // remembered, the bundle would only be acknowledged and "again" would never appear.
    server.send(ack(QStringLiteral("same"), 1) + response(QStringLiteral("again")));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(delegate->mutex);
        return delegate->bundles.contains(QStringLiteral("R:again"));
    }));
    // A reconnect that succeeds stays invisible to the owner: no second completion, no report of a
    // loss.
    EXPECT_EQ(completions.load(), 1);
    EXPECT_EQ(delegate->disconnects.load(), 0);
}

// Repeats the checks on bad members and bad lengths over a socket, where frames are read by a
// different path than in the tests that call processAtmosphereMessage.
TEST_F(SocketFixture, FramesReadAheadOfProcessingKeepBadMembersCountedAndTheValidDelivered)
{
    // A socket's frames are read into messages by workers before the processing queue
    // takes them: a bad member still counts, a bad length still keeps what came before it.
    PresenterServer server(PresenterServer::Mode::confirm);
    connect(server);
    ASSERT_TRUE(waitFor([&] { return completions.load() > 0; }));
    server.send(ack(QStringLiteral("m"), 6) + response(QStringLiteral("ok")) + framed(QStringLiteral("{\"type\":"))
                + framed(QStringLiteral("{\"type\":\"RESPONSE\",\"deviceId\":\"bad\",\"pointResponse\":{\"x\":1}}"))
                + framed(QStringLiteral("{\"type\":\"HEARTBEAT\"}")) + framed(QStringLiteral("{\"type\":\"response\"}"))
                + framed(QStringLiteral("{\"type\":\"RESPONSE_CLEAR\",\"deviceId\":\"c\"}")));
    // The rest after x| is lost, so f waits with one of two members until the separate frame with
    // c completes it.
    server.send(ack(QStringLiteral("f"), 2) + response(QStringLiteral("a")) + QStringLiteral("x|") + response(QStringLiteral("b")));
    server.send(response(QStringLiteral("c")));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(delegate->mutex);
        return delegate->bundles.size() == 2;
    }));
    // The first bundle keeps four of its six members, and the order of the two bundles is that of
    // their frames.
    EXPECT_EQ(delegate->takeBundles(), (QStringList{QStringLiteral("R:ok,UNKNOWN,UNKNOWN,C:c"), QStringLiteral("R:a,R:c")}));
}

// Frames are read by workers, which may finish in any order, so the order has to be restored
// before delivery.
TEST_F(SocketFixture, FramesAreHandledInArrivalOrder)
{
    // A device that changes its answer, a clear after an answer, a leave after a join:
    // each only means what it says when the bundles are taken in the order they came.
    PresenterServer server(PresenterServer::Mode::confirm);
    connect(server);
    ASSERT_TRUE(waitFor([&] { return completions.load() > 0; }));
    // Many small frames in quick succession give the workers ample chance to overtake each other.
    constexpr int kBundles = 2000;
    QStringList expected;
    for (int i = 0; i < kBundles; ++i) {
        const QString device = QStringLiteral("d%1").arg(i);
        // Each bundle has its own id, so none is dropped as a repeat, and its own device, so that
        // a swapped pair shows in the comparison.
        server.send(ack(QStringLiteral("o%1").arg(i), 1) + response(device));
        expected << QStringLiteral("R:") + device;
    }
    ASSERT_TRUE(waitFor(
        [&] {
            std::lock_guard lock(delegate->mutex);
            return delegate->bundles.size() == kBundles;
        },
        20000));
    // Comparing the whole list finds a swap, a loss and a double delivery alike.
    EXPECT_EQ(delegate->takeBundles(), expected);
}

} // namespace
