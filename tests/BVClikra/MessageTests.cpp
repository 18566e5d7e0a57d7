/*
 * Pins down the JSON text form of the Clikra messages in both directions. Texts go through
 * OLCKControlMessage::loadMessage, which yields a null pointer for what it refuses and otherwise a
 * shared pointer that the tests cast to the concrete message class to read its members. Outgoing
 * messages are filled through setters and turned into bytes by toJson, then either compared as
 * whole JSON objects or loaded again and compared member by member. The tests share no state, so
 * their order does not matter.
 */
#include "BVClikra/Clikra/Messages/Connection/OLCKConnectionAccepted.h"
#include "BVClikra/Clikra/Messages/Connection/OLCKConnectionRequest.h"
#include "BVClikra/Clikra/Messages/Connection/OLCKDisconnect.h"
#include "BVClikra/Clikra/Messages/Connection/OLCKKeepAlive.h"
#include "BVClikra/Clikra/Messages/Receiver/OLCKSetChannel.h"
#include "BVClikra/Clikra/Messages/Stagekey/OLCKPresenterMessage.h"
#include "BVClikra/Clikra/Messages/Status/OLCKControlStatus.h"
#include "BVClikra/Clikra/Messages/Status/OLCKJoinSession.h"
#include "BVClikra/Clikra/Messages/Status/OLCKStatus.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {
// Compares messages as objects, so the order of members and the spacing in the encoded text do not
// matter. Bytes that do not parse give an empty object, which fails the comparison instead of
// stopping the test.
QJsonObject parse(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }
} // namespace

TEST(ClikraMessages, RejectsWhatIsNoAcceptableMessage)
{
    // The rows go from text that is no JSON object, through a missing, mistyped or unknown
    // messageType, to known types with one bad member. SET_CHANNEL and JOIN_SESSION are well
    // formed here yet still refused: loadMessage does not take them, although both can be encoded.
    // Type names are case sensitive, and a number written as a string is not converted.
    const char *cases[] = {
        "",
        "[1,2]",
        "\"CONTROL_STATUS\"",
        "{\"sessionId\":\"S\"}",
        "{\"messageType\":null}",
        "{\"messageType\":5}",
        "{\"messageType\":\"control_status\"}",
        "{\"messageType\":\"UNKNOWN\"}",
        "{\"messageType\":\"SET_CHANNEL\",\"serialNumber\":\"A\",\"channel\":3}",
        "{\"messageType\":\"JOIN_SESSION\",\"sessionId\":\"S\",\"url\":\"u\"}",
        "{\"messageType\":\"CONTROL_STATUS\",\"errorCode\":\"BROKEN\"}",
        "{\"messageType\":\"CONTROL_STATUS\",\"errorCode\":\"\"}",
        "{\"messageType\":\"CONTROL_STATUS\",\"receivers\":[{\"serialNumber\":\"A\"}]}",
        "{\"messageType\":\"CONTROL_STATUS\",\"receivers\":[{\"serialNumber\":\"A\",\"channel\":2.5}]}",
        "{\"messageType\":\"CONTROL_STATUS\",\"receivers\":[{\"serialNumber\":\"A\",\"channel\":\"2\"}]}",
        "{\"messageType\":\"CONTROL_STATUS\",\"receivers\":[{\"serialNumber\":\"A\",\"channel\":null}]}",
        "{\"messageType\":\"CONTROL_STATUS\",\"receivers\":{}}",
        "{\"messageType\":\"CONTROL_STATUS\",\"sessionId\":12}",
        "{\"messageType\":\"STATUS\",\"responseCount\":\"12\"}",
        "{\"messageType\":\"STATUS\",\"queueCount\":true}",
        "{\"messageType\":\"CONNECTION_REQUEST\",\"commVersion\":\"1.0\"}",
        "{\"messageType\":\"CONNECTION_ACCEPTED\",\"commVersion\":[1]}",
        "{\"messageType\":\"COMMAND_BACK\"",
    };
    // The refused text is printed on failure, since the loop gives no other hint which row was
    // accepted.
    for (const char *json : cases)
        EXPECT_FALSE(OLCKControlMessage::loadMessage(QString::fromUtf8(json))) << json;
}

