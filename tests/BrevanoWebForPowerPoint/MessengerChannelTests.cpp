/*
 * Sends messages into one messenger through its two channels and checks what comes out. The
 * message port is fed by a helper process or a raw local socket, the TCP server by a library
 * loaded at run time. A message ends as a notification, caught by the recorder, or as a log line,
 * caught by the logger. Handling happens off the main thread, so the tests wait for expected
 * counts before they read results. The messenger is shared by the whole process, so SetUp must
 * reset it before each test.
 */
#include "PowerPointStandinSupport.h"
#include "AddInMessageTestSupport.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "DataObjects/Polling/OLSlideData.h"
#include "DataObjects/Polling/OLSlideInfo.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "platform/OLMessagePortServer.h"
#include "platform/OLMessagePortWire.h"

#include "support/RecordingLogger.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// One GUID as it is sent and as it must come back: 32 hex digits go in, lower case in groups of
// 8-4-4-4-12 comes out.
const QString kGuid = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QString kHyphenated = QStringLiteral("01234567-89ab-cdef-0123-456789abcdef");

// Returns when the tool has ended, which does not yet mean that the message was handled; callers
// still wait on the recorder or the logger.
bool runSlidewire(const QString &argument)
{
    QProcess process;
    process.start(QStringLiteral(BV_SLIDEWIRE_PATH), {argument});
    return waitFor([&] { return process.state() == QProcess::NotRunning; }, 10000) && process.exitCode() == 0;
}

// The add-in's sending library, loaded from its copy as the add-in loads it.
struct SharedLib {
    // A failed load or lookup is not reported here but leaves sendMessageSocket null, so a test
    // must check it before the first call. The pointer is valid only while this object lives.
    SharedLib()
    {
        handle = dlopen(BV_OLSHAREDLIB_COPY, RTLD_NOW | RTLD_LOCAL);
        if (handle)
            sendMessageSocket = reinterpret_cast<decltype(sendMessageSocket)>(dlsym(handle, "SendMessageSocket"));
    }
    ~SharedLib()
    {
        if (handle)
            dlclose(handle);
    }
    void *handle = nullptr;
    // Takes the message ID, the TCP port and the text, which may be null; the tests expect 0 for a
    // message sent.
    int (*sendMessageSocket)(int32_t, int, const char *) = nullptr;
};

// The shared messenger of this test process, with a recording logger in place first.
class MessengerChannels : public ::testing::Test {
protected:
    void SetUp() override
    {
        messenger = OLPowerPointMessenger::sharedMessenger();
        restoreMessengerPort();
        // A launch in an earlier test of this process left the server listening.
        messenger->socketServer()->stopServer();
        // The logger goes in after the stop and is cleared last, so lines from this preparation do
        // not upset the tests' exact comparisons of the log.
        messenger->socketServer()->setLogger(logger);
        logger->clear();
    }
    bool isMainThread(QThread *thread) const { return thread == QCoreApplication::instance()->thread(); }

    // Must stay above loggerScope, whose initialiser uses it: members are built in the order of
    // declaration.
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    SharedLoggerScope loggerScope{logger};
    NotificationRecorder recorder;
    std::shared_ptr<OLPowerPointMessenger> messenger;
};

} // namespace

