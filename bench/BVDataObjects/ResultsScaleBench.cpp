// Results at the scale of a large event, each against the plainest code a reader would
// write for the same work, run interleaved on the same input in the same run:
// - short answer, 100,000 responses, 1,000 / 10,000 / 100,000 distinct answers: the plain
//   tally is a hash map of the upper-cased text to its count, then std::sort of the rows
//   by count and text; goal ratio <= 0.4;
// - numeric, 100,000 responses, 1,000 to 100,000 distinct values: a hash map of the value
//   to its count, the locale's text of each value, std::sort; goal ratio <= 0.5;
// - multiple choice, 100,000 responses: the keys counted over a hash of device to text;
//   goal ratio <= 0.6;
// - multiple choice, 1,000 to 1,000,000 responses added one by one and tallied, against a
//   plain hash filled and counted; goal ratio <= 0.8 at each size;
// - memory per held response against a plain hash of device to answer text; goal <= 0.75
//   for multiple choice, 1.2 for short answer;
// - OLResults::sort from 1,000 to 1,000,000 rows: growth per tenfold, goal <= 14 (n log n
//   alone gives 13.3 from 100,000 to 1,000,000).
// Counters: project_ms and plain_ms (medians over the iterations) and ratio (the median of
// the iterations' ratios). Result rows are freed outside the timed regions.
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <malloc.h>
#include <thread>
#include <vector>

namespace {

constexpr int kResponses = 100000;

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs both, the project's first when projectFirst is set, and flips it for the next
// iteration, so neither always finds the caches (or the allocator) as the other left them.
template <typename Project, typename Plain>
void inTurn(bool &projectFirst, Project project, Plain plain)
{
    if (projectFirst) {
        project();
        plain();
    } else {
        plain();
        project();
    }
    projectFirst = !projectFirst;
}

// Each iteration's own ratio: on a shared machine the load drifts, and the two measures of
// one iteration see the same load.
std::vector<double> ratiosOf(const std::vector<double> &ours, const std::vector<double> &theirs)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        ratios.push_back(theirs[i] > 0 ? ours[i] / theirs[i] : 0);
    return ratios;
}

// Runs the project's call and the plain twin one after the other in every iteration (in
// turn first, so neither always finds the caches warm), frees both results untimed, and
// reports the medians and their ratio.
template <typename Project, typename Plain>
void interleaved(benchmark::State &state, Project project, Plain plain)
{
    std::vector<double> ours;
    std::vector<double> theirs;
    bool projectFirst = true;
    for (auto _ : state) {
        double projectSeconds = 0;
        double plainSeconds = 0;
        auto runProject = [&] {
            const auto start = Clock::now();
            auto result = project();
            projectSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            benchmark::DoNotOptimize(result);
            return result;
        };
        auto runPlain = [&] {
            const auto start = Clock::now();
            auto result = plain();
            plainSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            benchmark::DoNotOptimize(result);
            return result;
        };
        if (projectFirst) {
            auto a = runProject();
            auto b = runPlain();
        } else {
            auto b = runPlain();
            auto a = runProject();
        }
        projectFirst = !projectFirst;
        state.SetIterationTime(projectSeconds);
        ours.push_back(projectSeconds * 1e3);
        theirs.push_back(plainSeconds * 1e3);
    }
    const std::vector<double> ratios = ratiosOf(ours, theirs);
    state.counters["project_ms"] = median(ours);
    state.counters["plain_ms"] = median(theirs);
    state.counters["ratio"] = median(ratios);
}

QString device(int i) { return QStringLiteral("device-%1").arg(i); }

// Response texts made one by one, as the message channel hands them over.
struct Input {
    std::vector<QString> devices;
    std::vector<QString> texts;
};

// `distinct` answers over 100,000 responses, each in lower case, upper case or with a
// capital first letter; with as many answers as responses every device answers its own.
Input shortAnswerInput(int distinct)
{
    QRandomGenerator random(18);
    Input input;
    for (int i = 0; i < kResponses; ++i) {
        const int word = distinct >= kResponses ? i : int(random.bounded(distinct));
        QString text = QStringLiteral("answer %1").arg(word);
        switch (random.bounded(3)) {
        case 0:
            text = text.toUpper();
            break;
        case 1:
            text[0] = text[0].toUpper();
            break;
        default:
            break;
        }
        input.devices.push_back(device(i));
        input.texts.push_back(text);
    }
    return input;
}

