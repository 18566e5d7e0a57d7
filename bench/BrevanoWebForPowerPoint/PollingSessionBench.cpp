// The PowerPoint polling session through the PowerPoint stand-in: a refresh of a
// 200-slide deck, and 10,000 participants answering a word cloud with live pictures on,
// where the longest wait of one response for the engine's lock is what counts, beside
// how many live pictures reached PowerPoint meanwhile and how evenly they came.

#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "PowerPointSetup/OLPowerPointProxy.h"

#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVPolling/Polling/OLPollingService.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointVersionsContainer.h"
#include "platform/OLAppleScript.h"
#include "platform/OLClock.h"
#include "platform/OLConfiguration.h"
#include "support/StandinControl.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Puts the number in front as eight hex digits padded with zeros, so each slide gets its own GUID:
// 26 gives 0000001a-d9cb-469f-a165-70867728950e.
QString slideGuid(int i) { return QStringLiteral("%1-d9cb-469f-a165-70867728950e").arg(i, 8, 16, QLatin1Char('0')); }

std::unique_ptr<StandinProcess> startPowerPoint(const QJsonArray &slides)
{
    OLConfiguration::set(OLAppleScript::kRunnerPathKey, QStringLiteral(BV_OSASCRIPT_STANDIN));
    OLConfiguration::set(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey,
                         QStringList{QStringLiteral(BV_POWERPOINT_BUNDLE)});
    // Set before the charts directory is first asked for, as the directory is created, loaded into
    // the chart generator and later read by wordCloudsWritten.
    OLConfiguration::set(OLGlobalPaths::kPowerPointHomeKey, testRoot() + QStringLiteral("/Library"));
    QDir().mkpath(OLGlobalPaths::powerPoint2016ChartsDirectory());
    OLChartGenerator::sharedGenerator()->load(OLGlobalPaths::powerPoint2016ChartsDirectory());
    OLPowerPointUtility::setSharedUtility(std::make_shared<OLPowerPointUtility>());
    auto powerPoint = std::make_unique<StandinProcess>(
        QStringLiteral(BV_POWERPOINT_STANDIN), QStringList{QStringLiteral("--shared-lib"), QStringLiteral(BV_OLSHAREDLIB_COPY)});
    if (!powerPoint->isRunning())
        return nullptr;
    StandinControl(*powerPoint).post(QStringLiteral("deck"), {{QStringLiteral("slides"), slides}});
    // Port 0 lets the system choose a free port, so listeningPort() is read only after the start
    // and then passed to the add-in by macro.
    auto server = OLPowerPointMessenger::sharedMessenger()->socketServer();
    server->startServer(0);
    OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::setUseSocket(true, server->listeningPort()));
    return powerPoint;
}

// Wraps the question in a list, since the slides carry the XML of a whole list. The caller's
// question is changed on the way: its show-results value is switched on.
QString xmlOf(const std::shared_ptr<OLQuestion> &question)
{
    question->setShowResultsValue(true);
    OLQuestionList list;
    list.questions().append(question);
    return list.xmlString();
}

// Times a refresh from the request for the presentation's info to the notification that it
// finished. The session is created before the first request so that it is there to take the
// add-in's messages, and the deck is built only once for all iterations.
void BM_RefreshOf200Slides(benchmark::State &state)
{
    auto choice = std::make_shared<OLMultipleChoiceQuestion>();
    for (const char *text : {"a", "b", "c", "d"})
        choice->addAnswer(std::make_shared<OLAnswer>(QString::fromLatin1(text)));
    const QString xml = xmlOf(choice);
    QJsonArray slides;
    // The slides share one question XML and differ in GUID and question text.
    for (int i = 0; i < 200; ++i)
        slides.append(QJsonObject{{"guid", slideGuid(i)}, {"type", "MultiChoiceSlide"}, {"questionXml", xml},
                                  {"questionText", QString::number(i)}, {"answerText", "a\nb\nc\nd"}});
    const auto powerPoint = startPowerPoint(slides);
    if (!powerPoint) {
        state.SkipWithError("the PowerPoint stand-in did not start");
        return;
    }
    const auto session = std::make_shared<OLPowerPointPollingSession>();
    // A counter rather than a flag, so that each iteration waits for its own refresh: with two
    // finished, the third waits for the count to pass 2.
    std::atomic<int> finished{0};
    OLObserverGuard guard(OLNotificationCenter::defaultCenter().addObserver(
        kNotificationRefreshFinished, [&](const OLNotification &) { ++finished; }));
    for (auto _ : state) {
        // Read before the request goes out. Read afterwards, it could already include a quick
        // finish, and the wait would run to its timeout.
        const int before = finished.load();
        const auto start = std::chrono::steady_clock::now();
        OLPowerPointProxy::sharedProxy()->getPresentationInfo(QStringLiteral("OLToolbarRefresh"));
        // The refresh end (message 3) is handled once every slide's UpdateQuestionXML ran.
        if (!waitFor([&] { return finished.load() > before; }, 120000)) {
            state.SkipWithError("the refresh did not end");
            return;
        }
        benchmark::DoNotOptimize(start);
    }
    state.counters["slides"] = 200;
}

