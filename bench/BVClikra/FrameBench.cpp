/*
 * Measures building and reading of control-status frames, with a status of 40 receivers as the
 * payload in both directions. One benchmark serialises a ready message; the other joins many
 * serialised messages into one stream during setup and then times a parser on it. The parser is
 * new in each iteration, so bytes it holds back from one pass cannot reach the next.
 */
#include "BVClikra/Clikra/IP/OLCKIPMessageDataParser.h"
#include "BVClikra/Clikra/IP/OLCKTCPMessage.h"
#include "BVClikra/Clikra/Messages/Status/OLCKControlStatus.h"

#include <benchmark/benchmark.h>

namespace {
// A control status with 40 receivers, the largest message the helper sends routinely.
std::shared_ptr<OLCKControlStatus> bigStatus()
{
    auto status = std::make_shared<OLCKControlStatus>();
    status->setSessionId(QStringLiteral("SESSION-1234"));
    QList<OLCKReceiver> receivers;
    for (int i = 0; i < 40; ++i)
        receivers.append({QStringLiteral("RX-%1").arg(i, 6, 10, QLatin1Char('0')), i % 82});
    status->setReceivers(receivers);
    return status;
}

void BM_FrameEncode(benchmark::State &state)
{
    // Built once before the loop, so only data() is timed and not the filling of the status.
    auto frame = OLCKTCPMessage::controlMessage(bigStatus(), 42);
    for (auto _ : state)
        benchmark::DoNotOptimize(frame->data());
}
BENCHMARK(BM_FrameEncode);

// Splitting and decoding a read that holds many frames, cut at an awkward place.
void BM_SplitAndDecode(benchmark::State &state)
{
    QByteArray stream;
    const int frames = int(state.range(0));
    for (int i = 1; i <= frames; ++i)
        stream += OLCKTCPMessage::controlMessage(bigStatus(), i)->data();
    // With one frame the cut falls inside it, so the first call gets an incomplete frame. With 100
    // frames of equal length, half the stream would be the clean border between frames 50 and 51;
    // the 3 extra bytes move the cut past it.
    const qsizetype cut = stream.size() / 2 + 3;
    for (auto _ : state) {
        OLCKIPMessageDataParser parser;
        parser.processData(stream.left(cut));
        parser.processData(stream.mid(cut));
        benchmark::DoNotOptimize(parser.messageCount());
    }
    // Counted per frame, so the rates for 1 and 100 frames can be compared directly.
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_SplitAndDecode)->Arg(1)->Arg(100);
} // namespace
