#pragma once

#include "BVDataObjects/Logger/OLCrashReporterProtocol.h"
#include "BVDataObjects/Logger/OLLogLevel.h"

#include <QString>

#include <memory>

class OLLoggerProtocol {
public:
    virtual ~OLLoggerProtocol() = default;

    virtual void initializeLogger(const QString &path, const QString &logFileName, const QString &oldLogFileName,
                                  std::shared_ptr<OLCrashReporterProtocol> crashReporter) = 0;
    virtual void logMessage(const QString &message, const QString &component, OLLogLevel level) = 0;
    virtual void logMessage(const QString &message, const QString &component, OLLogLevel level, bool writeToFile) = 0;
};
