// One task-pane edit applied to 100 selected slides through the PowerPoint stand-in: the
// time until PowerPoint has been told about every slide, and the longest time the main
// thread did not get to its event loop meanwhile.

#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "TaskPane/OLQuestionPushQueue.h"
#include "TaskPane/OLSelectedQuestions.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointVersionsContainer.h"
#include "platform/OLAppleScript.h"
#include "platform/OLConfiguration.h"
#include "support/AddInMessageListener.h"
#include "support/StandinControl.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kSlides = 100;

// Each iteration times one flip of the model's anonymous flag until the push queue is empty.
// Everything before the loop is set-up and stays out of the measured time.
void BM_TaskPaneEditOnHundredSlides(benchmark::State &state)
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
    auto model = std::make_shared<OLSelectedQuestions>();
    QJsonArray slides;
    for (int i = 0; i < kSlides; ++i) {
        auto q = std::make_shared<OLMultipleChoiceQuestion>();
        // Padding the index to twelve decimal digits gives each slide its own well-formed GUID: 7
        // ends in 000000000007. The same GUID goes into the deck below, tying each question to its
        // slide.
        q->setGuid(QStringLiteral("50000000-0000-0000-0000-%1").arg(i, 12, 10, QLatin1Char('0')));
        q->setText(QStringLiteral("Question %1").arg(i));
        for (const char *text : {"Yes", "No", "Maybe"})
            q->addAnswer(std::make_shared<OLAnswer>(QString::fromLatin1(text)));
        model->addQuestion(q);
        slides.append(QJsonObject{{QStringLiteral("guid"), q->guid()}, {QStringLiteral("type"), QStringLiteral("MultiChoiceSlide")}});
    }
    control.post(QStringLiteral("deck"), {{QStringLiteral("slides"), slides}});
    OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::setUseSocket(true, listener.tcpPort()));
    auto queue = OLQuestionPushQueue::sharedQueue();

    double longestStall = 0;
    // Kept outside the loop so that successive iterations set true, false, true, and none repeats
    // the value set just before it.
    bool anonymous = false;
    for (auto _ : state) {
        QElapsedTimer sinceLastTurn;
        // Declared before the timer, because the timer's handler refers to it and to the clock.
        // The gap includes the 1 ms interval itself, so an idle loop does not read zero.
        double stall = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            stall = std::max(stall, double(sinceLastTurn.nsecsElapsed()) / 1e6);
            sinceLastTurn.restart();
        });
        tick.start();
        sinceLastTurn.start();
        // The edit as the check box makes it, then the main loop keeps turning until the
        // last slide has been told.
        anonymous = !anonymous;
        model->setAnonymous(anonymous);
        if (!waitFor([&] { return queue->pending() == 0; }, 120000)) {
            state.SkipWithError("the pushes did not finish");
            return;
        }
        // The time since the last tick has not been counted yet. If the last tick came at 40 ms
        // and the queue emptied at 65 ms, this adds the 25 ms gap.
        stall = std::max(stall, double(sinceLastTurn.nsecsElapsed()) / 1e6);
        longestStall = std::max(longestStall, stall);
    }
    state.counters["slides"] = kSlides;
    // The worst gap of the whole run, not a mean: stalls of 4, 9 and 6 ms report 9.
    state.counters["longest_main_thread_stall_ms"] = longestStall;
}

// Wall-clock time is used because waiting on another process costs this one little CPU time.
BENCHMARK(BM_TaskPaneEditOnHundredSlides)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
