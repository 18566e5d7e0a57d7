// The tallies as they were first written, kept here while the fast ones are proved
// against them on random inputs.
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/OLPlainNumber.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"
#include "PointLocaleScope.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// One answer line of a tally, the common shape in which the expected and the actual results are
// compared. Both sides are reduced to rows, so a test needs no knowledge of how the question
// classes store theirs.
struct Row {
    QString name;
    std::optional<QString> bullet;
    qint64 count = 0;
    bool correct = false;
    // Compares names code unit by code unit, so a precomposed and a combining accent count as
    // different here. A tally that groups rightly but shows another spelling of the name still
    // fails.
    bool operator==(const Row &o) const
    {
        return name == o.name && bullet == o.bullet && count == o.count && correct == o.correct;
    }
};

// The rows are compared in sequence, so their order is part of the expected result, not only their
// contents.
struct Tally {
    qint64 responseCount = 0;
    std::vector<Row> rows;
};

using Responses = std::vector<std::pair<QString, QString>>;

// Copies the rows in the order the results hold them and does not sort, so that a wrong order
// shows up in the comparison.
Tally tallyOf(const OLResults &results)
{
    Tally tally;
    tally.responseCount = results.responseCount();
    for (const auto &r : results.results())
        tally.rows.push_back({r->name(), r->bullet(), r->count(), r->isCorrect()});
    return tally;
}

// Builds the text for failure messages from name, count and correctness. The bullet takes part in
// the equality but is not printed.
std::string describe(const Tally &t)
{
    std::string s = "count " + std::to_string(t.responseCount) + ":";
    for (const Row &r : t.rows)
        s += " [" + r.name.toStdString() + "|" + std::to_string(r.count) + (r.correct ? "|ok" : "") + "]";
    return s;
}

namespace legacy {

// Orders two strings by code point although they are stored as UTF-16. Returns -1, 0 or 1, and a
// string that is a prefix of the other comes first.
int compareByCodePoints(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ua = pa[i].unicode();
        char16_t ub = pb[i].unicode();
        if (ua == ub)
            continue;
        // Surrogates (D800 to DFFF) stand for characters beyond U+FFFF but are numerically below
        // E000 to FFFF. Moving them up to F800 to FFFF and the others down by 800 puts them right:
        // U+1F600 starts with D83D, which becomes F83D, and U+FF21 becomes F721, so the emoji
        // sorts last. If either unit is below D800, the plain comparison is already right.
        if (ua >= 0xD800 && ub >= 0xD800) {
            ua = ua >= 0xE000 ? char16_t(ua - 0x800) : char16_t(ua + 0x2000);
            ub = ub >= 0xE000 ? char16_t(ub - 0x800) : char16_t(ub + 0x2000);
        }
        return ua < ub ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Brings text to NFC so that both spellings of an accented letter become one. Characters below
// U+0300 are unchanged by NFC, so text made of them alone skips the normalisation.
QString canonicalForm(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x300)
            return text.normalized(QString::NormalizationForm_C);
    }
    return text;
}

// Highest count first, then names in code point order. Rows that tie on both keep their earlier
// order, which is why the sort must be stable.
void sort(std::vector<Row> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return compareByCodePoints(canonicalForm(a.name), canonicalForm(b.name)) < 0;
    });
}

// Upper-cases with a short path for plain ASCII. The first character from U+0080 on hands the
// whole text to Qt, because a mapping can change the length: "straße" becomes "STRASSE".
QString upperCased(const QString &text)
{
    bool lower = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return text.toUpper();
        lower = lower || (u >= 'a' && u <= 'z');
    }
    if (!lower)
        return text;
    QString upper = text;
    for (QChar &c : upper) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return upper;
}

// The form in which answers and keywords are compared. Upper-casing before folding turns "ß" into
// "SS" and then "ss", so the keyword "Straße" matches the answer "STRASSE" when case is ignored.
QString matchForm(const QString &text, bool caseSensitive)
{
    if (caseSensitive)
        return canonicalForm(text);
    return canonicalForm(upperCased(text).toCaseFolded());
}

