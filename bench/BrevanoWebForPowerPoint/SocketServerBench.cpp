// Messages per second that the add-in application's TCP server takes in from 16
// senders at once, each sending through the add-in's own library (one connection per
// message, as the add-in does), handled by the real messenger into notifications.
#include "BVDataObjects/Extensions/OLString.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "platform/OLNotificationCenter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSenders = 16;
constexpr int kMessagesPerSender = 250;

using SendMessageSocket = int (*)(int32_t, int, const char *);

SendMessageSocket sharedLibrary()
{
    static void *handle = dlopen(BV_OLSHAREDLIB_COPY, RTLD_NOW | RTLD_LOCAL);
    return handle ? reinterpret_cast<SendMessageSocket>(dlsym(handle, "SendMessageSocket")) : nullptr;
}

// A slide-data payload as a refresh sends it: 22 fields with an encoded question list.
std::string slideDataPayload()
{
    QStringList f(22, QStringLiteral("0"));
    f[0] = QStringLiteral("MultiChoiceSlide");
    f[1] = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    f[2] = OLString::powerPointEncodedString(QStringLiteral("Which of these is a prime number?"));
    f[3] = OLString::powerPointEncodedString(QStringLiteral("4\r6\r7\r9"));
    QString xml = QStringLiteral("<questionlist><properties/><questions><multichoice guid=\"0123\">");
    for (int i = 0; i < 4; ++i)
        xml += QStringLiteral("<answer correct=\"False\">Answer %1</answer>").arg(i);
    xml += QStringLiteral("</multichoice></questions></questionlist>");
    f[4] = OLString::powerPointEncodedString(xml);
    f[18] = QStringLiteral("SCHEME");
    f[20] = QStringLiteral("710|!!|357|!!|30|!!|10|!!|3.6");
    f[21] = QStringLiteral("10|!!|20|!!|300|!!|200");
    return f.join(QStringLiteral("|*#*|")).toStdString();
}

void runSenders(benchmark::State &state, int messageID, const QString &notification, const std::string &payload)
{
    const SendMessageSocket send = sharedLibrary();
    if (!send) {
        state.SkipWithError("OLSharedLib could not be loaded");
        return;
    }
    const auto server = OLPowerPointMessenger::sharedMessenger()->socketServer();
    if (!server->isListening() && !server->startServer(0)) {
        state.SkipWithError("the socket server does not listen");
        return;
    }
    const int port = server->listeningPort();
    std::atomic<qint64> handled{0};
    OLObserverGuard observer(OLNotificationCenter::defaultCenter().addObserver(
        notification, [&handled](const OLNotification &) { handled.fetch_add(1, std::memory_order_relaxed); }));

    qint64 lost = 0;
    double sendingSeconds = 0; // until the last sender handed over its last frame
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const qint64 target = handled.load() + qint64(kSenders) * kMessagesPerSender;
        std::atomic<int> failedSends{0};
        std::vector<std::thread> senders;
        for (int s = 0; s < kSenders; ++s)
            senders.emplace_back([&] {
                for (int i = 0; i < kMessagesPerSender; ++i)
                    if (send(messageID, port, payload.c_str()) != 0)
                        failedSends.fetch_add(1);
            });
        for (auto &t : senders)
            t.join();
        sendingSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (handled.load() < target - failedSends.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Failed sends count as lost, as do sent messages that never came through.
        lost += std::max<qint64>(0, target - handled.load());
    }
    state.SetItemsProcessed(state.iterations() * kSenders * kMessagesPerSender);
    state.counters["lost"] = double(lost);
    // Frames handed over per second: when this equals the intake, the senders' connects
    // (the server's accepts) are what limits it, not the handling.
    state.counters["sent_per_s"] =
        sendingSeconds > 0 ? double(state.iterations() * kSenders * kMessagesPerSender) / sendingSeconds : 0;
}

void BM_TcpServerIntake_EventMessage(benchmark::State &state)
{
    runSenders(state, 19, kNotificationSlideShowSlideChanged, "");
}
BENCHMARK(BM_TcpServerIntake_EventMessage)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TcpServerIntake_SlideData(benchmark::State &state)
{
    runSenders(state, 2, kNotificationSlideData, slideDataPayload());
}
BENCHMARK(BM_TcpServerIntake_SlideData)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
