/*
 * Turns numeric answers into scores, ranked result rows and XML. The scoring method and its values
 * live in the options object, which the accessors reach through numericOptions(), so with options
 * of another kind the question is unscored. Single responses, stored texts and result rows are all
 * judged by isCorrectNumber, but they reach it differently: isResponseCorrect and correctCount
 * read the response text, while results() groups plain numbers first and then judges the displayed
 * name. The XML constructor and xmlRepresentation mirror each other, with the elements present
 * deciding the method.
 */
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"

#include "BVDataObjects/DataObjects/OLPlainNumber.h"
#include "BVDataObjects/DataObjects/Results/OLTallyTable.h"
#include "BVDataObjects/Extensions/OLNumber.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"
#include "platform/OLLocalizedString.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace {

const QString kNumericElement = QStringLiteral("numeric");

} // namespace

OLNumericResponseQuestion::OLNumericResponseQuestion() { setUpKind(true); }

OLNumericResponseQuestion::OLNumericResponseQuestion(const OLXMLNodePtr &node) : OLQuestion(node)
{
    // This must come before the children are read, because it replaces the options object that
    // they write into.
    setUpKind(false);
    // A node of another name, or one without children, leaves a new question with this kind's
    // defaults.
    if (!node || !node->isElement() || !node->nameIs(kNumericElement) || !node->hasChildNodes())
        return;
    auto *options = numericOptions();
    // The method is chosen after the loop from these flags, so the order of the children does not
    // matter. When both forms are present, range wins.
    bool rangeSeen = false;
    bool valueSeen = false;
    for (const OLXMLNodePtr &child : node->childNodes()) {
        if (!child || !child->isElement() || !child->hasName()) {
            storeUnknownElement(child, kNumericElement);
            continue;
        }
        const bool isMin = child->nameIs(QStringLiteral("minvalue"));
        if (isMin || child->nameIs(QStringLiteral("maxvalue"))) {
            // The element selects range scoring even when its value does not read.
            rangeSeen = true;
            if (const auto value = decimalValue(child->text(), kNumericResponseValuePrecision))
                isMin ? options->setMinValue(*value) : options->setMaxValue(*value);
        } else if (child->nameIs(QStringLiteral("acceptablevalue"))) {
            valueSeen = true;
            // A text that does not read leaves the options' current value in place, yet the
            // element still selects value scoring.
            if (const auto value = decimalValue(child->text(), kNumericResponseValuePrecision))
                options->setCorrectValue(*value);
        } else if (!setBaseProperties(child)) {
            // Children that nobody takes are kept under the element name, and xmlRepresentation()
            // adds the unknown elements when it writes.
            storeUnknownElement(child, kNumericElement);
        }
    }
    if (rangeSeen)
        options->setNumericScoringMethod(OLNumericScoringMethod::range);
    else if (valueSeen)
        options->setNumericScoringMethod(OLNumericScoringMethod::value);
}

// Skips setUpKind, so the options stay those of the base class and the type comes from
// decodeBaseFields.
OLNumericResponseQuestion::OLNumericResponseQuestion(DecodingTag tag) : OLQuestion(tag) {}

OLNumericResponseQuestion::~OLNumericResponseQuestion() = default;

// Drops the current options with everything set on them, so it belongs at the start of
// construction. The countdown is switched off again here because the base XML constructor switched
// it off on the options object being replaced.
void OLNumericResponseQuestion::setUpKind(bool countdownFromDefaults)
{
    setType(OLQuestionType::numericResponse);
    auto options = std::make_shared<OLNumericResponseQuestionOptions>();
    if (!countdownFromDefaults)
        options->setHasCountdownTimer(false);
    setOptions(options);
}

std::shared_ptr<OLNumericResponseQuestion> OLNumericResponseQuestion::fromJson(const OLJsonValue &json)
{
    auto question = std::make_shared<OLNumericResponseQuestion>(DecodingTag{});
    if (!question->decodeBaseFields(json))
        return nullptr;
    return question;
}

OLNumericResponseQuestionOptions *OLNumericResponseQuestion::numericOptions() const
{
    // Null when the options are of another kind, so callers must check. The pointer does not own
    // the options and is good only until they are replaced.
    return dynamic_cast<OLNumericResponseQuestionOptions *>(options().get());
}

std::optional<OLNumericScoringMethod> OLNumericResponseQuestion::numericScoringMethod() const
{
    const auto *options = numericOptions();
    return options ? options->numericScoringMethod() : std::nullopt;
}

void OLNumericResponseQuestion::setNumericScoringMethod(const std::optional<OLNumericScoringMethod> &method)
{
    if (auto *options = numericOptions())
        options->setNumericScoringMethod(method);
}

