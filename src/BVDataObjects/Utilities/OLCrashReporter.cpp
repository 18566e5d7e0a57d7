/*
 * Starts the crash-report client and passes tags, user and breadcrumbs on to it. This class keeps
 * no copy of that data: each operation fetches the client's shared instance and returns quietly if
 * there is none, so startCrashReporter has to come first. Tag changes, including those made at
 * start, sign-in and sign-out, go through setValue and removeValue, which rewrite the client's tag
 * set under one lock.
 */
#include "BVDataObjects/Utilities/OLCrashReporter.h"

#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "platform/OLConfiguration.h"
#include "platform/OLCrashReportClient.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

// Never deleted, so that late calls during shutdown still find a reporter.
std::atomic<std::shared_ptr<OLCrashReporter>> &sharedSlot()
{
    static auto *slot = new std::atomic<std::shared_ptr<OLCrashReporter>>(std::make_shared<OLCrashReporter>());
    return *slot;
}

// Tag updates read the client's whole set, change one entry and write it back; the
// lock keeps two such updates from losing one another.
std::mutex &tagMutex()
{
    static auto *mutex = new std::mutex;
    return *mutex;
}

// Flushed at once, so the line is not left in the buffer if the process ends abruptly.
void printStartError(const OLError &error)
{
    const QByteArray line = "Error starting crash handler: " + error.description.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace

std::shared_ptr<OLCrashReporter> OLCrashReporter::sharedReporter() { return sharedSlot().load(); }

// Null is ignored, which keeps sharedReporter() from returning null.
void OLCrashReporter::setSharedReporter(std::shared_ptr<OLCrashReporter> reporter)
{
    if (reporter)
        sharedSlot().store(std::move(reporter));
}

QString OLCrashReporter::configuredDsn() { return OLConfiguration::string(kCrashReportDsnKey, QString()); }

QString OLCrashReporter::defaultReportsDirectory()
{
    // The name becomes one folder in the path. A name such as "../x" would lead elsewhere and one
    // with a leading dot would be hidden, so these and an empty name give way to kAppName.
    QString application = QCoreApplication::applicationName();
    if (application.isEmpty() || application.contains(QLatin1Char('/')) || application.startsWith(QLatin1Char('.')))
        application = kAppName;
    return OLGlobalPaths::userApplicationSupportDirectory() + QStringLiteral("/Osterlin/") + application
           + QStringLiteral("/Crash Reports");
}

// Goes through the virtual two-argument overload, so a subclass overriding that one sees both
// kinds of start.
void OLCrashReporter::startCrashReporter(const QString &dsn) { startCrashReporter(dsn, defaultReportsDirectory()); }

void OLCrashReporter::startCrashReporter(const QString &dsn, const QString &reportsDirectory)
{
    // No DSN is the normal "off" state, not an error worth a line.
    if (dsn.trimmed().isEmpty())
        return;
    OLError error;
    auto client = OLCrashReportClient::create(dsn, reportsDirectory, &error);
    if (!client) {
        printStartError(error);
        return;
    }
    OLCrashReportClient::setSharedClient(client);
    if (auto failure = client->startCrashHandler()) {
        printStartError(*failure);
        return;
    }
    client->setMaxBreadcrumbs(kMaximumBreadcrumbs);
    client->setUser(std::nullopt);
    // setValue looks up the shared client, so this works only because the client was made the
    // shared one above.
    setValue(kCrashReportingTagValueNoCourse, kCrashReportingTagCourse);
}

void OLCrashReporter::userSignedIn(const std::shared_ptr<OLUserAccountProtocol> &accountInfo)
{
    auto client = OLCrashReportClient::sharedClient();
    if (!client || !accountInfo)
        return;
    // Takes the tag lock inside setValue, so tagMutex() must not be held here; it is not
    // recursive.
    setValue(accountInfo->organizationName(), kOrganizationTag);
    OLCrashReportUser user(accountInfo->osterlinId());
    user.email = accountInfo->email();
    client->setUser(user);
}

void OLCrashReporter::userSignedOut()
{
    auto client = OLCrashReportClient::sharedClient();
    if (!client)
        return;
    removeValue(kOrganizationTag);
    client->setUser(std::nullopt);
}

void OLCrashReporter::setValue(const QString &value, const QString &tag)
{
    auto client = OLCrashReportClient::sharedClient();
    if (!client)
        return;
    // Held from reading the tags until they are written back. A client without tags yet starts
    // from an empty set.
    std::lock_guard lock(tagMutex());
    OLCrashReportClient::Tags tags = client->tags().value_or(OLCrashReportClient::Tags());
    tags.insert(tag, value);
    client->setTags(tags);
}

void OLCrashReporter::removeValue(const QString &tag)
{
    auto client = OLCrashReportClient::sharedClient();
    if (!client)
        return;
    std::lock_guard lock(tagMutex());
    auto tags = client->tags();
    // With nothing to remove, the client's set is not written again.
    if (!tags || !tags->contains(tag))
        return;
    tags->remove(tag);
    client->setTags(tags);
}

// The level's ordinal is mirrored: 4 gives severity 0 (fatal) and 0 gives 4 (debug). A level added
// beyond ordinal 4 would give a negative severity.
void OLCrashReporter::addBreadcrumb(const QString &component, const QString &message, OLLogLevel level)
{
    auto client = OLCrashReportClient::sharedClient();
    if (!client)
        return;
    // The client numbers its severities from fatal 0 down to debug 4.
    OLCrashReportBreadcrumb breadcrumb(OLCrashReportSeverity(4 - ordinal(level)), component);
    breadcrumb.message = message;
    client->addBreadcrumb(breadcrumb);
}

// Without a shared client this returns normally, so callers cannot count on the process ending
// here.
void OLCrashReporter::crash()
{
    if (auto client = OLCrashReportClient::sharedClient())
        client->crash();
}
