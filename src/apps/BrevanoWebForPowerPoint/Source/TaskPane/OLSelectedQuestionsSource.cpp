/*
 * Keeps the question table the task pane reads in one process-wide atomic slot, so a thread can
 * load it while another replaces it; each load hands out shared ownership, so a replaced source
 * lives on until its last caller lets go.
 */
#include "TaskPane/OLSelectedQuestionsSource.h"

#include <atomic>

namespace {
class EmptySource : public OLSelectedQuestionsSource {
public:
    QList<std::shared_ptr<OLQuestion>> questions(const QStringList &) override { return {}; }
    bool hasResultSlide(const std::shared_ptr<OLQuestion> &) override { return false; }
    void resultSlideRemoved(const std::shared_ptr<OLQuestion> &) override {}
    void addResultSlide(const OLResultSlideData &) override {}
};

std::atomic<std::shared_ptr<OLSelectedQuestionsSource>> &slot()
{
    // Allocated once and not deleted, so the slot can still be used during static destruction.
    static auto *s = new std::atomic<std::shared_ptr<OLSelectedQuestionsSource>>(std::make_shared<EmptySource>());
    return *s;
}
} // namespace

std::shared_ptr<OLSelectedQuestionsSource> OLSelectedQuestionsSource::sharedSource() { return slot().load(); }

void OLSelectedQuestionsSource::setSharedSource(const std::shared_ptr<OLSelectedQuestionsSource> &source)
{
    // Null puts a fresh empty table back, which keeps sharedSource() from returning null.
    slot().store(source ? source : std::make_shared<EmptySource>());
}
