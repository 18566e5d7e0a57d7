/*
 * Keeps the process-wide holder, and the account inside it, in atomic shared pointers, so either
 * can be replaced while other threads read.
 */
#include "BVDataObjects/Account/OLAccountInfo.h"

namespace {
std::atomic<std::shared_ptr<OLAccountInfo>> &sharedSlot()
{
    // Never deleted, so code that still runs while the process exits can read it.
    static auto *slot = new std::atomic<std::shared_ptr<OLAccountInfo>>(std::make_shared<OLAccountInfo>());
    return *slot;
}
} // namespace

std::shared_ptr<OLAccountInfo> OLAccountInfo::sharedInfo() { return sharedSlot().load(); }

void OLAccountInfo::setSharedInfo(std::shared_ptr<OLAccountInfo> info)
{
    // Null is ignored, which keeps sharedInfo() from ever returning null.
    if (info)
        sharedSlot().store(std::move(info));
}

std::shared_ptr<OLUserAccountProtocol> OLAccountInfo::account() const { return m_account.load(); }

void OLAccountInfo::setAccount(std::shared_ptr<OLUserAccountProtocol> account) { m_account.store(std::move(account)); }
