#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A field of /proc/<pid>/status in bytes ("VmRSS", "VmHWM").
std::optional<qint64> procStatusBytes(qint64 pid, const QByteArray &field);

// A helper program whose memory a test measures from /proc: it prints "READY", starts its
// work on a line from standard input, prints "DONE <fields>" and stays until its standard
// input closes, so that its peak can still be read after the work.
class MeasuredChild {
public:
    // environment: added to this process's own.
    MeasuredChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {});
    ~MeasuredChild();
    MeasuredChild(const MeasuredChild &) = delete;
    MeasuredChild &operator=(const MeasuredChild &) = delete;

    bool waitUntilReady(int timeoutMs = 10000);
    // Starts the work and waits for its DONE line, calling whileWaiting on each turn of the
    // main loop; true once the line came.
    bool run(int timeoutMs, const std::function<void()> &whileWaiting = {});
    // The words after "DONE".
    QList<QByteArray> doneFields() const { return m_done; }
    // The peak resident memory during the work over what the program held when ready.
    std::optional<qint64> growth() const;
    QString output();

private:
    bool readUntil(const QByteArray &text, int timeoutMs, const std::function<void()> &whileWaiting);

    QProcess m_process;
    QByteArray m_output;
    qsizetype m_from = 0; // where the next search of the output starts
    std::optional<qint64> m_ready;
    std::optional<qint64> m_peak;
    QList<QByteArray> m_done;
};
