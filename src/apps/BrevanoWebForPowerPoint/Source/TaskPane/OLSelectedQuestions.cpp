/*
 * Holds the selected question slides as one model: getters reduce them to a shared value, and
 * setters write an edit to each question it applies to and pass it on to PowerPoint. Questions
 * come in through addQuestion, which files them in one list of the whole selection and at most one
 * list per kind; these lists decide what a getter compares and a setter changes. A setter changes
 * the live question first and then calls push, which queues a copy with an ordered list of proxy
 * calls. An empty optional means "mixed" or "nothing selected" when read, and "leave alone" when
 * written. Some settings exist only while a single question of the right kind is selected.
 */
#include "TaskPane/OLSelectedQuestions.h"

#include "PowerPointSetup/OLPowerPointProxy.h"
#include "TaskPane/OLAddResultSlideWindowController.h"
#include "TaskPane/OLQuestionPushQueue.h"
#include "TaskPane/OLSelectedQuestionsSource.h"

#include "BVDataObjects/DataObjects/Charts/OLChartColors.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "platform/OLNotificationCenter.h"

#include <algorithm>
#include <cmath>

namespace {

// The value all questions share, or none when they differ or there are none.
template <typename List, typename Get>
auto common(const List &questions, Get get) -> std::optional<decltype(get(*questions.first()))>
{
    // The decltype only names the type and is never run, so an empty list is fine here: the loop
    // does not start and the empty candidate is returned.
    std::optional<decltype(get(*questions.first()))> candidate;
    for (const auto &q : questions) {
        auto value = get(*q);
        // The first question sets the candidate and the others are held against it. Values 5, 5
        // give 5; values 5, 5, 7 stop at the third question and give none.
        if (!candidate)
            candidate = value;
        else if (!(*candidate == value))
            return std::nullopt;
    }
    return candidate;
}

// Reals compare numerically; a value that is not a number equals nothing, itself included.
template <typename List, typename Get>
std::optional<double> commonReal(const List &questions, Get get)
{
    auto value = common(questions, get);
    // With two or more questions NaN already fails the equality test in common, but a single
    // question is never compared, so its NaN would come through as a shared value without this
    // test.
    if (value && std::isnan(*value))
        return std::nullopt;
    return value;
}

// Picks the questions that pass the test, in their original order. The result holds base-class
// pointers even for a list of one kind, so getters used on it can only read what OLQuestion
// offers.
template <typename List, typename Pred>
QList<std::shared_ptr<OLQuestion>> where(const List &questions, Pred pred)
{
    QList<std::shared_ptr<OLQuestion>> result;
    for (const auto &q : questions)
        if (pred(*q))
            result.append(q);
    return result;
}

// An unknown chart type stands for a question without a chart.
bool hasAChart(const OLQuestion &q) { return q.chartType() != OLResultsChartType::unknown; }

} // namespace

// The proxy is fetched once and kept for the life of the selection. If it is null, edits still
// change the questions but push sends nothing.
OLSelectedQuestions::OLSelectedQuestions() : m_powerPointProxy(OLPowerPointProxy::sharedProxy()) {}
OLSelectedQuestions::~OLSelectedQuestions() = default;

// Files a question under its kind. Null is ignored, duplicates are not filtered, and a question of
// no listed kind lands in m_allQuestions alone, so it counts in the total but in no kind.
void OLSelectedQuestions::addQuestion(const std::shared_ptr<OLQuestion> &question)
{
    if (!question)
        return;
    m_allQuestions.append(question);
    // Word clouds share the short-answer class and are told apart by a flag. The flag is read only
    // here, so a question stays in the list it was first put in.
    if (auto mc = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question))
        m_multipleChoiceQuestions.append(mc);
    else if (auto sa = std::dynamic_pointer_cast<OLShortAnswerQuestion>(question))
        (sa->wordCloud() ? m_wordCloudQuestions : m_shortAnswerQuestions).append(sa);
    else if (auto nr = std::dynamic_pointer_cast<OLNumericResponseQuestion>(question))
        m_numericResponseQuestions.append(nr);
    else if (auto hs = std::dynamic_pointer_cast<OLHotSpotQuestion>(question))
        m_hotSpotQuestions.append(hs);
}

// Pushes