QHash<QString, QString> plainTable(const Input &input)
{
    QHash<QString, QString> table;
    for (size_t i = 0; i < input.devices.size(); ++i)
        table.insert(input.devices[i], input.texts[i]);
    return table;
}

struct PlainRow {
    QString text;
    qint64 count;
};

std::vector<PlainRow> plainShortAnswer(const QHash<QString, QString> &table)
{
    QHash<QString, qint64> counts;
    for (const QString &text : table)
        ++counts[text.toUpper()];
    std::vector<PlainRow> rows;
    rows.reserve(size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        rows.push_back({it.key(), it.value()});
    std::sort(rows.begin(), rows.end(),
              [](const PlainRow &a, const PlainRow &b) { return a.count != b.count ? a.count > b.count : a.text < b.text; });
    return rows;
}

void BM_ShortAnswerResultsAgainstPlain(benchmark::State &state)
{
    const Input input = shortAnswerInput(int(state.range(0)));
    OLShortAnswerQuestion question;
    question.setKeywords({QStringLiteral("answer 7"), QStringLiteral("Straße")});
    for (size_t i = 0; i < input.devices.size(); ++i)
        question.addResponse(input.devices[i], input.texts[i]);
    const QHash<QString, QString> table = plainTable(input);
    interleaved(
        state, [&] { return question.results(); }, [&] { return plainShortAnswer(table); });
    state.counters["rows"] = double(question.results()->results().size());
    state.counters["goal_ratio"] = 0.4;
}
BENCHMARK(BM_ShortAnswerResultsAgainstPlain)
    ->ArgName("distinct")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(21)
    ->Unit(benchmark::kMillisecond);

// Values typed as a class types them: quarters, some with two decimals, some in exponent
// form, a few that are not numbers.
Input numericInput(int distinct)
{
    QRandomGenerator random(19);
    Input input;
    for (int i = 0; i < kResponses; ++i) {
        const int v = distinct >= kResponses ? i : int(random.bounded(distinct));
        const double value = v / 4.0;
        QString text;
        switch (random.bounded(8)) {
        case 0:
            text = QString::number(value, 'f', 2);
            break;
        case 1:
            text = QString::number(value, 'e', 6);
            break;
        case 2:
            text = QStringLiteral("about %1").arg(v);
            break;
        default:
            text = QString::number(value);
            break;
        }
        input.devices.push_back(device(i));
        input.texts.push_back(text);
    }
    return input;
}

std::vector<PlainRow> plainNumeric(const QHash<QString, QString> &table, double min, double max, int &correct)
{
    QHash<double, qint64> counts;
    for (const QString &text : table) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        ++counts[(ok ? value : 0.0) + 0.0];
    }
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString decimal = locale.decimalPoint();
    std::vector<PlainRow> rows;
    rows.reserve(size_t(counts.size()));
    correct = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        QString name = locale.toString(it.key(), 'f', 16);
        if (name.contains(decimal)) {
            while (name.endsWith(QLatin1Char('0')))
                name.chop(1);
            if (name.endsWith(decimal))
                name.chop(decimal.size());
        }
        correct += (min <= it.key() && it.key() <= max) ? 1 : 0;
        rows.push_back({name, it.value()});
    }
    std::sort(rows.begin(), rows.end(),
              [](const PlainRow &a, const PlainRow &b) { return a.count != b.count ? a.count > b.count : a.text < b.text; });
    return rows;
}