TEST_F(MessengerChannels, SlidewireMessagesArriveOnThePortThreadWithQuotesRestored)
{
    const auto port = messenger->messagePort();
    ASSERT_TRUE(port);
    EXPECT_EQ(port->portName(), "com.osterlin.brevano-web-add-in.powerpoint");

    ASSERT_TRUE(runSlidewire("7_" + kGuid + "|*#*|" + kGuid.toLower()));
    ASSERT_TRUE(waitFor([&] { return recorder.posted().size() == 1; }, 10000));
    // Only the first underscore ends the ID: this gives ID 3 and the text say "hi"_", with the
    // later underscore kept.
    ASSERT_TRUE(runSlidewire(QStringLiteral("3_say &quot;hi&quot;_&quot;")));
    ASSERT_TRUE(runSlidewire(QStringLiteral("1_PowerPointEvent|*#*|4|*#*|") + kGuid + "|*#*|HotSpot|*#*|1"));
    ASSERT_TRUE(waitFor([&] { return recorder.posted().size() == 3; }, 10000));

    const auto posted = recorder.posted();
    EXPECT_EQ(posted[0].name, kNotificationSelectedSlides);
    EXPECT_EQ(std::any_cast<QStringList>(posted[0].object), (QStringList{kHyphenated, kHyphenated}));
    EXPECT_EQ(posted[1].name, kNotificationRefreshFinished);
    EXPECT_EQ(std::any_cast<QString>(posted[1].object), "say \"hi\"_\"");
    EXPECT_EQ(std::any_cast<OLSlideInfo>(posted[2].object),
              (OLSlideInfo{"PowerPointEvent", "4", kHyphenated, OLSlideType::hotSpot, 1}));
    // One thread of its own handles every port message.
    EXPECT_FALSE(isMainThread(posted[0].thread));
    EXPECT_EQ(posted[0].thread, posted[1].thread);
    EXPECT_EQ(posted[1].thread, posted[2].thread);

    ASSERT_TRUE(runSlidewire("24_x"));
    // Without an underscore there is no ID to read, and the message is reported as ID 0.
    ASSERT_TRUE(runSlidewire("noid"));
    ASSERT_TRUE(waitFor([&] { return logger->lines().size() == 2; }, 10000));
    EXPECT_EQ(logger->texts(), (QStringList{"OLPowerPointMessenger: Received message with unknown id: 24",
                                            "OLPowerPointMessenger: Received message with unknown id: 0"}));
}

TEST_F(MessengerChannels, APortRequestThatIsNotUtf8IsLoggedAndDropped)
{
    const auto port = messenger->messagePort();
    ASSERT_TRUE(port);
    QLocalSocket socket;
    socket.connectToServer(port->socketPath());
    ASSERT_TRUE(waitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, 10000));
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte.
    socket.write(QByteArray::fromStdString(*OLMessagePortWire::encodeRequest(3, "\xc3\x28")));
    // Sent second on the same connection, so its arrival shows that the bad request was dealt with
    // and did not end the connection.
    socket.write(QByteArray::fromStdString(*OLMessagePortWire::encodeRequest(3, "")));
    ASSERT_TRUE(waitFor([&] { return recorder.posted().size() == 1; }, 10000));
    EXPECT_EQ(logger->texts(), QStringList{"OLPowerPointMessenger: Error converting message port data to string (3)"});
    EXPECT_EQ(logger->lines().front().level, OLLogLevel::error);
    // An empty payload is a message like any other.
    EXPECT_EQ(recorder.only<QString>(kNotificationRefreshFinished), "");
}

TEST_F(MessengerChannels, APortRequestWhoseDataNeverComesIsLoggedWithItsId)
{
    const auto port = messenger->messagePort();
    ASSERT_TRUE(port);
    // Six of the ten data bytes remain after the cut. The log can still name -7 because the ID
    // comes ahead of the data, and the negative value shows that its sign is kept.
    QByteArray cut = QByteArray::fromStdString(*OLMessagePortWire::encodeRequest(-7, "0123456789"));
    cut.chop(4); // the header and part of the data
    QLocalSocket socket;
    socket.connectToServer(port->socketPath());
    ASSERT_TRUE(waitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, 10000));
    socket.write(QByteArray::fromStdString(*OLMessagePortWire::encodeRequest(5, "")) + cut);
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    // Closing is what tells the server that the missing bytes will not come; until then the
    // request could still be completed.
    socket.disconnectFromServer();
    ASSERT_TRUE(waitFor([&] { return logger->lines().size() == 1; }, 10000));
    EXPECT_EQ(logger->texts(), QStringList{"OLPowerPointMessenger: Error parsing message port data (-7)"});
    EXPECT_EQ(logger->lines().front().level, OLLogLevel::error);
    // The whole request before it was delivered; the cut one posts nothing.
    EXPECT_EQ(recorder.names(), QStringList{kNotificationSlideShowEnded});
}

TEST_F(MessengerChannels, ThePortSocketIsForItsUserOnly)
{
    const auto port = messenger->messagePort();
    ASSERT_TRUE(port);
    struct stat socketInfo {};
    ASSERT_EQ(::stat(port->socketPath().toLocal8Bit().constData(), &socketInfo), 0);
    EXPECT_TRUE(S_ISSOCK(socketInfo.st_mode));
    EXPECT_EQ(socketInfo.st_mode & 077, 0u) << std::oct << socketInfo.st_mode;
    EXPECT_EQ(socketInfo.st_uid, ::getuid());
    struct stat folderInfo {};
    // The folder counts too: without execute permission on it, other users cannot reach the socket
    // by its path.
    ASSERT_EQ(::stat(QFileInfo(port->socketPath()).absolutePath().toLocal8Bit().constData(), &folderInfo), 0);
    EXPECT_EQ(folderInfo.st_mode & 077, 0u) << std::oct << folderInfo.st_mode;
}

