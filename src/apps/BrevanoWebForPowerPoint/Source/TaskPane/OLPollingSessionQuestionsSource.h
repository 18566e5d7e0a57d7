#pragma once

#include "TaskPane/OLSelectedQuestionsSource.h"

class OLPowerPointPollingSession;

// The task pane's lookup over the PowerPoint polling session's question table and its
// result slides. The session is held weakly: a pane outliving it finds nothing.
class OLPollingSessionQuestionsSource : public OLSelectedQuestionsSource {
public:
    explicit OLPollingSessionQuestionsSource(const std::shared_ptr<OLPowerPointPollingSession> &session);

    QList<std::shared_ptr<OLQuestion>> questions(const QStringList &guids) override;
    bool hasResultSlide(const std::shared_ptr<OLQuestion> &question) override;
    void resultSlideRemoved(const std::shared_ptr<OLQuestion> &question) override;
    void addResultSlide(const OLResultSlideData &resultSlideData) override;

private:
    std::weak_ptr<OLPowerPointPollingSession> m_session;
};
