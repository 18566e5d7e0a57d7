#pragma once

#include <QString>

#include <optional>

// Question and slide features of presentations made with the desktop product that the
// add-in application cannot poll, in their declared order.
enum class OLUnsupportedFeature {
    readOnlySlide,
    responseCounter,
    answerPrompt,
    statistics,
    countdownSound,
    offsetChart,
    firstResponseOnly,
    incorrectPointValue,
    negativePointValue,
    correctPointValue,
    responseGrid,
    speedScoring,
    multipleResponseLimit,
    bulletStyle,
    demographicQuestion,
    teamQuestion,
    pictureSlide,
};

enum class OLUnsupportedFeatureImportance { low, high };

// The slide-type numbers of the desktop product. A slide carries either the number or
// the tag name.
enum class OLBVSlideType {
    none = -1,
    multiChoiceSlide = 101,
    shortAnswerSlide = 102,
    numericSlide = 103,
    essaySlide = 104,
    m2mSlide = 105,
    trueFalse = 106,
    wagerSlide = 301,
    rankingDataSlide = 302,
    rankingChartSlide = 303,
    groupAssignmentSlide = 401,
    demographicComparisonSlide = 1002,
    comparativeLinkSlide = 1003,
    wordCloudSlide = 1050,
    teamLeaderboardSlide = 1101,
    participantLeaderboardSlide = 1102,
    teamMVPSlide = 1103,
    fastestResponderSlide = 1104,
    racingSlide = 1105,
    racingSlide2 = 1201,
    rfChannelSlide = 2001,
    pulsaroSlide = 2002,
};

int toRawValue(OLBVSlideType type);
// Nothing for a number that names no case.
std::optional<OLBVSlideType> fromRawValueOLBVSlideType(qint64 raw);

// What a finding says to the presenter: the English message (the localisation key),
// its translator comment and its importance.
struct OLUnsupportedFeatureMessage {
    const char *message;
    const char *comment;
    OLUnsupportedFeatureImportance importance;

    // The message in the user's language (the English text when there is no translation).
    QString localizedMessage() const;
};

OLUnsupportedFeatureMessage unsupportedFeatureMessage(OLUnsupportedFeature feature);
OLUnsupportedFeatureMessage unsupportedSlideTypeMessage(OLBVSlideType type);

// A slide-type tag: a whole decimal number (optional sign) names the case of that number,
// otherwise the exact tag name names its case; anything else is none.
OLBVSlideType slideTypeForTagValue(const QString &tag);
