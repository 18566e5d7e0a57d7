/*
 * Keeps the defaults object in one atomic shared pointer, so it can be read and replaced from
 * different threads; a caller that already loaded the old object keeps it alive through its own
 * reference.
 */
#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"

#include <atomic>

namespace {

std::atomic<std::shared_ptr<OLQuestionDefaultsProtocol>> &sharedSlot()
{
    // Leaked on purpose: nothing runs during static destruction.
    static auto *slot = new std::atomic<std::shared_ptr<OLQuestionDefaultsProtocol>>(std::make_shared<OLQuestionDefaults>());
    return *slot;
}

QColor opaqueBlack() { return QColor::fromRgbF(0, 0, 0, 1); }

} // namespace

OLQuestionDefaults::OLQuestionDefaults()
    : m_definedColors{opaqueBlack()}, m_definedWordCloudColors{opaqueBlack()}, m_definedLabelColor(opaqueBlack())
{}

std::shared_ptr<OLQuestionDefaultsProtocol> OLQuestionDefaults::sharedDefaults() { return sharedSlot().load(); }

void OLQuestionDefaults::setSharedDefaults(const std::shared_ptr<OLQuestionDefaultsProtocol> &defaults)
{
    // Replacing null here means sharedDefaults() never returns null.
    sharedSlot().store(defaults ? defaults : std::make_shared<OLQuestionDefaults>());
}
