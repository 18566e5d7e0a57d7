#pragma once

#include <QString>

// What a slide made by the earlier beta web add-in carries (message 11).
struct OLWebAddInBetaSlideData {
    QString guid; // 32 hexadecimal digits, as the add-in sent it
    QString questionJson;
    QString optionsJson;
    QString questionText;
    QString answerText; // one answer per line, line feeds
    QString pollingType; // as sent
    QString chartType; // as sent

    bool operator==(const OLWebAddInBetaSlideData &) const = default;
};
