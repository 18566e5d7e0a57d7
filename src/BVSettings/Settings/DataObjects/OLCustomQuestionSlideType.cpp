/*
 * Converts the slide type to its stored text and back. Reading compares against the output of
 * toRawValue, so each text is spelled in one place.
 */
#include "BVSettings/Settings/DataObjects/OLCustomQuestionSlideType.h"

QString toRawValue(OLCustomQuestionSlideType value)
{
    switch (value) {
    case OLCustomQuestionSlideType::multipleChoice:
        return QStringLiteral("MULTIPLE_CHOICE");
    case OLCustomQuestionSlideType::shortAnswer:
        return QStringLiteral("SHORT_ANSWER");
    case OLCustomQuestionSlideType::numericResponse:
        return QStringLiteral("NUMERIC_RESPONSE");
    case OLCustomQuestionSlideType::wordCloud:
        return QStringLiteral("WORDCLOUD");
    }
    // Reached only by a value outside the four enumerators.
    return QStringLiteral("MULTIPLE_CHOICE");
}

std::optional<OLCustomQuestionSlideType> fromRawValueCustomQuestionSlideType(const QString &raw)
{
    // A new enumerator must be added to this list as well, or its text will be written but not
    // recognised when read.
    for (auto type : {OLCustomQuestionSlideType::multipleChoice, OLCustomQuestionSlideType::shortAnswer,
                      OLCustomQuestionSlideType::numericResponse, OLCustomQuestionSlideType::wordCloud}) {
        if (toRawValue(type) == raw)
            return type;
    }
    return std::nullopt;
}
