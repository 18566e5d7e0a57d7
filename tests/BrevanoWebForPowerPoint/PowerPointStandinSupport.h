#pragma once

// What the PowerPoint link's tests share: the PowerPoint stand-in with its osascript
// runner, and a listener on both add-in message channels that records what arrives
// (until the messenger lands, the tests read the messages themselves).

#include "support/StandinControl.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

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

// Points the runner at the osascript stand-in and discovery at a PowerPoint bundle.
void usePowerPointBundle(const QString &bundlePath = QStringLiteral(BV_POWERPOINT_BUNDLE));
// A PowerPoint bundle folder (Info.plist copied from the built one) at path.
bool makePowerPointBundle(const QString &bundlePath);

// The stand-in playing the PowerPoint at bundlePath, loading the built OLSharedLib.
std::unique_ptr<StandinProcess> startPowerPoint(const QString &bundlePath = QStringLiteral(BV_POWERPOINT_BUNDLE),
                                                const QStringList &extraArguments = {});

// The stand-in's decoded script log.
QJsonArray scriptLog(const StandinControl &control);
QJsonArray sentMessages(const StandinControl &control);
// A PNG file of the given size at path.
bool writePng(const QString &path, int width = 40, int height = 20);
