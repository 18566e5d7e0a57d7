#pragma once

#include "BVDataObjects/Logger/OLLogLevel.h"

#include <QString>

// Receives every logged message as a breadcrumb.
class OLCrashReporterProtocol {
public:
    virtual ~OLCrashReporterProtocol() = default;
    virtual void addBreadcrumb(const QString &component, const QString &message, OLLogLevel level) = 0;
};
