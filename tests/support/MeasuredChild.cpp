/*
 * Runs a helper process in step with a test and reads its memory from /proc. The constructor
 * starts the child, waitUntilReady() takes the baseline, run() sends the go line and takes the
 * peak, and growth() subtracts the two, so they are called in that order. Both waits go through
 * readUntil(), which gathers the output and moves m_from past each match.
 */
#include "support/MeasuredChild.h"

#include "support/TestSupport.h"

#include <QFile>

std::optional<qint64> procStatusBytes(qint64 pid, const QByteArray &field)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The added colon keeps a field from matching a longer name that starts with it. The
        // kernel reports kB: "VmRSS:  2048 kB" gives 2048 * 1024 = 2097152.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return std::nullopt;
}

MeasuredChild::MeasuredChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(environment);
    // Under AddressSanitizer freed blocks wait in a quarantine that would count as held.
    all.insert(QStringLiteral("ASAN_OPTIONS"),
               all.value(QStringLiteral("ASAN_OPTIONS"))
                   + QStringLiteral(":quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_leaks=0"));
    m_process.setProcessEnvironment(all);
    m_process.start(program, arguments);
}

MeasuredChild::~MeasuredChild()
{
    // The end of its input tells the child to leave; it is killed only if it is still there after
    // ten seconds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool MeasuredChild::readUntil(const QByteArray &text, int timeoutMs, const std::function<void()> &whileWaiting)
{
    return waitFor(
        [&] {
            if (whileWaiting)
                whileWaiting();
            m_output += m_process.readAllStandardOutput();
            // Searches the gathered output, not just the newest bytes, so a word split over two
            // reads is still found.
            const qsizetype at = m_output.indexOf(text, m_from);
            if (at >= 0)
                m_from = at + text.size();
            return at >= 0;
        },
        timeoutMs);
}

bool MeasuredChild::waitUntilReady(int timeoutMs)
{
    if (!readUntil("READY", timeoutMs, {}))
        return false;
    m_ready = procStatusBytes(m_process.processId(), "VmRSS");
    return m_ready.has_value();
}

bool MeasuredChild::run(int timeoutMs, const std::function<void()> &whileWaiting)
{
    m_process.write("go\n");
    const qsizetype start = m_from;
    // The second wait runs to the end of the line, so that the fields after DONE are complete.
    if (!readUntil("DONE", timeoutMs, whileWaiting) || !readUntil("\n", 5000, {}))
        return false;
    m_peak = procStatusBytes(m_process.processId(), "VmHWM");
    const qsizetype at = m_output.indexOf("DONE", start);
    m_done = m_output.mid(at, m_from - at).trimmed().split(' ').mid(1);
    return m_peak.has_value();
}

std::optional<qint64> MeasuredChild::growth() const
{
    if (!m_ready || !m_peak)
        return std::nullopt;
    return *m_peak - *m_ready;
}

QString MeasuredChild::output()
{
    return QString::fromUtf8(m_output) + QString::fromUtf8(m_process.readAllStandardError());
}
