// The workspace's registry of running applications and its activations across
// processes, in the form its header documents.
#include "platform/OLNotificationCenter.h"
#include "platform/OLWorkspace.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <atomic>
#include <mutex>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// The tests need XDG_RUNTIME_DIR in their environment, since both paths are built from it at each
// call.
QString runtimeDir() { return qEnvironmentVariable("XDG_RUNTIME_DIR"); }
QString recordsDir() { return runtimeDir() + QStringLiteral("/com.osterlin.workspace"); }

// Plants a record as another process would, without going through OLWorkspace. A failed ASSERT in
// here leaves only this function, not the test that called it.
void writeRecord(const QString &name, const QByteArray &content)
{
    QDir().mkpath(recordsDir());
    // The mode mkpath gives depends on the umask, and the registry does not use a folder that
    // others can enter.
    QFile::setPermissions(recordsDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile file(recordsDir() + QLatin1Char('/') + name);
    // WriteOnly truncates, so a second call with the same name replaces the record.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A process ID that names no process: a child that has already been reaped.
qint64 finishedProcessId()
{
    QProcess child;
    child.start(QStringLiteral("/bin/true"));
    child.waitForStarted();
    // Must be read while the child has not been waited for: QProcess returns 0 once it has
    // finished.
    const qint64 pid = child.processId();
    child.waitForFinished();
    return pid;
}

// A socket file nobody listens on, as a crashed process leaves it.
bool leaveSocketFile(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The path and its terminating zero must both fit in sun_path, so a name of exactly that size
    // is already too long.
    if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    // The extra byte copies the terminating zero, which QByteArray keeps behind its data.
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    // bind() creates the file and closing the descriptor does not remove it. As listen() was never
    // called, a connection to it is refused.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Each test starts with no records: none of this process's own announcement, and no
// folder an earlier test opened to others.
class Workspace : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An announcement belongs to the whole process, so one made by an earlier test would
        // otherwise still be in force.
        OLWorkspace::withdrawApplication();
        QDir(recordsDir()).removeRecursively();
    }
};

mode_t modeOf(const QString &path)
{
    // Zeroed, so that a failed lstat gives mode 0, which matches none of the expected modes. lstat
    // looks at the path itself and does not follow a link.
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    // The mask drops the file type and keeps the permission bits.
    return info.st_mode & 0777;
}
} // namespace

TEST_F(Workspace, AnAnnouncedApplicationIsListedPrivatelyUntilItWithdraws)
{
    // The ID 1 is deliberately not this process's: announcing must replace it with the real one,
    // as the check on processIdentifier shows.
    const OLRunningApplication app{1, QStringLiteral("org.example.Slides"),
                                   QUrl::fromLocalFile(QStringLiteral("/Applications/Slides.app/")),
                                   QStringLiteral("Slides")};
    ASSERT_TRUE(OLWorkspace::announceApplication(app));
    const QList<OLRunningApplication> running = OLWorkspace::runningApplications();
    ASSERT_EQ(running.size(), 1);
    EXPECT_EQ(running[0].processIdentifier, QCoreApplication::applicationPid());
    EXPECT_EQ(running[0].bundleIdentifier, app.bundleIdentifier);
    EXPECT_EQ(running[0].bundleURL.toString(), QStringLiteral("file:///Applications/Slides.app/"));
    EXPECT_EQ(running[0].localizedName, app.localizedName);

    const QString record = recordsDir() + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid())
                           + QStringLiteral(".json");
    // Folder and record are open to their owner alone.
    EXPECT_EQ(modeOf(recordsDir()), 0700u);
    EXPECT_EQ(modeOf(record), 0600u);

    OLWorkspace::withdrawApplication();
    EXPECT_TRUE(OLWorkspace::runningApplications().isEmpty());
    // Withdrawing deletes the record itself and does not merely leave it out of the list.
    EXPECT_FALSE(QFile::exists(record));
}

