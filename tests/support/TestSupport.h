#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QMap>

#include <functional>
#include <memory>

// Spins the main event loop until predicate() holds or timeoutMs pass.
bool waitFor(const std::function<bool()> &predicate, int timeoutMs = 5000);
// Spins the main event loop for ms.
void spinFor(int ms);

// Ends every PowerPoint that a program or the code under test launched and waits until
// each has gone, so that the next test does not find it running: those announced in this
// process's own workspace folder, or started from the bundle with this process's test
// folder in their environment, whose parent is not this process (a stand-in this process
// started is its fixture's to end). Their count, or -1 when one outlived the wait.
int endLaunchedPowerPoints(int timeoutMs = 10000);

// Processes other than this one whose environment holds `entry` ("NAME=value").
QList<qint64> processesWithEnvironment(const QByteArray &entry);

// User and system time of a running process (all its threads), in seconds; -1 when it
// cannot be read.
double processCpuSeconds(qint64 pid);

// A copy of the bundle of `program` (its executable, at <bundle>/Contents/MacOS/) inside
// `root`, whose Resources hold the clicker-helper stand-in `helper` as "Clikra.app",
// where the program looks for its helper; the other resources are links to the
// original's. Returns the copy's executable ("" when the copy failed).
QString bundleWithClickerHelper(const QString &root, const QString &program, const QString &helper);

// This test process's own temporary folder (HOME and the XDG folders sit inside it).
QString testRoot();

// A stand-in program started for one test: it prints "LISTENING <service> <port>" per
// service; the fixture waits for them and kills the process when it goes away.
class StandinProcess {
public:
    StandinProcess(const QString &program, const QStringList &arguments = {}, int startTimeoutMs = 10000);
    ~StandinProcess();
    StandinProcess(const StandinProcess &) = delete;
    StandinProcess &operator=(const StandinProcess &) = delete;

    // Started and announced READY; a test whose stand-in is not running fails, it never skips:
    // ASSERT_TRUE(standin.isRunning()) << standin.output().toStdString();
    bool isRunning() const;
    // The port announced for service, 0 if none.
    quint16 port(const QString &service) const;
    QString baseUrl(const QString &service) const; // "http://127.0.0.1:<port>/"
    QStringList services() const { return m_ports.keys(); }
    QString output() const;
    // Its process ID (0 when not started), for signals a test sends it.
    qint64 processId() const;
    void stop();

private:
    std::unique_ptr<QProcess> m_process;
    QMap<QString, quint16> m_ports;
    QByteArray m_output;
    bool m_ready = false;
};

// A PNG whose header claims width × height pixels but holds no image data worth decoding.
QByteArray pngClaiming(quint32 width, quint32 height);
