/*
 * Checks the wire format, the stream splitter and the table of unacknowledged frames in memory,
 * without sockets. A frame is the byte 0x02, a type byte, four hexadecimal ID characters, optional
 * JSON and the byte 0x03. The first tests write and read single frames, the splitter test cuts
 * whole streams into such frames, and the last one follows sent frames until they are acknowledged
 * or expire.
 */
#include "BVClikra/Clikra/IP/OLCKIPMessageACKHandler.h"
#include "BVClikra/Clikra/IP/OLCKIPMessageDataParser.h"
#include "BVClikra/Clikra/IP/OLCKTCPMessage.h"
#include "BVClikra/Clikra/Messages/Connection/OLCKKeepAlive.h"
#include "BVClikra/Clikra/Messages/Stagekey/OLCKPresenterMessage.h"
#include "platform/OLClock.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

namespace {
// Builds a frame by hand, independently of OLCKTCPMessage. The ID is not checked, so the tests can
// pass malformed fields; without JSON and with a four-byte ID the result is seven bytes long.
QByteArray frameBytes(int type, const QByteArray &id, const QByteArray &json = {})
{
    return QByteArray(1, '\x02') + char(type) + id + json + QByteArray(1, '\x03');
}
} // namespace

TEST(ClikraFrame, WritesTheIdAsFourLowerCaseHexCharactersAndAcksAsSevenBytes)
{
    // Short values are padded with zeros: 2748 is 10 * 256 + 11 * 16 + 12 and becomes "0abc".
    // 65535 is the largest value that fits in four digits.
    const struct {
        qint64 id;
        QByteArray text;
    } cases[] = {{1, "0001"}, {2748, "0abc"}, {255, "00ff"}, {65535, "ffff"}, {0, "0000"}};
    for (const auto &c : cases) {
        EXPECT_EQ(OLCKTCPMessage::packetIdText(c.id), c.text) << c.id;
        EXPECT_EQ(OLCKTCPMessage::ackMessage(c.id)->data(), frameBytes(6, c.text)) << c.id;
    }
    // Spelled out byte by byte, so that the format is also checked without the help of frameBytes.
    EXPECT_EQ(OLCKTCPMessage::ackMessage(0xff)->data(), QByteArray::fromHex("02063030666603"));

    const auto keepAlive = OLCKTCPMessage::controlMessage(std::make_shared<OLCKKeepAlive>(), 12)->data();
    EXPECT_EQ(keepAlive, frameBytes(5, "000c", R"({"messageType":"KEEP_ALIVE"})"));
    // A type-5 frame without a message goes out with no JSON at all.
    EXPECT_EQ(OLCKTCPMessage(5, 3).data(), frameBytes(5, "0003"));
}

TEST(ClikraFrame, ReadsTheIdLeniently)
{
    // Either letter case, surrounding spaces and a 0x prefix are accepted, and reading stops at
    // the first character that is no hex digit: "12zz" gives 0x12, which is 18. A field with no
    // leading digits, or one that is not UTF-8, gives 0.
    const struct {
        QByteArray field;
        qint64 id;
    } cases[] = {{"0abc", 2748}, {"0ABC", 2748}, {"ffff", 65535}, {"zz12", 0},      {" 1f ", 31},
                 {"0x1f", 31},   {"12zz", 0x12}, {"    ", 0},     {"12\xff\xfe", 0}};
    for (const auto &c : cases) {
        // An unreadable ID does not reject the frame; it loads with ID 0.
        auto frame = OLCKTCPMessage::load(frameBytes(6, c.field));
        ASSERT_TRUE(frame) << c.field.toHex().constData();
        EXPECT_EQ(frame->packetId(), c.id) << c.field.toHex().constData();
        EXPECT_EQ(frame->messageType(), 6);
    }
}

