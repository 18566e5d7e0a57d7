// The stand-ins end with the process that started them, also when that process is gone
// before the stand-in's main() runs (a test that crashed right after starting it).

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>

#if defined(BV_HOSTED_STANDIN) && defined(BV_CLIKRA_STANDIN)

namespace {

// This process adopts the orphans, so that it can see them end and reap them.
class SubreaperScope {
public:
    SubreaperScope() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~SubreaperScope() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

bool reaped(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

} // namespace

TEST(StandinGuard, AStandinEndsWithItsParentEvenOneGoneBeforeItStarted)
{
    SubreaperScope subreaper;
    struct Standin {
        const char *name;
        const char *program;
        QStringList arguments;
    };
    const QList<Standin> standins = {
        {"hosted", BV_HOSTED_STANDIN, {}},
        {"clikra", BV_CLIKRA_STANDIN, {QStringLiteral("port"), QStringLiteral("9")}},
#ifdef BV_POWERPOINT_STANDIN
        {"powerpoint", BV_POWERPOINT_STANDIN, {}},
#endif
    };
    for (const auto &standin : standins) {
        for (const bool parentGoneFirst : {true, false}) {
            SCOPED_TRACE(std::string(standin.name) + (parentGoneFirst ? ": parent gone first" : ": parent alive"));
            // The shell names itself as the parent, starts the stand-in a moment later in a
            // child of its own, and then either leaves at once or waits to be killed.
            const QString script = QStringLiteral("export BV_STANDIN_PARENT_PID=$$; (sleep 0.3; exec \"$0\" \"$@\") & echo $!; ")
                                   + (parentGoneFirst ? QStringLiteral("exit 0") : QStringLiteral("sleep 60"));
            QProcess shell;
            shell.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script, QString::fromUtf8(standin.program)}
                                                       + standin.arguments);
            ASSERT_TRUE(waitFor([&] { return shell.canReadLine() || shell.state() == QProcess::NotRunning; }, 10000));
            const pid_t pid = pid_t(shell.readLine().trimmed().toInt());
            ASSERT_GT(pid, 0);

            if (parentGoneFirst) {
                EXPECT_TRUE(waitFor([&] { return shell.state() == QProcess::NotRunning; }, 5000));
            } else {
                // Started and running: it announces itself.
                QByteArray output;
                EXPECT_TRUE(waitFor([&] { return (output += shell.readAll()).contains("READY"); }, 15000));
                EXPECT_EQ(::kill(pid, 0), 0) << "the stand-in of a live parent ended";
                shell.kill();
            }
            const bool ended = waitFor([&] { return reaped(pid); }, 10000);
            EXPECT_TRUE(ended) << "the stand-in lives on without its parent";
            if (!ended) {
                ::kill(pid, SIGKILL);
                waitFor([&] { return reaped(pid); }, 5000);
            }
            shell.waitForFinished(5000);
        }
    }
}

#endif
