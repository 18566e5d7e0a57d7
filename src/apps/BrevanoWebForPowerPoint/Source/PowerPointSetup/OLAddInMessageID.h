#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QtGlobal>

// The numbered messages of the PowerPoint add-in. 6, 9 and 10 have no case.
enum class OLAddInMessageID {
    slideInfo = 1,
    slideData = 2,
    refreshFinished = 3,
    themeColors = 4,
    slideShowEnded = 5,
    selectedSlides = 7,
    presentationInfo = 8,
    betaAddInSlideData = 11,
    betaAddInSlideDataFinished = 12,
    demotedSlides = 13,
    resultSlideGUIDs = 14,
    eventsSupported = 15,
    slideShowStarting = 16,
    slideSelectionChanged = 17,
    colorSchemeChanged = 18,
    slideShowSlideChanged = 19,
    presentationOpened = 20,
    endPolling = 21,
    slideHorizontalChartDataUpdated = 22,
    hotSpotQuestionData = 23,
};

qint64 toRawValue(OLAddInMessageID value);

// The IDs listed above; every other number gives nothing.
template <>
std::optional<OLAddInMessageID> fromRawValue<OLAddInMessageID>(qint64 raw);