// Tallies in three steps: keep one text per device, count equal texts, then mark those that match
// a keyword. Hash iteration order does not leak into the result, because the row names are
// distinct and the final sort therefore leaves no ties.
Tally shortAnswer(const Responses &responses, const QStringList &keywords, bool sensitive)
{
    // Inserting under an existing device replaces its text, so the last answer of a device is the
    // one that counts.
    QHash<QString, QString> table;
    for (const auto &[device, text] : responses)
        table.insert(device, text);
    Tally tally;
    // Without responses the count is 1, not 0, while the rows stay empty.
    tally.responseCount = table.isEmpty() ? 1 : table.size();
    QHash<QString, qint64> counts;
    // The key is also the name shown, so with case ignored the rows carry upper-case text.
    for (const QString &text : std::as_const(table))
        counts[canonicalForm(sensitive ? text : upperCased(text))] += 1;
    // An empty keyword yields an empty form and so marks a blank answer as correct; an empty
    // keyword list marks nothing.
    QSet<QString> forms;
    for (const QString &k : keywords)
        forms.insert(matchForm(k, sensitive));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        tally.rows.push_back({it.key(), std::nullopt, it.value(), !forms.isEmpty() && forms.contains(matchForm(it.key(), sensitive))});
    sort(tally.rows);
    return tally;
}

