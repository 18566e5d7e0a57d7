#pragma once

#include "BVDataObjects/Logger/OLLoggerProtocol.h"
#include "PowerPointSetup/OLPowerPointSocketMessageDataParser.h"
#include "PowerPointSetup/OLPowerPointSocketServerDelegate.h"
#include "platform/OLTcpSocket.h"
#include "platform/OLTimer.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <mutex>

// One accepted connection of the add-in. The first read that completes a frame delivers
// every frame it completed and closes the connection; so does an unfinished frame that
// grows too long. Chunks reach it one after another (the next read is asked for only
// once a read was handled).
class OLPowerPointSocketClient {
public:
    OLPowerPointSocketClient(const OLTcpSocketPtr &clientSocket,
                             std::weak_ptr<OLPowerPointSocketServerDelegate> socketServerDelegate,
                             std::shared_ptr<OLLoggerProtocol> logger = {});
    virtual ~OLPowerPointSocketClient() = default;
    OLPowerPointSocketClient(const OLPowerPointSocketClient &) = delete;
    OLPowerPointSocketClient &operator=(const OLPowerPointSocketClient &) = delete;

    OLTcpSocketPtr clientSocket() const { return m_clientSocket; }
    std::shared_ptr<OLPowerPointSocketServerDelegate> socketServerDelegate() const { return m_socketServerDelegate.lock(); }
    const OLPowerPointSocketMessageDataParser &dataParser() const { return m_dataParser; }

    // One received chunk. True when the connection was closed because of it.
    virtual bool processData(const QByteArray &data);
    // Closes the connection (its close is reported to the server like the peer's).
    void disconnect();
    bool isClosed() const { return m_closed.load(); }

    // The connection's message timer; a new one replaces (and stops) the one before, and
    // the close stops it.
    void setMessageTimer(std::shared_ptr<OLTimer> timer);
    // When the server began reading it (OLClock seconds, 0 before).
    double servedAt() const { return m_servedAt.load(); }
    void setServedAt(double seconds) { m_servedAt.store(seconds); }
    // Whether any bytes of it were read.
    bool hasRead() const { return m_hasRead.load(); }
    void setHasRead() { m_hasRead.store(true); }

    // The ID and payload of one frame's text: the ID before the first "_" (-1 when it is
    // no decimal integer or there is no "_"; then the whole text is the payload).
    static std::pair<qint64, QString> splitMessage(const QString &text);

private:
    const OLTcpSocketPtr m_clientSocket;
    const std::weak_ptr<OLPowerPointSocketServerDelegate> m_socketServerDelegate;
    const std::shared_ptr<OLLoggerProtocol> m_logger;
    OLPowerPointSocketMessageDataParser m_dataParser;
    std::atomic<bool> m_closed{false};
    std::mutex m_timerMutex;
    std::shared_ptr<OLTimer> m_messageTimer;
    std::atomic<double> m_servedAt{0};
    std::atomic<bool> m_hasRead{false};
};

using OLPowerPointSocketClientPtr = std::shared_ptr<OLPowerPointSocketClient>;
