/*
 * Keeps the state that all question kinds share and moves it between XML, JSON and copies.
 * Construction starts with setUpDefaults, which makes the identifiers, options and chart colors
 * that later code uses without null checks. For XML, a kind's reader offers each child to
 * setBaseProperties and keeps what is refused, and baseXMLRepresentation writes the same element
 * names back. JSON carries only id, type and text. Responses go into one table through the virtual
 * addResponse, while the scoring and result methods give neutral answers for kinds to override.
 */
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"

#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"
#include "BVDataObjects/Extensions/OLString.h"

namespace {

// The children that setBaseProperties takes. A new one needs a value here, a row in the table of
// baseChild and a case in the switch.
enum class BaseChild {
    readOnly,
    guid,
    repollGuid,
    sourceId,
    questionText,
    responseGrid,
    anonymous,
    showResults,
    firstResponseOnly,
    speedScoring,
    countdownTimer,
    countdownTime,
    correctValue,
    incorrectValue,
    correctAnswerIndicator,
};

// Matches whole names without regard to case: "GUID" finds guid, while "repollguid" does not. An
// unknown name gives no value, which makes setBaseProperties refuse the element.
std::optional<BaseChild> baseChild(const QString &name)
{
    static const std::pair<QLatin1StringView, BaseChild> names[] = {
        {QLatin1StringView("readonly"), BaseChild::readOnly},
        {QLatin1StringView("guid"), BaseChild::guid},
        {QLatin1StringView("repollguid"), BaseChild::repollGuid},
        {QLatin1StringView("sourceid"), BaseChild::sourceId},
        {QLatin1StringView("questiontext"), BaseChild::questionText},
        {QLatin1StringView("responsegrid"), BaseChild::responseGrid},
        {QLatin1StringView("anonymous"), BaseChild::anonymous},
        {QLatin1StringView("showresults"), BaseChild::showResults},
        {QLatin1StringView("firstresponseonly"), BaseChild::firstResponseOnly},
        {QLatin1StringView("speedscoring"), BaseChild::speedScoring},
        {QLatin1StringView("countdowntimer"), BaseChild::countdownTimer},
        {QLatin1StringView("countdowntime"), BaseChild::countdownTime},
        {QLatin1StringView("correctvalue"), BaseChild::correctValue},
        {QLatin1StringView("incorrectvalue"), BaseChild::incorrectValue},
        {QLatin1StringView("correctanswerindicator"), BaseChild::correctAnswerIndicator},
    };
    for (const auto &[childName, child] : names) {
        // The size test rejects most names before the costlier comparison.
        if (name.size() == childName.size() && name.compare(childName, Qt::CaseInsensitive) == 0)
            return child;
    }
    return std::nullopt;
}

// A false flag is written as no element at all, so a reader has to start from false; the XML
// constructor does this for the countdown.
void appendFlag(const OLXMLNodePtr &element, const QString &name, bool value)
{
    if (value)
        element->appendChild(OLXMLNode::element(name, kXMLTrueValue));
}

} // namespace

OLQuestion::OLQuestion()
{
    setUpDefaults();
    // The tag follows the chart format of the default options, so it can be set only once
    // setUpDefaults has made them.
    m_numberFormatTag = m_options->chartValueFormat() == OLChartValueFormatType::percent ? OLNumberFormatTag::zeroDecimal
                                                                                         : OLNumberFormatTag::count;
}

OLQuestion::OLQuestion(const OLXMLNodePtr &node) : OLXMLObject(node)
{
    setUpDefaults();
    m_numberFormatTag = m_options->chartValueFormat() == OLChartValueFormatType::percent ? OLNumberFormatTag::zeroDecimal
                                                                                         : OLNumberFormatTag::count;
    // A question read from XML has a countdown only when its element says so.
    m_options->setHasCountdownTimer(false);
}

// Leaves the number format tag at its initial value; the other constructors derive it from the
// options.
OLQuestion::OLQuestion(DecodingTag) { setUpDefaults(); }

OLQuestion::~OLQuestion() = default;

