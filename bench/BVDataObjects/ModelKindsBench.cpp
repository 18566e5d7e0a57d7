/*
 * Measures results() for typed words, word clouds, numbers and hot-spot points, each on a question
 * holding 100,000 devices' responses. Every benchmark fills its question before the timed loop and
 * then tallies the same unchanged question again and again. The random generators have fixed
 * seeds, so a benchmark function that is entered several times works on the same responses each
 * time.
 */
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

// Sets both the number of responses and the items reported per iteration; the two must stay equal
// for the rates to be right.
constexpr int kDevices = 100000;

QString device(int i) { return QStringLiteral("device-%1").arg(i); }

// Typed words as a class would send them: a vocabulary of a few hundred words in mixed
// letter case, some with a trailing blank; distinct = every device types its own text.
std::shared_ptr<OLShortAnswerQuestion> shortAnswerQuestion(bool wordCloud, bool distinct)
{
    auto question = std::make_shared<OLShortAnswerQuestion>();
    question->setWordCloud(wordCloud);
    // Both keywords differ from the vocabulary's "Paris" and "straße" in letter case only. With
    // distinct texts, "answer number 0" and so on, no response equals a keyword.
    question->setKeywords({QStringLiteral("paris"), QStringLiteral("Straße")});
    QRandomGenerator random(7);
    QStringList vocabulary;
    for (int i = 0; i < 400; ++i)
        vocabulary.append(QStringLiteral("word%1").arg(i));
    vocabulary.append({QStringLiteral("Paris"), QStringLiteral("straße"), QStringLiteral("Zürich"), QStringLiteral("café")});
    for (int i = 0; i < kDevices; ++i) {
        QString text = distinct ? QStringLiteral("answer number %1").arg(i) : vocabulary.at(random.bounded(vocabulary.size()));
        // One text in four is upper-cased, one gets a trailing blank and about half stay as they
        // are. Upper-casing can change the length too: "straße" becomes "STRASSE".
        switch (random.bounded(4)) {
        case 0:
            text = text.toUpper();
            break;
        case 1:
            text.append(QLatin1Char(' '));
            break;
        default:
            break;
        }
        question->addResponse(device(i), text);
    }
    return question;
}

void BM_ShortAnswerResults(benchmark::State &state)
{
    const auto question = shortAnswerQuestion(false, state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(question->results());
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_ShortAnswerResults)->Arg(0)->Arg(1)->ArgName("distinct")->Unit(benchmark::kMillisecond);

// Differs from the short-answer benchmark in the word-cloud flag alone: the same seed yields the
// same responses, so the two timings can be set side by side.
void BM_WordCloudResults(benchmark::State &state)
{
    const auto question = shortAnswerQuestion(true, state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(question->results());
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_WordCloudResults)->Arg(0)->Arg(1)->ArgName("distinct")->Unit(benchmark::kMillisecond);

// Numbers typed by a class: range(0) distinct values, some spelled differently ("5.0").
void BM_NumericResults(benchmark::State &state)
{
    auto question = std::make_shared<OLNumericResponseQuestion>();
    question->setNumericScoringMethod(OLNumericScoringMethod::range);
    question->setMinValue(10);
    question->setMaxValue(20);
    QRandomGenerator random(11);
    const int distinct = int(state.range(0));
    for (int i = 0; i < kDevices; ++i) {
        const int value = random.bounded(distinct);
        QString text;
        // One draw can be spelled three ways: 22 gives "5.5", "5.50" or, undivided, "22"; a
        // quarter of the texts are no number at all. Different draws can also meet, as 20 divided
        // by 4 and a plain 5 both give "5". The first form keeps six significant digits, so
        // quarters from 10000 upwards lose their second decimal there but not in the second form.
        switch (random.bounded(4)) {
        case 0:
            text = QString::number(value / 4.0);
            break;
        case 1:
            text = QString::number(value / 4.0, 'f', 2);
            break;
        case 2:
            text = QStringLiteral("oops");
            break;
        default:
            text = QString::number(value);
            break;
        }
        question->addResponse(device(i), text);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(question->results());
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_NumericResults)->Arg(1000)->Arg(100000)->ArgName("distinct")->Unit(benchmark::kMillisecond);

void BM_HotSpotResults(benchmark::State &state)
{
    auto question = std::make_shared<OLHotSpotQuestion>();
    question->image()->setSize(QSizeF(1280, 720));
    // Ten separate rectangles stepping down a diagonal: g = 9 spans 0.81 to 0.86 across and 0.45
    // to 0.55 down. Each covers 0.05 x 0.1, together 5% of the unit square, so about 5,000 of the
    // evenly spread points hit a shape and the rest miss them all.
    for (int g = 0; g < 10; ++g) {
        auto shape = std::make_shared<OLHotSpotRectangleShape>();
        shape->setLeft(0.09 * g);
        shape->setTop(0.05 * g);
        shape->setRight(0.09 * g + 0.05);
        shape->setBottom(0.05 * g + 0.1);
        auto group = std::make_shared<OLHotSpotGroup>();
        group->setValueType(OLAnswerValueType::correct);
        group->shapes().append(shape);
        question->hotSpotAreas()->groups().append(group);
    }
    QRandomGenerator random(3);
    for (int i = 0; i < kDevices; ++i)
        question->addResponse(std::make_shared<OLResponse>(device(i), OLPoint(random.generateDouble(), random.generateDouble())));
    for (auto _ : state)
        benchmark::DoNotOptimize(question->results());
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_HotSpotResults)->Unit(benchmark::kMillisecond);

} // namespace
