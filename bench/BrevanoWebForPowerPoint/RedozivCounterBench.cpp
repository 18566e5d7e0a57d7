// The Redoziv's response counter while 1,000 and 10,000 participants of the hosted
// stand-in answer a multiple-choice slide: the delay from the stand-in's sending of the
// first answer, and of the last, to the counter's label showing it (from the stand-in's
// own send times); the label's pace (longest gap between the counter's 0.1 s ticks, and
// between two label changes while answers still arrive); and the main thread's longest
// stall, from the stand-in's first send to the last answer counted.
#include "PowerPointBenchSupport.h"

#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "Redoziv/OLRedozivViewController.h"
#include "Redoziv/OLRedozivWindowController.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "support/HostedBenchSession.h"
#include "support/StallProbe.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QLabel>

#include <atomic>

namespace {

const QString kGuid = QStringLiteral("00000001-d9cb-469f-a165-70867728950e");

// Watches the label from a 1 ms timer: when it first left 0, when it reached the target
// (wall-clock ms, as the stand-in reports its sends) and the longest gap between two of
// its changes before that.
class LabelWatch {
public:
    LabelWatch(QLabel *label, qint64 target) : m_label(label), m_target(target)
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }
    bool reached() const { return m_reachedMs > 0; }
    qint64 firstChangeMs() const { return m_firstMs; }
    qint64 reachedMs() const { return m_reachedMs; }
    double longestGapMs() const { return m_longestGap; }

private:
    void look()
    {
        const QString text = m_label->text();
        if (text == m_last)
            return;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (m_firstMs == 0 && text != QLatin1String("0"))
            m_firstMs = now;
        else if (m_changedMs > 0 && m_reachedMs == 0)
            m_longestGap = std::max(m_longestGap, double(now - m_changedMs));
        m_changedMs = now;
        m_last = text;
        if (m_reachedMs == 0 && text.toLongLong() >= m_target)
            m_reachedMs = now;
    }

    QLabel *m_label;
    qint64 m_target;
    QTimer m_timer;
    QString m_last = QStringLiteral("0");
    qint64 m_firstMs = 0;
    qint64 m_changedMs = 0;
    qint64 m_reachedMs = 0;
    double m_longestGap = 0;
};

void BM_RedozivCounter(benchmark::State &state)
{
    auto choice = std::make_shared<OLMultipleChoiceQuestion>();
    for (const char *text : {"a", "b", "c", "d"})
        choice->addAnswer(std::make_shared<OLAnswer>(QString::fromLatin1(text)));
    const auto powerPoint = startBenchPowerPoint(QJsonArray{QJsonObject{
        {"guid", kGuid}, {"type", "MultiChoiceSlide"}, {"questionXml", benchQuestionXml(choice)}, {"answerText", "a\nb\nc\nd"}}});
    StandinProcess hosted(QStringLiteral(BV_HOSTED_STANDIN));
    const StandinControl control(hosted);
    if (!powerPoint || !hosted.isRunning()) {
        state.SkipWithError("a stand-in did not start");
        return;
    }
    OLSettingsController::sharedInstance()->registerDefaults();
    std::string error;
    const auto client = openHostedBenchSession(hosted, control, &error);
    if (!client) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto session = OLPowerPointPollingSession::sharedSession();
    std::atomic<bool> refreshed{false};
    OLObserverGuard guard(OLNotificationCenter::defaultCenter().addObserver(
        kNotificationRefreshFinished, [&](const OLNotification &) { refreshed = true; }));
    OLPowerPointProxy::sharedProxy()->refreshSlides(QStringLiteral("OLToolbarRefresh"));
    if (!waitFor([&] { return refreshed.load() && session->question(kGuid); }, 30000)) {
        state.SkipWithError("the refresh did not end");
        return;
    }

    const int devices = int(state.range(0));
    const int rate = int(state.range(1));
    OLRedozivWindowController controller;
    controller.showWindow();
    OLRedozivViewController *bar = controller.contentViewController();
    QLabel *label = bar->responseCountLabel();
    double worstFirst = 0, worstLast = 0, worstTickGap = 0, worstLabelGap = 0, worstStall = 0;
    int run = 0;
    for (auto _ : state) {
        std::atomic<int> opened{0};
        session->openPolling(kGuid, [&](bool ok, const std::optional<OLError> &) { opened = ok ? 1 : -1; });
        // The counter's first tick of this poll shows its 0.
        if (!waitFor([&] { return opened.load() == 1 && session->polling() && label->text() == QLatin1String("0"); }, 15000)) {
            state.SkipWithError("polling did not open");
            break;
        }
        StallProbe probe;
        LabelWatch watch(label, devices);
        const int runId = control
                              .call("POST", "polling/simulate",
                                    {{"devices", devices},
                                     {"ratePerSecond", rate},
                                     {"devicePrefix", QStringLiteral("r%1-").arg(run++)}})
                              .value(QStringLiteral("runId"))
                              .toInt();
        const bool done = waitFor([&] { return watch.reached(); }, 120000);
        const QJsonArray runs =
            control.call("GET", QStringLiteral("polling/simulate?runId=%1").arg(runId)).value(QStringLiteral("runs")).toArray();
        const QJsonObject record = runs.isEmpty() ? QJsonObject() : runs.first().toObject();
        const double first = double(watch.firstChangeMs() - qint64(record.value(QStringLiteral("startedMs")).toDouble()));
        const double last = double(watch.reachedMs() - qint64(record.value(QStringLiteral("finishedMs")).toDouble()));
        state.SetIterationTime(std::max(0.0, last) / 1000.0);
        worstFirst = std::max(worstFirst, first);
        worstLast = std::max(worstLast, last);
        worstTickGap = std::max(worstTickGap, bar->counterStatistics().longestGapMs);
        worstLabelGap = std::max(worstLabelGap, watch.longestGapMs());
        worstStall = std::max(worstStall, probe.longestMs());
        session->closePolling();
        waitFor([&] { return !session->polling(); }, 30000);
        session->waitForSlideUpdates();
        if (!done) {
            state.SkipWithError("responses lost");
            break;
        }
    }
    state.counters["first_answer_to_label_ms"] = worstFirst;
    state.counters["last_answer_to_label_ms"] = worstLast;
    state.counters["counter_longest_tick_gap_ms"] = worstTickGap;
    state.counters["goal_counter_pace_ms"] = 100;
    state.counters["label_longest_change_gap_ms"] = worstLabelGap;
    state.counters["main_longest_stall_ms"] = worstStall;
    state.counters["goal_main_longest_stall_ms"] = 50;
    controller.close();
    if (client->atmosphereService())
        client->atmosphereService()->disconnect();
    OLMobileResponsesWebService::setSharedInstance(nullptr);
    OLServerURLs::setCurrentRegion(nullptr);
}
// All at once, and spread over five seconds (where the label's changes show its pace).
BENCHMARK(BM_RedozivCounter)
    ->ArgNames({"participants", "perSecond"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 200})
    ->Args({10000, 2000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