// The point formatter's text at 16 decimals, not enforced, half up, no grouping.
QString pointString(double value, const QLocale &locale)
{
    const int maxFraction = 16;
    const int minFraction = 0;
    const QString minusSign = locale.negativeSign().isEmpty() ? QStringLiteral("-") : locale.negativeSign();
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? minusSign + QStringLiteral("∞") : QStringLiteral("∞");
    // The value is held as 0.DIGITS times ten to the power of point. For 12.5 the shortest
    // scientific text is 1.25e+01, giving digits "125" and point 2.
    std::string digits;
    int point = 0;
    {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
        const std::string text(buffer, result.ptr);
        const size_t e = text.find('e');
        for (size_t i = 0; i < e; ++i)
            if (text[i] != '.')
                digits.push_back(text[i]);
        point = std::stoi(text.substr(e + 1)) + 1;
        while (digits.size() > 1 && digits.back() == '0')
            digits.pop_back();
        if (digits == "0")
            point = 1;
    }
    // The number of digits that survive 16 decimals. It is negative when even the first digit lies
    // too far right: 1e-20 has point -19, so keep is -3 and the result is 0. With 5e-17 keep is 0,
    // and the dropped 5 still rounds up to 1e-16.
    const long keep = long(point) + maxFraction;
    if (keep < long(digits.size())) {
        bool up = false;
        if (keep >= 0) {
            up = digits[size_t(keep)] >= '5';
            digits.resize(size_t(keep));
        } else {
            digits.clear();
        }
        if (up) {
            // Carries through trailing nines. For 0.09999999999999999, fifteen nines are kept and
            // all become 0; a 1 is then put in front and point goes from -1 to 0, giving 0.1.
            long i = long(digits.size()) - 1;
            while (i >= 0 && digits[size_t(i)] == '9')
                digits[size_t(i--)] = '0';
            if (i >= 0) {
                ++digits[size_t(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
        if (digits.empty() || digits.find_first_not_of('0') == std::string::npos) {
            if (!up) {
                digits = "0";
                point = 1;
            }
        }
    }
    std::string integerPart;
    std::string fractionPart;
    // Places the decimal point: zeros go before the digits when point is zero or negative, and
    // after them when the number is longer than its digits. Seventeen digits with point 30 get 13
    // zeros appended.
    if (point <= 0) {
        integerPart = "0";
        fractionPart = std::string(size_t(-point), '0') + digits;
    } else if (size_t(point) >= digits.size()) {
        integerPart = digits + std::string(size_t(point) - digits.size(), '0');
    } else {
        integerPart = digits.substr(0, size_t(point));
        fractionPart = digits.substr(size_t(point));
    }
    while (fractionPart.size() > size_t(minFraction) && !fractionPart.empty() && fractionPart.back() == '0')
        fractionPart.pop_back();
    integerPart.erase(0, std::min(integerPart.find_first_not_of('0'), integerPart.size() - 1));
    // Tested after rounding, so that a tiny negative value such as -1e-20 prints as "0" without a
    // minus sign.
    const bool zero = integerPart == "0" && fractionPart.find_first_not_of('0') == std::string::npos;
    QString result;
    if (value < 0 && !zero)
        result += minusSign;
    // The digits stay ASCII in every locale; only the minus sign and the decimal point follow the
    // locale.
    for (char c : integerPart)
        result += QLatin1Char(c);
    if (!fractionPart.empty()) {
        result += locale.decimalPoint();
        result += QLatin1StringView(fractionPart.data(), qsizetype(fractionPart.size()));
    }
    return result.isEmpty() ? QStringLiteral("0") : result;
}

// Reads a displayed number back: the text is first processed for the locale, then parsed by the
// English formatter. Either step can fail and give no number; a negative zero becomes plain zero.
std::optional<double> numericResponseNumber(const QString &text, const QLocale &locale)
{
    const std::optional<QString> processed = OLString::processedNumericResponseString(text, locale);
    if (!processed)
        return std::nullopt;
    const std::optional<double> number = OLNumberFormatter::englishFormatter().number(*processed);
    if (!number)
        return std::nullopt;
    return *number == 0 ? 0.0 : *number;
}

// Without a method no response is correct, whatever the other fields hold.
struct Scoring {
    std::optional<OLNumericScoringMethod> method;
    double correct = 0, min = 0, max = 1;
};

// Judges the text, not the original double. Value scoring needs exact equality; a range includes
// both ends, and one whose min exceeds its max accepts nothing.
bool isCorrect(const QString &text, const Scoring &scoring, const QLocale &locale)
{
    if (!scoring.method)
        return false;
    const std::optional<double> n = numericResponseNumber(text, locale);
    if (!n)
        return false;
    if (*scoring.method == OLNumericScoringMethod::value)
        return *n == scoring.correct;
    return scoring.min <= *n && *n <= scoring.max;
}

// Groups by parsed value, so "1.50" and "1.5" can share a row. Two values may still round to the
// same name and stay separate rows; if their counts tie too, the rows are equal in full, since
// correctness is derived from the name, and their order cannot matter.
Tally numeric(const Responses &responses, const Scoring &scoring, const QLocale &locale)
{
    QHash<QString, QString> table;
    for (const auto &[device, text] : responses)
        table.insert(device, text);
    Tally tally;
    tally.responseCount = table.isEmpty() ? 1 : table.size();
    struct Group {
        double value;
        qint64 count;
    };
    std::vector<Group> groups;
    // Maps a value to its position in groups. A position stays valid when the vector grows, which
    // a pointer to a group would not.
    QHash<double, size_t> index;
    for (const QString &text : std::as_const(table)) {
        // Text that does not parse counts as 0. Adding 0.0 turns a negative zero into a positive
        // one.
        const double value = OLPlainNumber::parse(text).value_or(0.0) + 0.0;
        // NaN never equals itself, so a lookup could not find an earlier one. Each NaN response
        // gets its own row with count 1.
        if (std::isnan(value)) {
            groups.push_back({value, 1});
            continue;
        }
        const auto it = index.constFind(value);
        if (it != index.constEnd()) {
            ++groups[it.value()].count;
        } else {
            index.insert(value, groups.size());
            groups.push_back({value, 1});
        }
    }
    for (const Group &g : groups) {
        // The rounded name is what gets scored, so a value shown as "0" is judged as 0 even if it
        // was 1e-20.
        const QString name = pointString(g.value, locale);
        tally.rows.push_back({name, std::nullopt, g.count, isCorrect(name, scoring, locale)});
    }
    sort(tally.rows);
    return tally;
}

} // namespace legacy

// Texts that meet the rules at their edges: letter case, accents precomposed and
// combining, the German sharp s, characters beyond U+FFFF and in U+E000...U+FFFF, blanks.
QString randomText(QRandomGenerator &random, int vocabulary)
{
    static const QStringList pieces = {
        QStringLiteral("paris"), QStringLiteral("Paris"), QStringLiteral("PARIS"), QStringLiteral("straße"),
        QStringLiteral("STRASSE"), QStringLiteral("Strasse"), QStringLiteral("café"),
        QString::fromUtf8("cafe\xcc\x81"), QStringLiteral("CAFÉ"), QStringLiteral("zürich"), QStringLiteral("Zurich"),
        QString::fromUtf8("\xf0\x9f\x98\x80"), QString::fromUtf8("\xef\xbc\xa1"), QString::fromUtf8("\xee\x80\x80"),
        QStringLiteral("yes"), QStringLiteral("Yes "), QStringLiteral(" yes"), QString(), QStringLiteral("10"),
        QStringLiteral("9"), QStringLiteral("a"), QStringLiteral("B"), QString::fromUtf8("\xc4\xb1"),
        QString::fromUtf8("\xef\xac\x80"), QStringLiteral("word")};
    // A smaller vocabulary makes the added numbers repeat more often, which gives larger groups.
    QString text = pieces.at(random.bounded(pieces.size()));
    if (random.bounded(3) == 0)
        text += QString::number(random.bounded(vocabulary));
    if (random.bounded(4) == 0)
        text += pieces.at(random.bounded(pieces.size()));
    return text;
}

// Device ids come from a pool about a quarter larger than the number of draws: 100 draws pick
// among 126 ids. Repeats are therefore common and exercise the rule that a device's last answer
// wins.
Responses randomResponses(QRandomGenerator &random, int devices, int vocabulary, const std::function<QString()> &text)
{
    Responses responses;
    for (int i = 0; i < devices; ++i)
        responses.emplace_back(QStringLiteral("d%1").arg(random.bounded(devices + devices / 4 + 1)), text());
    (void)vocabulary;
    return responses;
}

TEST(ResultsEquivalence, ShortAnswerMatchesTheFirstTally)
{
    // The fixed seed keeps the random sequence the same from run to run, so the round number in a
    // failure message can be found again.
    QRandomGenerator random(20261227);
    const QList<QStringList> keywordSets = {
        {}, {QStringLiteral("paris")}, {QStringLiteral("Straße"), QStringLiteral("cafe\xcc\x81")},
        {QString(), QStringLiteral("YES"), QStringLiteral("Zürich")}, {QString::fromUtf8("\xf0\x9f\x98\x80"), QStringLiteral("b")}};
    for (int round = 0; round < 300; ++round) {
        const int devices = int(random.bounded(1, 400));
        const int vocabulary = int(random.bounded(1, 50));
        const Responses responses = randomResponses(random, devices, vocabulary, [&] { return randomText(random, vocabulary); });
        const QStringList keywords = keywordSets.at(round % keywordSets.size());
        const bool sensitive = random.bounded(2) == 0;
        OLShortAnswerQuestion question;
        question.setKeywords(keywords);
        question.setCaseSensitive(sensitive);
        // The word cloud setting is not passed to the expected tally: it must not change the
        // results.
        question.setWordCloud(round % 2 == 0);
        // Responses go in in the same order as for the expected tally, because with repeated
        // devices the order decides which answer remains.
        for (const auto &[device, text] : responses)
            question.addResponse(device, text);
        const Tally expected = legacy::shortAnswer(responses, keywords, sensitive);
        const Tally actual = tallyOf(*question.results());
        ASSERT_EQ(actual.responseCount, expected.responseCount);
        ASSERT_TRUE(actual.rows == expected.rows) << "round " << round << "\nexpected " << describe(expected)
                                                  << "\nactual   " << describe(actual);
    }
}

QString randomNumberText(QRandomGenerator &random, int vocabulary)
{
    // An integer divided by 1, 2, 4, 8 or 16, so the value is exact in binary, for example 5/16 =
    // 0.3125. The cases below then write it in different ways, and two decimals round that one to
    // 0.31.
    const double value = double(random.bounded(-vocabulary, vocabulary + 1)) / double(1 << random.bounded(0, 5));
    switch (random.bounded(14)) {
    case 0: return QString::number(value, 'f', 2);
    case 1: return QString::number(value, 'e', 3);
    case 2: return QStringLiteral("abc");
    case 3: return QString();
    case 4: return QStringLiteral("1,5");
    case 5: return QStringLiteral("nan");
    case 6: return QStringLiteral("-0");
    case 7: return QStringLiteral("0x1p-3");
    case 8: return QStringLiteral("1e-20");
    case 9: return QStringLiteral("123456789012345678901234567890");
    // A near neighbour of the value, far enough away to remain distinct at 16 decimals.
    case 10: return QString::number(value + 1e-13, 'g', 17);
    // A negative value gives text with two signs, such as "+-3".
    case 11: return QStringLiteral("+") + QString::number(value);
    case 12: return QStringLiteral("inf");
    default: return QString::number(value);
    }
}

TEST(ResultsEquivalence, NumericMatchesTheFirstTallyInSeveralLocales)
{
    QRandomGenerator random(1227);
    const QList<QLocale> locales = {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                    QLocale(QLocale::French, QLocale::France), QLocale(QLocale::Swedish, QLocale::Sweden),
                                    QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Persian, QLocale::Iran),
                                    QLocale(QLocale::German, QLocale::Switzerland), QLocale::c()};
    for (const QLocale &locale : locales) {
        // Lives through all rounds of one locale, while the expected tally gets the same locale as
        // an argument.
        PointLocaleScope scope(locale);
        for (int round = 0; round < 60; ++round) {
            const int devices = int(random.bounded(1, 300));
            const int vocabulary = int(random.bounded(1, 40));
            const Responses responses = randomResponses(random, devices, vocabulary, [&] { return randomNumberText(random, vocabulary); });
            legacy::Scoring scoring;
            OLNumericResponseQuestion question;
            // Cycles through no scoring, an exact value in halves from -2.5 to 2.5, and a range.
            // The range ends are drawn independently, so min can exceed max, as with 2 and -3.
            switch (round % 3) {
            case 0: break;
            case 1:
                scoring.method = OLNumericScoringMethod::value;
                scoring.correct = double(random.bounded(-5, 6)) / 2;
                break;
            default:
                scoring.method = OLNumericScoringMethod::range;
                scoring.min = double(random.bounded(-10, 3));
                scoring.max = double(random.bounded(-3, 10));
                break;
            }
            question.setNumericScoringMethod(scoring.method);
            question.setCorrectValue(scoring.correct);
            question.setMinValue(scoring.min);
            question.setMaxValue(scoring.max);
            for (const auto &[device, text] : responses)
                question.addResponse(device, text);
            const Tally expected = legacy::numeric(responses, scoring, locale);
            const Tally actual = tallyOf(*question.results());
            ASSERT_EQ(actual.responseCount, expected.responseCount);
            ASSERT_TRUE(actual.rows == expected.rows) << locale.name().toStdString() << " round " << round
                                                      << "\nexpected " << describe(expected) << "\nactual   "
                                                      << describe(actual);
        }
    }
}

TEST(ResultsEquivalence, SortMatchesTheFirstSort)
{
    QRandomGenerator random(5);
    for (int round = 0; round < 200; ++round) {
        OLResults results;
        std::vector<Row> rows;
        // Zero rows are possible, so the empty list is sorted as well.
        const int n = int(random.bounded(0, 300));
        for (int i = 0; i < n; ++i) {
            // Only six different counts for up to 299 rows force many ties, so the name order is
            // tested too. Where names repeat as well, the random correctness and the bullet tell
            // rows apart and reveal a sort that is not stable.
            Row row{randomText(random, 5), std::nullopt, qint64(random.bounded(0, 6)), random.bounded(2) == 0};
            if (random.bounded(5) == 0)
                row.bullet = QString::number(i);
            rows.push_back(row);
            results.results().append(std::make_shared<OLResult>(row.name, row.bullet, row.count, row.correct));
        }
        legacy::sort(rows);
        results.sort();
        // The count of 0 only fills the failure message; the assertion compares rows alone.
        Tally expected{0, rows};
        ASSERT_TRUE(tallyOf(results).rows == rows) << describe(expected) << "\n" << describe(tallyOf(results));
    }
}

} // namespace
