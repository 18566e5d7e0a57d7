/*
 * Plays a group of participants: while a question is open, a timer looks for devices whose answer
 * time has passed and posts a random response for them. Opening draws a first time for each device
 * and starts the timer. A tick copies the due devices under the mutex, makes and posts the
 * responses without it, then draws each device's next time. The question pointer ties a tick to
 * its poll: once the stored one differs from the tick's copy, the tick gives up.
 */
#include "BVPolling/Polling/OLSimulatedPolling.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"
#include "BVDataObjects/Extensions/OLNumber.h"
#include "platform/OLClock.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLNotificationCenter.h"

#include <vector>

namespace {
const QString kResponseNotification = QStringLiteral("OLMobileResponsesResponse");

std::mutex g_sharedMutex;
std::shared_ptr<OLSimulatedPolling> &sharedSlot()
{
    // Allocated once and not freed, so the slot can still be used while static objects are being
    // destroyed at exit.
    static auto *slot = new std::shared_ptr<OLSimulatedPolling>;
    return *slot;
}
} // namespace

std::shared_ptr<OLSimulatedPolling> OLSimulatedPolling::sharedInstance()
{
    std::lock_guard lock(g_sharedMutex);
    auto &slot = sharedSlot();
    // Also makes a new instance after setSharedInstance was given null.
    if (!slot)
        slot = std::make_shared<OLSimulatedPolling>();
    return slot;
}

void OLSimulatedPolling::setSharedInstance(const std::shared_ptr<OLSimulatedPolling> &instance)
{
    std::lock_guard lock(g_sharedMutex);
    sharedSlot() = instance;
}

// The timer's callback uses this object through a plain pointer, so a tick in progress must finish
// before the members go.
OLSimulatedPolling::~OLSimulatedPolling() { m_responseTimer.stopAndWait(); }

double OLSimulatedPolling::nextTime()
{
    return OLClock::nowSeconds() + OLClock::scaled(OLNumber::random(kMinimumDelay, kMaximumDelay));
}

void OLSimulatedPolling::openPolling(const std::shared_ptr<OLQuestion> &question)
{
    {
        std::lock_guard lock(m_mutex);
        m_question = question;
        m_deviceLookup.clear();
        m_sentKeys.clear();
        // The devices are named "1" to "30", and each draws a time of its own, so the answers do
        // not all come at once.
        for (int n = 1; n <= kParticipantCount; ++n)
            m_deviceLookup.insert(QString::number(n), nextTime());
    }
    // Replaces the timer of an earlier open.
    m_responseTimer.start(QStringLiteral("OLSimulatedPolling"), kTick, [this] { timerFired(); });
}

void OLSimulatedPolling::closePolling()
{
    // This does not wait, so a tick may still be running. Resetting the question below makes it
    // return at its next check.
    m_responseTimer.stop();
    std::lock_guard lock(m_mutex);
    m_deviceLookup.clear();
    m_sentKeys.clear();
    m_question.reset();
}

bool OLSimulatedPolling::isAnswering() const
{
    std::lock_guard lock(m_mutex);
    return m_question != nullptr;
}

QString OLSimulatedPolling::keyForAnswer(qint64 k)
{
    if (k == 10)
        return QStringLiteral("0");
    return QString::number(k);
}

std::shared_ptr<OLResponse> OLSimulatedPolling::makeResponse(const std::shared_ptr<OLQuestion> &question, const QString &deviceId,
                                                             const QString &previousKeys)
{
    if (!question)
        return nullptr;
    if (auto choice = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question)) {
        // At most ten answers can be chosen, as there are just ten single-character keys. A
        // question without answers gets no response.
        const qint64 answers = std::min<qint64>(choice->answerCount(), 10);
        if (answers < 1)
            return nullptr;
        // Keys are single characters ("0" is the tenth answer), so they are compared
        // one by one, never as text: "10" must not match "1" and "0".
        const QString key = keyForAnswer(OLNumber::random(qint64(1), answers));
        QString text;
        if (previousKeys.isEmpty()) {
            text = key;
        } else {
            // A key already held gives no answer this time; timerFired then draws the device a new
            // time.
            if (previousKeys.contains(key.at(0)))
                return nullptr;
            // With a limit of 2, a device that holds "13" and draws answer 4 gets "134", cut from
            // the left to "34", so the oldest key drops out. A limit of 0 or less empties the text
            // here, and no response is made.
            text = previousKeys + key;
            const qint64 limit = std::max<qint64>(0, choice->responseLimit());
            if (text.size() > limit)
                text = text.right(qsizetype(limit));
        }
        if (text.isEmpty())
            return nullptr;
        return std::make_shared<OLResponse>(deviceId, text);
    }
    if (std::dynamic_pointer_cast<OLNumericResponseQuestion>(question))
        return std::make_shared<OLResponse>(deviceId, QString::number(OLNumber::random(qint64(1), qint64(10))));
    if (std::dynamic_pointer_cast<OLShortAnswerQuestion>(question)) {
        // An offset of 0 gives A and one of 9 gives J.
        const QChar letter(char16_t(u'A' + OLNumber::random(qint64(0), qint64(9))));
        QString text = OLLocalizedString("SHORT ANSWER %@", "simulated short answer response, parameter is a letter");
        // A localized text without the placeholder is sent as it stands.
        const auto placeholder = text.indexOf(QStringLiteral("%@"));
        if (placeholder >= 0)
            text.replace(placeholder, 2, QString(letter));
        if (text.isEmpty())
            return nullptr;
        return std::make_shared<OLResponse>(deviceId, text);
    }
    if (std::dynamic_pointer_cast<OLHotSpotQuestion>(question))
        return std::make_shared<OLResponse>(deviceId, OLPoint(OLNumber::random(0.0, 1.0), OLNumber::random(0.0, 1.0)));
    return nullptr;
}

void OLSimulatedPolling::timerFired()
{
    const double now = OLClock::nowSeconds();
    std::shared_ptr<OLQuestion> question;
    std::vector<std::pair<QString, QString>> due; // device, keys it holds
    {
        // The due devices are copied out because the loop below inserts into both hashes, which
        // must not happen during this iteration. It also lets the notification be posted without
        // the mutex, so an observer may call closePolling from it.
        std::lock_guard lock(m_mutex);
        question = m_question;
        for (auto it = m_deviceLookup.cbegin(); it != m_deviceLookup.cend(); ++it) {
            if (it.value() < now)
                due.emplace_back(it.key(), m_sentKeys.value(it.key()));
        }
    }
    for (const auto &[deviceId, keys] : due) {
        auto response = makeResponse(question, deviceId, keys);
        if (response) {
            const QString sent = response->response();
            {
                // Checked under the lock that guards the insert: if the question has gone or
                // changed, no key is stored for it.
                std::lock_guard lock(m_mutex);
                if (m_question != question)
                    return; // closed or reopened meanwhile
                // The stored text becomes previousKeys in the device's next makeResponse call. A
                // point has no keys to carry over.
                if (!response->pointResponse())
                    m_sentKeys.insert(deviceId, sent);
            }
            OLNotificationCenter::defaultCenter().post(kResponseNotification, response);
        }
        // Checked again, as an observer of the notification may have closed the poll. A device
        // that gave no response gets a new time too; otherwise it would be due again at the very
        // next tick.
        std::lock_guard lock(m_mutex);
        if (m_question != question)
            return;
        m_deviceLookup.insert(deviceId, nextTime());
    }
}