TEST(ClikraFrame, ReadsMessagesOnlyFromWholeUtf8Json)
{
    // The two flags are separate: frame says whether load returns anything, message whether its
    // JSON decodes. Seven bytes are the minimum for a frame, and bad JSON, an unknown messageType
    // or a single byte that is not UTF-8 costs only the message.
    const struct {
        const char *name;
        QByteArray bytes;
        bool frame;
        bool message;
    } cases[] = {
        {"too short", QByteArray::fromHex("0203"), false, false},
        {"six bytes", QByteArray::fromHex("020530303103"), false, false},
        {"seven bytes of type 5", frameBytes(5, "0001"), true, false},
        {"known message", frameBytes(5, "0001", R"({"messageType":"COMMAND_BACK"})"), true, true},
        {"unknown type text", frameBytes(5, "0001", R"({"messageType":"NOPE"})"), true, false},
        {"not JSON", frameBytes(5, "0001", "{{"), true, false},
        {"not UTF-8", frameBytes(5, "0001", "{\"messageType\":\"COMMAND_BACK\xff\"}"), true, false},
        {"type 6 with JSON still decodes", frameBytes(6, "0001", R"({"messageType":"COMMAND_BACK"})"), true, true},
        {"type 0 never decodes", frameBytes(0, "0001", R"({"messageType":"COMMAND_BACK"})"), true, false},
    };
    for (const auto &c : cases) {
        auto frame = OLCKTCPMessage::load(c.bytes);
        EXPECT_EQ(bool(frame), c.frame) << c.name;
        if (frame) {
            EXPECT_EQ(bool(frame->controlMessage()), c.message) << c.name;
        }
    }
    auto frame = OLCKTCPMessage::load(frameBytes(5, "0007", R"({"messageType":"COMMAND_BACK"})"));
    ASSERT_TRUE(frame && frame->controlMessage());
    EXPECT_EQ(frame->packetId(), 7);
    // The text in messageType selects the concrete class, so the general pointer can be cast to
    // the presenter message.
    EXPECT_TRUE(std::dynamic_pointer_cast<OLCKPresenterMessage>(frame->controlMessage()));
    EXPECT_EQ(frame->controlMessage()->messageType(), OLControlMessageType::presenterBack);
}

TEST(ClikraFrame, SplitterCutsTheStreamAtItsMarkers)
{
    const QByteArray a = frameBytes(6, "0001");
    const QByteArray b = frameBytes(5, "0002", R"({"messageType":"COMMAND_FORWARD"})");
    const struct {
        const char *name;
        QList<QByteArray> reads;
        QList<qint64> ids; // of the frames complete after the last read
        // Counts the start marker too: b.left(5) is 0x02, the type byte and "000", so 5 bytes stay
        // buffered.
        qsizetype buffered;
    } cases[] = {
        {"two frames in one read", {a + b}, {1, 2}, 0},
        {"empty read", {QByteArray()}, {}, 0},
        {"one frame in three reads", {b.left(3), b.mid(3, 10), b.mid(13)}, {2}, 0},
        {"start late in a read, end in the next", {QByteArray("garbage") + b.left(3), b.mid(3)}, {2}, 0},
        {"a second start discards the unfinished frame", {b.left(10) + a}, {1}, 0},
        {"bytes between frames are dropped at the next start", {a + "junk" + b}, {1, 2}, 0},
        {"an unfinished frame stays buffered", {a + b.left(5)}, {1}, 5},
        {"a frame too short to read is dropped", {QByteArray::fromHex("0203") + a}, {1}, 0},
    };
    for (const auto &c : cases) {
        // A new parser for each case, but one for all reads of a case, because an unfinished frame
        // has to survive from one read to the next.
        OLCKIPMessageDataParser parser;
        for (const QByteArray &read : c.reads)
            parser.processData(read);
        QList<qint64> ids;
        // Finished frames collect in the parser across reads until clearMessages is called, so one
        // look after the last read sees them all.
        for (const auto &m : parser.getMessages())
            ids << m->packetId();
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_EQ(parser.bufferedByteCount(), c.buffered) << c.name;
    }

    // Bytes after an end marker and before the next start become the head of the next
    // frame when an end comes first: such a frame reads without a message.
    OLCKIPMessageDataParser parser;
    // The literal is split after \x05 because the hex escape would otherwise swallow the digits of
    // "0003" as well.
    parser.processData(a
                       + "xx\x05"
                         "0003yyy\x03");
    ASSERT_EQ(parser.messageCount(), 2);
    EXPECT_FALSE(parser.getMessages().at(1)->controlMessage());
    parser.clearMessages();
    EXPECT_EQ(parser.messageCount(), 0);

    // A stream without an end marker cannot grow the buffer without bound.
    OLCKIPMessageDataParser flood;
    // Six blocks and the start marker make 6,291,457 bytes without an end marker. The check means
    // something only while kMaximumBufferSize is below that, so a larger limit needs more blocks.
    const QByteArray block(1024 * 1024, 'x');
    flood.processData(QByteArray(1, '\x02'));
    for (int i = 0; i < 6; ++i)
        flood.processData(block);
    EXPECT_LE(flood.bufferedByteCount(), OLCKIPMessageDataParser::kMaximumBufferSize);
}

