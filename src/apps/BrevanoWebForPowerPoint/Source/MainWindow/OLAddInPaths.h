#pragma once

#include <QString>

// The add-in application's folders: "Osterlin/Brevano web for PowerPoint" in the user's
// application support folder and its analytics folder. Computed at each read.
class OLAddInPaths {
public:
    OLAddInPaths() = delete;

    static QString applicationDirectory();
    static QString analyticsDirectory();
    static inline const QString kLogFileName = QStringLiteral("ZAVidAdeZi.log");
    static inline const QString kOldLogFileName = QStringLiteral("ZAVidAdeZi_old.log");
};
