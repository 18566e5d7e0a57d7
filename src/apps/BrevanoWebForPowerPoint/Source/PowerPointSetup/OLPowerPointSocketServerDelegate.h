#pragma once

#include <QString>

// Receives each add-in message that arrives over TCP, on a thread of the socket
// server's queue; two connections' messages can arrive at the same time.
class OLPowerPointSocketServerDelegate {
public:
    virtual ~OLPowerPointSocketServerDelegate() = default;
    virtual void didReceiveMessage(qint64 messageID, const QString &messageString) = 0;
};
