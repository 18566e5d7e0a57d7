/*
 * Forwards the task pane's lookups and result-slide changes to a polling session it doesn't own.
 * Each call locks the weak pointer first; once the session is gone, lookups come back empty or
 * false and changes do nothing.
 */
#include "TaskPane/OLPollingSessionQuestionsSource.h"

#include "Polling/OLPowerPointPollingSession.h"

#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"

OLPollingSessionQuestionsSource::OLPollingSessionQuestionsSource(const std::shared_ptr<OLPowerPointPollingSession> &session)
    : m_session(session)
{
}

QList<std::shared_ptr<OLQuestion>> OLPollingSessionQuestionsSource::questions(const QStringList &guids)
{
    QList<std::shared_ptr<OLQuestion>> found;
    // The locked pointer is held for the whole loop, so the session can't be destroyed between two
    // lookups.
    const auto session = m_session.lock();
    if (!session)
        return found;
    for (const QString &guid : guids) {
        // GUIDs are compared without regard to case: the add-in's texts may differ from the table's.
        auto question = session->question(guid);
        if (!question)
            question = session->question(guid.toLower());
        if (!question)
            question = session->question(guid.toUpper());
        // Unknown GUIDs are skipped, so the result may be shorter than the input and positions
        // needn't match. The order is kept, and a GUID given twice yields its question twice.
        if (question)
            found << question;
    }
    return found;
}

bool OLPollingSessionQuestionsSource::hasResultSlide(const std::shared_ptr<OLQuestion> &question)
{
    const auto session = m_session.lock();
    return session && session->hasResultSlide(question);
}

void OLPollingSessionQuestionsSource::resultSlideRemoved(const std::shared_ptr<OLQuestion> &question)
{
    if (const auto session = m_session.lock())
        session->resultSlideRemoved(question);
}

void OLPollingSessionQuestionsSource::addResultSlide(const OLResultSlideData &resultSlideData)
{
    if (const auto session = m_session.lock())
        session->addResultSlide(resultSlideData);
}