TEST_F(Workspace, RecordsOfGoneProcessesAndUnreadableRecordsAreNotListed)
{
    const qint64 gone = finishedProcessId();
    const qint64 self = QCoreApplication::applicationPid();
    writeRecord(QString::number(gone) + ".json",
                QStringLiteral(R"({"processIdentifier": %1, "bundleIdentifier": "a"})").arg(gone).toUtf8());
    // This record and the two below fail for their own faults, not because a process is gone:
    // broken JSON under a living ID, a file name that disagrees with the ID inside, and a file
    // name that is no number.
    writeRecord(QString::number(self) + ".json", "{not json");
    writeRecord("1.json", R"({"processIdentifier": 2, "bundleIdentifier": "names another process"})");
    writeRecord("notes.json", R"({"processIdentifier": 1})");
    EXPECT_TRUE(OLWorkspace::runningApplications().isEmpty());
    // Whoever reads the registry clears what gone processes left.
    EXPECT_FALSE(QFile::exists(recordsDir() + QLatin1Char('/') + QString::number(gone) + ".json"));
}

TEST_F(Workspace, ARecordWhoseProcessIdWasReusedByAnotherProgramIsStale)
{
    // A program of another kind now holds the ID that a crashed application's record names.
    QProcess other;
    // Sleeps far longer than the checks take, so the ID stays in use until the kill below.
    other.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted());
    const qint64 pid = other.processId();
    const QString name = QString::number(pid) + ".json";
    // The closing brace is left off so that each case can add its member first, as in
    // {"processIdentifier": 4711, "bundleIdentifier": "a", "processStartTime": 1}.
    const QString head = QStringLiteral(R"({"processIdentifier": %1, "bundleIdentifier": "a")").arg(pid);
    struct Case {
        const char *name;
        QString startTime; // the record's member, empty for none
        bool listed;
        // Whether the file is still there after the registry was read.
        bool kept;
    };
    // A missing start time is accepted, because the process does exist. One that is present must
    // be a number and match the process, or the record is dropped and its file deleted.
    const Case cases[] = {
        {"an older writer's record, without a start time", QString(), true, true},
        {"another process's start time", QStringLiteral(R"(, "processStartTime": 1)"), false, false},
        {"a start time that is no number", QStringLiteral(R"(, "processStartTime": "1")"), false, false},
    };
    for (const Case &c : cases) {
        // Written anew in each round, since the round before may have had the file deleted.
        writeRecord(name, (head + c.startTime + QLatin1Char('}')).toUtf8());
        // Reading the registry is what deletes a stale record, so this call has to come before the
        // check on the file.
        EXPECT_EQ(OLWorkspace::runningApplications().size(), c.listed ? 1 : 0) << c.name;
        EXPECT_EQ(QFile::exists(recordsDir() + QLatin1Char('/') + name), c.kept) << c.name;
    }
    other.kill();
    other.waitForFinished();

    // What an application writes for itself carries its start time and is listed.
    ASSERT_TRUE(OLWorkspace::announceApplication({}));
    // Even an application without any details gets a record named after this process's ID.
    QFile own(recordsDir() + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid()) + ".json");
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(own.readAll()).object().value(QStringLiteral("processStartTime")).isDouble());
    EXPECT_EQ(OLWorkspace::runningApplications().size(), 1);
}

TEST_F(Workspace, ARecordsFolderThatOthersCanEnterIsNotUsed)
{
    QDir().mkpath(recordsDir());
    // chmod sets the exact mode, whereas mkpath's result is narrowed by the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(recordsDir()).constData(), 0777), 0);
    EXPECT_FALSE(OLWorkspace::announceApplication({}));
    EXPECT_TRUE(OLWorkspace::runningApplications().isEmpty());
}

