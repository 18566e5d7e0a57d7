#pragma once

#include "BVPowerPoint/PowerPoint/OLPowerPointVersionWrapper.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// The PowerPoint installations found on this machine, and the choice among them.
class OLPowerPointVersionsContainer {
public:
    // The configuration value listing the PowerPoint bundle folders to probe, in
    // order (a list, or one text with the paths separated by ":"; a leading "~" is
    // expanded).
    static inline const QString kPowerPointBundlePathsKey = QStringLiteral("powerPointBundlePaths");
    static QStringList defaultPowerPointBundlePaths();
    // The configured probe list, with relative and empty entries dropped.
    static QStringList powerPointBundlePaths();

    // Discovery: the installation named by the preferred-path setting when something
    // is there, then every probed bundle named "Microsoft PowerPoint" (any case) that
    // exists, skipping the preferred path itself.
    OLPowerPointVersionsContainer();

    const std::vector<std::shared_ptr<OLPowerPointVersionWrapper>> &versions() const { return m_versions; }
    void setVersions(std::vector<std::shared_ptr<OLPowerPointVersionWrapper>> versions) { m_versions = std::move(versions); }

    // The preferred installation whatever its version; else the first PowerPoint 2016
    // or later whose bundle still exists; else null.
    std::shared_ptr<OLPowerPointVersionWrapper> launchPowerPointVersion() const;

private:
    std::vector<std::shared_ptr<OLPowerPointVersionWrapper>> m_versions;
};
