#pragma once

#include <QString>

// The web application's folders: "Osterlin/Brevano web" in the user's application
// support folder and the three folders inside it. Computed at each read.
class OLPaths {
public:
    OLPaths() = delete;

    static QString appApplicationSupportDirectory();
    static QString zephylChartDirectory();
    static QString zephylHotspotImageDirectory();
    static QString analyticsDirectory();
};
