#pragma once

#include <QString>

// Folders the deliverables must agree on. Each read is computed afresh; nothing is
// cached and nothing is created on disk. Every path is absolute.
class OLGlobalPaths {
public:
    // The configuration value naming PowerPoint's home folder, under which its
    // sandbox folders (Application Scripts, Containers) sit.
    static inline const QString kPowerPointHomeKey = QStringLiteral("powerPointHome");
    static inline const QString kPowerPointHomeDefault = QStringLiteral("~/Library");

    static QString userApplicationSupportDirectory();
    static QString userApplicationScriptsDirectory();
    static QString powerPoint2016AppleScriptDirectory();
    static QString powerPoint2016BrevanoWebAddInDirectory();
    static QString powerPoint2016ChartsDirectory();
    static QString powerPoint2016DataDirectory();
    static QString powerPoint2016HotSpotImagesDirectory();
    static QString powerPoint2016HotSpotImportImagesDirectory();
    static QString softwareUpdatePath();
};
