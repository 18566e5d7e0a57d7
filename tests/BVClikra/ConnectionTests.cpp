/*
 * Runs the listener against a fake helper over a real local connection and checks the conversation
 * from both ends: the frames the helper receives, and the delegate calls, notifications, log lines
 * and state on the listener's side. The fixture starts a listener for each of its tests, and most
 * of them begin with a completed handshake. The two ends don't progress in step, so expected
 * events are awaited with a limit, while the absence of an event is checked after letting some
 * time pass. Packet IDs are compared exactly, because they show the order in which the listener
 * numbered its messages.
 */
#include "BVClikra/Clikra/IP/OLClikraServer.h"
#include "BVClikra/Clikra/Messages/Stagekey/OLCKPresenterMessage.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesNotifications.h"
#include "ClikraTestSupport.h"
#include "platform/OLClock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTcpServer>

#include <algorithm>

namespace {

// A listener on a free port with a recording delegate and logger, on scaled time:
// the 1 s timer ticks every 50 ms and the 20 s keep-alive wait lasts 1 s.
class ClikraConnection : public testing::Test {
protected:
    // Turns the listener's seconds into twentieths; tests that wait for a number of ticks convert
    // it with scaledMs().
    static constexpr double kScale = 0.05;
    void SetUp() override
    {
        OLClock::setScale(kScale);
        server->setLogger(logger);
        server->setDelegate(delegate);
        port = freePort();
        ASSERT_TRUE(server->startServer(port));
    }
    void TearDown() override
    {
        server->stopServer();
        OLClock::setScale(1.0);
        OLClock::resetOffset();
    }
    // A helper whose connection request has been answered.
    std::unique_ptr<FakeHelper> connectedHelper()
    {
        // The delegate's counter runs over the whole test, so the wait is for one more than
        // before; this lets a test connect several helpers in turn. The accepted frame and the
        // delegate call are awaited separately, as neither proves that the other has happened.
        const int before = delegate->connected.load();
        auto helper = std::make_unique<FakeHelper>(port);
        EXPECT_TRUE(helper->waitConnected());
        helper->sendConnectionRequest(1);
        EXPECT_TRUE(helper->waitForMessage(QStringLiteral("CONNECTION_ACCEPTED")));
        EXPECT_TRUE(waitFor([&] { return delegate->connected.load() == before + 1; }));
        return helper;
    }
    // Four scaled seconds are 4 * 0.05 * 1000 = 200 ms of real time, or four timer ticks.
    static int scaledMs(double seconds) { return int(seconds * kScale * 1000); }

    // Declared first and so destroyed last: the region and session stay in place until the
    // listener is gone.
    HostedSessionScope hosted;
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<RecordingServerDelegate> delegate = std::make_shared<RecordingServerDelegate>();
    OLClikraServerPtr server = OLClikraServer::create();
    quint16 port = 0;
};

} // namespace

// A connected socket alone isn't enough for the listener to write: messages handed over before the
// connection request are numbered and held, then sent once the request has been answered. The IDs
// show this, as SET_CHANNEL has 1 and CONNECTION_ACCEPTED, which the helper gets first, has 2.
TEST_F(ClikraConnection, AnswersTheRequestAndWritesNothingBeforeIt)
{
    FakeHelper helper(port);
    ASSERT_TRUE(helper.waitConnected());
    ASSERT_TRUE(waitFor([&] { return server->hasConnectedClient(); }));
    // The line is logged just after the client is taken.
    EXPECT_TRUE(waitFor([&] {
        return logger->find(QStringLiteral("Clikra client connected, remote address: 127.0.0.1, remote port: ")).has_value();
    }));

    // SET_CHANNEL before the request waits in the table under its ID.
    server->setChannel(12, OLCKReceiver(QStringLiteral("R-7"), 3));
    // Four ticks pass here, so a timer that sent waiting messages too early would show up in the
    // received bytes.
    spinFor(scaledMs(4));
    EXPECT_TRUE(helper.receivedBytes().isEmpty());

    helper.sendConnectionRequest(7);
    const auto accepted = helper.waitForMessage(QStringLiteral("CONNECTION_ACCEPTED"));
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->packetId, 2);
    // The answer carries the listener's own version 1, not the 7 that the helper announced.
    EXPECT_EQ(accepted->json.value(QStringLiteral("commVersion")).toDouble(), 1.0);
    // The acknowledgement of the request in raw bytes: start, type 6, the text 0007 for packet ID
    // 7, end.
    ASSERT_TRUE(waitFor([&] { return helper.receivedBytes().contains(QByteArray::fromHex("02063030303703")); }));
    EXPECT_TRUE(waitFor([&] { return delegate->connected.load() == 1; }));

    const auto channel = helper.waitForMessage(QStringLiteral("SET_CHANNEL"));
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->packetId, 1);
    EXPECT_EQ(channel->json.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("R-7"));
    EXPECT_EQ(channel->json.value(QStringLiteral("channel")).toInteger(), 12);
    // Acknowledged by the helper, it is not sent again.
    spinFor(scaledMs(5));
    EXPECT_EQ(helper.framesOfType(QStringLiteral("SET_CHANNEL")).size(), 1);
    EXPECT_EQ(server->connectedClient()->ackHandler().unacknowledgedMessageCount(), 0);
}

