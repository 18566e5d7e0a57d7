#include "support/TestSupport.h"

#include "platform/OLWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <optional>
#include <utility>

#include <unistd.h>

bool waitFor(const std::function<bool()> &predicate, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(500);
    }
    return true;
}

void spinFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(500);
    }
}

QString testRoot() { return qEnvironmentVariable("BV_TEST_ROOT"); }

StandinProcess::StandinProcess(const QString &program, const QStringList &arguments, int startTimeoutMs)
    : m_process(std::make_unique<QProcess>())
{
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setReadChannel(QProcess::StandardOutput);
    // The stand-in ends with this process, also when this process dies before the stand-in
    // could ask for that.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BV_STANDIN_PARENT_PID"), QString::number(QCoreApplication::applicationPid()));
    m_process->setProcessEnvironment(environment);
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(startTimeoutMs))
        return;
    // The stand-in prints all its LISTENING lines, then "READY".
    QElapsedTimer timer;
    timer.start();
    bool &ready = m_ready;
    while (!ready && timer.elapsed() < startTimeoutMs && m_process->state() == QProcess::Running) {
        if (!m_process->canReadLine() && !m_process->waitForReadyRead(100))
            continue;
        while (m_process->canReadLine()) {
            QByteArray line = m_process->readLine().trimmed();
            m_output += line + '\n';
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "LISTENING")
                m_ports.insert(QString::fromUtf8(parts[1]), quint16(parts[2].toUInt()));
            else if (line == "READY")
                ready = true;
        }
    }
}

StandinProcess::~StandinProcess() { stop(); }

bool StandinProcess::isRunning() const { return m_ready && m_process && m_process->state() == QProcess::Running; }

quint16 StandinProcess::port(const QString &service) const { return m_ports.value(service, 0); }

QString StandinProcess::baseUrl(const QString &service) const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port(service));
}

QString StandinProcess::output() const
{
    QString text = QString::fromUtf8(m_output) + QString::fromUtf8(m_process ? m_process->readAllStandardError() : QByteArray());
    if (!m_ready)
        text.prepend(QStringLiteral("stand-in %1 did not become ready: %2\n")
                         .arg(m_process ? m_process->program() : QString(), m_process ? m_process->errorString() : QString()));
    return text;
}

qint64 StandinProcess::processId() const { return m_process ? m_process->processId() : 0; }

void StandinProcess::stop()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->kill();
    m_process->waitForFinished(5000);
}

namespace {
quint32 pngCrc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
} // namespace

QByteArray pngClaiming(quint32 width, quint32 height)
{
    auto be32 = [](quint32 v) {
        QByteArray b(4, '\0');
        b[0] = char(v >> 24), b[1] = char(v >> 16), b[2] = char(v >> 8), b[3] = char(v);
        return b;
    };
    auto chunk = [&](const QByteArray &type, const QByteArray &data) {
        return be32(quint32(data.size())) + type + data + be32(pngCrc32(type + data));
    };
    const QByteArray ihdr = be32(width) + be32(height) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // A few bytes of image data so the header reads; decoding them would fail.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", QByteArray("\x78\x9c\x03\x00", 4))
           + chunk("IEND", QByteArray());
}

namespace {
// The parent and state fields of /proc/<pid>/stat; nullopt when the process has gone.
std::optional<std::pair<qint64, char>> processParentAndState(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    const qsizetype nameEnd = stat.lastIndexOf(')');
    const QList<QByteArray> fields = nameEnd < 0 ? QList<QByteArray>() : stat.mid(nameEnd + 1).trimmed().split(' ');
    if (fields.size() < 2 || fields[0].isEmpty())
        return std::nullopt;
    return std::make_pair(fields[1].toLongLong(), fields[0].at(0));
}

bool processGone(qint64 pid)
{
    const auto stat = processParentAndState(pid);
    return !stat || stat->second == 'Z' || stat->second == 'X';
}
} // namespace

QList<qint64> processesWithEnvironment(const QByteArray &entry)
{
    QList<qint64> found;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = name.toLongLong(&numeric);
        if (!numeric || pid == QCoreApplication::applicationPid())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(entry))
            found << pid;
    }
    return found;
}

