#pragma once

#include <QByteArray>
#include <QString>

// Runs AppleScript text through the program named by the configuration value
// "appleScriptRunnerPath" (default "/usr/bin/osascript") as `<runner> -e <script>`.
//
// Every child process is created, watched and ended on one dedicated thread; the caller
// blocks (its pool slot freed) until the child has exited or has been ended after the
// time-out, so a hung runner never holds a thread for good.
class OLAppleScript {
public:
    static inline const QString kRunnerPathKey = QStringLiteral("appleScriptRunnerPath");
    static inline const QString kDefaultRunnerPath = QStringLiteral("/usr/bin/osascript");
    // Scaled by OLClock, so tests of the time-out need not wait this long.
    static constexpr double kTimeoutSeconds = 30.0;
    // The most bytes the system takes in one program argument (with its terminator).
    static constexpr qint64 kMaximumArgumentSize = 32 * 4096;
    // More standard output than this is not kept (the read-backs are a few numbers).
    static constexpr qint64 kMaximumOutputSize = 1024 * 1024;

    enum class Status {
        exited, // the runner ran and exited by itself (any exit code)
        failedToStart, // the runner could not be started (missing, not executable)
        timedOut, // the runner was ended after the time-out
        crashed, // the runner died from a signal
        unavailable, // the runner thread has gone (process shutting down)
        tooLong, // the script is longer than one program argument may be; not started
    };

    struct Result {
        Status status = Status::unavailable;
        int exitCode = -1;
        QByteArray output; // standard output, at most kMaximumOutputSize bytes
        QString runnerPath;
        qint64 scriptSize = 0; // bytes of the script as handed to the runner
        bool exited() const { return status == Status::exited; }
        // One line saying what went wrong, for the caller's log; empty when it exited.
        QString failureDescription() const;
    };

    static QString runnerPath();
    // Runs the script and waits; timeoutSeconds is scaled by OLClock.
    static Result run(const QString &script, double timeoutSeconds = kTimeoutSeconds);
};