void OLSelectedQuestions::push(const std::shared_ptr<OLQuestion> &question, QList<Push> pushes)
{
    // A local copy of the pointer lets the queued job capture the proxy itself rather than this
    // object, so the job can still run after the selection has been replaced.
    auto proxy = m_powerPointProxy;
    if (!proxy || pushes.isEmpty())
        return;
    // The copy is taken now, not when the job runs, so setters must change the question before
    // they call push. The steps of one job share this copy and run back to back in the order
    // given.
    std::shared_ptr<OLQuestion> snapshot = question->copy();
    OLQuestionPushQueue::sharedQueue()->enqueue([proxy, snapshot, pushes = std::move(pushes)] {
        for (const auto &p : pushes)
            p(*proxy, snapshot);
    });
}

// Builds the step that sends the question's data. Like the other step builders it captures nothing
// of this object, which lets the step outlive the selection.
OLSelectedQuestions::Push OLSelectedQuestions::uqd()
{
    return [](OLPowerPointProxyProtocol &proxy, const std::shared_ptr<OLQuestion> &q) { proxy.updateQuestionData(q); };
}

OLSelectedQuestions::Push OLSelectedQuestions::refreshChart(bool resetPosition)
{
    return [resetPosition](OLPowerPointProxyProtocol &proxy, const std::shared_ptr<OLQuestion> &q) {
        updateChart(proxy, q, resetPosition);
    };
}

// The colour type is tested when the job runs, against the copy, so the chart is redrawn only if
// the question used that colouring at the time of the edit.
OLSelectedQuestions::Push OLSelectedQuestions::refreshChartIf(OLChartColorType colorType)
{
    return [colorType](OLPowerPointProxyProtocol &proxy, const std::shared_ptr<OLQuestion> &q) {
        if (q->chartColors()->colorType() == colorType)
            updateChart(proxy, q, false);
    };
}

// Chooses one way to redraw from the state of the question; the order of the tests matters. A word
// cloud comes first, whatever its results or chart type. Next come existing results, then a
// responses-only display, then a chart without results, the only case that uses resetPosition. A
// question with no results and an unknown chart type gets none of these.
void OLSelectedQuestions::updateChart(OLPowerPointProxyProtocol &proxy, const std::shared_ptr<OLQuestion> &question,
                                      bool resetPosition)
{
    auto sa = std::dynamic_pointer_cast<OLShortAnswerQuestion>(question);
    if (sa && sa->wordCloud())
        proxy.updateWordCloud(question, true);
    else if (question->displayResults())
        proxy.updateChart(question, question->displayResults(), 0, 1);
    else if (question->chartType() == OLResultsChartType::resultsOnly)
        proxy.addResponsesOnly(question, nullptr);
    else if (question->chartType() != OLResultsChartType::unknown)
        proxy.addInitialChart(question, resetPosition);
    // Runs after each of the branches, also when none of them applied.
    proxy.updateChartType(question);
}

// Getters and setters over all questions

bool OLSelectedQuestions::multipleTypesSelected() const
{
    if (m_allQuestions.isEmpty())
        return false;
    // A kind that is present but does not fill the selection proves a mix. With two
    // multiple-choice questions and one short answer, 2 is above 0 and below 3, so the answer is
    // true; with three multiple-choice questions, 3 is not below 3 and the other kinds are 0.
    for (qint64 n : {multipleChoiceCount(), shortAnswerCount(), wordCloudCount(), numericResponseCount(), hotSpotCount()})
        if (n > 0 && n < count())
            return true;
    return false;
}

// One question that is not anonymous is enough; an empty selection gives false.
bool OLSelectedQuestions::showPoints() const
{
    return std::any_of(m_allQuestions.begin(), m_allQuestions.end(), [](const auto &q) { return !q->anonymous(); });
}

std::optional<double> OLSelectedQuestions::correctPoints() const
{
    return commonReal(m_allQuestions, [](const OLQuestion &q) { return q.correctPoints(); });
}

void OLSelectedQuestions::setCorrectPoints(std::optional<double> points)
{
    // NaN must be turned away before the clamp, because its comparisons are false and std::clamp
    // would hand it back unchanged. Infinities need no such test, as they end at the nearer limit.
    if (!points || std::isnan(*points))
        return;
    const double clamped = std::clamp(*points, kScoreMinimum, kScoreMaximum);
    for (const auto &q : m_allQuestions) {
        q->setCorrectPoints(clamped);
        push(q, {uqd()});
    }
}

