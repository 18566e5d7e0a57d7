// The tallies' order, tie and keyword rules on many random inputs, checked against a small
// reference tally written straight from the rules, and the sort's edges (long shared
// beginnings, names that are the beginning of others, surrogates) against fixed orders.
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/OLPlainNumber.h"
#include "BVDataObjects/Extensions/OLNumber.h"
#include "PointLocaleScope.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// A plain copy of one tally row, so that whole expected and actual lists compare with ==. The name
// compares by its code units, so a tally that kept the decomposed spelling of é would not pass for
// the composed one, even though both sort alike.
struct Row {
    QString name;
    qint64 count = 0;
    bool correct = false;
    bool operator==(const Row &o) const { return name == o.name && count == o.count && correct == o.correct; }
};

// Keeps the rows in the order the results hold them, so the comparisons below check the order as
// well as the contents.
std::vector<Row> rowsOf(const OLResults &results)
{
    std::vector<Row> rows;
    for (const auto &r : results.results())
        rows.push_back({r->name(), r->count(), r->isCorrect()});
    return rows;
}

std::string describe(const std::vector<Row> &rows)
{
    std::string s;
    for (const Row &r : rows)
        s += "[" + r.name.toStdString() + "|" + std::to_string(r.count) + (r.correct ? "|ok" : "") + "] ";
    return s;
}

// Larger count first, then the names' code points in canonical composition.
bool referenceBefore(const Row &a, const Row &b)
{
    if (a.count != b.count)
        return a.count > b.count;
    // QString's own < compares UTF-16 units, where U+1F600 starts with 0xD83D and would come
    // before U+FF21; lists of code points put U+FF21 first. A name that is the beginning of
    // another is less than it.
    return a.name.normalized(QString::NormalizationForm_C).toUcs4() < b.name.normalized(QString::NormalizationForm_C).toUcs4();
}

QString canonical(const QString &text) { return text.normalized(QString::NormalizationForm_C); }

// The short-answer tally as the rules say it: one response per device; the key is the text,
// upper-cased by the full mapping unless case-sensitive, canonically composed; a row is
// correct when a keyword equals its key exactly or ignoring case (upper-cased, then folded).
std::vector<Row> referenceShortAnswer(const std::vector<std::pair<QString, QString>> &responses, const QStringList &keywords,
                                      bool sensitive)
{
    // A later response overwrites the device's earlier one before anything is counted, so a device
    // that sends "a" and then "B" adds to "B" alone.
    std::map<QString, QString> byDevice;
    for (const auto &[device, text] : responses)
        byDevice[device] = text;
    QHash<QString, qint64> counts;
    // A new key starts at 0. Without case sensitivity "paris", "Paris" and "PARIS" share one row,
    // and "straße" joins "STRASSE", because the full mapping turns ß into SS.
    for (const auto &[device, text] : byDevice)
        ++counts[canonical(sensitive ? text : text.toUpper())];
    // Keywords and keys go through the same form, so the keyword "Straße" becomes "strasse" and
    // meets the key "STRASSE". When case matters the text is only composed, and "Straße" no longer
    // matches "straße".
    auto form = [&](const QString &text) { return canonical(sensitive ? text : text.toUpper().toCaseFolded()); };
    QSet<QString> forms;
    for (const QString &keyword : keywords)
        forms.insert(form(keyword));
    std::vector<Row> rows;
    // QHash gives its rows in no set order, and the sort below puts them in a fixed one. The keys
    // are canonical and distinct, so no two rows tie and an unstable sort is enough.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        rows.push_back({it.key(), it.value(), forms.contains(form(it.key()))});
    std::sort(rows.begin(), rows.end(), referenceBefore);
    return rows;
}

QString randomText(QRandomGenerator &random)
{
    // Pieces that fall together or part under some rule: case variants, ß against SS, composed and
    // decomposed é, a trailing space, the empty text, a NUL, and characters inside and beyond the
    // 16-bit range.
    static const QStringList pieces = {QStringLiteral("paris"),
                                       QStringLiteral("Paris"),
                                       QStringLiteral("PARIS"),
                                       QStringLiteral("straße"),
                                       QStringLiteral("STRASSE"),
                                       QStringLiteral("café"),
                                       QString::fromUtf8("cafe\xcc\x81"),
                                       QStringLiteral("CAFÉ"),
                                       QStringLiteral("zürich"),
                                       QString::fromUtf8("\xf0\x9f\x98\x80"),
                                       QString::fromUtf8("\xef\xbc\xa1"),
                                       QString::fromUtf8("\xee\x80\x80"),
                                       QStringLiteral("yes"),
                                       QStringLiteral("Yes "),
                                       QString(),
                                       QStringLiteral("10"),
                                       QStringLiteral("9"),
                                       QStringLiteral("a"),
                                       QStringLiteral("B"),
                                       QString::fromUtf8("\xc4\xb1"),
                                       QString::fromUtf8("\xef\xac\x80"),
                                       QStringLiteral("the same long beginning "),
                                       QString(QChar(0))};
    QString text = pieces.at(random.bounded(pieces.size()));
    // About one text in three gets a number from 0 to 29, and one in three a second piece. The
    // joins make different draws meet: an empty piece followed by 10 is the same text as the piece
    // "10".
    if (random.bounded(3) == 0)
        text += QString::number(random.bounded(30));
    if (random.bounded(3) == 0)
        text += pieces.at(random.bounded(pieces.size()));
    return text;
}

