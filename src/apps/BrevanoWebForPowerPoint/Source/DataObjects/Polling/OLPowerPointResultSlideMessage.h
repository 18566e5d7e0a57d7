#pragma once

#include "DataObjects/Polling/OLResultSlideData.h"

#include <QList>
#include <QStringList>

// The presentation's result slides and the GUIDs of all its slides (message 14).
struct OLPowerPointResultSlideMessage {
    QList<OLResultSlideData> resultSlideData; // in the add-in's order
    QStringList allSlideGuids; // 32 hexadecimal digits each, as the add-in sent them

    // Whether a slide of the presentation has this GUID, in any of its forms (hyphenated
    // or not, either case): a live result slide must never be taken for an orphan.
    bool containsSlide(const QString &guid) const
    {
        const auto plain = [](QString text) { return text.remove(QLatin1Char('-')); };
        const QString wanted = plain(guid);
        for (const QString &slide : allSlideGuids)
            if (plain(slide).compare(wanted, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    bool operator==(const OLPowerPointResultSlideMessage &) const = default;
};
