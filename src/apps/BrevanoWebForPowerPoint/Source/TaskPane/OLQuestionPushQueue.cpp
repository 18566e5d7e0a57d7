#include "TaskPane/OLQuestionPushQueue.h"

std::shared_ptr<OLQuestionPushQueue> OLQuestionPushQueue::sharedQueue()
{
    static auto *queue = new std::shared_ptr<OLQuestionPushQueue>(std::make_shared<OLQuestionPushQueue>());
    return *queue;
}

OLQuestionPushQueue::OLQuestionPushQueue() : m_queue(OLQueue::serial(QStringLiteral("com.osterlin.taskpane.push"))) {}

void OLQuestionPushQueue::enqueue(std::function<void()> push)
{
    if (m_pending.fetch_add(1) == 0) {
        m_finishedInRun.store(0);
        m_queuedInRun.store(0);
    }
    m_queuedInRun.fetch_add(1);
    m_queue->async([this, push = std::move(push)] {
        push();
        m_finishedInRun.fetch_add(1);
        m_pending.fetch_sub(1);
    });
}
