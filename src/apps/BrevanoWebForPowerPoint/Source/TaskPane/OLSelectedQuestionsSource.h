#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class OLQuestion;
struct OLResultSlideData;

// What the task pane needs of the polling session's question table: the questions of
// the selected slides and their result slides. One small lookup, replaceable, so the
// pane can run before (or without) a session.
class OLSelectedQuestionsSource {
public:
    virtual ~OLSelectedQuestionsSource() = default;

    // The known questions for the hyphenated GUIDs, in the order given; unknown GUIDs
    // are left out.
    virtual QList<std::shared_ptr<OLQuestion>> questions(const QStringList &guids) = 0;
    virtual bool hasResultSlide(const std::shared_ptr<OLQuestion> &question) = 0;
    virtual void resultSlideRemoved(const std::shared_ptr<OLQuestion> &question) = 0;
    // Files the record under its GUID, replacing any entry for the question.
    virtual void addResultSlide(const OLResultSlideData &resultSlideData) = 0;

    // Never null: an empty table until one is set.
    static std::shared_ptr<OLSelectedQuestionsSource> sharedSource();
    static void setSharedSource(const std::shared_ptr<OLSelectedQuestionsSource> &source);
};