// Makes three separate identifiers, the guid with hyphens and the other two without. After this
// call m_options and m_chartColors are not null, and their setters keep it so.
void OLQuestion::setUpDefaults()
{
    m_guid = OLString::stringWithNewUUID();
    m_repollGuid = OLString::stringWithNewUnhyphenatedUUID();
    m_sourceId = OLString::stringWithNewUnhyphenatedUUID();
    m_options = std::make_shared<OLQuestionOptions>();
    m_showResultsValue = OLQuestionDefaults::sharedDefaults()->showResultsValue();
    m_chartColors = std::make_shared<OLChartColors>();
}

std::shared_ptr<OLQuestion> OLQuestion::fromJson(const OLJsonValue &json)
{
    auto question = std::make_shared<OLQuestion>(DecodingTag{});
    if (!question->decodeBaseFields(json))
        return nullptr;
    return question;
}

// Strict for id and text, lenient for type: {"id": 5} fails, whereas {"type": 5} gives an unknown
// type. A missing or null id keeps the generated guid. On failure the question may be partly
// changed, so fromJson discards it.
bool OLQuestion::decodeBaseFields(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return false;
    if (const OLJsonValue *id = object->value(QStringLiteral("id")); id && !id->isNull()) {
        const std::optional<QString> guid = id->stringValue();
        if (!guid)
            return false;
        m_guid = *guid;
    }
    // Reset first, so that a missing or unrecognized type replaces whatever the constructor set.
    m_type = OLQuestionType::unknown;
    if (const OLJsonValue *type = object->value(QStringLiteral("type"))) {
        if (const std::optional<QString> raw = type->stringValue())
            m_type = fromRawValue<OLQuestionType>(*raw).value_or(OLQuestionType::unknown);
    }
    m_text.clear();
    if (const OLJsonValue *text = object->value(QStringLiteral("text")); text && !text->isNull()) {
        const std::optional<QString> value = text->stringValue();
        if (!value)
            return false;
        m_text = *value;
    }
    return true;
}

OLJsonValue OLQuestion::toJson() const
{
    OLJsonObject object;
    encodeBaseFields(object);
    return object;
}

// Uses the keys that decodeBaseFields reads. Points, options and responses are not part of this
// form.
void OLQuestion::encodeBaseFields(OLJsonObject &object) const
{
    object.insert(QStringLiteral("id"), m_guid);
    object.insert(QStringLiteral("type"), toRawValue(m_type));
    object.insert(QStringLiteral("text"), m_text);
}

// The cast is unchecked and relies on each makeEmpty override creating a question.
std::shared_ptr<OLQuestion> OLQuestion::copy() const { return std::static_pointer_cast<OLQuestion>(OLXMLObject::copy()); }

std::shared_ptr<OLXMLObject> OLQuestion::makeEmpty() const { return std::make_shared<OLQuestion>(); }

// The target must be an OLQuestion, since the cast does not check. A new member has to be added
// here or copies lose it. The identifiers are copied too, so a copy keeps the guid of its source.
void OLQuestion::copyFields(OLXMLObject &target) const
{
    OLXMLObject::copyFields(target);
    auto &copy = static_cast<OLQuestion &>(target);
    copy.m_guid = m_guid;
    copy.m_type = m_type;
    copy.m_text = m_text;
    copy.m_html = m_html;
    copy.m_chartType = m_chartType;
    copy.m_liveResultsInterval = m_liveResultsInterval;
    copy.m_repollGuid = m_repollGuid;
    copy.m_sourceId = m_sourceId;
    copy.m_responseGrid = m_responseGrid;
    copy.m_correctPointValue = m_correctPointValue;
    copy.m_numberFormatTag = m_numberFormatTag;
    copy.m_showResultsValue = m_showResultsValue;
    copy.m_hasCorrectAnswerIndicator = m_hasCorrectAnswerIndicator;
    copy.m_anonymous = m_anonymous;
    copy.m_readOnly = m_readOnly;
    copy.m_firstResponseOnly = m_firstResponseOnly;
    copy.m_incorrectPoints = m_incorrectPoints;
    copy.m_speedScoring = m_speedScoring;

    // Options and colors are copied as objects of their own, so changing them on the copy leaves
    // this question alone.
    copy.m_options = m_options->copy();
    // The table holds values, so the copy shares nothing that can change.
    copy.m_responses = m_responses;
    copy.m_chartColors = m_chartColors->copy();
    // Unlike the options and colors, these two may be null, and null is carried over.
    copy.m_horizontalChartData = m_horizontalChartData ? m_horizontalChartData->copy() : nullptr;
    copy.m_answerShapePosition = m_answerShapePosition ? m_answerShapePosition->copy() : nullptr;
}

