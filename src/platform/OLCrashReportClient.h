#pragma once

#include "platform/OLError.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Severities as the crash-report client numbers them (most severe first).
enum class OLCrashReportSeverity { fatal = 0, error = 1, warning = 2, info = 3, debug = 4 };
QString toRawValue(OLCrashReportSeverity severity);
std::optional<OLCrashReportSeverity> fromRawValueOLCrashReportSeverity(const QString &raw);

struct OLCrashReportBreadcrumb {
    OLCrashReportSeverity severity = OLCrashReportSeverity::info;
    QString category;
    QString message;
    QDateTime timestamp; // UTC; taken when added if left invalid

    OLCrashReportBreadcrumb() = default;
    OLCrashReportBreadcrumb(OLCrashReportSeverity severity, const QString &category) : severity(severity), category(category) {}
};

struct OLCrashReportUser {
    QString userId;
    QString email;

    OLCrashReportUser() = default;
    explicit OLCrashReportUser(const QString &userId) : userId(userId) {}
    bool operator==(const OLCrashReportUser &o) const = default;
};

namespace OLCrashReportError {
inline const QString domain = QStringLiteral("OLCrashReportErrorDomain");
enum Code { InvalidDsn = 1, ReportsFolderUnavailable = 2, HandlerInstallFailed = 3, AlreadyInstalled = 4 };
} // namespace OLCrashReportError

// A small crash-report client. A fatal signal writes the pending event (tags, user,
// breadcrumbs, signal number) as a JSON file into the reports folder; the next start of
// the crash handler posts such files to the DSN's endpoint and removes the ones that
// were taken. The DSN has the form "http[s]://<public key>@<host>[:port]/<project>".
//
// Everything the signal handler writes is serialised beforehand, under the client's lock,
// into preallocated buffers each time tags, user or breadcrumbs change; the handler itself
// only calls open, write and _exit.
class OLCrashReportClient : public std::enable_shared_from_this<OLCrashReportClient> {
public:
    using Tags = QMap<QString, QString>;

    // Null with *error set when the DSN is not usable (an empty DSN included).
    static std::shared_ptr<OLCrashReportClient> create(const QString &dsn, const QString &reportsDirectory,
                                                       OLError *error = nullptr);

    static std::shared_ptr<OLCrashReportClient> sharedClient();
    static void setSharedClient(std::shared_ptr<OLCrashReportClient> client);

    ~OLCrashReportClient();
    OLCrashReportClient(const OLCrashReportClient &) = delete;
    OLCrashReportClient &operator=(const OLCrashReportClient &) = delete;

    // Creates the reports folder, installs the fatal-signal handlers (only one client
    // at a time) and starts sending the reports left by an earlier run.
    std::optional<OLError> startCrashHandler();
    // Restores the signal handlers that were there before.
    void stopCrashHandler();
    bool isCrashHandlerStarted() const;

    void setMaxBreadcrumbs(int count);
    int maxBreadcrumbs() const;
    void addBreadcrumb(const OLCrashReportBreadcrumb &breadcrumb);
    QList<OLCrashReportBreadcrumb> breadcrumbs() const;

    std::optional<OLCrashReportUser> user() const;
    void setUser(const std::optional<OLCrashReportUser> &user);

    std::optional<Tags> tags() const;
    void setTags(const std::optional<Tags> &tags);

    // Ends the process through the crash handler (a test crash).
    [[noreturn]] void crash();

    QUrl endpoint() const { return m_endpoint; }
    QString reportsDirectory() const { return m_reportsDirectory; }
    // The file a crash of this process writes.
    QString pendingReportPath() const { return m_reportPath; }

    // Posts every report file of the reports folder; done(sent, kept) runs on the
    // global queue when all have been answered.
    void sendPendingReports(std::function<void(int sent, int kept)> done = {});

private:
    struct CrashState;
    OLCrashReportClient();
    void rebuildFixedLocked();
    void serialiseLocked();
    static void handleFatalSignal(int signo);

    mutable std::mutex m_mutex;
    QUrl m_endpoint;
    QByteArray m_publicKey;
    QString m_reportsDirectory;
    QString m_reportPath;
    int m_maxBreadcrumbs = 100;
    QList<OLCrashReportBreadcrumb> m_breadcrumbs;
    QList<QByteArray> m_breadcrumbJson; // one serialised fragment per breadcrumb
    QByteArray m_fixedJson; // the event after its signal number, up to the breadcrumbs
    std::optional<OLCrashReportUser> m_user;
    std::optional<Tags> m_tags;
    std::unique_ptr<CrashState> m_state;
    bool m_installed = false;
};
