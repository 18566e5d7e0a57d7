#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXCorrectValue.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHotSpotCorrectAnswerRectangle.h"
#include "BVWebService/WebServices/OLJsonRecord.h"
#include "BVWebService/WebServices/OLResultsAnswer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One question of a results session, with the correct answers of every kind. Only
// "text" is required; an absent field is left out when encoding.
struct OLResultsQuestion {
    std::optional<QString> questionId;
    QString text;
    std::optional<QString> html;
    std::optional<double> points;
    std::optional<QList<OLResultsAnswer>> answers;
    std::optional<QList<OLPXHotSpotCorrectAnswerRectanglePtr>> correctAnswerRectangles;
    std::optional<OLPXCorrectValue> correctValue;
    std::optional<QStringList> keywords;

    static std::optional<OLResultsQuestion> fromJson(const OLJsonValue &json);
    OLJsonValue toJson() const;
};
