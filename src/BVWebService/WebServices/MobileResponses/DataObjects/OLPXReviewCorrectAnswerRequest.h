#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHotSpotCorrectAnswerRectangle.h"
#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class OLQuestion;

// The correct answer to show on participants' devices; only the members of the
// question's kind are present.
struct OLPXReviewCorrectAnswerRequest {
    QString sessionId;
    std::optional<QStringList> correctAnswerList;
    std::optional<QString> rangeMin;
    std::optional<QString> rangeMax;
    std::optional<QList<OLPXHotSpotCorrectAnswerRectanglePtr>> correctAnswerRectangles;

    // The request for a polled question, or nothing when it has no correct answer to
    // show: the letters of the correct answers of a multiple-choice question with its
    // indicators on; the keywords of a short answer; the value, or the range bounds as
    // texts in the user's notation, of a scored numeric question; the correct rectangles
    // of a hot spot that lie at least partly on the image.
    static std::optional<OLPXReviewCorrectAnswerRequest> fromQuestion(const QString &sessionId, const OLQuestion &question);

    // "id" is required, the rest may be missing or null.
    static std::optional<OLPXReviewCorrectAnswerRequest> fromJson(const OLJsonValue &json);
    // "id" and the members that are present.
    OLJsonValue toJson() const;
};