// The word-cloud pictures written between two moments, in the order they were written.
QList<QDateTime> wordCloudsWritten(const QDateTime &from, const QDateTime &to)
{
    QList<QDateTime> written;
    const QDir folder(OLGlobalPaths::powerPoint2016ChartsDirectory() + QStringLiteral("/WordCloudImages"));
    // The folder may also hold pictures from before the intake, so the modification time decides,
    // with both ends included.
    for (const QFileInfo &file : folder.entryInfoList({QStringLiteral("*.png")}, QDir::Files)) {
        const QDateTime at = file.fileTime(QFileDevice::FileModificationTime);
        if (at >= from && at <= to)
            written << at;
    }
    // The directory listing is not in order of time, and the gaps worked out by the caller need
    // neighbours in time.
    std::sort(written.begin(), written.end());
    return written;
}

// Counts the log entries whose macro name matches exactly. The log reaches back to its last
// clearing, so the caller clears it at the start of what it wants counted.
int macrosSent(const StandinControl &control, const QString &macro)
{
    int count = 0;
    for (const QJsonValue &entry : control.get(QStringLiteral("log"))[QStringLiteral("entries")].toArray())
        if (entry[QStringLiteral("macro")].toString() == macro)
            ++count;
    return count;
}

// Opens a word cloud poll, lets four threads post the answers as notifications, then closes it and
// reads the figures. The longest single post is kept across the threads, while the live pictures
// are judged afterwards from their files' times.
void BM_WordCloudWith10000Participants(benchmark::State &state)
{
    auto cloud = std::make_shared<OLShortAnswerQuestion>();
    cloud->setWordCloud(true);
    const QString guid = slideGuid(1);
    const auto powerPoint = startPowerPoint(QJsonArray{QJsonObject{{"guid", guid}, {"type", "WordCloudSlideV2"}, {"questionXml", xmlOf(cloud)},
                                                                    {"liveCharting", true}}});
    if (!powerPoint) {
        state.SkipWithError("the PowerPoint stand-in did not start");
        return;
    }
    const auto session = std::make_shared<OLPowerPointPollingSession>();
    // The answers come from the sender threads below, so no shared polling service is set and
    // simulated polling is allowed.
    OLPollingService::setSharedService(nullptr);
    session->setAllowSimulated(true);
    std::atomic<bool> done{false};
    OLObserverGuard guard(OLNotificationCenter::defaultCenter().addObserver(
        kNotificationRefreshFinished, [&](const OLNotification &) { done = true; }));
    OLPowerPointProxy::sharedProxy()->refreshSlides(QStringLiteral("OLToolbarRefresh"));
    // The question must be there as well as the refresh done, because its pointer is used directly
    // from here on.
    if (!waitFor([&] { return done.load() && session->question(guid); }, 30000)) {
        state.SkipWithError("the refresh did not end");
        return;
    }
    session->question(guid)->setLiveResultsInterval(0.5);
    const QStringList words{"sun", "moon", "star", "comet", "planet", "galaxy", "nebula", "orbit"};
    constexpr int kParticipants = 10000;
    constexpr int kThreads = 4;
    const StandinControl control(*powerPoint);
    for (auto _ : state) {
        // Cleared in each iteration so that pictures_sent leaves out the macros of the set-up.
        control.send("POST", QStringLiteral("log/clear"));
        std::atomic<bool> opened{false};
        session->openPolling(guid, [&](bool ok, const std::optional<OLError> &) { opened = ok; });
        waitFor([&] { return opened.load(); }, 10000);
        std::atomic<long long> longestNs{0};
        std::vector<std::thread> senders;
        // Two clocks on purpose: the calendar time is compared with file times, the steady clock
        // measures the duration and cannot jump.
        const QDateTime intakeStart = QDateTime::currentDateTime();
        const auto start = std::chrono::steady_clock::now();
        for (int t = 0; t < kThreads; ++t) {
            senders.emplace_back([&, t] {
                // Each thread takes every fourth participant from its own number on: thread 1
                // sends 1, 5, 9 up to 9997. No device answers twice, and 2,500 answers a thread
                // with 4 ms pauses give the ten seconds.
                for (int i = t; i < kParticipants; i += kThreads) {
                    // The eight words take turns, so each is given 1,250 times.
                    auto response = std::make_shared<OLResponse>(QStringLiteral("device-%1").arg(i), words[i % words.size()]);
                    // The clock runs around the post alone; making the response and the pause
                    // after it stay out of the figure.
                    const auto before = std::chrono::steady_clock::now();
                    OLNotificationCenter::defaultCenter().post(QStringLiteral("OLMobileResponsesResponse"),
                                                               std::shared_ptr<OLResponse>(response));
                    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             std::chrono::steady_clock::now() - before).count();
                    long long seen = longestNs.load();
                    // Raises the maximum without a lock. A failed exchange reloads seen, so with
                    // ns 8 and seen 5, another thread storing 9 first makes seen 9 and ends the
                    // loop, leaving the larger value.
                    while (ns > seen && !longestNs.compare_exchange_weak(seen, ns)) {}
                    // Participants answer over about ten seconds.
                    std::this_thread::sleep_for(std::chrono::microseconds(4000));
                }
            });
        }
        // The threads hold references to this iteration's locals, so they must end before those
        // are read or go out of scope.
        for (auto &sender : senders)
            sender.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Taken before the extra second and the close, which keeps the final picture out of the
        // live ones.
        const QDateTime intakeEnd = QDateTime::currentDateTime();
        spinFor(1000);
        // The order matters for the counts below: once polling has ended, the outstanding slide
        // updates are waited for, so that the final picture's macro is in the log when it is read.
        session->closePolling();
        waitFor([&] { return !session->polling(); }, 30000);
        session->waitForSlideUpdates();
        state.counters["longest_intake_ms"] = double(longestNs.load()) / 1e6;
        state.counters["intake_s"] = seconds;
        state.counters["responses"] = double(session->question(guid)->responseCount());
        // Live pictures drawn while the answers came in, and the gaps between them: the
        // live interval (0.5 s here) plus the drawing, when they keep their pace.
        const QList<QDateTime> live = wordCloudsWritten(intakeStart, intakeEnd);
        // Pictures at 0, 0.6 and 1.4 s give gaps of 0.6 and 0.8 s, so a longest gap of 0.8 and a
        // mean of 0.7. The mean divides by one less than the number of pictures, and with fewer
        // than two both figures stay 0.
        double longestGap = 0, gaps = 0;
        for (qsizetype i = 1; i < live.size(); ++i) {
            const double gap = double(live[i - 1].msecsTo(live[i])) / 1000.0;
            longestGap = std::max(longestGap, gap);
            gaps += gap;
        }
        state.counters["live_pictures"] = double(live.size());
        state.counters["live_pictures_per_s"] = seconds > 0 ? double(live.size()) / seconds : 0;
        state.counters["live_mean_gap_s"] = live.size() > 1 ? gaps / double(live.size() - 1) : 0;
        state.counters["live_longest_gap_s"] = longestGap;
        // Every picture drawn reached PowerPoint: the live ones and the final one.
        state.counters["pictures_sent"] = macrosSent(control, QStringLiteral("AddWordCloudImageToSlidesWithGUID"));
    }
}

BENCHMARK(BM_RefreshOf200Slides)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// One iteration, as each lasts over ten seconds and assigns the counters anew, so that with more
// only the last one's figures would remain.
BENCHMARK(BM_WordCloudWith10000Participants)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
