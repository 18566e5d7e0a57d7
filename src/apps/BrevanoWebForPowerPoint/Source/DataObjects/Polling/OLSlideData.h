#pragma once

#include "BVCharts/Charts/OLResultsChartTypeTag.h"
#include "BVDataObjects/DataObjects/Charts/OLHorizontalChartData.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"
#include "BVDataObjects/DataObjects/Shapes/OLShapePosition.h"

#include <QString>

#include <memory>

// Everything the add-in stores with one question slide (message 2). A copy shares the
// chart layout and the answer-shape position with the value it was copied from.
struct OLSlideData {
    QString slideType; // raw text of an OLSlideType
    QString guid; // hyphenated, lower case
    QString questionText;
    QString answerText; // one answer per line, line feeds
    QString questionXML;
    QString optionsJson;
    OLResultsChartTypeTag chartType = OLResultsChartTypeTag::vertical;
    OLNumberFormatTag chartNumberFormat = OLNumberFormatTag::count;
    OLLabelFormatTag chartLabelFormat = OLLabelFormatTag::bullets;
    bool liveCharting = false;
    qint64 countdownTime = 0; // seconds, 0: none
    qint64 caiCount = 0; // correct-answer indicators on the slide
    // Slide features that cannot be polled.
    bool pictureSlide = false;
    bool readOnly = false;
    bool hasResponseCounter = false;
    bool hasPrompt = false;
    bool hasStats = false;
    bool hasCountdownSound = false;
    QString chartColorType; // raw text of an OLChartColorType
    QString rgbColors; // the colour-tag form of OLChartColors
    std::shared_ptr<OLHorizontalChartData> horizontalChartData;
    std::shared_ptr<OLShapePosition> answerShapePosition;
};
