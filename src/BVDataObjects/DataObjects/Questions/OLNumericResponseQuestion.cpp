#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"

#include "BVDataObjects/DataObjects/OLPlainNumber.h"
#include "BVDataObjects/DataObjects/Responses/OLResponseTableScan.h"
#include "BVDataObjects/Extensions/OLNumber.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"
#include "platform/OLLocalizedString.h"

#include <QHash>

#include <cmath>

namespace {

const QString kNumericElement = QStringLiteral("numeric");

} // namespace

OLNumericResponseQuestion::OLNumericResponseQuestion()
{
    setUpKind(true);
}

OLNumericResponseQuestion::OLNumericResponseQuestion(const OLXMLNodePtr &node) : OLQuestion(node)
{
    setUpKind(false);
    if (!node || !node->isElement() || !node->nameIs(kNumericElement) || !node->hasChildNodes())
        return;
    auto *options = numericOptions();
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
            if (const auto value = decimalValue(child->text(), kNumericResponseValuePrecision))
                options->setCorrectValue(*value);
        } else if (!setBaseProperties(child)) {
            storeUnknownElement(child, kNumericElement);
        }
    }
    if (rangeSeen)
        options->setNumericScoringMethod(OLNumericScoringMethod::range);
    else if (valueSeen)
        options->setNumericScoringMethod(OLNumericScoringMethod::value);
}

OLNumericResponseQuestion::OLNumericResponseQuestion(DecodingTag tag) : OLQuestion(tag)
{
}

OLNumericResponseQuestion::~OLNumericResponseQuestion() = default;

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
    const std::optional<double> number = OLNumber::numberFromNumericResponseString(response);
    if (!number)
        return false;
    if (*options->numericScoringMethod() == OLNumericScoringMethod::value)
        return *number == options->correctValue();
    return options->minValue() <= *number && *number <= options->maxValue();
}

qint64 OLNumericResponseQuestion::correctCount() const
{
    if (!hasCorrectAnswers())
        return 0;
    qint64 count = 0;
    for (const auto &response : responses()) {
        if (response && isResponseCorrect(response->response()))
            ++count;
    }
    return count;
}

bool OLNumericResponseQuestion::hasCorrectAnswers() const
{
    return numericScoringMethod().has_value();
}

bool OLNumericResponseQuestion::allowsChartFormatToggle() const
{
    return true;
}

OLSlideType OLNumericResponseQuestion::slideType() const
{
    return OLSlideType::numericResponse;
}

qint64 OLNumericResponseQuestion::maxResultsPerPage() const
{
    return 6;
}

std::shared_ptr<OLResults> OLNumericResponseQuestion::results() const
{
    auto results = std::make_shared<OLResults>();
    const auto &table = responses();
    results->setResponseCount(table.isEmpty() ? 1 : table.size());

    // Values compare as numbers: 0 and -0 are one value, and every NaN is a row of its own.
    struct Group {
        double value;
        qint64 count;
    };
    QList<Group> groups;
    QHash<double, qsizetype> index;
    const std::vector<const OLResponse *> stored = OLResponseTableScan::responses(table);
    const OLResponse *const *list = stored.data();
    const qsizetype n = qsizetype(stored.size());
    constexpr qsizetype ahead = OLResponseTableScan::kPrefetchDistance;
    for (qsizetype i = 0; i < n; ++i) {
        // The object a full distance ahead, its text half as far (by then the object is in).
        if (i + ahead < n)
            __builtin_prefetch(list[i + ahead]);
        if (i + ahead / 2 < n)
            __builtin_prefetch(list[i + ahead / 2]->response().constData());
        const double value = OLPlainNumber::parse(list[i]->response()).value_or(0.0) + 0.0;
        if (std::isnan(value)) {
            groups.append({value, 1});
            continue;
        }
        const auto it = index.constFind(value);
        if (it != index.constEnd()) {
            ++groups[it.value()].count;
        } else {
            index.insert(value, groups.size());
            groups.append({value, 1});
        }
    }

    const std::shared_ptr<OLNumberFormatters> formatter = OLNumberFormatters::sharedFormatter();
    QList<std::shared_ptr<OLResult>> &rows = results->results();
    rows.reserve(groups.size());
    for (const Group &group : groups) {
        QString name = formatter->stringForPoints(group.value, kNumericResponseValuePrecision, false);
        if (name.isEmpty())
            name = QStringLiteral("0");
        const bool correct = isResponseCorrect(name);
        rows.append(std::make_shared<OLResult>(name, group.count, correct));
    }
    results->sort();
    return results;
}

std::shared_ptr<OLResults> OLNumericResponseQuestion::initialResults() const
{
    auto results = std::make_shared<OLResults>();
    results->setInitial(true);
    results->setResponseCount(1);
    results->results().append(std::make_shared<OLResult>(
        OLLocalizedString("Response", "initial numeric response chart data"), 1, isResponseCorrect(QStringLiteral("1"))));
    return results;
}

OLXMLNodePtr OLNumericResponseQuestion::xmlRepresentation() const
{
    OLXMLNodePtr element = baseXMLRepresentation();
    element->setName(kNumericElement);
    const auto *options = numericOptions();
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

std::shared_ptr<OLXMLObject> OLNumericResponseQuestion::makeEmpty() const
{
    return std::make_shared<OLNumericResponseQuestion>();
}