// Acknowledging and posting are independent. Unreadable JSON, an unknown frame type and a command
// that isn't posted are still acknowledged when they carry an ID, while a command with ID 0 is
// posted without an acknowledgement.
TEST_F(ClikraConnection, AcknowledgesEveryFrameWithAnIdAndPostsOnlyTheFourPresenterCommands)
{
    auto helper = connectedHelper();
    NotificationRecorder stagekey(kNotificationStagekeyMessage);

    const struct {
        // The posted column is a running total, so a row that repeats the number above it expects
        // no notification. Each nonzero ID occurs once and differs from the handshake's ID 1, so
        // an acknowledgement found in the collected bytes can't belong to an earlier frame.
        int type;
        int id;
        QByteArray json;
        bool acknowledged;
        int posted; // stagekey notifications after this frame
    } cases[] = {
        {5, 0x10, R"({"messageType":"COMMAND_OPTION_1"})", true, 0},
        {5, 0x11, R"({"messageType":"COMMAND_BACK"})", true, 1},
        {5, 0, R"({"messageType":"COMMAND_START_STOP"})", false, 2},
        {5, 0x12, "not json", true, 2},
        {9, 0x13, "", true, 2},
        {5, 0x14, R"({"messageType":"STATUS","responseCount":3})", true, 2},
        {5, 0x15, R"({"messageType":"COMMAND_FORWARD"})", true, 3},
    };
    for (const auto &c : cases) {
        helper->sendFrame(c.type, c.id, c.json);
        if (c.acknowledged) {
            // For ID 0x10 this is 02 06, the text 0010, then 03.
            const QByteArray ack = QByteArray("\x02\x06") + QByteArray::number(c.id, 16).rightJustified(4, '0') + '\x03';
            EXPECT_TRUE(waitFor([&] { return helper->receivedBytes().contains(ack); })) << c.json.constData();
        }
        EXPECT_TRUE(waitFor([&] { return stagekey.count() == c.posted; })) << c.json.constData();
    }
    // For a row that posts nothing, the wait in the loop succeeds at once, so a late extra
    // notification could slip past it. This pause and the final total catch one.
    spinFor(100);
    EXPECT_EQ(stagekey.count(), 3);
    EXPECT_TRUE(stagekey.postedOffMainThreadOnly());
    const auto posted = stagekey.notifications();
    auto type = [](const OLNotification &n) {
        // The cast needs the exact pointer type that was posted; another type would throw and fail
        // the test.
        auto m = std::any_cast<OLCKPresenterMessagePtr>(n.object);
        return m ? m->messageType() : OLControlMessageType::unknown;
    };
    EXPECT_EQ(type(posted.at(0)), OLControlMessageType::presenterBack);
    EXPECT_EQ(type(posted.at(1)), OLControlMessageType::presenterStartStop);
    EXPECT_EQ(type(posted.at(2)), OLControlMessageType::presenterForward);
    // An acknowledgement is never answered: one ack per acknowledged frame, none for ID 0.
    int acks = 0;
    for (const WireFrame &f : helper->frames())
        acks += f.type == 6 ? 1 : 0;
    EXPECT_EQ(acks, 1 + 6); // the connection request's and the six above
}

