#pragma once

#include "platform/OLBundle.h"

#include <QString>

#include <memory>

// Version texts of a bundle (by default the main bundle).
namespace OLBundleVersion {

// "CFBundleVersion" when it is text, else "".
QString fullVersion(const std::shared_ptr<OLBundle> &bundle = OLBundle::main());
// The first "."-separated component of fullVersion ("" when fullVersion is "").
QString majorVersion(const std::shared_ptr<OLBundle> &bundle = OLBundle::main());
// The second component, "" when there are fewer than two.
QString minorVersion(const std::shared_ptr<OLBundle> &bundle = OLBundle::main());

QString majorVersion(const QString &fullVersion);
QString minorVersion(const QString &fullVersion);

} // namespace OLBundleVersion