double OLNumericResponseQuestion::correctValue() const
{
    const auto *options = numericOptions();
    return options ? options->correctValue() : 0.0;
}

void OLNumericResponseQuestion::setCorrectValue(double value)
{
    if (auto *options = numericOptions())
        options->setCorrectValue(value);
}

double OLNumericResponseQuestion::minValue() const
{
    const auto *options = numericOptions();
    return options ? options->minValue() : 0.0;
}

void OLNumericResponseQuestion::setMinValue(double value)
{
    if (auto *options = numericOptions())
        options->setMinValue(value);
}

double OLNumericResponseQuestion::maxValue() const
{
    const auto *options = numericOptions();
    return options ? options->maxValue() : 1.0;
}

void OLNumericResponseQuestion::setMaxValue(double value)
{
    if (auto *options = numericOptions())
        options->setMaxValue(value);
}

bool OLNumericResponseQuestion::isResponseCorrect(const QString &response) const
{
    const auto *options = numericOptions();
    if (!options || !options->numericScoringMethod())
        return false;
    return isCorrectNumber(OLNumber::numberFromNumericResponseString(response));
}

// Value scoring compares doubles exactly, without a tolerance. With a range of 2 to 5, both 2 and
// 5 are correct and 5.1 is not. NaN fails either test, and a minimum above the maximum accepts
// nothing.
bool OLNumericResponseQuestion::isCorrectNumber(const std::optional<double> &number) const
{
    const auto *options = numericOptions();
    if (!number || !options || !options->numericScoringMethod())
        return false;
    if (*options->numericScoringMethod() == OLNumericScoringMethod::value)
        return *number == options->correctValue();
    return options->minValue() <= *number && *number <= options->maxValue();
}

qint64 OLNumericResponseQuestion::correctCount() const
{
    if (!hasCorrectAnswers())
        return 0;
    // Each distinct text is read once and weighed by its devices: with a correct value of 5, three
    // devices holding "5" and one holding "7" give 3.
    const OLNumber::NumericResponseReader reader{QLocale()};
    qint64 count = 0;
    const OLResponseTable::TextCounts texts = responses().textCounts();
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (isCorrectNumber(reader.number(it.key())))
            count += it->count;
    }
    return count;
}

bool OLNumericResponseQuestion::hasCorrectAnswers() const { return numericScoringMethod().has_value(); }

bool OLNumericResponseQuestion::allowsChartFormatToggle() const { return true; }

OLSlideType OLNumericResponseQuestion::slideType() const { return OLSlideType::numericResponse; }

qint64 OLNumericResponseQuestion::maxResultsPerPage() const { return 6; }

