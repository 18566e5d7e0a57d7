#pragma once

#include "DataObjects/Polling/OLResultSlideData.h"

#include <QList>
#include <QStringList>

// The presentation's result slides and the GUIDs of all its slides (message 14).
struct OLPowerPointResultSlideMessage {
    QList<OLResultSlideData> resultSlideData; // in the add-in's order
    QStringList allSlideGuids; // 32 hexadecimal digits each, as the add-in sent them

    bool operator==(const OLPowerPointResultSlideMessage &) const = default;
};
