/*
 * Decodes and copies the short-answer settings on top of those of the base class. fromJson()
 * builds an object and hands the JSON to decodeFields(), which runs the base step before its own;
 * an object that fails on the way is dropped. Copying pairs makeEmpty() with copyFields() in the
 * same base-first order.
 */
#include "BVDataObjects/DataObjects/QuestionOptions/OLShortAnswerQuestionOptions.h"

#include "BVDataObjects/Utilities/OLJsonCoding.h"

OLShortAnswerQuestionOptions::OLShortAnswerQuestionOptions() = default;

OLShortAnswerQuestionOptions::~OLShortAnswerQuestionOptions() = default;

std::shared_ptr<OLShortAnswerQuestionOptions> OLShortAnswerQuestionOptions::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return nullptr;
    auto options = std::make_shared<OLShortAnswerQuestionOptions>();
    if (!options->decodeFields(*object))
        return nullptr;
    return options;
}

bool OLShortAnswerQuestionOptions::decodeFields(const OLJsonObject &object)
{
    if (!OLQuestionOptions::decodeFields(object))
        return false;
    std::optional<bool> caseSensitive;
    if (!OLJsonCoding::decodeIfPresent(object, QStringLiteral("caseSensitive"), caseSensitive))
        return false;
    std::optional<QList<QString>> keywords;
    if (!OLJsonCoding::decodeIfPresent(object, QStringLiteral("keywords"), keywords))
        return false;
    // Both values are assigned only after both keys decoded, and an absent key gives false or an
    // empty list.
    m_caseSensitive = caseSensitive.value_or(false);
    m_keywords = keywords.value_or(QStringList());
    return true;
}

std::shared_ptr<OLQuestionOptions> OLShortAnswerQuestionOptions::makeEmpty() const
{
    return std::make_shared<OLShortAnswerQuestionOptions>();
}

void OLShortAnswerQuestionOptions::copyFields(OLQuestionOptions &target) const
{
    OLQuestionOptions::copyFields(target);
    // The cast relies on the target having come from makeEmpty() of this class.
    auto &copy = static_cast<OLShortAnswerQuestionOptions &>(target);
    copy.m_caseSensitive = m_caseSensitive;
    copy.m_keywords = m_keywords;
}