// Three copies of CONNECTION_ACCEPTED mean two resends, and all must carry ID 1: a new ID for a
// resend would leave the first entry waiting for an acknowledgement that never comes.
TEST_F(ClikraConnection, ResendsUnacknowledgedMessagesUnderTheirIdUntilAcknowledged)
{
    FakeHelper helper(port);
    ASSERT_TRUE(helper.waitConnected());
    // Must come before the request, or the helper would acknowledge the first copy by itself and
    // nothing would be resent.
    helper.autoAck = false;
    helper.sendConnectionRequest(1);
    ASSERT_TRUE(helper.waitForMessage(QStringLiteral("CONNECTION_ACCEPTED"), 3));
    for (const WireFrame &f : helper.framesOfType(QStringLiteral("CONNECTION_ACCEPTED")))
        EXPECT_EQ(f.packetId, 1);

    helper.sendFrame(6, 1);
    ASSERT_TRUE(waitFor([&] { return server->connectedClient()->ackHandler().unacknowledgedMessageCount() == 0; }));
    // Counted only after the table is empty; copies received until then are legitimate resends.
    const auto count = helper.framesOfType(QStringLiteral("CONNECTION_ACCEPTED")).size();
    spinFor(scaledMs(5));
    EXPECT_LE(helper.framesOfType(QStringLiteral("CONNECTION_ACCEPTED")).size(), count + 1); // one may be in flight
}

// Covers both outcomes of a keep-alive on one connection: an answered one keeps it open, and an
// unanswered one leads to DISCONNECT, a reported loss and a listener that is free for a new
// helper.
TEST_F(ClikraConnection, KeepAliveAfterSilenceAndCloseWhenItGoesUnanswered)
{
    // Real time here: an acknowledgement has its full second to arrive, however slowly a
    // loaded machine lets the helper answer. The silence passes by moving the clock.
    OLClock::setScale(1.0);
    auto helper = connectedHelper();
    // This pointer keeps the client alive after the listener lets go of it, so its timer and table
    // can still be checked after the close.
    auto client = server->connectedClient();
    ASSERT_TRUE(client && client->isTimerRunning());
    constexpr int kTickMs = 1000;
    // Moves the clock past the keep-alive interval whenever the listener heard from the
    // helper within it (a late acknowledgement of the handshake included) and waits for
    // the count-th keep-alive. Never while a frame awaits its acknowledgement: that
    // would only make it look expired.
    const auto keepAliveAfterSilence = [&](int count) {
        return waitFor(
            [&] {
                if (helper->framesOfType(QStringLiteral("KEEP_ALIVE")).size() >= count)
                    return true;
                // If the last frame came at 100 and the clock reads 103, one advance takes it to
                // 123. The silence is then 23 seconds, so later polls leave the clock alone until
                // another frame arrives.
                const auto last = client->lastMessageReceiveDate();
                if (client->ackHandler().unacknowledgedMessageCount() == 0 && last && OLClock::nowSeconds() - *last < 20)
                    OLClock::advance(20);
                return false;
            },
            10 * kTickMs);
    };

    // The helper stays silent for the keep-alive interval; it answers the first one.
    ASSERT_TRUE(keepAliveAfterSilence(1));
    ASSERT_TRUE(waitFor([&] { return client->ackHandler().unacknowledgedMessageCount() == 0; }));
    spinFor(kTickMs + kTickMs / 2); // a tick at least: nothing expires, nothing more is due
    EXPECT_EQ(helper->framesOfType(QStringLiteral("KEEP_ALIVE")).size(), 1);
    EXPECT_EQ(delegate->disconnected.load(), 0);

    // Unanswered, the next one ends the connection with DISCONNECT.
    helper->autoAck = false;
    // The count includes the first, answered keep-alive, so 2 means one new one.
    ASSERT_TRUE(keepAliveAfterSilence(2));
    ASSERT_TRUE(helper->waitForMessage(QStringLiteral("DISCONNECT"), 1, 10 * kTickMs));
    EXPECT_TRUE(helper->waitClosed());
    EXPECT_TRUE(waitFor([&] { return delegate->disconnected.load() == 1; }));
    EXPECT_FALSE(server->hasConnectedClient());
    EXPECT_TRUE(waitFor([&] { return !client->isTimerRunning(); }));
    EXPECT_EQ(client->ackHandler().unacknowledgedMessageCount(), 0);
    EXPECT_TRUE(logger->find(QStringLiteral("Clikra client disconnected")));

    // The listener takes the helper's next connection.
    auto again = connectedHelper();
    EXPECT_TRUE(server->hasConnectedClient());
}

