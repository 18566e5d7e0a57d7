/*
 * Turns a model question into the correct answer to display, and carries that record to and from
 * JSON. fromQuestion() tests the concrete class of the question; each branch fills just the
 * members of its kind, or gives nothing when there is no answer to show. Members left unset are
 * then omitted by toJson(), and fromJson() reads the same keys back.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXReviewCorrectAnswerRequest.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHotSpotQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXMultipleChoiceQuestion.h"

namespace {
// The single value and both range bounds go through this one formatter and precision, so they are
// written alike.
QString pointsText(double value)
{
    return OLNumberFormatters::sharedFormatter()->stringForPoints(value, kNumericResponseValuePrecision, false);
}
} // namespace

std::optional<OLPXReviewCorrectAnswerRequest> OLPXReviewCorrectAnswerRequest::fromQuestion(const QString &sessionId,
                                                                                           const OLQuestion &question)
{
    OLPXReviewCorrectAnswerRequest request;
    request.sessionId = sessionId;

    if (const auto *multipleChoice = dynamic_cast<const OLMultipleChoiceQuestion *>(&question)) {
        // With the indicators off, the correct flags of the answers are not consulted at all.
        if (!multipleChoice->correctAnswerIndicators())
            return std::nullopt;
        // The letters are taken from the service form of the question, so they are the display
        // values which that form gives its answers.
        const OLPXMultipleChoiceQuestion form(question);
        QStringList letters;
        for (const auto &answer : form.answers()) {
            // A null answer or an absent flag counts as not correct: flags of true, absent and
            // true on A, B and C give the list A, C.
            if (answer && answer->correctAnswer().value_or(false))
                letters.append(answer->displayValue());
        }
        // An empty list would still count as a present member, so a question without a correct
        // answer must end here to give no request.
        if (letters.isEmpty())
            return std::nullopt;
        request.correctAnswerList = letters;
        return request;
    }

    if (const auto *shortAnswer = dynamic_cast<const OLShortAnswerQuestion *>(&question)) {
        const QStringList keywords = shortAnswer->keywords();
        if (keywords.isEmpty())
            return std::nullopt;
        request.correctAnswerList = keywords;
        return request;
    }

    if (const auto *numeric = dynamic_cast<const OLNumericResponseQuestion *>(&question)) {
        const auto method = numeric->numericScoringMethod();
        // Without positive points, or without a scoring method, no value is shown even if the
        // question holds one.
        if (!(numeric->options()->correctPoints() > 0) || !method)
            return std::nullopt;
        // A value travels as a list of one text and leaves the bounds unset; a range sets both
        // bounds and leaves the list unset.
        switch (*method) {
        case OLNumericScoringMethod::value:
            request.correctAnswerList = QStringList{pointsText(numeric->correctValue())};
            break;
        case OLNumericScoringMethod::range:
            request.rangeMin = pointsText(numeric->minValue());
            request.rangeMax = pointsText(numeric->maxValue());
            break;
        }
        return request;
    }

    if (const auto *hotSpot = dynamic_cast<const OLHotSpotQuestion *>(&question)) {
        request.correctAnswerRectangles = OLPXHotSpotQuestion::pulsaroCorrectAnswerRectangles(*hotSpot);
        if (!request.correctAnswerRectangles)
            return std::nullopt;
        return request;
    }

    // A question of any other class has no correct answer to show.
    return std::nullopt;
}

std::optional<OLPXReviewCorrectAnswerRequest> OLPXReviewCorrectAnswerRequest::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    OLPXReviewCorrectAnswerRequest request;
    request.sessionId = decoder.requiredString(QStringLiteral("id"));
    request.correctAnswerList = decoder.absentable<QStringList>(QStringLiteral("correctAnswerList"));
    request.rangeMin = decoder.absentableString(QStringLiteral("rangeMin"));
    request.rangeMax = decoder.absentableString(QStringLiteral("rangeMax"));
    request.correctAnswerRectangles =
        decoder.absentable<QList<OLPXHotSpotCorrectAnswerRectanglePtr>>(QStringLiteral("correctAnswerRectangles"));
    // Failures gather in the decoder, so one check after the last read covers every member and no
    // partly read request gets out.
    if (decoder.failed())
        return std::nullopt;
    return request;
}

OLJsonValue OLPXReviewCorrectAnswerRequest::toJson() const
{
    OLJsonObjectEncoder encoder;
    encoder.add(QStringLiteral("id"), sessionId);
    encoder.addIfPresent(QStringLiteral("correctAnswerList"), correctAnswerList);
    encoder.addIfPresent(QStringLiteral("rangeMin"), rangeMin);
    encoder.addIfPresent(QStringLiteral("rangeMax"), rangeMax);
    encoder.addIfPresent(QStringLiteral("correctAnswerRectangles"), correctAnswerRectangles);
    return encoder.value();
}