std::shared_ptr<OLResults> OLNumericResponseQuestion::results() const
{
    auto results = std::make_shared<OLResults>();
    const OLResponseTable &table = responses();
    // Without responses the count is 1, as in initialResults(), and there are no rows.
    results->setResponseCount(table.isEmpty() ? 1 : table.size());
    if (table.isEmpty())
        return results;

    // Values compare as numbers: 0 and -0 are one value (adding 0 makes -0 plain 0, so
    // equal values have equal bits), and every NaN is a row of its own.
    struct Group {
        quint64 hash;
        double value;
        qint64 count;
    };
    // Each distinct text is read once, weighed by the devices that hold it.
    const OLResponseTable::TextCounts counts = responses().textCounts();
    // The pointers refer to keys inside counts, which must stay alive and unchanged while this
    // list is in use.
    std::vector<std::pair<const QString *, qint64>> texts;
    texts.reserve(size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        texts.emplace_back(&it.key(), it->count);
    // The number of distinct texts is an upper bound for the number of distinct values, since
    // several texts can parse to one value.
    OLTallyTable<Group> groups(counts.size());
    std::vector<Group> notANumber;
    constexpr size_t kAhead = 8;
    const size_t n = texts.size();
    for (size_t i = 0; i < n; ++i) {
        // Only a hint that loads the characters of a later text early; the bound keeps the index
        // inside the list.
        if (i + kAhead < n)
            __builtin_prefetch(texts[i + kAhead].first->constData());
        const double value = OLPlainNumber::parse(*texts[i].first).value_or(0.0) + 0.0;
        // NaN is unequal to itself, so a lookup by value would not find it again. A NaN text held
        // by three devices becomes three rows of count 1.
        if (std::isnan(value)) {
            notANumber.insert(notANumber.end(), size_t(texts[i].second), Group{0, value, 1});
            continue;
        }
        const quint64 bits = std::bit_cast<quint64>(value);
        const quint64 hash = OLTally::mix(bits);
        // A new group starts at 0, so new and existing groups take the same addition: texts held
        // by two devices and by one that parse to the same number give a count of 3.
        groups
            .findOrInsert(
                hash, [&](const Group &g) { return g.value == value; },
                [&] {
                    return Group{hash, value, 0};
                })
            .count += texts[i].second;
    }
    std::vector<Group> &entries = groups.entries();
    // From here on an entry's index ties it to names, correct and sortTexts, so entries must keep
    // this order; only the sort keys move.
    entries.insert(entries.end(), notANumber.begin(), notANumber.end());

    // One formatter and one reader for the whole tally, not one per value.
    const OLNumberFormatter formatter =
        OLNumberFormatters::sharedFormatter()->pointFormatter(kNumericResponseValuePrecision, false);
    const bool scored = hasCorrectAnswers();
    const std::optional<OLNumber::NumericResponseReader> reader =
        scored ? std::make_optional<OLNumber::NumericResponseReader>(QLocale()) : std::nullopt;
    std::vector<QString> names(entries.size());
    // Judged while each name is at hand: after the sort the names lie scattered.
    std::vector<bool> correct(entries.size(), false);
    std::vector<OLResults::SortKey> order;
    order.reserve(entries.size());
    std::vector<const QChar *> sortTexts(entries.size());
    bool canonical = true;
    for (size_t i = 0; i < entries.size(); ++i) {
        QString name = formatter.string(entries[i].value);
        if (name.isEmpty())
            name = QStringLiteral("0");
        canonical = canonical && OLResults::isPlainlyCanonical(name);
        // The displayed name is judged, not the double behind it, so a value that the formatter
        // rounds to the correct value counts as correct.
        correct[i] = reader && isCorrectNumber(reader->number(name));
        names[i] = std::move(name);
        // Taken after the move into names, whose strings must then stay untouched until the sort
        // is done.
        sortTexts[i] = names[i].constData();
        order.push_back(OLResults::sortKey(entries[i].count, names[i], qsizetype(i)));
    }
    // Rows that tie in count and name (NaN rows; values that round to one text) are alike
    // in every field, so their order needs no stability.
    std::vector<QString> sortNames;
    // One name that is not plainly canonical is enough to rebuild the keys for all rows, so that
    // the sort compares every name in the same form. The rows still show the original names.
    if (!canonical) {
        sortNames.reserve(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            sortNames.push_back(OLResults::canonicalForm(names[i]));
            sortTexts[i] = sortNames[i].constData();
            order[i] = OLResults::sortKey(entries[i].count, sortNames[i], qsizetype(i));
        }
    }
    // Counts of 3 for "7", 3 for "5" and 4 for "9" come out as "9", "5", "7".
    OLResults::sortKeys(order, sortTexts.data(), false);

    OLResults::RowBlocks rows(results->results(), qsizetype(order.size()));
    for (const OLResults::SortKey &key : order) {
        const size_t i = size_t(key.index);
        OLResult &row = rows.append();
        row.setIsCorrect(correct[i]);
        // Moving the name out is possible only after the sort, which reads the names' characters;
        // each index occurs once, so no name is needed again.
        row.setName(std::move(names[i]));
        row.setCount(entries[i].count);
    }
    return results;
}

// One placeholder row of count 1, judged as if "1" had been answered: correct for a range of 0 to
// 1, not correct for an exact value of 5.
std::shared_ptr<OLResults> OLNumericResponseQuestion::initialResults() const
{
    auto results = std::make_shared<OLResults>();
    results->setInitial(true);
    results->setResponseCount(1);
    results->results().append(std::make_shared<OLResult>(OLLocalizedString("Response", "initial numeric response chart data"), 1,
                                                         isResponseCorrect(QStringLiteral("1"))));
    return results;
}

OLXMLNodePtr OLNumericResponseQuestion::xmlRepresentation() const
{
    OLXMLNodePtr element = baseXMLRepresentation();
    element->setName(kNumericElement);
    const auto *options = numericOptions();
    // Only the values of the active method are written, because the reader takes the presence of
    // these elements as the choice of method. An unscored question writes none of them.
    if (options && options->numericScoringMethod()) {
        const auto add = [&element](const QString &name, double value) {
            element->appendChild(OLXMLNode::element(name, decimalString(value, kNumericResponseValuePrecision)));
        };
        if (*options->numericScoringMethod() == OLNumericScoringMethod::value) {
            add(QStringLiteral("acceptablevalue"), options->correctValue());
        } else {
            add(QStringLiteral("minvalue"), options->minValue());
            add(QStringLiteral("maxvalue"), options->maxValue());
        }
    }
    addUnknownElements(element);
    return element;
}

// This class has no fields of its own to copy: its values sit in the options, which
// OLQuestion::copyFields copies.
std::shared_ptr<OLXMLObject> OLNumericResponseQuestion::makeEmpty() const
{
    return std::make_shared<OLNumericResponseQuestion>();
}
