#pragma once

#include "PowerPointSetup/OLPowerPointSocketServer.h"
#include "PowerPointSetup/OLPowerPointSocketServerDelegate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class OLMessagePortServer;

// The add-in application's one receiver of add-in messages. Creating it makes the TCP
// channel's server (stopped; the launch starts it) and opens the add-in message port on
// a thread of its own. Both channels deliver into handleMessageFromPort(), which turns
// each message into the notification of its ID, on the delivering thread.
class OLPowerPointMessenger : public OLPowerPointSocketServerDelegate,
                              public std::enable_shared_from_this<OLPowerPointMessenger> {
public:
    static std::shared_ptr<OLPowerPointMessenger> sharedMessenger();
    ~OLPowerPointMessenger() override;
    OLPowerPointMessenger(const OLPowerPointMessenger &) = delete;
    OLPowerPointMessenger &operator=(const OLPowerPointMessenger &) = delete;

    OLPowerPointSocketServerPtr socketServer() const { return m_socketServer; }
    // The open add-in message port; null when it could not be opened.
    std::shared_ptr<OLMessagePortServer> messagePort() const;

    // Opens the add-in message port; without it only the TCP channel works.
    virtual void createMessagePort();

    // OLPowerPointSocketServerDelegate
    void didReceiveMessage(qint64 messageID, const QString &messageString) override;

    // One message of either channel; returns once it is handled and every notification
    // made of it has been delivered. Keeps no state.
    static void handleMessageFromPort(qint64 messageID, const QString &messageString);
    // One request of the message port: the payload as UTF-8, "&quot;" standing for '"'.
    static void messagePortCallback(qint64 messageID, const QByteArray &data);
    // A request of the message port that came without its data: logged, nothing else.
    static void messagePortRequestWithoutData(qint64 messageID);

private:
    OLPowerPointMessenger();
    static std::shared_ptr<OLPowerPointMessenger> create();

    const OLPowerPointSocketServerPtr m_socketServer;
    mutable std::mutex m_mutex;
    std::shared_ptr<OLMessagePortServer> m_messagePort;
};
