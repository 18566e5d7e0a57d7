/*
 * Checks how result lists sort, trim, page, find their largest share and travel as JSON, and how
 * responses and points copy and decode. Sorting is tried on short lists with a written order and
 * on long random ones against a plain stable sort. That reference borrows canonicalForm and
 * compareByCodePoints from the class under test, so an error in those two has to be caught by the
 * written orders, not by the random runs. Row lists compared directly are compared by shared
 * pointer, which shows which row object stands where, not just equal contents.
 */
#include "BVDataObjects/DataObjects/Responses/OLPoint.h"
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// The response count is set on its own and need not match the rows: the trimming test gives 9 for
// counts that add up to 28.
std::shared_ptr<OLResults> makeResults(qint64 responseCount, std::initializer_list<std::pair<QString, qint64>> rows)
{
    auto results = std::make_shared<OLResults>();
    results->setResponseCount(responseCount);
    for (const auto &[name, count] : rows)
        results->results().append(std::make_shared<OLResult>(name, count, false));
    return results;
}

QStringList names(const QList<std::shared_ptr<OLResult>> &rows)
{
    QStringList list;
    for (const auto &row : rows)
        list.append(row->name());
    return list;
}

// The rows in the order sort() gives, by a plain stable sort of the same rule.
QList<std::shared_ptr<OLResult>> sortedByTheRule(const QList<std::shared_ptr<OLResult>> &rows)
{
    // Each canonical form is made once and kept beside its row, rather than anew in every
    // comparison. Rows move as shared pointers, so the result holds the same objects as the input.
    std::vector<std::pair<QString, std::shared_ptr<OLResult>>> keyed;
    for (const auto &row : rows)
        keyed.emplace_back(OLResults::canonicalForm(row->name()), row);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        // Compares the counts instead of subtracting them: the tests use the smallest and largest
        // qint64, whose difference overflows.
        if (a.second->count() != b.second->count())
            return a.second->count() > b.second->count();
        return OLResults::compareByCodePoints(a.first, b.first) < 0;
    });
    QList<std::shared_ptr<OLResult>> sorted;
    for (const auto &entry : keyed)
        sorted.append(entry.second);
    return sorted;
}

// Names of up to 14 pieces after the prefix: pieces that part inside and across the sort's
// levels of several code units, and beyond U+FFFF.
QList<std::shared_ptr<OLResult>> randomRows(int rowCount, const QString &prefix, const std::function<qint64(QRandomGenerator &)> &count)
{
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString pieces[] = {"a", "b", "A", emoji, QString::fromUtf8("\xef\xbc\xa1"), QString::fromUtf8("e\xcc\x81"), "\u00e9"};
    // The generator starts from the same seed on every call, so with the same count function the
    // rows differ only in their prefix, and a shorter list is the beginning of a longer one.
    QRandomGenerator random(11);
    QList<std::shared_ptr<OLResult>> rows;
    for (int i = 0; i < rowCount; ++i) {
        QString name = prefix;
        // From 0 to 14 pieces. With none the name is the prefix alone, and since the emoji and the
        // decomposed é take two code units each, names end and differ at odd and even positions.
        // The two spellings of é also make ties between names that are not equal as strings.
        for (int length = int(random.bounded(15)); length > 0; --length)
            name += pieces[random.bounded(int(std::size(pieces)))];
        rows.append(std::make_shared<OLResult>(name, count(random), false));
    }
    return rows;
}

// A gtest ASSERT cannot be used in a function that returns a value, so unreadable text is reported
// with EXPECT and the caller goes on with a default value.
OLJsonValue json(const char *text)
{
    const std::optional<OLJsonValue> value = OLJsonReader::parse(QByteArray(text));
    EXPECT_TRUE(value) << text;
    return value.value_or(OLJsonValue());
}

// A failed write becomes an empty string, which no expected JSON text equals, so it shows in the
// caller's comparison.
QString written(const OLJsonValue &value) { return OLJsonWriter::writeString(value).value_or(QString()); }

} // namespace