// The object is shared with the caller, not copied. Null is replaced by default options, because
// other methods dereference m_options unchecked.
void OLQuestion::setOptions(const std::shared_ptr<OLQuestionOptions> &options)
{
    m_options = options ? options : std::make_shared<OLQuestionOptions>();
}

void OLQuestion::setChartColors(const std::shared_ptr<OLChartColors> &colors)
{
    m_chartColors = colors ? colors : std::make_shared<OLChartColors>();
}

// Forgets the exact value read from XML; otherwise baseXMLRepresentation would go on writing it
// instead of the new points.
void OLQuestion::setCorrectPoints(double points)
{
    m_options->setCorrectPoints(points);
    m_correctPointValue.reset();
}

bool OLQuestion::hasCorrectAnswers() const { return false; }

// Uses the virtual hasCorrectAnswers, so a kind that has correct answers includes points without
// overriding this, unless the question is anonymous.
bool OLQuestion::includePoints() const { return !m_anonymous && hasCorrectAnswers(); }

bool OLQuestion::allowsChartFormatToggle() const { return false; }

OLSlideType OLQuestion::slideType() const { return OLSlideType::unknown; }

qint64 OLQuestion::maxResultsPerPage() const { return 10; }

// True means that the name is known, even when the value does not read: the old value then stays
// and the caller does not keep the element as unknown. Several cases write into the current
// options, so a kind must install its own options before offering children.
bool OLQuestion::setBaseProperties(const OLXMLNodePtr &element)
{
    if (!element || !element->isElement() || !element->hasName())
        return false;
    const std::optional<BaseChild> child = baseChild(element->name());
    if (!child)
        return false;
    const QString text = element->text();
    switch (*child) {
    case BaseChild::correctValue: {
        const std::optional<double> exact = decimalValue(text, kExactPointsPrecision);
        const std::optional<double> rounded = decimalValue(text, kCorrectPointsPrecision);
        if (!exact || !rounded)
            break;
        // Scoring uses the rounded, non-negative value; the exact one is kept so that it
        // is written back as read.
        if (*exact != *rounded || *exact < 0)
            m_correctPointValue = *exact;
        m_options->setCorrectPoints(*rounded >= 0 ? *rounded : 0.0);
        break;
    }
    case BaseChild::incorrectValue:
        if (const std::optional<double> value = decimalValue(text, kExactPointsPrecision))
            m_incorrectPoints = *value;
        break;
    case BaseChild::guid:
        // Held with hyphens whatever form was read; baseXMLRepresentation removes them again. The
        // other two identifiers stay as read.
        m_guid = OLString::hyphenatedUUIDRepresentation(text);
        break;
    case BaseChild::repollGuid:
        m_repollGuid = text;
        break;
    case BaseChild::sourceId:
        m_sourceId = text;
        break;
    case BaseChild::questionText:
        m_text = text;
        break;
    case BaseChild::correctAnswerIndicator:
        m_hasCorrectAnswerIndicator = boolValue(text);
        break;
    case BaseChild::anonymous:
        m_anonymous = boolValue(text);
        break;
    case BaseChild::readOnly:
        m_readOnly = boolValue(text);
        break;
    case BaseChild::firstResponseOnly:
        m_firstResponseOnly = boolValue(text);
        break;
    case BaseChild::speedScoring:
        m_speedScoring = boolValue(text);
        break;
    case BaseChild::showResults:
        // The element knows only two states, so true becomes afterPolling. The flag is stored as
        // well because it is what baseXMLRepresentation writes.
        m_showResultsValue = boolValue(text);
        m_options->setShowResults(m_showResultsValue ? OLShowResultsType::afterPolling : OLShowResultsType::hide);
        break;
    case BaseChild::responseGrid:
        if (const std::optional<qint64> value = integerValue(text))
            m_responseGrid = *value;
        break;
    case BaseChild::countdownTimer:
        m_options->setHasCountdownTimer(boolValue(text));
        break;
    case BaseChild::countdownTime:
        if (const std::optional<qint64> value = integerValue(text))
            m_options->setCountdownTime(*value);
        break;
    }
    return true;
}

