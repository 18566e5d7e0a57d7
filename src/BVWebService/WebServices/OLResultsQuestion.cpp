/*
 * Translates a question between JSON and its optional fields, keeping "absent" distinct from
 * "empty" or zero in both directions. Decoding gathers all members before one failure check;
 * encoding skips the fields that hold nothing. A key changed in one method must change in the
 * other.
 */
#include "BVWebService/WebServices/OLResultsQuestion.h"

std::optional<OLResultsQuestion> OLResultsQuestion::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    OLResultsQuestion question;
    question.questionId = decoder.absentableString(QStringLiteral("id"));
    question.text = decoder.requiredString(QStringLiteral("text"));
    question.html = decoder.absentableString(QStringLiteral("html"));
    // Absent points stay nullopt and are not turned into 0, so callers can tell an unscored
    // question from one worth nothing.
    question.points = decoder.absentable<double>(QStringLiteral("points"));
    question.answers = decoder.absentable<QList<OLResultsAnswer>>(QStringLiteral("answers"));
    question.correctAnswerRectangles =
        decoder.absentable<QList<OLPXHotSpotCorrectAnswerRectanglePtr>>(QStringLiteral("correctAnswerRectangles"));
    question.correctValue = decoder.absentable<OLPXCorrectValue>(QStringLiteral("correctValue"));
    question.keywords = decoder.absentable<QStringList>(QStringLiteral("keywords"));
    // Absent members do not get here as failures, but a present one that cannot be decoded rejects
    // the whole question.
    if (decoder.failed())
        return std::nullopt;
    return question;
}

OLJsonValue OLResultsQuestion::toJson() const
{
    OLJsonObjectEncoder encoder;
    encoder.addIfPresent(QStringLiteral("id"), questionId);
    encoder.add(QStringLiteral("text"), text);
    encoder.addIfPresent(QStringLiteral("html"), html);
    encoder.addIfPresent(QStringLiteral("points"), points);
    // An empty list that is present is still written; nullopt alone omits the key.
    encoder.addIfPresent(QStringLiteral("answers"), answers);
    encoder.addIfPresent(QStringLiteral("correctAnswerRectangles"), correctAnswerRectangles);
    encoder.addIfPresent(QStringLiteral("correctValue"), correctValue);
    encoder.addIfPresent(QStringLiteral("keywords"), keywords);
    return encoder.value();
}