TEST(ClikraAckTable, RecordsExpiresAndAcknowledgesFrames)
{
    // The one-second time-out stretched to 1000 s, so that the frame sent just inside it
    // (0.99 of it) stays inside however slowly a loaded machine runs this test.
    constexpr double kStretch = 1000.0;
    OLClock::setScale(kStretch);
    // The scale is shared by the whole process. The guard resets it even when a failed ASSERT
    // leaves the test early.
    const auto resetScale = qScopeGuard([] { OLClock::setScale(1.0); });
    OLCKIPMessageACKHandler table;
    const double now = OLClock::nowSeconds();
    // Makes a frame sent the given number of unstretched seconds before now: 0.99 becomes 990 s,
    // 10 s short of the limit. A negative value leaves the send time unset.
    auto sent = [&](quint8 type, qint64 id, double ago) {
        auto f = std::make_shared<OLCKTCPMessage>(type, id, std::make_shared<OLCKKeepAlive>());
        if (ago >= 0)
            f->setSendDate(now - ago * kStretch);
        return f;
    };

    // Not recorded: acknowledgements, frames without an ID or without a send time.
    table.addUnacknowledgedMessage(sent(6, 5, 0));
    // 0 means "no ID" here, and it is also what an unreadable ID field gives.
    table.addUnacknowledgedMessage(sent(5, 0, 0));
    table.addUnacknowledgedMessage(sent(5, 6, -1));
    EXPECT_EQ(table.unacknowledgedMessageCount(), 0);

    auto fresh = sent(5, 1, 0.99);
    auto old = sent(5, 2, 1.0);
    table.addUnacknowledgedMessage(fresh);
    table.addUnacknowledgedMessage(old);
    table.addUnacknowledgedMessage(sent(5, 3, 5));
    // The first frame with ID 3 was 5000 s old and would expire below. That only ID 2 does shows
    // that the new frame's send time counts.
    auto replacement = sent(5, 3, 0); // the same ID again replaces the entry
    table.addUnacknowledgedMessage(replacement);
    EXPECT_EQ(table.unacknowledgedMessageCount(), 3);

    // Returns the expired frames and removes them from the table in the same call, so 3 entries
    // become 2 and a second call finds nothing.
    const auto expired = table.getExpiredMessages();
    ASSERT_EQ(expired.size(), 1);
    // Compares pointers: the very frame that was added comes back, not a copy.
    EXPECT_EQ(expired.first(), old);
    EXPECT_FALSE(table.contains(2));
    EXPECT_TRUE(table.getExpiredMessages().isEmpty());

    table.acknowledgeMessage(42); // not there: nothing changes
    EXPECT_EQ(table.unacknowledgedMessageCount(), 2);
    // Removes only the entry with this ID; the frame with ID 3 stays until the table is cleared.
    table.acknowledgeMessage(1);
    EXPECT_FALSE(table.contains(1));
    EXPECT_TRUE(table.contains(3));
    table.clearUnacknowledgedMessages();
    EXPECT_EQ(table.unacknowledgedMessageCount(), 0);
}
