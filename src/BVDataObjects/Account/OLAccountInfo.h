#pragma once

#include "BVDataObjects/Account/OLUserAccountProtocol.h"

#include <atomic>
#include <memory>

// Holds the account of the presenter who is signed in, for the whole process. A reader
// gets its own reference: a read at the moment of a write sees the earlier or the new
// account object, never a torn one.
class OLAccountInfo {
public:
    OLAccountInfo() = default;
    virtual ~OLAccountInfo() = default;
    OLAccountInfo(const OLAccountInfo &) = delete;
    OLAccountInfo &operator=(const OLAccountInfo &) = delete;

    static std::shared_ptr<OLAccountInfo> sharedInfo();
    static void setSharedInfo(std::shared_ptr<OLAccountInfo> info);

    virtual std::shared_ptr<OLUserAccountProtocol> account() const;
    virtual void setAccount(std::shared_ptr<OLUserAccountProtocol> account);

private:
    std::atomic<std::shared_ptr<OLUserAccountProtocol>> m_account;
};