std::optional<bool> OLSelectedQuestions::anonymous() const
{
    return common(m_allQuestions, [](const OLQuestion &q) { return q.anonymous(); });
}

void OLSelectedQuestions::setAnonymous(std::optional<bool> value)
{
    if (!value)
        return;
    for (const auto &q : m_allQuestions) {
        q->setAnonymous(*value);
        push(q, {uqd()});
    }
}

std::optional<bool> OLSelectedQuestions::hasCountdownTimer() const
{
    return common(m_allQuestions, [](const OLQuestion &q) { return q.hasCountdownTimer(); });
}

void OLSelectedQuestions::setHasCountdownTimer(std::optional<bool> value)
{
    if (!value)
        return;
    for (const auto &q : m_allQuestions) {
        q->setHasCountdownTimer(*value);
        // Both steps travel in one job, so the timer is updated from the same copy whose data was
        // just sent.
        push(q, {uqd(), [](OLPowerPointProxyProtocol &p, const std::shared_ptr<OLQuestion> &s) { p.updateCountdownTimer(s); }});
    }
}

std::optional<qint64> OLSelectedQuestions::countdownTime() const
{
    return common(m_allQuestions, [](const OLQuestion &q) { return q.countdownTime(); });
}

void OLSelectedQuestions::setCountdownTime(std::optional<qint64> seconds)
{
    if (!seconds)
        return;
    // Out-of-range times are pulled to the nearest limit rather than refused, so the stored time
    // can differ from the one passed in and a caller should read it back.
    const qint64 clamped = std::clamp<qint64>(*seconds, kCountdownTimeMinimum, kCountdownTimeMaximum);
    for (const auto &q : m_allQuestions) {
        q->setCountdownTime(clamped);
        push(q, {[](OLPowerPointProxyProtocol &p, const std::shared_ptr<OLQuestion> &s) { p.updateCountdownTimer(s); }, uqd()});
    }
}

std::optional<OLShowResultsType> OLSelectedQuestions::showResults() const
{
    return common(m_allQuestions, [](const OLQuestion &q) { return q.showResults(); });
}

void OLSelectedQuestions::setShowResults(std::optional<OLShowResultsType> value)
{
    if (!value)
        return;
    for (const auto &q : m_allQuestions) {
        q->setShowResults(*value);
        // The flag is derived from the type and must change with it: hide gives false, any other
        // type gives true.
        q->setShowResultsValue(*value != OLShowResultsType::hide);
        push(q, {uqd()});
    }
}

namespace {
// Word clouds and hot spots take no value format. The getter and the setter both filter with this
// test, so such questions neither make the shared value look mixed nor get changed.
bool takesValueFormat(const OLQuestion &q)
{
    return q.type() != OLQuestionType::wordCloud && q.type() != OLQuestionType::hotSpot;
}
bool takesColorType(const OLQuestion &q) { return q.type() != OLQuestionType::hotSpot; }
} // namespace

std::optional<OLChartValueFormatType> OLSelectedQuestions::chartValueFormat() const
{
    return common(where(m_allQuestions, takesValueFormat), [](const OLQuestion &q) { return q.chartValueFormat(); });
}

void OLSelectedQuestions::setChartValueFormat(std::optional<OLChartValueFormatType> value)
{
    if (!value)
        return;
    for (const auto &q : where(m_allQuestions, takesValueFormat)) {
        q->setChartValueFormat(*value);
        // The number format follows the value format: count takes the count tag, and any other
        // format takes the zero-decimal tag. Both are set before the push, so the redraw sees them
        // together.
        q->setNumberFormatTag(*value == OLChartValueFormatType::count ? OLNumberFormatTag::count : OLNumberFormatTag::zeroDecimal);
        push(q, {refreshChart(false), uqd()});
    }
}

std::optional<OLChartColorType> OLSelectedQuestions::chartColorType() const
{
    // Hot spots are left out of the comparison, so one hot spot among charts of equal colouring
    // still gives a shared type.
    return common(where(m_allQuestions, takesColorType), [](const OLQuestion &q) { return q.chartColors()->colorType(); });
}

void OLSelectedQuestions::setChartColorType(std::optional<OLChartColorType> value)
{
    if (!value)
        return;
    for (const auto &q : where(m_allQuestions, takesColorType)) {
        q->chartColors()->setColorType(*value);
        push(q, {refreshChart(false), uqd()});
    }
}