// Closing must not drop messages that were already handed over. With 40 messages queued the close
// meets a busy send queue, and three rounds repeat the race, each on a new connection whose IDs
// start at 1 again.
TEST_F(ClikraConnection, FramesHandedOverBeforeTheCloseAreWrittenBeforeDisconnectWithoutAGap)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto helper = connectedHelper();
        auto client = server->connectedClient();
        ASSERT_TRUE(client);
        // A burst of frames still on the send queue when the close comes; the helper
        // acknowledges them while the connection closes.
        for (int i = 0; i < 40; ++i)
            server->setChannel(i, OLCKReceiver(QStringLiteral("R-%1").arg(i), 0));
        client->disconnect();
        ASSERT_TRUE(helper->waitForMessage(QStringLiteral("DISCONNECT")));
        EXPECT_TRUE(helper->waitClosed());

        QList<int> ids;
        for (const WireFrame &f : helper->frames())
            if (f.type == 5)
                ids << f.packetId;
        const QList<WireFrame> frames = helper->frames();
        ASSERT_FALSE(frames.isEmpty());
        EXPECT_EQ(frames.last().messageType(), QStringLiteral("DISCONNECT")); // nothing after it
        // Resent frames repeat their ID, so duplicates are removed first. A count of 42 with first
        // ID 1 and last ID 42 then leaves no room for a gap.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        // CONNECTION_ACCEPTED, the 40 SET_CHANNELs and DISCONNECT: every ID from 1 on.
        ASSERT_EQ(ids.size(), 42);
        EXPECT_EQ(ids.first(), 1);
        EXPECT_EQ(ids.last(), 42);
        EXPECT_EQ(helper->framesOfType(QStringLiteral("DISCONNECT")).first().packetId, 42);
        // The next round has to wait for this, since a helper that connects while another is still
        // held is refused.
        EXPECT_TRUE(waitFor([&] { return !server->hasConnectedClient(); }));
        EXPECT_EQ(client->ackHandler().unacknowledgedMessageCount(), 0);
    }
}

// The ID after 65535 is 1, not 0, because a frame with ID 0 gets no acknowledgement and could
// never be cleared from the table.
TEST_F(ClikraConnection, PacketIdsWrapFrom65535To1)
{
    auto helper = connectedHelper();
    // Sets the last ID used, so the next message gets 65535 and the one after it wraps.
    server->connectedClient()->setPacketIdForTesting(65534);
    server->setChannel(1, OLCKReceiver(QStringLiteral("A"), 0));
    ASSERT_TRUE(helper->waitForMessage(QStringLiteral("SET_CHANNEL")));
    server->setChannel(2, OLCKReceiver(QStringLiteral("B"), 0));
    ASSERT_TRUE(helper->waitForMessage(QStringLiteral("SET_CHANNEL"), 2));
    const auto frames = helper->framesOfType(QStringLiteral("SET_CHANNEL"));
    EXPECT_EQ(frames.at(0).packetId, 65535);
    EXPECT_EQ(frames.at(1).packetId, 1);
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the digits 0001 would become part of \x05.
    EXPECT_TRUE(frames.at(1).raw.startsWith(QByteArray("\x02\x05"
                                                       "0001")));
}

// The second socket may connect for a moment, but the listener closes it without touching the
// first helper or telling the delegate. Only the loss of the accepted helper is reported.
TEST_F(ClikraConnection, RefusesASecondConnectionAndReportsOnlyItsOwnLoss)
{
    auto helper = connectedHelper();
    FakeHelper intruder(port);
    EXPECT_TRUE(intruder.waitClosed());
    spinFor(50);
    EXPECT_TRUE(helper->isConnected());
    EXPECT_EQ(delegate->disconnected.load(), 0);

    // The kept status and its receivers go with the connection.
    helper->sendMessage(5, QJsonObject{{"messageType", "CONTROL_STATUS"},
                                       {"receivers", QJsonArray{QJsonObject{{"serialNumber", "R1"}, {"channel", 4}}}}});
    ASSERT_TRUE(waitFor([&] { return server->receivers().size() == 1; }));
    // Aborts the socket without any farewell frame, so the listener has to notice the loss from
    // the connection itself.
    helper->close();
    EXPECT_TRUE(waitFor([&] { return delegate->disconnected.load() == 1; }));
    EXPECT_TRUE(server->receivers().isEmpty());
    EXPECT_FALSE(server->hasConnectedClient());
}

