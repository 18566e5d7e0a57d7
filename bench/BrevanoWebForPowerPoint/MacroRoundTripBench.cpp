// One round trip with PowerPoint: a macro call out through the script runner (osascript
// stand-in), the add-in's answer back through each relay (slidewire over the message
// port, OLSharedLib over TCP).

#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointProxy.h"

#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointVersionsContainer.h"
#include "platform/OLAppleScript.h"
#include "platform/OLConfiguration.h"
#include "support/AddInMessageListener.h"
#include "support/StandinControl.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonObject>

namespace {

void roundTrip(benchmark::State &state, bool useSocket)
{
    OLConfiguration::set(OLAppleScript::kRunnerPathKey, QStringLiteral(BV_OSASCRIPT_STANDIN));
    OLConfiguration::set(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey,
                         QStringList{QStringLiteral(BV_POWERPOINT_BUNDLE)});
    OLPowerPointUtility::setSharedUtility(std::make_shared<OLPowerPointUtility>());
    AddInMessageListener listener;
    StandinProcess powerPoint(QStringLiteral(BV_POWERPOINT_STANDIN),
                              {QStringLiteral("--shared-lib"), QStringLiteral(BV_OLSHAREDLIB_COPY)});
    if (!powerPoint.isRunning() || !listener.isListening()) {
        state.SkipWithError("the PowerPoint stand-in or the listener did not start");
        return;
    }
    const StandinControl control(powerPoint);
    // The deck's one slide is also its selection, which gives sendSelectedSlides something to
    // answer with.
    control.post(QStringLiteral("deck"),
                 {{QStringLiteral("slides"),
                   QJsonArray{QJsonObject{{QStringLiteral("guid"), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")},
                                          {QStringLiteral("type"), QStringLiteral("MultiChoiceSlide")}}}},
                  {QStringLiteral("selection"), QJsonArray{QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")}}});
    auto &proxy = *OLPowerPointProxy::sharedProxy();
    proxy.runMacro(OLAddInMacro::setUseSocket(useSocket, listener.tcpPort()));
    proxy.runMacro(OLAddInMacro::setPaths(QStringLiteral(BV_SLIDEWIRE_PATH), QString()));

    // A running total, not a count per iteration: the first pass waits for message 1, the second
    // for message 2. A stray extra message would end a later wait too early.
    int expected = 0;
    for (auto _ : state) {
        // SendSelectedSlides is answered by one message 7.
        proxy.runMacro(OLAddInMacro::sendSelectedSlides());
        if (!listener.waitForMessages(++expected, 10000)) {
            state.SkipWithError("no answer came back");
            return;
        }
    }
    state.counters["round_trips_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MacroRoundTripThroughSlidewire(benchmark::State &state) { roundTrip(state, false); }
void BM_MacroRoundTripThroughOLSharedLib(benchmark::State &state) { roundTrip(state, true); }

// Wall time is what counts, as the work happens largely in other processes.
BENCHMARK(BM_MacroRoundTripThroughSlidewire)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MacroRoundTripThroughOLSharedLib)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