TEST(ResultsRules, ShortAnswerFollowsTheRulesOnRandomInput)
{
    QRandomGenerator random(20261227);
    // With no keywords no row may be correct. The decomposed é in the third set must still match
    // composed responses, and the empty keyword in the fourth makes an empty response correct.
    const QList<QStringList> keywordSets = {{},
                                            {QStringLiteral("paris")},
                                            {QStringLiteral("Straße"), QString::fromUtf8("cafe\xcc\x81")},
                                            {QString(), QStringLiteral("YES"), QStringLiteral("Zürich")},
                                            {QString::fromUtf8("\xf0\x9f\x98\x80"), QStringLiteral("b")}};
    for (int round = 0; round < 300; ++round) {
        std::vector<std::pair<QString, QString>> responses;
        const int devices = int(random.bounded(1, 400));
        // Slightly more device names than draws: for 100 responses the names run from d0 to d125.
        // Some devices therefore answer twice or more, which tests replacement, and others not at
        // all.
        for (int i = 0; i < devices; ++i)
            responses.emplace_back(QStringLiteral("d%1").arg(random.bounded(devices + devices / 4 + 1)), randomText(random));
        const QStringList &keywords = keywordSets.at(round % keywordSets.size());
        const bool sensitive = random.bounded(2) == 0;
        OLShortAnswerQuestion question;
        question.setKeywords(keywords);
        question.setCaseSensitive(sensitive);
        for (const auto &[device, text] : responses)
            question.addResponse(device, text);
        const auto results = question.results();
        const std::vector<Row> expected = referenceShortAnswer(responses, keywords, sensitive);
        ASSERT_EQ(results->responseCount(), question.responseCount());
        ASSERT_TRUE(rowsOf(*results) == expected)
            << "round " << round << "\nexpected " << describe(expected) << "\nactual   " << describe(rowsOf(*results));
    }
}

TEST(ResultsRules, NumericFollowsTheRulesOnRandomInputInSeveralLocales)
{
    QRandomGenerator random(1227);
    const QList<QLocale> locales = {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                    QLocale(QLocale::French, QLocale::France),        QLocale(QLocale::Swedish, QLocale::Sweden),
                                    QLocale(QLocale::Arabic, QLocale::Egypt),         QLocale::c()};
    const QStringList odd = {QStringLiteral("abc"),    QString(),
                             QStringLiteral("1,5"),    QStringLiteral("-0"),
                             QStringLiteral("0x1p-3"), QStringLiteral("1e-20"),
                             QStringLiteral("inf"),    QStringLiteral("+7")};
    for (const QLocale &locale : locales) {
        PointLocaleScope scope(locale);
        for (int round = 0; round < 40; ++round) {
            OLNumericResponseQuestion question;
            question.setNumericScoringMethod(OLNumericScoringMethod::range);
            // The bounds are written again where the expected rows are made; change them in both
            // places.
            question.setMinValue(-2);
            question.setMaxValue(3.5);
            std::map<QString, QString> byDevice;
            const int devices = int(random.bounded(1, 200));
            for (int i = 0; i < devices; ++i) {
                // A whole number from -20 to 20 over 1, 2, 4 or 8, so each value is exact in a
                // double and prints without loss. Both bounds can come up exactly, for example
                // -16/8 = -2 and 14/4 = 3.5, which tests that the range includes its ends.
                const double value = double(random.bounded(-20, 21)) / double(1 << random.bounded(0, 4));
                const QString text = random.bounded(6) == 0 ? odd.at(random.bounded(odd.size())) : QString::number(value);
                const QString device = QStringLiteral("d%1").arg(random.bounded(devices));
                byDevice[device] = text;
                question.addResponse(device, text);
            }
            // Reference: one row per value (+0 for what does not read), named by the point
            // formatter, correct when its name reads back into the range; the order above.
            QHash<double, qint64> counts;
            // Adding 0.0 turns -0.0 into +0.0. The two are equal as hash keys, but the hash keeps
            // the key that came first, so without this a row's name could depend on which zero
            // arrived first.
            for (const auto &[device, text] : byDevice)
                ++counts[OLPlainNumber::parse(text).value_or(0.0) + 0.0];
            std::vector<Row> expected;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                const QString name = OLNumberFormatters::sharedFormatter()->stringForPoints(it.key(), 16, false);
                const auto number = OLNumber::numberFromNumericResponseString(name);
                expected.push_back({name, it.value(), number && *number >= -2 && *number <= 3.5});
            }
            // Rows that tie here have the same name and count, and so the same correctness, which
            // comes from the name. Their order among themselves cannot change the comparison.
            std::sort(expected.begin(), expected.end(), referenceBefore);
            const auto actual = rowsOf(*question.results());
            ASSERT_TRUE(actual == expected) << locale.name().toStdString() << " round " << round << "\nexpected "
                                            << describe(expected) << "\nactual   " << describe(actual);
        }
    }
}

