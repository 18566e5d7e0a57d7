/*
 * Converts one answer's correctness flag to and from a JSON object, giving no option at all when
 * the flag cannot be read.
 */
#include "BVDataObjects/DataObjects/QuestionOptions/OLAnswerOption.h"

std::optional<OLAnswerOption> OLAnswerOption::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return std::nullopt;
    // A missing member fails the decoding; it does not count as false.
    const OLJsonValue *isCorrect = object->value(QStringLiteral("isCorrect"));
    if (!isCorrect)
        return std::nullopt;
    const std::optional<bool> correct = isCorrect->boolValue();
    if (!correct)
        return std::nullopt;
    return OLAnswerOption{*correct};
}

OLJsonValue OLAnswerOption::toJson() const
{
    OLJsonObject object;
    object.insert(QStringLiteral("isCorrect"), isCorrect);
    return object;
}
