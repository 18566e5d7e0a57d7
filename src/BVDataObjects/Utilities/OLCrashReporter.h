#pragma once

#include "BVDataObjects/Account/OLUserAccountProtocol.h"
#include "BVDataObjects/Logger/OLCrashReporterProtocol.h"

#include <memory>

// Sets up the crash-report client of the running application and keeps what it sends
// with a report up to date: tags, the report user and the last log messages as
// breadcrumbs. All state lives in the client's shared instance; before a successful
// start every operation does nothing.
class OLCrashReporter : public OLCrashReporterProtocol {
public:
    // Configuration value holding the application's DSN; empty (the default) turns
    // crash reporting off.
    static inline const QString kCrashReportDsnKey = QStringLiteral("crashReportDsn");
    static inline const QString kOrganizationTag = QStringLiteral("osterlin.org");
    static constexpr int kMaximumBreadcrumbs = 10;

    OLCrashReporter() = default;
    ~OLCrashReporter() override = default;

    static std::shared_ptr<OLCrashReporter> sharedReporter();
    static void setSharedReporter(std::shared_ptr<OLCrashReporter> reporter);

    static QString configuredDsn();
    // "Crash Reports" in the application's folder inside "Osterlin".
    static QString defaultReportsDirectory();

    virtual void startCrashReporter(const QString &dsn);
    virtual void startCrashReporter(const QString &dsn, const QString &reportsDirectory);
    virtual void userSignedIn(const std::shared_ptr<OLUserAccountProtocol> &accountInfo);
    virtual void userSignedOut();
    virtual void setValue(const QString &value, const QString &tag);
    virtual void removeValue(const QString &tag);
    void addBreadcrumb(const QString &component, const QString &message, OLLogLevel level) override;
    virtual void crash();
};
