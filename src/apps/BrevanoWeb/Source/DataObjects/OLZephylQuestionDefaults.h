#pragma once

#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaultsProtocol.h"

// The defaults of every new question in the web application. Keeps nothing: the
// setting-based values are read from the software settings at each access.
class OLZephylQuestionDefaults : public OLQuestionDefaultsProtocol {
public:
    bool showResultsValue() const override;
    OLShowResultsType showResults() const override;
    bool showCountdownTimer() const override { return false; }
    qint64 countdownTime() const override;
    OLChartValueFormatType chartValueFormat() const override;
    bool showCorrectAnswerIndicators() const override { return false; }
    bool useBulletsOnChart() const override { return true; }
    OLChartColorType chartColorType() const override { return OLChartColorType::defined; }
    QList<QColor> definedColors() const override;
    QList<QColor> definedWordCloudColors() const override;
    QColor definedLabelColor() const override { return QColor::fromRgbF(0, 0, 0, 1); }
    bool forceDefinedColors() const override { return true; }
};