TEST_F(Workspace, AnActivationReachesEveryListeningProcessAndSkipsGoneOnes)
{
    std::mutex mutex;
    QList<OLRunningApplication> heard;
    // The observer refers to mutex and heard. The guard is declared after them and so destroyed
    // before them.
    OLObserverGuard guard(OLWorkspace::notificationCenter().addObserver(
        OLWorkspace::kDidActivateApplicationNotification, [&](const OLNotification &n) {
            std::lock_guard lock(mutex);
            heard.append(n.userInfo.value(OLWorkspace::kApplicationKey).value<OLRunningApplication>());
        }));
    // Adding the observer is what makes this process listen, and the count that reportActivation
    // returns depends on it.
    ASSERT_TRUE(OLWorkspace::isListeningForActivations());

    // A socket file left by a process that has gone is cleared on the way.
    const QString stale = runtimeDir() + QStringLiteral("/com.osterlin.workspace.") + QString::number(finishedProcessId());
    // The file is named as a listening process's socket would be, with the process ID at the end.
    ASSERT_TRUE(leaveSocketFile(stale));

    const OLRunningApplication app{77, QStringLiteral("org.example.Slides"),
                                   QUrl(QStringLiteral("file:///Applications/Slides.app/")), QStringLiteral("Slides")};
    // The count is of listeners reached: this process is the only one, and the dead socket does
    // not add to it.
    EXPECT_EQ(OLWorkspace::reportActivation(app), 1);
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return !heard.isEmpty();
    }));
    std::lock_guard lock(mutex);
    ASSERT_EQ(heard.size(), 1);
    // The ID 77 arrives as it was sent. Unlike an announcement, an activation may be about a
    // process other than the reporting one.
    EXPECT_EQ(heard[0], app);
    EXPECT_FALSE(QFileInfo::exists(stale));
}

// The helper program is driven by lines of text: it prints READY, answers "activate" with the
// number of processes it reached, and ends on "quit".
TEST_F(Workspace, AnotherProcessAnnouncesItselfAndReportsItsActivation)
{
    std::atomic<int> heard{0};
    OLObserverGuard guard(OLWorkspace::notificationCenter().addObserver(
        OLWorkspace::kDidActivateApplicationNotification, [&](const OLNotification &n) {
            const auto app = n.userInfo.value(OLWorkspace::kApplicationKey).value<OLRunningApplication>();
            // Counts only the helper's activation, so that one of another application on the same
            // machine cannot disturb the result.
            if (app.bundleIdentifier == QStringLiteral("org.example.Other"))
                ++heard;
        }));
    QProcess other;
    other.start(QStringLiteral(BV_WORKSPACE_APP),
                {QStringLiteral("org.example.Other"), QStringLiteral("file:///opt/Other.app/"), QStringLiteral("Other")});
    // Waiting for a whole line keeps readLine() from returning part of one. If none comes, the
    // helper's error output explains why.
    ASSERT_TRUE(waitFor([&] { return other.canReadLine(); }, 10000)) << other.readAllStandardError().toStdString();
    EXPECT_TRUE(other.readLine().startsWith("READY"));

    const QList<OLRunningApplication> running = OLWorkspace::runningApplications();
    ASSERT_EQ(running.size(), 1);
    EXPECT_EQ(running[0].processIdentifier, other.processId());
    EXPECT_EQ(running[0].bundleURL, QUrl(QStringLiteral("file:///opt/Other.app/")));

    other.write("activate\n");
    ASSERT_TRUE(waitFor([&] { return other.canReadLine(); }, 10000));
    EXPECT_EQ(other.readLine().trimmed(), "ACTIVATED 1");
    // The helper's answer and the notification travel by separate ways, so the notification may
    // still be on its way here.
    EXPECT_TRUE(waitFor([&] { return heard == 1; }));

    other.write("quit\n");
    ASSERT_TRUE(other.waitForFinished(5000));
    EXPECT_TRUE(OLWorkspace::runningApplications().isEmpty());
}
