#pragma once

#include "support/TestSupport.h"

#include <QProcess>
#include <QString>
#include <QUrl>

#include <memory>

// A second process that announces itself to the workspace as a running application and
// reports its activations on request (tests/support/workspaceapp).
class WorkspaceApp {
public:
    WorkspaceApp(const QString &bundleIdentifier, const QUrl &bundleURL, const QString &name)
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->start(QStringLiteral(BV_WORKSPACE_APP),
                         {bundleIdentifier, bundleURL.toString(QUrl::FullyEncoded), name});
        m_ready = readLine().startsWith("READY ");
    }
    ~WorkspaceApp()
    {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->write("quit\n");
            if (!m_process->waitForFinished(5000))
                m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    WorkspaceApp(const WorkspaceApp &) = delete;
    WorkspaceApp &operator=(const WorkspaceApp &) = delete;

    bool isReady() const { return m_ready; }
    qint64 processId() const { return m_process->processId(); }
    QString errors() const { return QString::fromLocal8Bit(m_process->readAllStandardError()); }

    // Brings it to the front; answers how many listening processes it told (-1: no answer).
    int activate()
    {
        m_process->write("activate\n");
        const QByteArray line = readLine();
        if (!line.startsWith("ACTIVATED "))
            return -1;
        return line.mid(10).trimmed().toInt();
    }
    void quit()
    {
        m_process->write("quit\n");
        m_process->waitForFinished(5000);
    }

private:
    QByteArray readLine()
    {
        // Spins the main loop while waiting: the activation is heard on another thread,
        // and the test's observers may move work to the main queue.
        waitFor([this] { return m_process->canReadLine() || m_process->state() == QProcess::NotRunning; }, 10000);
        return m_process->readLine().trimmed();
    }

    std::unique_ptr<QProcess> m_process;
    bool m_ready = false;
};