void BM_NumericResultsAgainstPlain(benchmark::State &state)
{
    const Input input = numericInput(int(state.range(0)));
    OLNumericResponseQuestion question;
    question.setNumericScoringMethod(OLNumericScoringMethod::range);
    question.setMinValue(10);
    question.setMaxValue(20);
    for (size_t i = 0; i < input.devices.size(); ++i)
        question.addResponse(input.devices[i], input.texts[i]);
    const QHash<QString, QString> table = plainTable(input);
    int correct = 0;
    interleaved(
        state, [&] { return question.results(); }, [&] { return plainNumeric(table, 10, 20, correct); });
    state.counters["rows"] = double(question.results()->results().size());
}
BENCHMARK(BM_NumericResultsAgainstPlain)
    ->ArgName("distinct")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(21)
    ->Unit(benchmark::kMillisecond);

Input choiceInput(qint64 limit)
{
    QRandomGenerator random(20);
    const char *single[] = {"1", "2", "3", "4"};
    const char *multiple[] = {"1", "2", "3", "4", "12", "34", "24"};
    Input input;
    for (int i = 0; i < kResponses; ++i) {
        input.devices.push_back(device(i));
        input.texts.push_back(QString::fromLatin1(limit > 1 ? multiple[random.bounded(7)] : single[random.bounded(4)]));
    }
    return input;
}

std::shared_ptr<OLMultipleChoiceQuestion> choiceQuestion(qint64 limit)
{
    auto question = std::make_shared<OLMultipleChoiceQuestion>();
    for (const char *text : {"Red", "Green", "Blue", "Yellow"})
        question->addAnswer(std::make_shared<OLAnswer>(QString::fromLatin1(text)));
    question->setResponseLimit(limit);
    return question;
}

std::vector<PlainRow> plainChoice(const QHash<QString, QString> &table, const QStringList &answers)
{
    std::vector<qint64> counts(size_t(answers.size()), 0);
    qint64 total = 0;
    for (const QString &text : table) {
        for (QChar c : text) {
            ++total;
            const int key = c.unicode() - '0';
            const int index = key == 0 ? 9 : key - 1;
            if (key >= 0 && key <= 9 && index < answers.size())
                ++counts[size_t(index)];
        }
    }
    std::vector<PlainRow> rows;
    for (qsizetype i = 0; i < answers.size(); ++i)
        rows.push_back({answers.at(i), counts[size_t(i)]});
    rows.push_back({QString(), total});
    return rows;
}

void BM_MultipleChoiceResultsAgainstPlain(benchmark::State &state)
{
    const Input input = choiceInput(state.range(0));
    auto question = choiceQuestion(state.range(0));
    for (size_t i = 0; i < input.devices.size(); ++i)
        question->addResponse(input.devices[i], input.texts[i]);
    const QHash<QString, QString> table = plainTable(input);
    const QStringList answers = {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"),
                                 QStringLiteral("Yellow")};
    interleaved(
        state, [&] { return question->results(); }, [&] { return plainChoice(table, answers); });
}
BENCHMARK(BM_MultipleChoiceResultsAgainstPlain)
    ->ArgName("limit")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(51)
    ->Unit(benchmark::kMillisecond);

// Responses arriving one by one and then tallied, at four sizes: the question (made before
// the clock starts, as it is before a poll opens) takes every device's keys through
// addResponse and counts them with results(); the plain twin fills a hash of device to text
// and counts each key of every text. Goal ratio <= 0.8 at each size.
Input choiceInputOf(int count)
{
    QRandomGenerator random(22);
    const char *keys[] = {"1", "2", "3", "4"};
    Input input;
    input.devices.reserve(size_t(count));
    input.texts.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        input.devices.push_back(device(i));
        input.texts.push_back(QString::fromLatin1(keys[random.bounded(4)]));
    }
    return input;
}

