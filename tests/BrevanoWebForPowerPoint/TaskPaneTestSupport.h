/*
 * Builds sample questions and the fakes that the task pane's tests run against. The factory
 * functions take a number that becomes the GUID, so a question can be matched later in the session
 * table and in the macros sent to PowerPoint. The table answers the pane's lookups from its own
 * list and map under one mutex. The held queue blocks the shared push queue with a waiting job, so
 * whatever is queued after it stays pending until the gate opens.
 */
#pragma once

// What the task pane's tests share: questions of each kind, and the session's table of
// questions and result slides as the pane looks them up.

#include "DataObjects/Polling/OLResultSlideData.h"
#include "TaskPane/OLSelectedQuestions.h"
#include "TaskPane/OLQuestionPushQueue.h"
#include "TaskPane/OLSelectedQuestionsSource.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "platform/OLSemaphore.h"

#include <QColor>
#include <QHash>

#include <mutex>

// Pads the number to twelve decimal digits: guidOf(7) ends in 000000000007. Questions used
// together need different numbers, since lookups go by GUID.
inline QString guidOf(int n) { return QStringLiteral("30000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')); }
// The unhyphenated form in which GUIDs appear in the macro parameters the tests compare.
inline QString wire(const QString &guid) { return OLString::unhyphenatedUUIDRepresentation(guid); }

// Three answers, so the pane is expected to show correct-answer boxes 1 to 3 and no fourth.
inline std::shared_ptr<OLMultipleChoiceQuestion> multipleChoice(int n, OLResultsChartType chartType = OLResultsChartType::vertical)
{
    auto q = std::make_shared<OLMultipleChoiceQuestion>();
    q->setGuid(guidOf(n));
    q->setText(QStringLiteral("Which planet is largest?"));
    for (const char *text : {"Jupiter", "Saturn", "Neptune"})
        q->addAnswer(std::make_shared<OLAnswer>(QString::fromLatin1(text)));
    q->setChartType(chartType);
    return q;
}

inline std::shared_ptr<OLShortAnswerQuestion> shortAnswer(int n, bool wordCloud = false)
{
    auto q = std::make_shared<OLShortAnswerQuestion>();
    q->setGuid(guidOf(n));
    q->setText(QStringLiteral("Name a noble gas"));
    q->setWordCloud(wordCloud);
    return q;
}

// The correct value 15 lies inside the default range of 10 to 20.
inline std::shared_ptr<OLNumericResponseQuestion> numeric(int n, double min = 10, double max = 20)
{
    auto q = std::make_shared<OLNumericResponseQuestion>();
    q->setGuid(guidOf(n));
    q->setText(QStringLiteral("How many moons has Mars?"));
    q->setNumericScoringMethod(OLNumericScoringMethod::range);
    q->setMinValue(min);
    q->setMaxValue(max);
    q->setCorrectValue(15);
    return q;
}

inline std::shared_ptr<OLHotSpotQuestion> hotSpot(int n)
{
    auto q = std::make_shared<OLHotSpotQuestion>();
    q->setGuid(guidOf(n));
    q->setText(QStringLiteral("Where is Lyon?"));
    return q;
}

inline std::shared_ptr<OLSelectedQuestions> selectionOf(const QList<std::shared_ptr<OLQuestion>> &questions,
                                                 const std::shared_ptr<OLPowerPointProxyProtocol> &proxy = nullptr)
{
    auto model = std::make_shared<OLSelectedQuestions>();
    model->setPowerPointProxy(proxy);
    for (const auto &q : questions)
        model->addQuestion(q);
    return model;
}

// The colours differ in red alone, 0 to 180 in steps of 20, so a colour tells which position it
// came from.
inline QList<QColor> tenColors()
{
    QList<QColor> colors;
    for (int i = 0; i < 10; ++i)
        colors.append(QColor(20 * i, 100, 200));
    return colors;
}

// The result slides the polling session would hold, as a table by GUID.
class ResultSlideTable : public OLSelectedQuestionsSource {
public:
    // Results follow the order of the GUIDs asked for, not the order of the table. An unknown GUID
    // adds nothing, and one asked for twice gives its question twice.
    QList<std::shared_ptr<OLQuestion>> questions(const QStringList &guids) override
    {
        std::lock_guard lock(m_mutex);
        QList<std::shared_ptr<OLQuestion>> result;
        for (const QString &guid : guids)
            for (const auto &q : m_questions)
                if (q->guid() == guid)
                    result.append(q);
        return result;
    }
    bool hasResultSlide(const std::shared_ptr<OLQuestion> &question) override
    {
        std::lock_guard lock(m_mutex);
        return m_resultSlides.contains(question->guid());
    }
    void resultSlideRemoved(const std::shared_ptr<OLQuestion> &question) override
    {
        std::lock_guard lock(m_mutex);
        m_resultSlides.remove(question->guid());
    }
    void addResultSlide(const OLResultSlideData &data) override
    {
        std::lock_guard lock(m_mutex);
        m_resultSlides.insert(data.guid, data);
    }
    std::mutex m_mutex;
    QList<std::shared_ptr<OLQuestion>> m_questions;
    QHash<QString, OLResultSlideData> m_resultSlides;
};

// Holds the push queue until released (also when the test fails first), so that edits
// are seen still queued.
class HeldPushQueue {
public:
    HeldPushQueue()
    {
        // The job captures the gate's shared pointer, not this object, so the semaphore outlives
        // the holder while the queue still waits on it.
        OLQuestionPushQueue::sharedQueue()->enqueue([gate = m_gate] { gate->wait(); });
    }
    ~HeldPushQueue() { release(); }
    void release()
    {
        // The gate is signalled once, even when a test releases by hand and the destructor does so
        // again.
        if (!m_released)
            m_gate->signal();
        m_released = true;
    }

private:
    std::shared_ptr<OLSemaphore> m_gate = std::make_shared<OLSemaphore>(0);
    bool m_released = false;
};
