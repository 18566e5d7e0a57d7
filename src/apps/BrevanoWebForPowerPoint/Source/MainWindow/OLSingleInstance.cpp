#include "MainWindow/OLSingleInstance.h"

#include "platform/OLMessagePortServer.h"
#include "platform/OLMessagePortWire.h"
#include "platform/OLQueue.h"
#include "platform/OLUserLock.h"

#include <QDeadlineTimer>
#include <QThread>

// The web application's launcher looks at the same lock to tell that its child found a copy.
bool OLSingleInstance::claim() { return OLUserLock::claim(OLUserLock::addInApplicationLock()); }

void OLSingleInstance::listen(std::function<void()> bringForward)
{
    // Lives as long as the process: later copies may come at any time.
    static auto *server = new std::shared_ptr<OLMessagePortServer>;
    *server = OLMessagePortServer::create(kPortName, [bringForward = std::move(bringForward)](qint64 messageID, const QByteArray &) {
        if (messageID == kActivateMessageID)
            OLQueue::main()->async(bringForward);
    });
    (*server)->start();
}

bool OLSingleInstance::bringFirstCopyForward()
{
    const auto path = OLMessagePortWire::socketPath(kPortName.toStdString(), false);
    if (!path)
        return false;
    // The first copy may still be starting and not listen yet.
    QDeadlineTimer deadline(kReachTimeoutMs);
    while (!OLMessagePortWire::sendRequest(*path, kActivateMessageID, "activate")) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100); // no event loop runs yet in this copy
    }
    return true;
}