void BM_MultipleChoiceAddAndTallyAgainstPlain(benchmark::State &state)
{
    const Input input = choiceInputOf(int(state.range(0)));
    const QStringList answers = {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"),
                                 QStringLiteral("Yellow")};
    // Only the two fills and counts are timed: the question is made, and both sides' tables
    // freed, outside the clock.
    qint64 mismatches = 0;
    std::vector<double> ours;
    std::vector<double> theirs;
    bool projectFirst = true;
    for (auto _ : state) {
        auto question = choiceQuestion(1);
        QHash<QString, QString> table;
        double projectSeconds = 0;
        double plainSeconds = 0;
        std::shared_ptr<OLResults> results;
        std::vector<PlainRow> rows;
        auto runProject = [&] {
            const auto start = Clock::now();
            for (size_t i = 0; i < input.devices.size(); ++i)
                question->addResponse(input.devices[i], input.texts[i]);
            results = question->results();
            projectSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        };
        auto runPlain = [&] {
            const auto start = Clock::now();
            for (size_t i = 0; i < input.devices.size(); ++i)
                table.insert(input.devices[i], input.texts[i]);
            rows = plainChoice(table, answers);
            plainSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        };
        inTurn(projectFirst, runProject, runPlain);
        for (qsizetype i = 0; i < answers.size(); ++i)
            mismatches += results->results().at(i)->count() != rows[size_t(i)].count ? 1 : 0;
        state.SetIterationTime(projectSeconds);
        ours.push_back(projectSeconds * 1e3);
        theirs.push_back(plainSeconds * 1e3);
    }
    if (mismatches)
        state.SkipWithError("the tally differs from the plain count");
    const std::vector<double> ratios = ratiosOf(ours, theirs);
    state.counters["project_ms"] = median(ours);
    state.counters["plain_ms"] = median(theirs);
    state.counters["ratio"] = median(ratios);
    state.counters["goal_ratio"] = 0.8;
}
BENCHMARK(BM_MultipleChoiceAddAndTallyAgainstPlain)
    ->ArgName("responses")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(31)
    ->Unit(benchmark::kMillisecond);

// Bytes the program holds from the allocator: blocks in use in the arenas and blocks
// mapped on their own. glibc maps a block above its mapping threshold by itself and
// raises that threshold when such a block is freed, so what ran before in this process
// decides whether a large table (the response index, a hash's spans) shows as arena
// memory or as a mapping: the first fill of a run found the index mapped (10 B a response
// missing from the arena figure), the later ones in the arena. Both are counted.
size_t heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The heap once it has stopped changing: threads of earlier benchmarks (the logger's
// writer, queue workers) may still be freeing what they held.
size_t settledHeapInUse()
{
    size_t last = heapInUse();
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const size_t now = heapInUse();
        if (now == last)
            break;
        last = now;
    }
    return last;
}

// Bytes held per response by what fill() returns, filled from texts made one by one (as
// they arrive). A measurement that does not come back to its starting point once the
// result is freed saw another thread allocate or free meanwhile, and is taken again.
template <typename Fill>
double bytesPerResponse(Fill fill, int *retaken)
{
    double bytes = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const size_t before = settledHeapInUse();
        size_t held = 0;
        {
            auto result = fill();
            held = heapInUse();
            benchmark::DoNotOptimize(result);
        }
        const size_t after = heapInUse();
        bytes = (double(held) - double(before)) / kResponses;
        // The allocator's per-thread caches keep a few freed blocks: allow 64 KiB.
        if (std::abs(double(after) - double(before)) <= 65536)
            break;
        ++*retaken;
    }
    return bytes;
}

// The question's table against a plain hash of device to text, each iteration measuring
// both (in turn first); the ratio is the median of the iterations' ratios.
template <typename Question>
void heldResponses(benchmark::State &state, const std::function<std::shared_ptr<Question>()> &make,
                   const std::function<QString(int)> &text, double goal)
{
    std::vector<double> ours;
    std::vector<double> theirs;
    int retaken = 0;
    bool projectFirst = true;
    for (auto _ : state) {
        auto measureProject = [&] {
            ours.push_back(bytesPerResponse(
                [&] {
                    auto question = make();
                    for (int i = 0; i < kResponses; ++i)
                        question->addResponse(device(i), text(i));
                    return question;
                },
                &retaken));
        };
        auto measurePlain = [&] {
            theirs.push_back(bytesPerResponse(
                [&] {
                    auto table = std::make_shared<QHash<QString, QString>>();
                    for (int i = 0; i < kResponses; ++i)
                        table->insert(device(i), text(i));
                    return table;
                },
                &retaken));
        };
        inTurn(projectFirst, measureProject, measurePlain);
    }
    const std::vector<double> ratios = ratiosOf(ours, theirs);
    state.counters["project_bytes"] = median(ours);
    state.counters["plain_bytes"] = median(theirs);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_worst"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    state.counters["retaken"] = retaken;
    state.counters["goal_ratio"] = goal;
}