// PowerPoints started from the bundle by this process's code or programs that have not
// announced themselves or have withdrawn already while still running (a quit asked for
// withdraws first): those whose environment names this process's test folder, so no
// other run's process is touched.
QList<qint64> unannouncedLaunchedPowerPoints()
{
    if (testRoot().isEmpty())
        return {};
    QList<qint64> found = processesWithEnvironment("BV_TEST_ROOT=" + QFile::encodeName(testRoot()));
    found.removeIf([](qint64 pid) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        return !cmdline.open(QIODevice::ReadOnly)
               || !cmdline.readAll().split('\0').value(0).endsWith("/Contents/MacOS/Microsoft PowerPoint");
    });
    return found;
}

int endLaunchedPowerPoints(int timeoutMs)
{
    QList<qint64> launched;
    for (const OLRunningApplication &application : OLWorkspace::runningApplications())
        if (application.bundleIdentifier.compare(QLatin1String("com.microsoft.Powerpoint"), Qt::CaseInsensitive) == 0)
            launched << application.processIdentifier;
    for (const qint64 pid : unannouncedLaunchedPowerPoints())
        if (!launched.contains(pid))
            launched << pid;
    // A stand-in this process started is its fixture's to end.
    launched.removeIf([](qint64 pid) {
        const auto stat = processParentAndState(pid);
        return !stat || stat->first == QCoreApplication::applicationPid();
    });
    for (const qint64 pid : std::as_const(launched))
        if (!processGone(pid))
            ::kill(pid_t(pid), SIGTERM);
    const auto allGone = [&] { return std::all_of(launched.cbegin(), launched.cend(), processGone); };
    bool ended = waitFor(allGone, timeoutMs);
    if (!ended) {
        for (const qint64 pid : std::as_const(launched))
            if (!processGone(pid))
                ::kill(pid_t(pid), SIGKILL);
        waitFor(allGone, timeoutMs);
    }
    // Ended by a signal, it leaves its workspace record behind, and while it waits as a
    // zombie to be reaped the record still counts as a running PowerPoint: the next
    // test's program would take it for the one it set up and the fixture's own PowerPoint
    // for a restart. Reaped, the listing drops the record.
    const auto allReaped = [&] {
        return std::none_of(launched.cbegin(), launched.cend(),
                            [](qint64 pid) { return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); });
    };
    waitFor(allReaped, timeoutMs);
    OLWorkspace::runningApplications();
    return ended ? int(launched.size()) : -1;
}

QString bundleWithClickerHelper(const QString &root, const QString &program, const QString &helper)
{
    const QFileInfo executable(program);
    const QDir source(QDir::cleanPath(executable.absolutePath() + QStringLiteral("/../..")));
    // A folder of its own under root for each bundle: tests of one process share the root,
    // and a copy onto an earlier test's bundle would fail.
    if (!QDir().mkpath(root))
        return {};
    QTemporaryDir unique(root + QStringLiteral("/bundle-XXXXXX"));
    if (!unique.isValid())
        return {};
    unique.setAutoRemove(false);
    const QString app = unique.path() + QLatin1Char('/') + source.dirName();
    const QString helperFolder = app + QStringLiteral("/Contents/Resources/Clikra.app/Contents/MacOS");
    if (!QDir().mkpath(app + QStringLiteral("/Contents/MacOS")) || !QDir().mkpath(helperFolder))
        return {};
    const QString copy = app + QStringLiteral("/Contents/MacOS/") + executable.fileName();
    // Its own file, not a symbolic link: the program finds its bundle from its own file's
    // place. A hard link where the file system allows one (the program is large).
    if ((::link(QFile::encodeName(program).constData(), QFile::encodeName(copy).constData()) != 0
         && (!QFile::copy(program, copy) || !QFile::setPermissions(copy, QFile::permissions(program))))
        || !QFile::copy(source.filePath(QStringLiteral("Contents/Info.plist")), app + QStringLiteral("/Contents/Info.plist")))
        return {};
    const QDir resources(source.filePath(QStringLiteral("Contents/Resources")));
    for (const QString &entry : resources.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (!QFile::link(resources.filePath(entry), app + QStringLiteral("/Contents/Resources/") + entry))
            return {};
    if (!QFile::link(helper, helperFolder + QStringLiteral("/Clikra")))
        return {};
    // The libraries it loads late, where the program looks for them.
    const QString frameworks = source.filePath(QStringLiteral("Contents/Frameworks"));
    if (QFileInfo(frameworks).isDir() && !QFile::link(frameworks, app + QStringLiteral("/Contents/Frameworks")))
        return {};
    return copy;
}

double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}