void OLQuestion::addResponse(const QString &deviceId, const QString &response) { addTextResponse(deviceId, response); }

// Wraps the text and calls the virtual overload, so a kind that overrides addResponse(response)
// also handles text responses. A kind that overrides this method can do without the response
// object.
void OLQuestion::addTextResponse(const QString &deviceId, const QString &response)
{
    addResponse(std::make_shared<OLResponse>(deviceId, response));
}

void OLQuestion::addResponse(const std::shared_ptr<OLResponse> &response) { m_responses.insert(response); }

void OLQuestion::clearResponse(const QString &deviceId) { m_responses.remove(deviceId); }

std::shared_ptr<OLResults> OLQuestion::initialResults() const
{
    auto results = std::make_shared<OLResults>();
    results->setInitial(true);
    return results;
}

// The base question has no tally of its own, so stored responses do not show up here.
std::shared_ptr<OLResults> OLQuestion::results() const { return std::make_shared<OLResults>(); }

OLXMLNodePtr OLQuestion::baseXMLRepresentation() const
{
    // A general name that kinds replace with setName once the shared children are in place.
    OLXMLNodePtr element = OLXMLNode::element(QStringLiteral("genericquestiontype"));
    appendFlag(element, QStringLiteral("readonly"), m_readOnly);
    element->appendChild(OLXMLNode::element(QStringLiteral("guid"), OLString::unhyphenatedUUIDRepresentation(m_guid)));
    element->appendChild(OLXMLNode::element(QStringLiteral("repollguid"), m_repollGuid));
    element->appendChild(OLXMLNode::element(QStringLiteral("sourceid"), m_sourceId));
    element->appendChild(OLXMLNode::element(QStringLiteral("questiontext"), m_text));
    element->appendChild(OLXMLNode::element(QStringLiteral("responsegrid"), integerString(m_responseGrid)));
    appendFlag(element, QStringLiteral("anonymous"), m_anonymous);
    element->appendChild(OLXMLNode::element(QStringLiteral("showresults"), boolString(m_showResultsValue)));
    appendFlag(element, QStringLiteral("firstresponseonly"), m_firstResponseOnly);
    appendFlag(element, QStringLiteral("speedscoring"), m_speedScoring);
    appendFlag(element, QStringLiteral("countdowntimer"), m_options->hasCountdownTimer());
    element->appendChild(OLXMLNode::element(QStringLiteral("countdowntime"), integerString(m_options->countdownTime())));
    // A value kept from reading comes first, so a "-2" that scores as 0 is still written as -2.
    // Without one, the options' points are written at their own precision.
    const QString correctValue = m_correctPointValue ? decimalString(*m_correctPointValue, kExactPointsPrecision)
                                                     : decimalString(m_options->correctPoints(), kCorrectPointsPrecision);
    element->appendChild(OLXMLNode::element(QStringLiteral("correctvalue"), correctValue));
    element->appendChild(
        OLXMLNode::element(QStringLiteral("incorrectvalue"), decimalString(m_incorrectPoints, kExactPointsPrecision)));
    appendFlag(element, QStringLiteral("correctanswerindicator"), m_hasCorrectAnswerIndicator);
    return element;
}