TEST(ClikraMessages, DecodesWithDefaultsForMissingAndNullMembers)
{
    // The cast gives null both when loading failed and when another message class came back, so
    // the one assertion covers both before the pointer is used.
    auto status = std::dynamic_pointer_cast<OLCKControlStatus>(
        OLCKControlMessage::loadMessage(QStringLiteral(R"({"messageType":"CONTROL_STATUS"})")));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->sessionId(), QString());
    EXPECT_TRUE(status->receivers().isEmpty());
    EXPECT_EQ(status->errorCode(), OLControlErrorCode::none);

    // An explicit null counts as a missing member, and an unknown member is skipped. This differs
    // from a wrong type such as "sessionId":12, which makes the whole message fail.
    status = std::dynamic_pointer_cast<OLCKControlStatus>(OLCKControlMessage::loadMessage(QStringLiteral(
        R"({"messageType":"CONTROL_STATUS","sessionId":null,"errorCode":null,"receivers":null,"extra":{"x":1}})")));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->errorCode(), OLControlErrorCode::none);

    // The messageType may stand anywhere in the object. A channel written as -3.0 is accepted as
    // the integer -3 because it has no fraction, while 2.5 is refused in the test above; negative
    // channels and empty serial numbers are not range checked here.
    status = std::dynamic_pointer_cast<OLCKControlStatus>(OLCKControlMessage::loadMessage(
        QStringLiteral(R"({"errorCode":"JOIN_TIMEOUT","messageType":"CONTROL_STATUS","sessionId":"S1",)"
                       R"("receivers":[{"serialNumber":"R-2","channel":41},{"serialNumber":"","channel":-3.0}]})")));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->sessionId(), QStringLiteral("S1"));
    EXPECT_EQ(status->errorCode(), OLControlErrorCode::joinTimeout);
    EXPECT_EQ(status->receivers(), (QList<OLCKReceiver>{{QStringLiteral("R-2"), 41}, {QString(), -3}}));

    // One counter is given and the other left out, so a mix-up of the two members would show as 0
    // and 12 swapped.
    auto counters = std::dynamic_pointer_cast<OLCKStatus>(
        OLCKControlMessage::loadMessage(QStringLiteral(R"({"messageType":"STATUS","responseCount":12})")));
    ASSERT_TRUE(counters);
    EXPECT_EQ(counters->responseCount(), 12);
    EXPECT_EQ(counters->queueCount(), 0);

    // A version without a decimal point is still a number and reads as 7.0; the string "1.0" is
    // refused above.
    auto request = std::dynamic_pointer_cast<OLCKConnectionRequest>(OLCKControlMessage::loadMessage(
        QStringLiteral(R"({"messageType":"CONNECTION_REQUEST","commVersion":7,"appName":"anything","appId":null})")));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->commVersion(), 7.0);
    EXPECT_EQ(request->appName(), QStringLiteral("anything"));
    EXPECT_EQ(request->appId(), QString());

    // Every presenter command decodes as a presenter message keeping its own type.
    const struct {
        const char *text;
        OLControlMessageType type;
    } commands[] = {{"COMMAND_START_STOP", OLControlMessageType::presenterStartStop},
                    {"COMMAND_SHOW_HIDE", OLControlMessageType::presenterShowHide},
                    {"COMMAND_FORWARD", OLControlMessageType::presenterForward},
                    {"COMMAND_BACK", OLControlMessageType::presenterBack},
                    {"COMMAND_OPTION_1", OLControlMessageType::presenterOption1},
                    {"COMMAND_OPTION_2", OLControlMessageType::presenterOption2},
                    {"COMMAND_OPTION_3", OLControlMessageType::presenterOption3}};
    // The commands share one class, so the cast alone could not tell them apart; the stored
    // messageType has to be compared as well.
    for (const auto &c : commands) {
        auto m = OLCKControlMessage::loadMessage(QStringLiteral("{\"messageType\":\"%1\"}").arg(QLatin1String(c.text)));
        ASSERT_TRUE(std::dynamic_pointer_cast<OLCKPresenterMessage>(m)) << c.text;
        EXPECT_EQ(m->messageType(), c.type) << c.text;
    }
    for (const char *plain : {"KEEP_ALIVE", "DISCONNECT"})
        EXPECT_TRUE(OLCKControlMessage::loadMessage(QStringLiteral("{\"messageType\":\"%1\"}").arg(QLatin1String(plain))));
}