// Compares the colours slot by slot instead of as one list. If one question has red, blue, green
// and the next red, black, green, the result is red, none, green.
QList<std::optional<QColor>> OLSelectedQuestions::definedColors() const
{
    // An empty selection still yields the full number of slots, each empty, so a caller can index
    // them as usual.
    if (m_allQuestions.isEmpty())
        return QList<std::optional<QColor>>(kDefinedColorCount, std::nullopt);
    QList<std::optional<QColor>> result;
    for (const QColor &c : m_allQuestions.first()->chartColors()->definedColors())
        result.append(c);
    for (qsizetype i = 1; i < m_allQuestions.size(); ++i) {
        const QList<QColor> &colors = m_allQuestions[i]->chartColors()->definedColors();
        // The lengths must match before slots are compared, since j runs over the result and
        // indexes both lists. A list of another length takes no part in the comparison.
        if (colors.size() != result.size())
            continue;
        for (qsizetype j = 0; j < result.size(); ++j)
            if (result[j] && *result[j] != colors[j])
                result[j] = std::nullopt;
    }
    return result;
}

// An empty slot leaves that colour of each question as it is, so the output of definedColors can
// be edited in one slot and passed back without levelling the mixed ones.
void OLSelectedQuestions::setDefinedColors(const QList<std::optional<QColor>> &colors)
{
    for (const auto &q : m_allQuestions) {
        // Bound by reference, so the assignments below change the question's own colours.
        QList<QColor> &defined = q->chartColors()->definedColors();
        bool changed = false;
        for (qsizetype j = 0; j < colors.size() && j < defined.size(); ++j) {
            if (colors[j] && defined[j] != *colors[j]) {
                defined[j] = *colors[j];
                changed = true;
            }
        }
        // A question that already has the given colours is not pushed. The others send their data,
        // and their chart is redrawn only if it uses the defined colours.
        if (changed)
            push(q, {uqd(), refreshChartIf(OLChartColorType::defined)});
    }
}

std::optional<QColor> OLSelectedQuestions::definedLabelColor() const
{
    return common(m_allQuestions, [](const OLQuestion &q) { return q.chartColors()->definedLabelColor(); });
}

void OLSelectedQuestions::setDefinedLabelColor(std::optional<QColor> color)
{
    if (!color)
        return;
    for (const auto &q : m_allQuestions) {
        q->chartColors()->setDefinedLabelColor(*color);
        push(q, {uqd(), refreshChartIf(OLChartColorType::defined)});
    }
}

// One question using defined colours is enough, even when the shared colour type is mixed.
bool OLSelectedQuestions::showDefinedColors() const
{
    return std::any_of(m_allQuestions.begin(), m_allQuestions.end(),
                       [](const auto &q) { return q->chartColors()->colorType() == OLChartColorType::defined; });
}

// Multiple-choice settings

std::optional<bool> OLSelectedQuestions::useBulletsOnChart() const
{
    return common(m_multipleChoiceQuestions, [](const OLMultipleChoiceQuestion &q) { return q.useBulletsOnChart(); });
}

void OLSelectedQuestions::setUseBulletsOnChart(std::optional<bool> value)
{
    if (!value)
        return;
    for (const auto &q : m_multipleChoiceQuestions) {
        q->setUseBulletsOnChart(*value);
        push(q, {refreshChart(false), uqd()});
    }
}

std::optional<bool> OLSelectedQuestions::correctAnswerIndicators() const
{
    return common(m_multipleChoiceQuestions, [](const OLMultipleChoiceQuestion &q) { return q.correctAnswerIndicators(); });
}

void OLSelectedQuestions::setCorrectAnswerIndicators(std::optional<bool> value)
{
    if (!value)
        return;
    for (const auto &q : m_multipleChoiceQuestions) {
        q->setCorrectAnswerIndicators(*value);
        push(q, {uqd(), [](OLPowerPointProxyProtocol &p, const std::shared_ptr<OLQuestion> &s) { p.updateCorrectAnswerIndicators(s); }});
    }
}

std::optional<bool> OLSelectedQuestions::multipleResponses() const
{
    return common(m_multipleChoiceQuestions, [](const OLMultipleChoiceQuestion &q) { return q.multipleResponse(); });
}

void OLSelectedQuestions::setMultipleResponses(std::optional<bool> value)
{
    if (!value)
        return;
    for (const auto &q : m_multipleChoiceQuestions) {
        q->setMultipleResponse(*value);
        push(q, {uqd()});
    }
}