TEST_F(MessengerChannels, SharedLibraryMessagesArriveOverTcpOnTheServerQueue)
{
    SharedLib lib;
    ASSERT_TRUE(lib.sendMessageSocket) << dlerror();
    const auto server = messenger->socketServer();
    EXPECT_FALSE(server->isListening());
    // Port 0 lets the system pick a free port, so the number can be read only after the start.
    ASSERT_TRUE(server->startServer(0));
    const int tcpPort = server->listeningPort();
    logger->clear();

    const QByteArray slideInfo = ("1_refresh|*#*|2|*#*|" + kGuid + "|*#*|MultiChoiceSlide|*#*|0").toUtf8();
    // The + 2 skips the "1_" at the front of slideInfo, since the library writes the prefix itself
    // from its first argument.
    EXPECT_EQ(lib.sendMessageSocket(0, tcpPort, slideInfo.constData() + 2), 0); // ID 0: the library writes "0_"
    EXPECT_EQ(lib.sendMessageSocket(1, tcpPort, slideInfo.constData() + 2), 0);
    EXPECT_EQ(lib.sendMessageSocket(3, tcpPort, "say &quot;hi&quot; \xe2\x82\xac"), 0);
    EXPECT_EQ(lib.sendMessageSocket(5, tcpPort, nullptr), 0);
    ASSERT_TRUE(waitFor([&] { return recorder.posted().size() == 3 && logger->lines().size() == 1; }, 10000));

    // Sorted because the order in which these separate sends arrive is not part of the check.
    QStringList names = recorder.names();
    names.sort();
    QStringList expected{kNotificationRefreshFinished, kNotificationSlideInfo, kNotificationSlideShowEnded};
    expected.sort();
    EXPECT_EQ(names, expected);
    for (const auto &posted : recorder.posted()) {
        EXPECT_FALSE(isMainThread(posted.thread));
        if (posted.name == kNotificationSlideInfo) {
            EXPECT_EQ(std::any_cast<OLSlideInfo>(posted.object),
                      (OLSlideInfo{"refresh", "2", kHyphenated, OLSlideType::multipleChoice, 0}));
        }
        if (posted.name == kNotificationRefreshFinished) {
            // Text that came over TCP keeps its &quot; as sent, unlike text from the port, where
            // the quotes are restored.
            EXPECT_EQ(std::any_cast<QString>(posted.object), QStringLiteral("say &quot;hi&quot; \u20ac"));
        }
    }
    EXPECT_EQ(logger->texts(), QStringList{"OLPowerPointMessenger: Received message with unknown id: 0"});

    // A refresh's slide data with a large question list, encoded as the add-in sends it.
    QString xml = QStringLiteral("<questionlist><questions>");
    for (int i = 0; i < 2000; ++i)
        xml += QStringLiteral("<answer>R\u00e9ponse %1 \U0001F600</answer>").arg(i);
    xml += QStringLiteral("</questions></questionlist>");
    QStringList fields(22, QStringLiteral("0"));
    fields[0] = QStringLiteral("MultiChoiceSlide");
    fields[1] = kGuid;
    fields[4] = OLString::powerPointEncodedString(xml);
    const QByteArray slideData = fields.join(QStringLiteral("|*#*|")).toUtf8();
    // An answer takes at most 35 bytes of plain UTF-8, so 2000 of them make about 70,000; the rest
    // of the size comes from the encoding.
    ASSERT_GT(slideData.size(), 300000); // many reads, one frame
    // Drops the three earlier notifications, so that the count of 1 below means the slide data.
    recorder.clear();
    EXPECT_EQ(lib.sendMessageSocket(2, tcpPort, slideData.constData()), 0);
    ASSERT_TRUE(waitFor([&] { return recorder.posted().size() == 1; }, 10000));
    const auto data = recorder.only<OLSlideData>(kNotificationSlideData);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->guid, kHyphenated);
    EXPECT_EQ(data->questionXML, xml);

    // Waiting before stopServer() shows that the connections end by themselves and not through the
    // stop.
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 0; }, 10000));
    server->stopServer();
}
