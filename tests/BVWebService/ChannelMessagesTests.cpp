/*
 * Decodes channel messages from literal JSON and checks the typed records, what they encode back
 * to, and two collections built from them. decoded<T>() yields an optional holding a shared
 * pointer, so the tests check the optional before reading through the pointer. An
 * acknowledgement's count decides when a bundle is complete, and join messages feed a participant
 * table that is read back by device id. One test shifts the shared clock to check a default time
 * stamp and resets it before going on.
 */
#include "MobileRecordsTestSupport.h"

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLAtmosphereMessageBundle.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLHeartbeatMessage.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXAcknowledgement.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXClearResponse.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantConnectedToSession.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantLeftSession.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXResponse.h"
#include "BVWebService/WebServices/MobileResponses/OLConnectedParticipants.h"
#include "platform/OLClock.h"

#include <gtest/gtest.h>

using namespace MobileRecordsTest;

// A missing, null, numeric, lower-case or unlisted type decodes to unknown instead of failing the
// message. Rows that fail do so because the top level is an array, a string or null, or because
// the JSON is cut short.
TEST(ChannelMessages, TypeIsReadLenientlyAndOnlyObjectsDecode)
{
    const struct {
        const char *json;
        bool ok;
        OLAtmosphereMessageType type;
    } cases[] = {
        {R"({"type":"SOCKET_OPEN"})", true, OLAtmosphereMessageType::socketOpen},
        {R"({"type":"SOCKET_DENIED","reason":1})", true, OLAtmosphereMessageType::socketDenied},
        {R"({"type":"HEARTBEAT"})", true, OLAtmosphereMessageType::heartbeat},
        {R"({"type":"ACK"})", true, OLAtmosphereMessageType::ack},
        {R"({"type":"QUEUE_CLEAR"})", true, OLAtmosphereMessageType::queueClear},
        {R"({"type":"RESPONSE"})", true, OLAtmosphereMessageType::response},
        {R"({"type":"RESPONSE_CLEAR"})", true, OLAtmosphereMessageType::clearResponse},
        {R"({"type":"PARTICIPANT_CONNECTED_TO_SESSION"})", true, OLAtmosphereMessageType::participantConnectedToSession},
        {R"({"type":"PARTICIPANT_LEFT_SESSION"})", true, OLAtmosphereMessageType::participantLeftSession},
        {R"({})", true, OLAtmosphereMessageType::unknown},
        {R"({"type":null})", true, OLAtmosphereMessageType::unknown},
        {R"({"type":6})", true, OLAtmosphereMessageType::unknown},
        {R"({"type":"response"})", true, OLAtmosphereMessageType::unknown},
        {R"({"type":"UPGRADE"})", true, OLAtmosphereMessageType::unknown},
        {R"([{"type":"ACK"}])", false, {}},
        {R"("ACK")", false, {}},
        {R"(null)", false, {}},
        {R"({"type":"ACK")", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto message = decoded<OLAtmosphereMessagePtr>(QString::fromUtf8(c.json));
        // The fatal form ends the test at a mismatch, because the line below reads through the
        // optional.
        ASSERT_EQ(message.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ((*message)->type(), c.type);
        }
    }
    // A subclass still reads its own keys under an unknown type.
    const auto clear = decoded<std::shared_ptr<OLPXClearResponse>>(QStringLiteral(R"({"type":4,"deviceId":"d1"})"));
    ASSERT_TRUE(clear);
    EXPECT_EQ((*clear)->type(), OLAtmosphereMessageType::unknown);
    EXPECT_EQ((*clear)->deviceId(), QStringLiteral("d1"));
}

// Unlike the type, the id and the count are strict. Missing or null gives an empty id or zero, but
// a negative, fractional or quoted count, or a numeric id, rejects the whole message.
TEST(ChannelMessages, AcknowledgementsReadStrictCountsAndEchoUnchanged)
{
    const struct {
        const char *json;
        bool ok;
        const char *id;
        quint64 count;
    } cases[] = {
        {R"({"type":"ACK","id":"b-1","numberOfMessages":3})", true, "b-1", 3},
        {R"({"type":"ACK","numberOfMessages":2})", true, "", 2},
        {R"({"type":"ACK","id":"b-2"})", true, "b-2", 0},
        {R"({"type":"ACK","id":null,"numberOfMessages":null})", true, "", 0},
        {R"({"type":"ACK","numberOfMessages":-1})", false, "", 0},
        {R"({"type":"ACK","numberOfMessages":1.5})", false, "", 0},
        {R"({"type":"ACK","numberOfMessages":"3"})", false, "", 0},
        {R"({"type":"ACK","id":7})", false, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto ack = decoded<std::shared_ptr<OLPXAcknowledgement>>(QString::fromUtf8(c.json));
        ASSERT_EQ(ack.has_value(), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ((*ack)->acknowledgementId(), QLatin1String(c.id));
        EXPECT_EQ((*ack)->numberOfMessages(), c.count);
        // Defaults are written out rather than left off: the row with a null id and a null count
        // comes back with "id":"" and "numberOfMessages":0. The comparison is on text, so it also
        // fixes the order of the keys.
        EXPECT_EQ(encoded(*ack),
                  QStringLiteral(R"({"type":"ACK","id":"%1","numberOfMessages":%2})").arg(QLatin1String(c.id)).arg(c.count));
    }
    EXPECT_EQ(encoded(OLHeartbeatMessage()), QStringLiteral(R"({"type":"HEARTBEAT"})"));
    // A default heartbeat already knows its type, but a default acknowledgement is still of
    // unknown type. The ACK echoed in the loop above came from the JSON.
    EXPECT_EQ(encoded(OLPXAcknowledgement()), QStringLiteral(R"({"type":"UNKNOWN","id":"","numberOfMessages":0})"));
    // Held as the base, an acknowledgement still writes its own members.
    const OLAtmosphereMessagePtr asBase = std::make_shared<OLPXAcknowledgement>();
    EXPECT_EQ(encoded(asBase), encoded(OLPXAcknowledgement()));
}

// A response may carry keys, a point, both or neither. Half a point, a coordinate given as text, a
// list holding a number or a negative time rejects the whole message instead of dropping the bad
// part.
TEST(ChannelMessages, ResponsesCarryKeysOrAPoint)
{
    const struct {
        const char *json;
        bool ok;
        // Empty optionals mean the message had no such part, or a null one. For the list this is
        // not the same as an empty list, and the comparison below tells the two apart.
        std::optional<QStringList> responses;
        std::optional<double> x;
        // Zero also stands for a message without elapsedTime, so the two cannot be told apart
        // after decoding.
        quint64 elapsed;
    } cases[] = {
        {R"({"type":"RESPONSE","responses":["C","A"],"elapsedTime":1200,"deviceId":"d"})", true,
         QStringList{QStringLiteral("C"), QStringLiteral("A")}, std::nullopt, 1200},
        {R"({"type":"RESPONSE","pointResponse":{"x":0.25,"y":0.5},"deviceId":"d"})", true, std::nullopt, 0.25, 0},
        {R"({"type":"RESPONSE","responses":["1"],"pointResponse":{"x":1,"y":0},"deviceId":"d"})", true,
         QStringList{QStringLiteral("1")}, 1.0, 0},
        {R"({"type":"RESPONSE","deviceId":"d","responses":null,"pointResponse":null})", true, std::nullopt, std::nullopt, 0},
        {R"({"type":"RESPONSE","pointResponse":{"x":0.25},"deviceId":"d"})", false, {}, {}, 0},
        {R"({"type":"RESPONSE","pointResponse":{"x":"0.25","y":0},"deviceId":"d"})", false, {}, {}, 0},
        {R"({"type":"RESPONSE","responses":"A","deviceId":"d"})", false, {}, {}, 0},
        {R"({"type":"RESPONSE","responses":[1],"deviceId":"d"})", false, {}, {}, 0},
        {R"({"type":"RESPONSE","elapsedTime":-5,"deviceId":"d"})", false, {}, {}, 0},
        {R"({"type":"RESPONSE","deviceId":42})", false, {}, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto response = decoded<std::shared_ptr<OLPXResponse>>(QString::fromUtf8(c.json));
        ASSERT_EQ(response.has_value(), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ((*response)->type(), OLAtmosphereMessageType::response);
        EXPECT_EQ((*response)->deviceId(), QStringLiteral("d"));
        EXPECT_EQ((*response)->responses(), c.responses);
        EXPECT_EQ((*response)->pointResponse().has_value(), c.x.has_value());
        if (c.x) {
            EXPECT_EQ((*response)->pointResponse()->x, *c.x);
        }
        EXPECT_EQ((*response)->elapsedTime(), c.elapsed);
        // Never sent: only the type is written.
        EXPECT_EQ(encoded(*response), QStringLiteral(R"({"type":"RESPONSE"})"));
    }
    // Keys of another kind are ignored.
    const auto clear = decoded<std::shared_ptr<OLPXClearResponse>>(
        QStringLiteral(R"({"type":"RESPONSE_CLEAR","responses":["A"],"elapsedTime":9,"deviceId":"d2"})"));
    ASSERT_TRUE(clear);
    // The elapsed time is read for a clear response too, so it is not one of the ignored keys.
    EXPECT_EQ((*clear)->elapsedTime(), 9u);
    EXPECT_EQ((*clear)->deviceId(), QStringLiteral("d2"));
}

TEST(ChannelMessages, ParticipantsReadFieldsAndTimes)
{
    // With the clock an hour ahead, a time stamp taken from the real time would fall well below
    // the lower bound and fail the check.
    OLClock::advance(3600); // decoding time comes from the system clock
    const QDateTime before = OLClock::now();
    const auto joined = decoded<OLPXParticipantConnectedToSessionPtr>(QStringLiteral(
        R"({"type":"PARTICIPANT_CONNECTED_TO_SESSION","deviceType":"phone","deviceOsVersion":"17","appVersion":"2.1",)"
        R"("deviceId":"d","fields":[{"name":"FIRST_NAME","value":"Ada"},{"name":"NICKNAME","value":"A"},{"name":null}]})"));
    ASSERT_TRUE(joined);
    EXPECT_EQ((*joined)->deviceType(), QStringLiteral("phone"));
    EXPECT_EQ((*joined)->appVersion(), QStringLiteral("2.1"));
    // The JSON has no timeStamp, so the moment of decoding is filled in. It must lie between the
    // two clock readings taken before and after.
    EXPECT_GE((*joined)->timeStamp(), before);
    EXPECT_LE((*joined)->timeStamp(), OLClock::now());
    // Names that are not listed, or are null, keep their entry and become unknown, so the list
    // stays as long as the one sent. The third entry also has no value and gets an empty one.
    const QList<OLPXParticipantField> fields = {{OLPXParticipantFieldName::firstName, QStringLiteral("Ada")},
                                                {OLPXParticipantFieldName::unknown, QStringLiteral("A")},
                                                {OLPXParticipantFieldName::unknown, QString()}};
    EXPECT_EQ((*joined)->fields(), fields);
    // Takes the hour back so that what runs later sees the unshifted clock.
    OLClock::resetOffset();

    const auto dated = decoded<std::shared_ptr<OLPXParticipantLeftSession>>(
        QStringLiteral(R"({"type":"PARTICIPANT_LEFT_SESSION","deviceId":"d","timeStamp":"2026-12-21T13:26:17.042-0500"})"));
    ASSERT_TRUE(dated);
    // 13:26:17.042 at five hours behind UTC is 18:26:17.042 UTC. QDateTime equality compares
    // instants, so the different offsets do not matter here.
    EXPECT_EQ((*dated)->timeStamp(), QDateTime::fromString(QStringLiteral("2026-12-21T18:26:17.042Z"), Qt::ISODateWithMs));

    // Each text breaks one rule: a time without milliseconds and offset, a numeric time, a numeric
    // field value, an object in place of the list, a boolean device type. The absent type is not
    // the cause, since the joins in the table tests decode without one.
    for (const char *bad : {R"({"timeStamp":"2026-12-21 13:26:17"})", R"({"timeStamp":1766337977})",
                            R"({"fields":[{"name":"EMAIL","value":5}]})", R"({"fields":{}})", R"({"deviceType":true})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(decoded<OLPXParticipantConnectedToSessionPtr>(QString::fromUtf8(bad)));
    }
    // A time stamp that is present but unreadable is an error for leaving too, and does not fall
    // back to the moment of decoding as an absent one does.
    EXPECT_FALSE(decoded<std::shared_ptr<OLPXParticipantLeftSession>>(QStringLiteral(R"({"timeStamp":"yesterday"})")));
    EXPECT_EQ(encoded(OLPXParticipantField{OLPXParticipantFieldName::userId, QStringLiteral("u7")}),
              QStringLiteral(R"({"name":"USER_ID","value":"u7"})"));
}

// A bundle counts the messages gathered against the number its acknowledgement announced. With two
// announced it is open at zero and one and complete at two. With zero announced, or no
// acknowledgement at all, there is nothing to wait for and it is complete from the start.
TEST(ChannelMessages, BundleIsCompleteAtTheAnnouncedCount)
{
    auto ack = decoded<std::shared_ptr<OLPXAcknowledgement>>(QStringLiteral(R"({"type":"ACK","id":"b","numberOfMessages":2})"));
    ASSERT_TRUE(ack);
    OLAtmosphereMessageBundle bundle(*ack);
    EXPECT_FALSE(bundle.isComplete());
    // messages() has to hand out the bundle's own list, because appending through it is what moves
    // the bundle towards completion. Plain messages of unknown type count like others.
    bundle.messages().append(std::make_shared<OLAtmosphereMessage>());
    EXPECT_FALSE(bundle.isComplete());
    bundle.messages().append(std::make_shared<OLAtmosphereMessage>());
    EXPECT_TRUE(bundle.isComplete());
    EXPECT_TRUE(OLAtmosphereMessageBundle(std::make_shared<OLPXAcknowledgement>()).isComplete());
    EXPECT_TRUE(OLAtmosphereMessageBundle(nullptr).isComplete());
}

// The three joins name one instant in three offsets: 18:26 at UTC, 13:26 at -5 hours, and 03:26 on
// the next day at +9 hours. The later join therefore wins by the order of insertion, not by its
// time stamp.
TEST(ChannelMessages, ParticipantTableKeepsEachDevicesLatestJoin)
{
    const auto join = [](const char *json) {
        const auto message = decoded<OLPXParticipantConnectedToSessionPtr>(QString::fromUtf8(json));
        // A fatal assertion returns without a value, which a lambda with a result does not allow,
        // so this uses the non-fatal form.
        EXPECT_TRUE(message) << json;
        return message ? *message : nullptr;
    };
    OLConnectedParticipants table;
    table.insert(*join(R"({"deviceId":"a","deviceType":"IOS","appVersion":"1.0","timeStamp":"2026-12-21T18:26:17.042+0000"})"));
    table.insert(*join(R"({"deviceId":"b","deviceType":"IOS","appVersion":"1.0","timeStamp":"2026-12-21T13:26:17.042-0500",)"
                       R"("fields":[{"name":"FIRST_NAME","value":"Ada"}]})"));
    // The same device again: its later join replaces the first.
    table.insert(*join(R"({"deviceId":"a","deviceType":"ANDROID","deviceOsVersion":"14","timeStamp":"2026-12-22T03:26:17.042+0900"})"));
    EXPECT_EQ(table.size(), 2);

    const auto a = table.participant(QStringLiteral("a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->deviceType, QStringLiteral("ANDROID"));
    EXPECT_EQ(a->deviceOsVersion, QStringLiteral("14"));
    // The second join had no appVersion, and the 1.0 of the first must not shine through: a join
    // replaces the whole entry and is not merged into it.
    EXPECT_EQ(a->appVersion, QString());
    const QDateTime instant = QDateTime::fromString(QStringLiteral("2026-12-21T18:26:17.042Z"), Qt::ISODateWithMs);
    EXPECT_EQ(a->timeStamp(), instant);
    // Equality of the instants says nothing about the offset, so it is checked on its own. The
    // participant must give back the sender's +9 hours, 32400 seconds, and not only the moment.
    EXPECT_EQ(a->timeStamp().offsetFromUtc(), 9 * 3600);

    const auto b = table.participant(QStringLiteral("b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->deviceType, QStringLiteral("IOS"));
    EXPECT_EQ(b->appVersion, QStringLiteral("1.0"));
    EXPECT_EQ(b->timeStamp(), instant);
    EXPECT_EQ(b->timeStamp().offsetFromUtc(), -5 * 3600);
    // The fields of b were stored before a was replaced and must be untouched by it.
    EXPECT_EQ(b->fields, (QList<OLPXParticipantField>{{OLPXParticipantFieldName::firstName, QStringLiteral("Ada")}}));

    table.remove(QStringLiteral("a"));
    // Removing a device that never joined changes nothing, so the size drops by one and not by
    // two.
    table.remove(QStringLiteral("nobody"));
    EXPECT_EQ(table.size(), 1);
    EXPECT_FALSE(table.participant(QStringLiteral("a")));
    table.clear();
    EXPECT_EQ(table.size(), 0);
}

// Devices with more distinct device texts than the table shares, joining and joining again
// with other texts and with or without fields: each reads back exactly its latest join.
TEST(ChannelMessages, ParticipantTableKeepsEveryDevicesOwnTexts)
{
    // Device d(i % 400) joins at i, i + 400 and i + 800, each time with another version. For d1
    // these are v7, v407 and v207, so v207 must remain. Since 7 and 600 share no factor, all 600
    // versions occur. The step of 400 also shifts i % 3, so each device sends fields in exactly
    // one of its three joins, which may be the first, the middle or the last.
    OLConnectedParticipants table;
    // These two maps model what the table should hold. They are written only after an insert and
    // overwritten by a later join, just as the table's entry is.
    QHash<QString, QString> versions;
    QHash<QString, bool> withFields;
    const auto join = [&](const QString &device, const QString &version, bool fields) {
        // The arg() call with three texts fills all places in one pass. The fields fragment has
        // its own %1 filled beforehand, so it arrives complete and is not scanned again.
        const QString json = QStringLiteral(R"({"deviceId":"%1","deviceType":"IOS","deviceOsVersion":"%2","appVersion":"1.0",)"
                                            R"("timeStamp":"2026-12-21T18:26:17.042+0000"%3})")
                                 .arg(device, version,
                                      fields ? QStringLiteral(R"(,"fields":[{"name":"FIRST_NAME","value":"%1"}])").arg(device)
                                             : QString());
        const auto message = decoded<OLPXParticipantConnectedToSessionPtr>(json);
        ASSERT_TRUE(message && *message) << json.toStdString();
        table.insert(**message);
        versions.insert(device, version);
        withFields.insert(device, fields);
    };
    // 600 versions for 400 devices: the later ones are beyond the shared texts.
    for (int i = 0; i < 1200; ++i)
        join(QStringLiteral("d%1").arg(i % 400), QStringLiteral("v%1").arg((i * 7) % 600), i % 3 == 0);
    // Taking out every fifth device removes 80 and leaves 320 between the gaps. The survivors must
    // still find their own texts afterwards.
    for (int i = 0; i < 400; i += 5) {
        table.remove(QStringLiteral("d%1").arg(i));
        versions.remove(QStringLiteral("d%1").arg(i));
    }
    // Checked before the loop, which walks the expected devices and so would not notice an extra
    // one in the table.
    ASSERT_EQ(table.size(), versions.size());
    for (auto it = versions.cbegin(); it != versions.cend(); ++it) {
        const auto participant = table.participant(it.key());
        ASSERT_TRUE(participant) << it.key().toStdString();
        EXPECT_EQ(participant->deviceOsVersion, it.value()) << it.key().toStdString();
        EXPECT_EQ(participant->deviceType, QStringLiteral("IOS"));
        EXPECT_EQ(participant->appVersion, QStringLiteral("1.0"));
        // A device whose last join had no fields must have none, even if an earlier join brought
        // some. The value sent is the device id, so fields mixed up between devices would show in
        // the next check.
        EXPECT_EQ(participant->fields.size(), withFields.value(it.key()) ? 1 : 0) << it.key().toStdString();
        if (!participant->fields.isEmpty()) {
            EXPECT_EQ(participant->fields.first().value, it.key());
        }
        EXPECT_TRUE(participant->timeStamp().isValid());
    }
    EXPECT_FALSE(table.participant(QStringLiteral("d0")));
    table.clear();
    // v1 was already in use before the table was cleared, so this shows that a text can be stored
    // and read again after clear() has dropped everything.
    join(QStringLiteral("after"), QStringLiteral("v1"), false);
    EXPECT_EQ(table.participant(QStringLiteral("after"))->deviceOsVersion, QStringLiteral("v1"));
    EXPECT_EQ(table.size(), 1);
}