TEST(Results, SortPutsLargerCountsFirstThenNamesByCodePoint)
{
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80"); // U+1F600
    const QString privateUse = QString::fromUtf8("\xef\xbc\xa1"); // U+FF21, below U+1F600
    const QString composed = QString::fromUtf8("\xc3\xa9"); // é
    const QString decomposed = QString::fromUtf8("e\xcc\x81"); // e + combining acute
    auto results = makeResults(10, {{"b", 2},
                                    {"a", 2},
                                    {"c", 5},
                                    {"9", 1},
                                    {"10", 1},
                                    {"a", 1},
                                    {"B", 1},
                                    {emoji, 3},
                                    {privateUse, 3},
                                    {decomposed, 4},
                                    {"f", 4}});
    results->sort();
    // Equal counts: "B" before "a", "10" before "9", U+FF21 before U+1F600, and the
    // decomposed é compares as the composed U+00E9 (after "f").
    EXPECT_EQ(names(results->results()), (QStringList{"c", "f", decomposed, privateUse, emoji, "a", "b", "10", "9", "B", "a"}));
    // Only the sign of the comparison is checked. By UTF-16 units this first pair would come out
    // the other way, since U+1F600 starts with 0xD83D, below 0xFF21.
    EXPECT_LT(OLResults::compareByCodePoints(privateUse, emoji), 0);
    EXPECT_LT(OLResults::compareByCodePoints(QStringLiteral("B"), QStringLiteral("a")), 0);
    EXPECT_EQ(OLResults::compareByCodePoints(QStringLiteral("x"), QStringLiteral("x")), 0);
    EXPECT_LT(OLResults::compareByCodePoints(QStringLiteral("x"), QStringLiteral("xy")), 0);
    EXPECT_EQ(OLResults::canonicalForm(decomposed), composed);
}

TEST(Results, SortIsStableForEqualRows)
{
    auto results = makeResults(3, {{"same", 1}, {"same", 1}, {"same", 1}});
    // A copy of the pointers in their first order. Three rows alike in name and count can be told
    // apart only by pointer, and that is what the comparison after the sort does.
    const auto before = results->results();
    results->sort();
    EXPECT_EQ(results->results(), before);
}

// Names that share beginnings of every length, so that they part inside and across the
// sort's levels of several code units, against a plain stable sort by the same rule; also
// with a beginning that every name shares (shorter than a level, a level or two exactly,
// ending inside one, with a character beyond U+FFFF); and enough rows that the sort
// splits them for the cache first.
TEST(Results, SortOrdersNamesThatPartAtAnyLength)
{
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString shared[] = {"", "ans", "answer", "answer ", "abcdefghijkl", "abcdefghijklm", "ab" + emoji + "cdef" + emoji};
    // Few counts, so that names tie often, of every sign and size.
    const qint64 counts[] = {0, 1, 2, -3, qint64(1) << 40, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
    for (const int rowCount : {3000, 40000})
    for (const QString &prefix : shared) {
        SCOPED_TRACE(prefix.toStdString() + " " + std::to_string(rowCount));
        const auto rows = randomRows(rowCount, prefix, [&](QRandomGenerator &random) { return counts[random.bounded(int(std::size(counts)))]; });
        const auto expected = sortedByTheRule(rows);
        OLResults results;
        // Copies of a QList share storage until one is written to, so a sort that skipped the
        // detach would reorder rows too; the last check in the loop looks for that.
        results.setResults(rows);
        results.sort();
        EXPECT_TRUE(results.results() == expected);
        // The list it was given is left in its order.
        EXPECT_TRUE(rows != expected || rows.size() < 2);
    }

    // Every name the same beginning and nothing more: all tie, and keep their order.
    QList<std::shared_ptr<OLResult>> alike;
    for (int i = 0; i < 200; ++i)
        alike.append(std::make_shared<OLResult>(QStringLiteral("abcdefghijkl"), 7, false));
    OLResults results;
    results.setResults(alike);
    results.sort();
    EXPECT_TRUE(results.results() == alike);
}

// Long lists split for the cache on other bits than a few counts: one count for all (the
// split falls on the names), or counts of every size up to 100,000. A list of the results'
// own is put in order where it is; sorts on several threads at once each get theirs right.
TEST(Results, SortOrdersLongListsOfOneCountOrManyInPlaceAndSideBySide)
{
    const std::function<qint64(QRandomGenerator &)> counts[] = {
        [](QRandomGenerator &) { return qint64(1); },
        [](QRandomGenerator &random) { return qint64(random.bounded(100000)); },
    };
    for (const auto &count : counts) {
        const auto rows = randomRows(60000, QString(), count);
        const auto expected = sortedByTheRule(rows);
        OLResults results;
        results.results() = rows;
        // The assignment shares storage with rows, and the first write would then move the list to
        // a new buffer. Detaching first gives the list its own buffer, so the address taken next
        // can show whether the sort worked in place.
        results.results().detach();
        const std::shared_ptr<OLResult> *storage = results.results().constData();
        results.sort();
        EXPECT_TRUE(results.results() == expected);
        EXPECT_EQ(results.results().constData(), storage);

        std::vector<std::unique_ptr<QThread>> threads;
        std::atomic<int> wrong = 0;
        for (const qsizetype length : {qsizetype(60000), qsizetype(300), qsizetype(20000), qsizetype(45000)}) {
            // length is captured by value because the loop variable is gone while the thread still
            // runs. The rest is captured by reference, which holds because every thread is waited
            // for before those locals end.
            threads.emplace_back(QThread::create([&, length] {
                // Each thread sorts its own list, but the row objects behind the pointers are the
                // same in all four, so sorts may read them together and must not change them.
                const auto part = rows.first(length);
                const auto partExpected = sortedByTheRule(part);
                for (int round = 0; round < 3; ++round) {
                    OLResults each;
                    each.setResults(part);
                    each.sort();
                    if (each.results() != partExpected)
                        ++wrong;
                }
            }));
            threads.back()->start();
        }
        for (const auto &thread : threads)
            thread->wait();
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Results, TrimmedKeepsTheFirstRowsAsTheSameObjects)
{
    auto results = makeResults(9, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}, {"g", 7}});
    results->setInitial(true);
    // Limit and number of rows left: a limit past the end keeps all 7, and a negative one keeps
    // none.
    const std::pair<qint64, qsizetype> cases[] = {{0, 0}, {3, 3}, {7, 7}, {100, 7}, {-1, 0}};
    for (const auto &[limit, rows] : cases) {
        auto trimmed = results->trimmed(limit);
        // The response count stays that of the whole tally and is not added up from the rows kept.
        EXPECT_EQ(trimmed->responseCount(), 9);
        EXPECT_TRUE(trimmed->initial());
        EXPECT_EQ(trimmed->results(), results->results().first(rows)) << limit;
    }
    // Trimmed rows are shared; a copy's are not.
    results->trimmed(2)->results().at(0)->setCount(42);
    EXPECT_EQ(results->results().at(0)->count(), 42);
    auto copy = results->copy();
    copy->results().at(0)->setCount(1);
    EXPECT_EQ(results->results().at(0)->count(), 42);
    EXPECT_EQ(copy->responseCount(), 9);
    EXPECT_TRUE(copy->initial());
    EXPECT_EQ(names(copy->results()), names(results->results()));
}