TEST(ResultsRules, SortOrdersLongSharedBeginningsAndKeepsTiesInPlace)
{
    const QString base(100, QLatin1Char('x'));
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80"); // U+1F600: two units
    const QString high = QString::fromUtf8("\xef\xbf\xbd"); // U+FFFD, below U+1F600
    auto results = std::make_shared<OLResults>();
    const QList<std::pair<QString, qint64>> rows = {
        {base + "b", 1},
        {base + "a", 1},
        {base, 1},
        {base + emoji, 1},
        {base + high, 1},
        {base + QChar(0), 1},
        {"ab" + emoji, 2},
        {"ab" + high, 2},
        {"ab", 2},
        {"a", 2},
        {QString(), 2},
        {"same", 3},
        {"same", 3},
        {QString::fromUtf8("e\xcc\x81"), 4},
        {QString::fromUtf8("\xc3\xa9"), 4},
    };
    // The bullet carries the row's first position, so the order after the sort can be read off
    // even where names are equal.
    for (qsizetype i = 0; i < rows.size(); ++i)
        results->results().append(std::make_shared<OLResult>(rows[i].first, QString::number(i), rows[i].second, false));
    results->sort();
    QStringList order;
    for (const auto &row : results->results())
        order.append(*row->bullet());
    // Count 4: the two forms of é are one name and keep their order; count 3 likewise;
    // count 2: "" < "a" < "ab" < "ab"+U+FFFD < "ab"+U+1F600; count 1: the base alone first,
    // then base+NUL, "a", "b", U+FFFD, U+1F600.
    EXPECT_EQ(order, (QStringList{"13", "14", "11", "12", "10", "9", "8", "7", "6", "2", "5", "1", "0", "4", "3"}));

    // Many rows: every adjacent pair in order, ties in their first order.
    QRandomGenerator random(8);
    auto many = std::make_shared<OLResults>();
    for (int i = 0; i < 3000; ++i) {
        QString name = random.bounded(2) ? base.left(int(random.bounded(0, 12))) : QString();
        name += randomText(random);
        many->results().append(std::make_shared<OLResult>(name, QString::number(i), qint64(random.bounded(0, 4)), false));
    }
    many->sort();
    const auto &sorted = many->results();
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const Row a{sorted[i - 1]->name(), sorted[i - 1]->count(), false};
        const Row b{sorted[i]->name(), sorted[i]->count(), false};
        // A row may not belong before its left neighbour. Checking neighbours is enough for the
        // whole list, because the order is transitive.
        ASSERT_FALSE(referenceBefore(b, a)) << i;
        // Neither comes first, so the two tie in count and canonical name, and the earlier
        // original position must stay in front: 17 before 940.
        if (!referenceBefore(a, b)) {
            ASSERT_LT(sorted[i - 1]->bullet()->toInt(), sorted[i]->bullet()->toInt()) << i;
        }
    }
}

TEST(ResultsRules, MultipleChoiceCountsEveryKeptKey)
{
    QRandomGenerator random(3);
    for (qint64 limit : {1, 2, 3}) {
        OLMultipleChoiceQuestion question;
        for (int i = 0; i < 5; ++i)
            question.addAnswer(std::make_shared<OLAnswer>(QStringLiteral("answer %1").arg(i)));
        question.setResponseLimit(limit);
        std::map<QString, QString> kept;
        for (int i = 0; i < 500; ++i) {
            // Zero to four digits from 0 to 9, so the question is given empty input, repeated
            // keys, digits with no answer behind them and more keys than the limit.
            QString typed;
            for (int k = int(random.bounded(0, 5)); k > 0; --k)
                typed += QChar(u'0' + random.bounded(10));
            auto response = std::make_shared<OLResponse>(QStringLiteral("d%1").arg(random.bounded(300)), typed);
            question.addResponse(response);
            // Read after addResponse, not before: the expected text is what the question left in
            // the response, not what was typed. A repeated device overwrites its earlier text here
            // too.
            kept[response->deviceId()] = response->response();
        }
        std::vector<qint64> counts(5, 0);
        qint64 total = 0;
        for (const auto &[device, text] : kept) {
            ASSERT_LE(text.size(), limit);
            for (QChar c : text) {
                ++total;
                // Needs the kept text to hold only the keys 1 to 5: '3' adds to counts[2], while a
                // '0' would fall outside the vector.
                ++counts[size_t(c.unicode() - u'1')];
            }
            ASSERT_EQ(question.responses().value(device)->response(), text);
        }
        const auto results = question.results();
        // The total counts keys, not devices: a device that kept two keys adds 2.
        EXPECT_EQ(results->responseCount(), total);
        ASSERT_EQ(results->results().size(), 5);
        // Rows stay in the order the answers were added, whatever their counts, with bullets A to
        // E.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(results->results()[i]->count(), counts[size_t(i)]);
            EXPECT_EQ(*results->results()[i]->bullet(), QString(QChar(u'A' + i)));
        }
    }
}

} // namespace
