#pragma once

#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaultsProtocol.h"

// The defaults of every new question in the add-in application: the user's software
// settings as they stand when the question is made. Keeps no copy of any setting, and
// only ever reads them: nothing a presentation carries reaches the preferences here.
class OLPowerPointQuestionDefaults : public OLQuestionDefaultsProtocol {
public:
    bool showResultsValue() const override;
    OLShowResultsType showResults() const override;
    bool showCountdownTimer() const override;
    qint64 countdownTime() const override;
    OLChartValueFormatType chartValueFormat() const override;
    bool showCorrectAnswerIndicators() const override;
    bool useBulletsOnChart() const override;
    OLChartColorType chartColorType() const override;
    QList<QColor> definedColors() const override;
    QList<QColor> definedWordCloudColors() const override { return definedColors(); }
    QColor definedLabelColor() const override;
    bool forceDefinedColors() const override { return false; }
};