std::optional<OLResultsChartType> OLSelectedQuestions::chartType() const
{
    // Questions without a chart are skipped, so they cannot make the type look mixed. If none has
    // a chart the result is empty.
    return common(where(m_multipleChoiceQuestions, hasAChart), [](const OLQuestion &q) { return q.chartType(); });
}

void OLSelectedQuestions::setChartType(std::optional<OLResultsChartType> type)
{
    if (!type)
        return;
    // Changes existing charts only; giving a chart to a question without one is the work of
    // addChart.
    for (const auto &q : where(m_multipleChoiceQuestions, hasAChart)) {
        // The old type has to be read before the new one is stored. Vertical to horizontal resets
        // the position, horizontal to horizontal does not, and vertical to resultsOnly does not
        // either.
        const OLResultsChartType current = q->chartType();
        // A horizontal chart sits elsewhere on the slide than the others.
        const bool resetPosition =
            current != *type && (current == OLResultsChartType::horizontal || *type == OLResultsChartType::horizontal);
        q->setChartType(*type);
        push(q, {refreshChart(resetPosition), uqd()});
    }
}

// True only if no selected question lacks a chart. It is also true for an empty selection, so a
// caller that needs a question must check the count as well.
bool OLSelectedQuestions::hasChart() const
{
    return std::all_of(m_allQuestions.begin(), m_allQuestions.end(), [](const auto &q) { return hasAChart(*q); });
}

bool OLSelectedQuestions::chartLabelsVisible() const
{
    return std::any_of(m_allQuestions.begin(), m_allQuestions.end(), [](const auto &q) {
        return q->chartType() != OLResultsChartType::horizontal && q->chartType() != OLResultsChartType::resultsOnly;
    });
}

bool OLSelectedQuestions::chartColorsVisible() const { return m_allQuestions.isEmpty() || count() != hotSpotCount(); }

// Hidden only when hot spots and word clouds together make up the whole selection: two word clouds
// and one hot spot give 3 of 3 and hide it, while one added multiple-choice question gives 3 of 4
// and shows it.
bool OLSelectedQuestions::chartValuesVisible() const
{
    return m_allQuestions.isEmpty() || hotSpotCount() + wordCloudCount() != count();
}

// Gate for the settings that belong to one question's answers. It returns null unless the
// selection is exactly one multiple-choice question, so one such question beside a short answer
// gives null too.
std::shared_ptr<OLMultipleChoiceQuestion> OLSelectedQuestions::singleMultipleChoice() const
{
    return count() == 1 && multipleChoiceCount() == 1 ? m_multipleChoiceQuestions.first() : nullptr;
}

bool OLSelectedQuestions::showMCAnswers() const { return singleMultipleChoice() != nullptr; }

bool OLSelectedQuestions::answerVisible(qint64 index) const
{
    auto mc = singleMultipleChoice();
    // Indexes start at zero: with four answers, index 3 is visible and index 4 is not.
    return mc && index >= 0 && mc->answerCount() > index;
}

bool OLSelectedQuestions::answerCorrect(qint64 index) const
{
    auto mc = singleMultipleChoice();
    auto answer = mc ? mc->answer(index) : nullptr;
    return answer && answer->correct();
}

void OLSelectedQuestions::setCorrectAnswer(qint64 index, bool correct)
{
    auto mc = singleMultipleChoice();
    if (!mc || index < 0 || index >= mc->answerCount())
        return;
    mc->setCorrect(index, correct);
    // The indicators mark the correct answers, so they are refreshed with the data. The chart
    // itself needs a redraw only when its colours separate correct from incorrect.
    push(mc, {uqd(), [](OLPowerPointProxyProtocol &p, const std::shared_ptr<OLQuestion> &s) { p.updateCorrectAnswerIndicators(s); },
              refreshChartIf(OLChartColorType::correctIncorrect)});
}

// Short-answer and word-cloud settings

bool OLSelectedQuestions::showKeywords() const { return count() == 1 && shortAnswerCount() + wordCloudCount() == 1; }

QString OLSelectedQuestions::keywords() const
{
    if (!showKeywords())
        return {};
    // The gate above guarantees exactly one question in the two lists together, so first() is
    // never called on an empty list.
    const auto &q = shortAnswerCount() == 1 ? m_shortAnswerQuestions.first() : m_wordCloudQuestions.first();
    return q->keywords().join(QLatin1Char(';'));
}