// A close that the program asked for is not a loss: the helper gets its DISCONNECT, but the
// delegate's disconnected counter stays at 0 through both a restart and a stop.
TEST_F(ClikraConnection, StoppingOrRestartingClosesTheHelperWithDisconnectButReportsNoLoss)
{
    auto helper = connectedHelper();
    ASSERT_TRUE(server->startServer(port)); // restart on the same port
    ASSERT_TRUE(helper->waitForMessage(QStringLiteral("DISCONNECT")));
    EXPECT_TRUE(helper->waitClosed());
    EXPECT_TRUE(server->isListening());

    auto second = connectedHelper();
    server->stopServer();
    ASSERT_TRUE(second->waitForMessage(QStringLiteral("DISCONNECT")));
    EXPECT_TRUE(second->waitClosed());
    spinFor(50);
    EXPECT_EQ(delegate->disconnected.load(), 0);
    EXPECT_FALSE(server->isListening());
    EXPECT_TRUE(logger->find(QStringLiteral("Stopping server")));
}

// The fixture's listener is already running here, so each failed start must also leave the earlier
// one stopped.
TEST_F(ClikraConnection, StartFailsOnATakenPortOrOneOutOfRange)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    // One value for each reason to fail: a port in use, zero, which a plain QTcpServer would take
    // as a request for any port, and 70000, which cut to 16 bits would become the valid port 4464.
    for (qint64 bad : {qint64(holder.serverPort()), qint64(0), qint64(70000)}) {
        EXPECT_FALSE(server->startServer(bad)) << bad;
        EXPECT_FALSE(server->isListening()) << bad;
    }
    const auto line = logger->find(QStringLiteral("Error starting server, "));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->level, OLLogLevel::error);
    // A longer message than the prefix means that some reason follows it.
    EXPECT_GT(line->message.size(), QStringLiteral("Error starting server, ").size());
    // The attempt is logged even though listening then fails.
    EXPECT_TRUE(logger->find(QStringLiteral("Starting server, listening on port %1").arg(holder.serverPort())));
}

// Joining has two triggers, an accepted helper and the service's connected notification, and both
// need a current session. The session is read when the trigger comes, so the second join carries
// S-42.
TEST_F(ClikraConnection, JoinsTheHostedSessionOnAcceptAndWhenTheServiceConnects)
{
    // With a session running, JOIN_SESSION follows CONNECTION_ACCEPTED after the pause.
    hosted.startSession(QStringLiteral("S-41"));
    auto helper = connectedHelper();
    const auto join = helper->waitForMessage(QStringLiteral("JOIN_SESSION"));
    ASSERT_TRUE(join);
    EXPECT_EQ(join->packetId, 2);
    EXPECT_EQ(join->json.value(QStringLiteral("sessionId")).toString(), QStringLiteral("S-41"));
    EXPECT_EQ(join->json.value(QStringLiteral("url")).toString(), HostedSessionScope::kPollingServerUrl);

    // The service's connected notification joins again; another name does nothing.
    hosted.startSession(QStringLiteral("S-42"));
    // A join caused by this name would also carry S-42 and pass the next check; the total of 2
    // further down rules it out.
    OLNotificationCenter::defaultCenter().post(QStringLiteral("OLMobileResponsesSomethingElse"));
    OLNotificationCenter::defaultCenter().post(kNotificationMobileResponsesConnected);
    const auto rejoin = helper->waitForMessage(QStringLiteral("JOIN_SESSION"), 2);
    ASSERT_TRUE(rejoin);
    EXPECT_EQ(rejoin->json.value(QStringLiteral("sessionId")).toString(), QStringLiteral("S-42"));

    // Without a session neither the notification nor an accept sends anything.
    hosted.endSession();
    OLNotificationCenter::defaultCenter().post(kNotificationMobileResponsesConnected);
    helper->close();
    ASSERT_TRUE(waitFor([&] { return delegate->disconnected.load() == 1; }));
    auto plain = connectedHelper();
    // Three scaled seconds, 150 ms, give a join that follows the accept after its pause time to
    // show up. The closed helper still holds its old frames, so its count can be checked here too.
    spinFor(scaledMs(3));
    EXPECT_EQ(helper->framesOfType(QStringLiteral("JOIN_SESSION")).size(), 2);
    EXPECT_TRUE(plain->framesOfType(QStringLiteral("JOIN_SESSION")).isEmpty());

    // After the stop the notification reaches nobody.
    server->stopServer();
    hosted.startSession(QStringLiteral("S-43"));
    OLNotificationCenter::defaultCenter().post(kNotificationMobileResponsesConnected);
    spinFor(50);
    EXPECT_TRUE(plain->framesOfType(QStringLiteral("JOIN_SESSION")).isEmpty());
}

