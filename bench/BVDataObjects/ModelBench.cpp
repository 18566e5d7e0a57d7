/*
 * Measures a multiple-choice question through its life: taking responses, tallying them, and going
 * to XML and back. The benchmarks share one four-answer question builder and one device naming
 * scheme, and prepare their inputs before the timed loop. The two that add responses differ in
 * whether the response object exists beforehand, so their gap includes the cost of building it,
 * though their limits and keys differ too.
 */
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

#include <vector>

namespace {

std::shared_ptr<OLMultipleChoiceQuestion> fourAnswerQuestion(qint64 responseLimit)
{
    auto question = std::make_shared<OLMultipleChoiceQuestion>();
    question->setText(QStringLiteral("Which colour do you like best?"));
    for (const char *text : {"Red", "Green", "Blue", "Yellow"})
        question->addAnswer(std::make_shared<OLAnswer>(QString::fromLatin1(text)));
    question->setResponseLimit(responseLimit);
    return question;
}

// Distinct for each i. Responses are stored per device, so a repeated ID would replace an answer
// instead of adding one.
QString deviceId(int i) { return QStringLiteral("device-%1").arg(i); }

// results() of a multiple-choice question holding 100,000 devices' responses.
void BM_MultipleChoiceResults(benchmark::State &state)
{
    auto question = fourAnswerQuestion(state.range(0));
    // With a limit of 1 the index runs modulo 4 and only single keys are sent, 25,000 devices
    // each. With 2 it runs modulo 6, so devices 4 and 5 send "12" and "34", two choices in one
    // response.
    const char *keys[] = {"1", "2", "3", "4", "12", "34"};
    for (int i = 0; i < 100000; ++i)
        question->addResponse(deviceId(i), QString::fromLatin1(keys[i % (state.range(0) > 1 ? 6 : 4)]));
    for (auto _ : state) {
        std::shared_ptr<OLResults> results = question->results();
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_MultipleChoiceResults)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// addResponse of a ready-made response: keys cleaned, limited and stored under the
// device, replacing its earlier response (as the polling engine hands them over).
void BM_MultipleChoiceAddResponse(benchmark::State &state)
{
    auto question = fourAnswerQuestion(1);
    constexpr int kDevices = 100000;
    std::vector<QString> devices;
    devices.reserve(kDevices);
    for (int i = 0; i < kDevices; ++i)
        devices.push_back(deviceId(i));
    // "31" holds two keys against the limit of 1, so one call in four has more keys than may be
    // kept.
    const QString keys[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("31"), QStringLiteral("4")};
    std::vector<std::shared_ptr<OLResponse>> responses;
    responses.reserve(kDevices);
    for (int i = 0; i < kDevices; ++i)
        responses.push_back(std::make_shared<OLResponse>(devices[std::size_t(i)], keys[i % 4]));
    // Walks the devices in a circle. The first 100,000 calls meet new devices, the later ones
    // devices that have already answered, so the iteration count decides the mix of inserting and
    // replacing.
    std::size_t next = 0;
    for (auto _ : state) {
        question->addResponse(responses[next]);
        if (++next == responses.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MultipleChoiceAddResponse);

// The same with the response built from its device ID and text on each call.
void BM_MultipleChoiceAddResponseText(benchmark::State &state)
{
    auto question = fourAnswerQuestion(2);
    constexpr int kDevices = 100000;
    std::vector<QString> devices;
    devices.reserve(kDevices);
    for (int i = 0; i < kDevices; ++i)
        devices.push_back(deviceId(i));
    // Under a limit of 2, "3,1" brings a separator between two keys and "44" the same key twice.
    const QString keys[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3,1"), QStringLiteral("44")};
    std::size_t next = 0;
    for (auto _ : state) {
        question->addResponse(devices[next], keys[next % 4]);
        if (++next == devices.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MultipleChoiceAddResponseText);

// Reading and writing back the document of one multiple-choice question, as the
// PowerPoint link does for each slide.
void BM_QuestionListReadWrite(benchmark::State &state)
{
    OLQuestionList list;
    list.setDate(QDateTime(QDate(2026, 1, 2), QTime(0, 5, 9)));
    list.questions().append(fourAnswerQuestion(1));
    // Serialised once outside the loop; each iteration parses this same text and writes the parsed
    // list, not the original one.
    const QString document = list.xmlString();
    for (auto _ : state) {
        auto read = OLXMLObject::fromXmlString<OLQuestionList>(document);
        QString written = read->xmlString();
        benchmark::DoNotOptimize(written);
    }
    // The UTF-8 size of the document, counted once per iteration although it is both read and
    // written. QString holds UTF-16, so its own memory size would give a different figure.
    state.SetBytesProcessed(state.iterations() * document.toUtf8().size());
}
BENCHMARK(BM_QuestionListReadWrite)->Unit(benchmark::kMicrosecond);

} // namespace
