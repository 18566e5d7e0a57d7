#pragma once

#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"

#include <QColor>
#include <QList>

// The source of the starting settings of new questions, options and chart colours. Each
// application installs its own (OLQuestionDefaults::setSharedDefaults) when it has
// finished launching; model objects read it once, when they are constructed.
class OLQuestionDefaultsProtocol {
public:
    virtual ~OLQuestionDefaultsProtocol() = default;

    virtual bool showResultsValue() const = 0;
    virtual OLShowResultsType showResults() const = 0;
    virtual bool showCountdownTimer() const = 0;
    virtual qint64 countdownTime() const = 0;
    virtual OLChartValueFormatType chartValueFormat() const = 0;
    virtual bool showCorrectAnswerIndicators() const = 0;
    virtual bool useBulletsOnChart() const = 0;
    virtual OLChartColorType chartColorType() const = 0;
    virtual QList<QColor> definedColors() const = 0;
    virtual QList<QColor> definedWordCloudColors() const = 0;
    virtual QColor definedLabelColor() const = 0;
    virtual bool forceDefinedColors() const = 0;
};
