// Mobile-response record figures: reading a participant's RESPONSE message from its
// channel text, and writing a ten-answer multiple-choice question for the open-polling call.
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXResponse.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXMultipleChoiceQuestion.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
const QString kResponseMessage = QStringLiteral(
    R"({"type":"RESPONSE","responses":["B","D"],"elapsedTime":8231,"deviceId":"5e0c8f3a-41d2-4b7e-9a6f-0d2c7b1e93a4"})");

std::shared_ptr<OLMultipleChoiceQuestion> tenAnswerQuestion()
{
    auto question = std::make_shared<OLMultipleChoiceQuestion>();
    question->setText(QStringLiteral("Which of these planets has the most known moons?"));
    question->setCorrectPoints(10);
    for (int i = 0; i < 10; ++i)
        question->addAnswer(std::make_shared<OLAnswer>(QStringLiteral("Answer number %1 of the question").arg(i + 1)));
    question->setCorrect(3, true);
    question->setResponseLimit(2);
    return question;
}
} // namespace

static void BM_DecodeResponseMessage(benchmark::State &state)
{
    for (auto _ : state) {
        auto message = OLJsonCoding::objectFromJsonString<std::shared_ptr<OLPXResponse>>(kResponseMessage);
        benchmark::DoNotOptimize(message);
    }
}
BENCHMARK(BM_DecodeResponseMessage);

static void BM_EncodeTenAnswerMultipleChoice(benchmark::State &state)
{
    const auto model = tenAnswerQuestion();
    const OLPXMultipleChoiceQuestion form(*model);
    for (auto _ : state) {
        auto json = OLJsonCoding::jsonString(form);
        benchmark::DoNotOptimize(json);
    }
}
BENCHMARK(BM_EncodeTenAnswerMultipleChoice);

// The whole step the service takes when a poll opens: the service form from the model
// question, then its JSON text.
static void BM_BuildAndEncodeTenAnswerMultipleChoice(benchmark::State &state)
{
    const auto model = tenAnswerQuestion();
    for (auto _ : state) {
        const OLPXMultipleChoiceQuestion form(*model);
        auto json = OLJsonCoding::jsonString(form);
        benchmark::DoNotOptimize(json);
    }
}
BENCHMARK(BM_BuildAndEncodeTenAnswerMultipleChoice);

// The two halves of the figures above, to show where the time goes: the JSON text
// reader and writer on one side, the records' own reading and writing on the other.
static void BM_ParseResponseMessageText(benchmark::State &state)
{
    for (auto _ : state) {
        auto value = OLJsonReader::parse(kResponseMessage);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ParseResponseMessageText);

static void BM_DecodeResponseMessageFromParsedValue(benchmark::State &state)
{
    const OLJsonValue value = OLJsonReader::parse(kResponseMessage).value_or(OLJsonValue());
    for (auto _ : state) {
        auto message = OLPXResponse::fromJson(value);
        benchmark::DoNotOptimize(message);
    }
}
BENCHMARK(BM_DecodeResponseMessageFromParsedValue);

static void BM_TenAnswerMultipleChoiceToJsonValue(benchmark::State &state)
{
    const auto model = tenAnswerQuestion();
    const OLPXMultipleChoiceQuestion form(*model);
    for (auto _ : state) {
        auto value = form.toJson();
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_TenAnswerMultipleChoiceToJsonValue);