void OLSelectedQuestions::setKeywords(const QString &text)
{
    // Splits at semicolons, trims each piece and drops the blank ones: " red ; ;blue" becomes
    // "red" and "blue". Blank text gives an empty list, which clears the keywords. Order and
    // duplicates are kept.
    QStringList keywords;
    for (const QString &piece : text.split(QLatin1Char(';'))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            keywords.append(trimmed);
    }
    // Writes to every short-answer and word-cloud question selected, although the getter shows
    // keywords only for a single one.
    for (const auto *list : {&m_shortAnswerQuestions, &m_wordCloudQuestions}) {
        for (const auto &q : *list) {
            q->setKeywords(keywords);
            push(q, {uqd(), refreshChartIf(OLChartColorType::correctIncorrect)});
        }
    }
}

std::optional<bool> OLSelectedQuestions::caseSensitive() const
{
    return common(m_shortAnswerQuestions, [](const OLShortAnswerQuestion &q) { return q.caseSensitive(); });
}

void OLSelectedQuestions::setCaseSensitive(std::optional<bool> value)
{
    if (!value)
        return;
    for (const auto &q : m_shortAnswerQuestions) {
        q->setCaseSensitive(*value);
        push(q, {uqd()});
    }
}

// Reads the same property as caseSensitive but over the word clouds, so the two kinds can have
// different values without either looking mixed.
std::optional<bool> OLSelectedQuestions::wordCloudCaseSensitive() const
{
    return common(m_wordCloudQuestions, [](const OLShortAnswerQuestion &q) { return q.caseSensitive(); });
}

void OLSelectedQuestions::setWordCloudCaseSensitive(std::optional<bool> value)
{
    if (!value)
        return;
    for (const auto &q : m_wordCloudQuestions) {
        q->setCaseSensitive(*value);
        push(q, {uqd()});
    }
}

// Numeric-response settings

std::shared_ptr<OLNumericResponseQuestion> OLSelectedQuestions::singleNumericResponse() const
{
    return count() == 1 && numericResponseCount() == 1 ? m_numericResponseQuestions.first() : nullptr;
}

bool OLSelectedQuestions::showNumericResponseScoring() const { return singleNumericResponse() != nullptr; }

std::optional<OLNumericScoringMethod> OLSelectedQuestions::numericScoringMethod() const
{
    auto nr = singleNumericResponse();
    // Empty has two meanings here: no single numeric-response question is selected, or the
    // question has no scoring method set.
    return nr ? nr->numericScoringMethod() : std::nullopt;
}

void OLSelectedQuestions::setNumericScoringMethod(std::optional<OLNumericScoringMethod> method)
{
    if (!method)
        return;
    for (const auto &q : m_numericResponseQuestions) {
        q->setNumericScoringMethod(method);
        push(q, {uqd()});
    }
}

// Without a single numeric-response question this and the two bounds below return 0, which is also
// a possible real value; showNumericResponseScoring tells the cases apart.
double OLSelectedQuestions::correctValue() const
{
    auto nr = singleNumericResponse();
    return nr ? nr->correctValue() : 0;
}

double OLSelectedQuestions::minValue() const
{
    auto nr = singleNumericResponse();
    return nr ? nr->minValue() : 0;
}

double OLSelectedQuestions::maxValue() const
{
    auto nr = singleNumericResponse();
    return nr ? nr->maxValue() : 0;
}

// Shared path of the three numeric setters: check the value, let the caller's function store it in
// each numeric-response question, then push. The function must capture what it stores, as it is
// handed only the question.
template <typename Setter>
void OLSelectedQuestions::setNumericBound(double value, Setter set)
{
    // An infinite or undefined bound would make the question's XML unreadable.
    if (!std::isfinite(value))
        return;
    for (const auto &q : m_numericResponseQuestions) {
        set(*q);
        push(q, {uqd(), refreshChartIf(OLChartColorType::correctIncorrect)});
    }
}

void OLSelectedQuestions::setCorrectValue(double value)
{
    setNumericBound(value, [value](OLNumericResponseQuestion &q) { q.setCorrectValue(value); });
}

