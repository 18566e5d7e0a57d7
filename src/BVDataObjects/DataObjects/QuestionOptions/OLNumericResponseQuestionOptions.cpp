/*
 * Extends the base question options with a scoring method and three numbers for numeric answers.
 * Decoding runs the base step first, then replaces each field here with either the JSON value or a
 * fixed fallback. Copying relies on makeEmpty and copyFields, which the base class calls in that
 * order.
 */
#include "BVDataObjects/DataObjects/QuestionOptions/OLNumericResponseQuestionOptions.h"

#include "BVDataObjects/Utilities/OLJsonCoding.h"

OLNumericResponseQuestionOptions::OLNumericResponseQuestionOptions() = default;

OLNumericResponseQuestionOptions::~OLNumericResponseQuestionOptions() = default;

std::shared_ptr<OLNumericResponseQuestionOptions> OLNumericResponseQuestionOptions::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return nullptr;
    auto options = std::make_shared<OLNumericResponseQuestionOptions>();
    if (!options->decodeFields(*object))
        return nullptr;
    return options;
}

// Returns false at the first member that cannot be read, possibly with earlier fields already
// changed; fromJson then discards the object.
bool OLNumericResponseQuestionOptions::decodeFields(const OLJsonObject &object)
{
    if (!OLQuestionOptions::decodeFields(object))
        return false;
    std::optional<QString> method;
    if (!OLJsonCoding::decodeIfPresent(object, QStringLiteral("numericScoringMethod"), method))
        return false;
    // Clearing first makes a missing method mean "not scored", even if the object held one before.
    m_numericScoringMethod.reset();
    if (method) {
        // Unlike the result and chart settings of the base class, an unrecognised text is an error
        // here and not ignored.
        m_numericScoringMethod = fromRawValue<OLNumericScoringMethod>(*method);
        if (!m_numericScoringMethod)
            return false;
    }
    // Reads one optional number into a field, using the given fallback when the key is absent.
    const auto readNumber = [&object](const QString &key, double absent, double &field) {
        std::optional<double> value;
        if (!OLJsonCoding::decodeIfPresent(object, key, value))
            return false;
        field = value.value_or(absent);
        return true;
    };
    // The fallbacks repeat the initial values in the header and must change with them. With only
    // "maxValue" given as 5, the fields become 0, 0 and 5.
    return readNumber(QStringLiteral("correctValue"), 0, m_correctValue) && readNumber(QStringLiteral("minValue"), 0, m_minValue)
           && readNumber(QStringLiteral("maxValue"), 1, m_maxValue);
}

std::shared_ptr<OLQuestionOptions> OLNumericResponseQuestionOptions::makeEmpty() const
{
    return std::make_shared<OLNumericResponseQuestionOptions>();
}

void OLNumericResponseQuestionOptions::copyFields(OLQuestionOptions &target) const
{
    OLQuestionOptions::copyFields(target);
    // The base declares the parameter type, so the target must really be of this class, as it is
    // when copy() calls.
    auto &copy = static_cast<OLNumericResponseQuestionOptions &>(target);
    copy.m_numericScoringMethod = m_numericScoringMethod;
    copy.m_correctValue = m_correctValue;
    copy.m_minValue = m_minValue;
    copy.m_maxValue = m_maxValue;
}
