#pragma once

// A listener on both add-in message channels, as the add-in application has them, that
// records what arrives: for tests and benchmarks of what PowerPoint's side sends.

#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <ostream>

class QTcpServer;
class OLMessagePortServer;

struct AddInMessage {
    qint64 messageID = 0;
    QString payload;
    bool operator==(const AddInMessage &other) const = default;
};
void PrintTo(const AddInMessage &message, std::ostream *os);

// Listens on the add-in message port (what slidewire sends to) and on a loopback TCP port
// (what OLSharedLib sends to), as the add-in application would.
class AddInMessageListener {
public:
    AddInMessageListener();
    ~AddInMessageListener();
    bool isListening() const;
    quint16 tcpPort() const;
    QList<AddInMessage> messages() const;
    // Waits until at least count messages have arrived.
    bool waitForMessages(int count, int timeoutMs = 10000) const;
    void clear();

private:
    void add(qint64 id, const QString &payload);
    std::shared_ptr<OLMessagePortServer> m_port;
    QTcpServer *m_tcp = nullptr;
    mutable std::mutex m_mutex;
    QList<AddInMessage> m_messages;
};