void BM_HeldMultipleChoiceResponses(benchmark::State &state)
{
    const char *keys[] = {"1", "2", "3", "4"};
    heldResponses<OLMultipleChoiceQuestion>(
        state, [] { return choiceQuestion(1); }, [&](int i) { return QString::fromLatin1(keys[i % 4]); }, 0.75);
}
BENCHMARK(BM_HeldMultipleChoiceResponses)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_HeldShortAnswerResponses(benchmark::State &state)
{
    heldResponses<OLShortAnswerQuestion>(
        state, [] { return std::make_shared<OLShortAnswerQuestion>(); },
        [](int i) { return QStringLiteral("answer %1").arg(i % 1000); }, 1.2);
}
BENCHMARK(BM_HeldShortAnswerResponses)->Iterations(5)->Unit(benchmark::kMillisecond);


// Rows as a tally leaves them: names "answer N" in no order, counts from 1 to 100, each
// row its own object, in a list of the results' own (copied from the set before the clock
// starts; the rows themselves are shared). The sizes are measured in rounds, each size a
// few sorts a round (from 100 at 1,000 rows to 3 at 1,000,000), so that a slow spell of
// this shared machine falls on all sizes alike: ms_N is the median of a size's round
// medians, growth_ the median of the rounds' own growths per tenfold. shared_ms_1000000 is
// a sort of the list as shared with other results (it is copied first).
void BM_ResultsSortGrowth(benchmark::State &state)
{
    const int sizes[] = {1000, 10000, 100000, 1000000};
    const int sortsPerRound[] = {100, 20, 5, 3};
    constexpr int kRounds = 9;
    std::vector<QList<std::shared_ptr<OLResult>>> sets;
    for (const int n : sizes) {
        QRandomGenerator random(21);
        QList<std::shared_ptr<OLResult>> rows;
        rows.reserve(n);
        std::vector<int> names(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            names[size_t(i)] = i;
        std::shuffle(names.begin(), names.end(), random);
        for (int i = 0; i < n; ++i)
            rows.append(std::make_shared<OLResult>(QStringLiteral("answer %1").arg(names[size_t(i)]),
                                                   qint64(1 + random.bounded(100)), false));
        sets.push_back(std::move(rows));
    }
    const auto sortOnce = [](const QList<std::shared_ptr<OLResult>> &rows, bool own) {
        OLResults results;
        results.setResults(rows);
        if (own)
            results.results().detach();
        const auto start = Clock::now();
        results.sort();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        benchmark::DoNotOptimize(results.results().data());
        return ms;
    };
    std::vector<std::vector<double>> roundMedians(std::size(sizes));
    std::vector<std::vector<double>> growths(std::size(sizes) - 1);
    std::vector<double> shared;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            std::vector<double> medians;
            for (size_t s = 0; s < std::size(sizes); ++s) {
                std::vector<double> times;
                for (int run = 0; run < sortsPerRound[s]; ++run)
                    times.push_back(sortOnce(sets[s], true));
                medians.push_back(median(times));
                roundMedians[s].push_back(medians.back());
            }
            for (size_t s = 1; s < medians.size(); ++s)
                growths[s - 1].push_back(medians[s - 1] > 0 ? medians[s] / medians[s - 1] : 0);
            shared.push_back(sortOnce(sets.back(), false));
        }
    }
    for (size_t s = 0; s < std::size(sizes); ++s)
        state.counters["ms_" + std::to_string(sizes[s])] = median(roundMedians[s]);
    for (size_t s = 1; s < std::size(sizes); ++s)
        state.counters["growth_" + std::to_string(sizes[s - 1]) + "_" + std::to_string(sizes[s])] = median(growths[s - 1]);
    state.counters["shared_ms_1000000"] = median(shared);
    state.counters["goal_growth"] = 14;
}
BENCHMARK(BM_ResultsSortGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