TEST(Results, SubResultsCutsPages)
{
    auto fourteen = std::make_shared<OLResults>();
    for (int i = 0; i < 14; ++i)
        fourteen->results().append(std::make_shared<OLResult>(QString::number(i), i, false));
    auto ten = fourteen->trimmed(10);
    struct Case {
        std::shared_ptr<OLResults> results;
        qint64 page, size;
        QStringList expected;
    };
    // A page starts at page times size: page 2 of 6 starts at row 12 and finds the last two of 14,
    // page 3 would start at 18 and is empty. For the largest page and size the product, cut to 64
    // bits, would be 1 and give rows from the second on, so the range cannot be judged by that
    // product.
    const Case cases[] = {
        {fourteen, 0, 6, {"0", "1", "2", "3", "4", "5"}},
        {fourteen, 2, 6, {"12", "13"}},
        {fourteen, 3, 6, {}},
        {fourteen, 0, 0, {}},
        {fourteen, 5, 0, {}},
        {ten, 1, 10, {}},
        {ten, 0, 10, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {fourteen, -1, 6, {}},
        {fourteen, 1, -6, {}},
        {fourteen, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), {}},
        {fourteen, 3, std::numeric_limits<qint64>::max() / 2, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(c.results->subResults(c.page, c.size)), c.expected) << c.page << " " << c.size;
    EXPECT_EQ(fourteen->subResults(1, 6).at(0), fourteen->results().at(6));
}

TEST(Results, MaxValueIsTheLargestShareAndZeroWithoutResponses)
{
    struct Case {
        qint64 responseCount;
        QList<qint64> counts;
        double expected;
    };
    // The largest count over the response count: 5 of 10 is 0.5. The expected values are exact in
    // a double, so plain equality works.
    const Case cases[] = {
        {10, {3, 5, 2}, 0.5}, {10, {}, 0}, {0, {0, 0}, 0}, {0, {3}, 0}, // a share of no responses is 0, not infinity
        {4, {4}, 1},
    };
    for (const Case &c : cases) {
        OLResults results;
        results.setResponseCount(c.responseCount);
        for (qint64 count : c.counts)
            results.results().append(std::make_shared<OLResult>(QString(), count, false));
        EXPECT_EQ(results.maxValue(), c.expected);
    }
}

TEST(Results, JsonFormRoundTripsAndRequiresItsMembers)
{
    auto results = std::make_shared<OLResults>();
    results->setResponseCount(3);
    results->setInitial(true);
    results->results().append(std::make_shared<OLResult>(QStringLiteral("Yes"), QStringLiteral("A"), 2, true));
    results->results().append(std::make_shared<OLResult>(QStringLiteral("No"), 1, false));
    // The initial flag is set but not written, so the decoded results have it false. The row
    // without a bullet has no bullet member at all, rather than a null one.
    const QString text = written(results->toJson());
    EXPECT_EQ(text, QStringLiteral("{\"responseCount\":3,\"results\":[{\"name\":\"Yes\",\"bullet\":\"A\",\"count\":2,"
                                   "\"isCorrect\":true},{\"name\":\"No\",\"count\":1,\"isCorrect\":false}]}"));
    auto decoded = OLResults::fromJson(json(text.toUtf8().constData()));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->initial());
    EXPECT_EQ(written(decoded->toJson()), text);

    // Both members are required and of the right type: 1.5 and "1" are no response count. A bullet
    // may be absent or null but not a number, isCorrect takes no 1 for true, and one bad row
    // refuses the whole object.
    const std::pair<const char *, bool> cases[] = {
        {R"({"responseCount":1,"results":[{"name":"a","bullet":null,"count":1,"isCorrect":false}]})", true},
        {R"({"responseCount":1,"results":[]})", true},
        {R"({"responseCount":1})", false},
        {R"({"results":[]})", false},
        {R"({"responseCount":null,"results":[]})", false},
        {R"({"responseCount":"1","results":[]})", false},
        {R"({"responseCount":1.5,"results":[]})", false},
        {R"({"responseCount":1,"results":{}})", false},
        {R"({"responseCount":1,"results":[{"name":"a","count":1}]})", false},
        {R"({"responseCount":1,"results":[{"name":"a","count":1,"isCorrect":1}]})", false},
        {R"({"responseCount":1,"results":[{"name":null,"count":1,"isCorrect":true}]})", false},
        {R"({"responseCount":1,"results":[{"name":"a","bullet":3,"count":1,"isCorrect":true}]})", false},
        {R"([1])", false},
    };
    for (const auto &[input, ok] : cases)
        EXPECT_EQ(OLResults::fromJson(json(input)) != nullptr, ok) << input;
}