void OLSelectedQuestions::setMinValue(double value)
{
    setNumericBound(value, [value](OLNumericResponseQuestion &q) {
        // Keeps the minimum at or below the maximum by moving the other bound along. With a range
        // of 2 to 5, a new minimum of 8 first raises the maximum to 8 and gives 8 to 8; a new
        // minimum of 3 leaves 5 alone.
        if (q.maxValue() < value)
            q.setMaxValue(value);
        q.setMinValue(value);
    });
}

void OLSelectedQuestions::setMaxValue(double value)
{
    setNumericBound(value, [value](OLNumericResponseQuestion &q) {
        // The mirror case: with a range of 2 to 5, a new maximum of 1 first lowers the minimum to
        // 1 and gives 1 to 1.
        if (q.minValue() > value)
            q.setMinValue(value);
        q.setMaxValue(value);
    });
}

// Charts, result slides, hot spots

void OLSelectedQuestions::addChart()
{
    if (count() != 1)
        return;
    const auto q = m_allQuestions.first();
    auto settings = OLSettingsController::sharedInstance()->softwareSettings();
    // The new chart starts from the user's software settings. If there are none it falls back to a
    // vertical chart with percentages, and to no bullets for multiple choice.
    q->setChartType(settings ? settings->chartType() : OLResultsChartType::vertical);
    q->setChartValueFormat(settings ? settings->chartValueFormat() : OLChartValueFormatType::percent);
    auto sa = std::dynamic_pointer_cast<OLShortAnswerQuestion>(q);
    if (auto mc = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(q)) {
        mc->setUseBulletsOnChart(settings && settings->useBulletsOnChart());
        push(q, {[](OLPowerPointProxyProtocol &p, const std::shared_ptr<OLQuestion> &s) { p.addInitialChart(s, true); }});
    } else if (sa && sa->wordCloud()) {
        // A word cloud is drawn by its own proxy call; the other kinds get an initial chart in its
        // starting position.
        push(q, {[](OLPowerPointProxyProtocol &p, const std::shared_ptr<OLQuestion> &s) { p.updateWordCloud(s, true); }});
    } else {
        push(q, {[](OLPowerPointProxyProtocol &p, const std::shared_ptr<OLQuestion> &s) { p.addInitialChart(s, true); }});
    }
}

bool OLSelectedQuestions::selectedQuestionHasResultSlide() const
{
    auto mc = singleMultipleChoice();
    return mc && OLSelectedQuestionsSource::sharedSource()->hasResultSlide(mc);
}

// Works as a toggle for a single multiple-choice question: an existing result slide is removed,
// otherwise the dialog for adding one is opened.
void OLSelectedQuestions::updateResultSlide()
{
    auto mc = singleMultipleChoice();
    if (!mc)
        return;
    auto source = OLSelectedQuestionsSource::sharedSource();
    if (source->hasResultSlide(mc)) {
        auto proxy = m_powerPointProxy;
        // The job captures the id by value, so it needs neither the question nor this object when
        // it runs.
        const QString guid = mc->guid();
        // Behind any pushes still queued for the question, so the add-in sees them in order.
        if (proxy)
            OLQuestionPushQueue::sharedQueue()->enqueue([proxy, guid] { proxy->deleteResultSlides({guid}); });
        // Done here and not in the queued job, and before the notification, so that whoever
        // refreshes on it finds the source already changed.
        source->resultSlideRemoved(mc);
        OLNotificationCenter::defaultCenter().post(kUpdateTaskPaneNotification);
        return;
    }
    // A runner that has been set takes the place of the window, which is then neither created nor
    // shown.
    if (m_resultSlideDialogRunner) {
        m_resultSlideDialogRunner(mc);
        return;
    }
    // Created on first use and then reused, so the question must be set again before each show.
    if (!m_addResultSlideWindow)
        m_addResultSlideWindow = std::make_unique<OLAddResultSlideWindowController>(m_powerPointProxy);
    m_addResultSlideWindow->setQuestion(mc);
    m_addResultSlideWindow->show();
}

bool OLSelectedQuestions::showHotSpotButtons() const { return count() == 1 && hotSpotCount() == 1; }

// Asks only for exactly one hot spot question, whatever else is selected, while showHotSpotButtons
// also requires it to be the whole selection. Callers must expect null.
std::shared_ptr<OLHotSpotQuestion> OLSelectedQuestions::hotSpotQuestion() const
{
    return hotSpotCount() == 1 ? m_hotSpotQuestions.first() : nullptr;
}
