#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <memory>
#include <optional>

class OLLoggerProtocol;

// Starts the add-in application from the web application's resources as a child
// process, hands it the clicker receiver (by stopping the web application's link)
// and the sign-in cookies, steps the web application back while it runs and asks
// it to quit when the child ends (unless the child only brought forward a copy that was
// running already). The child's handle lives on the main thread and
// is watched through its signals; nothing waits for it.
class BWALauncher : public QObject {
    Q_OBJECT
public:
    // The executable inside the add-in application's bundle.
    static inline const QString kExecutable = QStringLiteral("Contents/MacOS/Brevano web for PowerPoint");

    explicit BWALauncher(const QString &bwaLocation);
    ~BWALauncher() override;

    QString bwaLocation() const { return m_bwaLocation; }
    // The running or starting child; null when no launch is under way.
    QProcess *bwaProcess() const { return m_bwaProcess; }

    // The cookies the next launch hands over (nothing: none).
    void setHandOverCookies(const std::optional<QList<QNetworkCookie>> &cookies) { m_handOverCookies = cookies; }

    // Main thread; returns at once.
    void launchBWA();

signals:
    void childStarted(qint64 pid);
    void childEnded(int exitCode);

private:
    void childFinished(int exitCode, QProcess::ExitStatus status);
    void childFailedToStart(const QString &error);
    void releaseProcess();

    QString m_bwaLocation;
    QPointer<QProcess> m_bwaProcess;
    std::shared_ptr<OLLoggerProtocol> m_logger;
    std::optional<QList<QNetworkCookie>> m_handOverCookies;
};
