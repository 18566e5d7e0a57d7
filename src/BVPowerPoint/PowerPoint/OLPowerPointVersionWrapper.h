#pragma once

#include "BVPowerPoint/PowerPoint/OLPowerPointVersion.h"

#include <QString>

// One PowerPoint installation, read once from its application bundle. Written only
// while discovery runs; afterwards it is read from any thread.
class OLPowerPointVersionWrapper {
public:
    // The version text given to a path that is not an application bundle.
    static inline const QString kNonPackageVersionString = QStringLiteral("11.5.0");

    // Reads the bundle's Contents/Info.plist; an empty path reads nothing. A bundle
    // whose property list is missing, unreadable or hostile (too large, not a plain
    // file, nested too deep) leaves both texts empty.
    explicit OLPowerPointVersionWrapper(const QString &applicationPath);

    QString applicationPath() const { return m_applicationPath; }
    void setApplicationPath(const QString &path) { m_applicationPath = path; }
    QString versionString() const { return m_versionString; }
    void setVersionString(const QString &text) { m_versionString = text; }
    QString bundleIdentifier() const { return m_bundleIdentifier; }
    void setBundleIdentifier(const QString &identifier) { m_bundleIdentifier = identifier; }
    bool preferredVersion() const { return m_preferredVersion; }
    void setPreferredVersion(bool preferred) { m_preferredVersion = preferred; }
    OLPowerPointVersion version() const { return m_version; }
    void setVersion(OLPowerPointVersion version) { m_version = version; }

    // A folder that is an application bundle: named "*.app" or holding Contents/Info.plist.
    static bool isFilePackage(const QString &path);

private:
    QString m_applicationPath;
    QString m_versionString;
    QString m_bundleIdentifier;
    bool m_preferredVersion = false;
    OLPowerPointVersion m_version = OLPowerPointVersion::notFound;
};
