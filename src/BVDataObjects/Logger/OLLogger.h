#pragma once

#include "BVDataObjects/Logger/OLLoggerProtocol.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// Writes one line per message into the configured log file, rotating it above 2 MiB,
// and hands every message to the crash reporter as a breadcrumb. Callers never wait
// for the file: a message is pushed onto a lock-free list and the lines are written
// one at a time on the logger's own queue, in the order they were logged. Failures
// are ignored; nothing is reported back.
class OLLogger : public OLLoggerProtocol {
public:
    // A current file larger than this is rotated before the next line.
    static constexpr quint64 kMaximumLogFileSize = 0x200000;

    OLLogger();
    ~OLLogger() override;
    OLLogger(const OLLogger &) = delete;
    OLLogger &operator=(const OLLogger &) = delete;

    // The reference stays valid on the calling thread until that thread's next call;
    // copy it to keep it longer. Each thread reads its own copy, so that threads logging
    // at once do not contend for one reference count. A replaced logger is kept alive
    // until the process ends, as a thread may still be inside one of its calls.
    static const std::shared_ptr<OLLoggerProtocol> &sharedLogger();
    static void setSharedLogger(std::shared_ptr<OLLoggerProtocol> logger);

    // The reporter takes effect at once; the paths take effect for the lines logged
    // after this call (they travel in order with the lines to the logger's queue).
    void initializeLogger(const QString &path, const QString &logFileName, const QString &oldLogFileName,
                          std::shared_ptr<OLCrashReporterProtocol> crashReporter) override;
    void logMessage(const QString &message, const QString &component, OLLogLevel level) override;
    void logMessage(const QString &message, const QString &component, OLLogLevel level, bool writeToFile) override;

    // True while lines logged so far are not all written yet.
    bool hasPendingWrites() const;

private:
    struct Node;
    struct State;
    void logMessageToFile(const QString &message, const QString &component, OLLogLevel level);

    std::shared_ptr<State> m_state;
    // Read on every call without touching a reference count; every reporter ever set
    // stays alive in m_reporters, so the raw pointer never dangles.
    std::atomic<OLCrashReporterProtocol *> m_crashReporter{nullptr};
    std::mutex m_reportersMutex;
    std::vector<std::shared_ptr<OLCrashReporterProtocol>> m_reporters;
};