// Each status posts an update, but the delegate hears of an error only for some codes.
// JOIN_TIMEOUT and JOIN_REJECTED are reported here without a session, DISCONNECTED only with one,
// and RECONNECTING and RESPONSES_REJECTED not at all. The stored code stays none while no session
// runs.
TEST_F(ClikraConnection, ActsOnTheControlStatusErrorCode)
{
    auto helper = connectedHelper();
    NotificationRecorder statusUpdates(kNotificationClikraStatusUpdated);
    const struct {
        const char *code;
        bool sessionRunning;
        // A running total: JOIN_REJECTED without a session raises it from 1 to 2, and DISCONNECTED
        // without one leaves it at 3.
        int sessionErrors; // after this status
        OLControlErrorCode lastErrorCode;
    } cases[] = {
        {"RECONNECTING", true, 0, OLControlErrorCode::reconnecting},
        {"JOIN_TIMEOUT", false, 1, OLControlErrorCode::none},
        {"JOIN_REJECTED", false, 2, OLControlErrorCode::none},
        {"JOIN_REJECTED", true, 3, OLControlErrorCode::joinRejected},
        {"DISCONNECTED", false, 3, OLControlErrorCode::none},
        {"DISCONNECTED", true, 4, OLControlErrorCode::disconnected},
        {"RESPONSES_REJECTED", true, 4, OLControlErrorCode::responsesRejected},
        {"NONE", true, 4, OLControlErrorCode::none},
    };
    int id = 0x20;
    int posted = 0;
    for (const auto &c : cases) {
        // The session is switched before the status is sent, so the listener already finds it when
        // it handles the frame.
        if (c.sessionRunning)
            hosted.startSession(QStringLiteral("S"));
        else
            hosted.endSession();
        helper->sendMessage(++id, QJsonObject{{"messageType", "CONTROL_STATUS"}, {"errorCode", c.code}});
        ++posted;
        EXPECT_TRUE(waitFor([&] { return statusUpdates.count() == posted; })) << c.code;
        EXPECT_TRUE(waitFor([&] { return delegate->sessionErrors.load() == c.sessionErrors; })) << c.code;
        EXPECT_EQ(server->lastErrorCode(), c.lastErrorCode) << c.code;
    }
    // Gives a surplus delegate call from the last rows time to arrive before the total is checked.
    spinFor(50);
    EXPECT_EQ(delegate->sessionErrors.load(), 4);
    EXPECT_TRUE(statusUpdates.postedOffMainThreadOnly());

    // A lost connection forgets the status; no further update is posted for it.
    helper->close();
    ASSERT_TRUE(waitFor([&] { return delegate->disconnected.load() == 1; }));
    EXPECT_EQ(server->lastErrorCode(), OLControlErrorCode::none);
    EXPECT_EQ(statusUpdates.count(), posted);
}

// Stands outside the fixture because that would start the listener. Here it has never started, so
// the calls must cope without a client, and stopping must work with nothing to stop.
TEST(ClikraListener, SendsNothingWithoutAConnection)
{
    auto server = OLClikraServer::create();
    server->setLogger(std::make_shared<RecordingLogger>());
    // Not listening: every call is a no-op.
    server->joinSession(QStringLiteral("S"));
    server->setChannel(3, OLCKReceiver(QStringLiteral("R"), 1));
    EXPECT_TRUE(server->receivers().isEmpty());
    EXPECT_EQ(server->lastErrorCode(), OLControlErrorCode::none);
    server->stopServer();
    EXPECT_FALSE(server->isListening());
}