TEST(Responses, PointsAndCopies)
{
    auto point = std::make_shared<OLResponse>(QStringLiteral("dev"), OLPoint(0.25, 1.0));
    EXPECT_EQ(point->response(), QString());
    auto copy = point->copy();
    EXPECT_EQ(copy->deviceId(), QStringLiteral("dev"));
    ASSERT_TRUE(copy->pointResponse());
    EXPECT_EQ(copy->pointResponse()->x, 0.25);
    copy->setPointResponse(OLPoint(0, 0));
    copy->setDeviceId(QStringLiteral("other"));
    EXPECT_EQ(point->pointResponse()->x, 0.25);
    EXPECT_EQ(point->deviceId(), QStringLiteral("dev"));
    EXPECT_FALSE(OLResponse(QStringLiteral("d"), QString()).pointResponse());

    // Both coordinates must be JSON numbers, whole ones included; a missing, null or quoted one
    // refuses the point.
    const std::pair<const char *, std::optional<std::pair<double, double>>> cases[] = {
        {R"({"x":0.25,"y":1})", std::make_pair(0.25, 1.0)},
        {R"({"x":0.25})", std::nullopt},
        {R"({"x":"0.25","y":1})", std::nullopt},
        {R"({"x":null,"y":1})", std::nullopt},
    };
    for (const auto &[input, expected] : cases) {
        const std::optional<OLPoint> decoded = OLPoint::fromJson(json(input));
        ASSERT_EQ(decoded.has_value(), expected.has_value()) << input;
        if (decoded) {
            EXPECT_EQ(decoded->x, expected->first);
            EXPECT_EQ(decoded->y, expected->second);
        }
    }
    EXPECT_EQ(written(OLPoint().toJson()), QStringLiteral("{\"x\":0,\"y\":0}"));
}
