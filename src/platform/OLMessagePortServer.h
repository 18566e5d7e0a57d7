#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class OLRunLoopThread;

// The receiving end of a message port: a local socket (see OLMessagePortWire) served
// on a dedicated thread of its own. Each complete request is handed to the handler on
// that thread, one at a time, in arrival order. A connection that sends a length over
// the limit is closed; one that leaves a request unfinished for the receive time-out
// is closed and its partial request dropped (reported without its data once its header
// had come, as is one whose sender closes before the data).
class OLMessagePortServer {
public:
    // messageID is the request's signed 32-bit ID, widened; data is the payload as sent.
    using Handler = std::function<void(qint64 messageID, const QByteArray &data)>;
    // A request that came without its data: its header arrived, then the sender closed
    // the connection or the receive time-out passed before the payload was whole.
    using MissingDataHandler = std::function<void(qint64 messageID)>;

    // A stopped server for the port name; nothing is created until start().
    static std::shared_ptr<OLMessagePortServer> create(const QString &portName, Handler handler,
                                                       MissingDataHandler missingData = {});
    ~OLMessagePortServer();
    OLMessagePortServer(const OLMessagePortServer &) = delete;
    OLMessagePortServer &operator=(const OLMessagePortServer &) = delete;

    // Takes over the port's socket file and listens; true when listening. Safe to
    // call again (a listening server stays as it is).
    bool start();
    // Stops listening, closes open connections and removes the socket file.
    void stop();
    bool isListening() const { return m_listening.load(); }

    QString portName() const { return m_portName; }
    // The socket file, empty when there is no usable folder for it.
    QString socketPath() const;
    // Why the last start() failed, empty after a successful one.
    QString lastError() const;

    // The payload as text when it is valid UTF-8, nullopt otherwise.
    static std::optional<QString> textFromData(const QByteArray &data);

private:
    OLMessagePortServer(const QString &portName, Handler handler, MissingDataHandler missingData);
    void acceptConnections();

    const QString m_portName;
    const Handler m_handler;
    const MissingDataHandler m_missingData;
    std::shared_ptr<OLRunLoopThread> m_thread;
    // Lives on m_thread as a child of its context, so it also goes when that thread is
    // stopped from outside (platform shutdown); the guard then reads null.
    QPointer<QLocalServer> m_server;
    std::atomic<bool> m_listening{false};
    mutable std::mutex m_mutex; // guards m_lastError and start/stop
    QString m_lastError;
};
