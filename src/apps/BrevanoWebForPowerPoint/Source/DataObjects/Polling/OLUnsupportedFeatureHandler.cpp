/*
 * Counts the warnings found in a presentation and shows them in one analysis window. Each finding
 * is translated and counted in the table of its importance under a mutex, so recording may run off
 * the main thread. Showing copies the sorted texts first and hands them to the main queue, where
 * the old window is replaced. The handler must be owned by a shared_ptr, because the queued work
 * reaches it through weak_from_this().
 */
#include "DataObjects/Polling/OLUnsupportedFeatureHandler.h"

#include "OtherWindowControllers/OLPresentationAnalysisWindowController.h"
#include "platform/OLQueue.h"

#include <algorithm>

namespace {
// By Unicode value of each character, so upper case sorts before lower case and a
// character outside the basic plane sorts after every one inside it.
QStringList sortedByCodePoint(const QMap<QString, int> &table)
{
    // The map's own key order compares UTF-16 units, which puts U+1F600 (first unit D83D) before
    // U+FF01. Comparing the UCS-4 forms puts it after.
    QStringList messages = table.keys();
    std::sort(messages.begin(), messages.end(),
              [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return messages;
}
} // namespace

OLUnsupportedFeatureHandler::OLUnsupportedFeatureHandler() = default;

OLUnsupportedFeatureHandler::~OLUnsupportedFeatureHandler()
{
    // The window belongs to the main thread, whichever thread lets the handler go.
    if (m_window)
        OLQueue::main()->async([window = std::move(m_window)]() mutable { window.reset(); });
}

int OLUnsupportedFeatureHandler::lowImportanceMessageCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_lowImportanceMessages.size());
}

int OLUnsupportedFeatureHandler::highImportanceMessageCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_highImportanceMessages.size());
}

int OLUnsupportedFeatureHandler::count(const QString &message) const
{
    std::lock_guard lock(m_mutex);
    // The keys are translated texts, so the argument must be in the user's language too. value()
    // gives 0 for a missing key and inserts nothing.
    return m_lowImportanceMessages.value(message) + m_highImportanceMessages.value(message);
}

void OLUnsupportedFeatureHandler::reset()
{
    std::lock_guard lock(m_mutex);
    m_lowImportanceMessages.clear();
    m_highImportanceMessages.clear();
}

void OLUnsupportedFeatureHandler::handleUnsupportedSlideType(const QString &slideTypeTag)
{
    record(unsupportedSlideTypeMessage(slideTypeForTagValue(slideTypeTag)));
}

void OLUnsupportedFeatureHandler::handleUnsupportedFeature(OLUnsupportedFeature unsupportedFeature)
{
    record(unsupportedFeatureMessage(unsupportedFeature));
}

void OLUnsupportedFeatureHandler::record(const OLUnsupportedFeatureMessage &message)
{
    // Translated before the lock is taken, so the mutex is held only for the table update.
    const QString text = message.localizedMessage();
    std::lock_guard lock(m_mutex);
    auto &table = message.importance == OLUnsupportedFeatureImportance::high ? m_highImportanceMessages
                                                                              : m_lowImportanceMessages;
    // A new key starts at 0, so the first finding counts 1.
    ++table[text];
}

bool OLUnsupportedFeatureHandler::foundUnsupportedFeatures() const
{
    std::lock_guard lock(m_mutex);
    return !m_lowImportanceMessages.isEmpty() || !m_highImportanceMessages.isEmpty();
}

QStringList OLUnsupportedFeatureHandler::sortedLowImportanceMessages() const
{
    std::lock_guard lock(m_mutex);
    return sortedByCodePoint(m_lowImportanceMessages);
}

QStringList OLUnsupportedFeatureHandler::sortedHighImportanceMessages() const
{
    std::lock_guard lock(m_mutex);
    return sortedByCodePoint(m_highImportanceMessages);
}

void OLUnsupportedFeatureHandler::showUnsupportedFeatures()
{
    // Each call takes the lock itself; the mutex is not recursive, so it must not be held here.
    // The window gets these copies, and a later reset() does not alter them.
    const QStringList low = sortedLowImportanceMessages();
    const QStringList high = sortedHighImportanceMessages();
    // The weak pointer keeps a queued request from prolonging the handler's life; if the handler
    // is gone by then, no window appears.
    OLQueue::main()->async([weak = weak_from_this(), low, high] {
        if (auto self = weak.lock())
            self->replaceWindow(low, high);
    });
}

void OLUnsupportedFeatureHandler::replaceWindow(const QStringList &low, const QStringList &high)
{
    if (m_window) {
        m_window->close();
        m_window.reset();
    }
    m_window = std::make_shared<OLPresentationAnalysisWindowController>(low, high);
    const std::weak_ptr<OLUnsupportedFeatureHandler> weak = weak_from_this();
    // Used only to compare identity in the callbacks, never dereferenced there.
    OLPresentationAnalysisWindowController *shown = m_window.get();
    m_window->show([weak, shown] {
        auto self = weak.lock();
        // The window that closed is let go, not one that replaced it meanwhile.
        if (self && self->m_window.get() == shown)
            OLQueue::main()->async([weak, shown] {
                // Letting go is queued so that the handler does not drop its reference while the
                // window's callback is still running. The comparison is repeated because m_window
                // may have changed before this task runs.
                if (auto handler = weak.lock(); handler && handler->m_window.get() == shown)
                    handler->m_window.reset();
            });
    });
    // Only a window on screen can be brought to the front.
    m_window->activateApplication();
}
