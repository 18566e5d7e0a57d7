#pragma once

#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"

#include <QString>

// The slide that the add-in reports (message 1), with the action that asked for it.
struct OLSlideInfo {
    // The parameter of the macro SendCurrentSlideInfo, or "PowerPointEvent" for a slide
    // shown in a running slide show.
    QString action;
    QString slideIndex; // as the add-in writes it
    QString guid; // hyphenated, lower case; "" for a slide without a question
    OLSlideType slideType = OLSlideType::unknown;
    qint64 resultsIndex = 0; // the page of stored results shown

    bool operator==(const OLSlideInfo &) const = default;
};
