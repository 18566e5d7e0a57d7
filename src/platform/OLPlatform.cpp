/*
 * Stops the platform's services in a fixed order, at most once per process; the global pool goes
 * last because network completions are posted to it by default.
 */
#include "platform/OLPlatform.h"

#include "platform/OLNetwork.h"
#include "platform/OLQueue.h"
#include "platform/OLRunLoopThread.h"
#include "platform/OLTimer.h"

#include <QCoreApplication>

#include <atomic>

void OLPlatform::installShutdownHook()
{
    static std::atomic<bool> installed{false};
    if (!installed.exchange(true))
        qAddPostRoutine(&OLPlatform::shutdown);
}

void OLPlatform::shutdown()
{
    static std::atomic<bool> done{false};
    if (done.exchange(true))
        return;
    OLTimer::shutdown();
    OLRunLoopThread::stopAll();
    OLNetwork::shutdown();
    OLQueue::shutdownGlobalPool();
}