TEST(ClikraMessages, EncodesEveryMemberAndRoundTrips)
{
    // Comparing the whole object also catches a member that should not be written, which reading
    // single members would miss.
    EXPECT_EQ(parse(OLCKKeepAlive().toJson()), (QJsonObject{{"messageType", "KEEP_ALIVE"}}));
    EXPECT_EQ(parse(OLCKDisconnect().toJson()), (QJsonObject{{"messageType", "DISCONNECT"}}));

    OLCKConnectionAccepted accepted;
    accepted.setCommVersion(1.0);
    EXPECT_EQ(parse(accepted.toJson()), (QJsonObject{{"messageType", "CONNECTION_ACCEPTED"}, {"commVersion", 1}}));

    // Strings that were not set are written as "" and not left out. This message and the next are
    // checked through parse because loadMessage refuses their types.
    OLCKJoinSession join;
    EXPECT_EQ(parse(join.toJson()), (QJsonObject{{"messageType", "JOIN_SESSION"}, {"sessionId", ""}, {"url", ""}}));

    OLCKSetChannel channel;
    channel.setSerialNumber(QStringLiteral("R-1"));
    channel.setChannel(41);
    EXPECT_EQ(parse(channel.toJson()), (QJsonObject{{"messageType", "SET_CHANNEL"}, {"serialNumber", "R-1"}, {"channel", 41}}));

    OLCKConnectionRequest request;
    // The quotes and the control character must be escaped on the way out and restored on the way
    // in, or the description would differ after the round trip.
    request.setConnectionDescription(QStringLiteral("d \"quoted\" \x01"));
    request.setCommVersion(2.5);
    request.setAppName(QStringLiteral("Clikra"));
    auto back = std::dynamic_pointer_cast<OLCKConnectionRequest>(OLCKControlMessage::loadMessage(request.toJson()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->connectionDescription(), request.connectionDescription());
    EXPECT_EQ(back->commVersion(), 2.5);
    EXPECT_EQ(back->appName(), QStringLiteral("Clikra"));
    EXPECT_FALSE(request.toJson().contains('\x01')); // control characters are escaped, never raw markers

    OLCKControlStatus status;
    status.setSessionId(QStringLiteral("S9"));
    // Two receivers with different channels show that the list keeps its order and its pairing of
    // serial number and channel.
    status.setReceivers({{QStringLiteral("A"), 1}, {QStringLiteral("B"), 82}});
    status.setErrorCode(OLControlErrorCode::responsesRejected);
    auto decoded = std::dynamic_pointer_cast<OLCKControlStatus>(OLCKControlMessage::loadMessage(status.toJson()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sessionId(), QStringLiteral("S9"));
    EXPECT_EQ(decoded->receivers(), status.receivers());
    EXPECT_EQ(decoded->errorCode(), OLControlErrorCode::responsesRejected);

    // Loads the message encoded near the top of this test, closing the loop for a type that was so
    // far compared as JSON alone.
    auto accepts = std::dynamic_pointer_cast<OLCKConnectionAccepted>(OLCKControlMessage::loadMessage(accepted.toJson()));
    ASSERT_TRUE(accepts);
    EXPECT_EQ(accepts->commVersion(), 1.0);
}
