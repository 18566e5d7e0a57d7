/*
 * Checks that OLAccountInfo hands out accounts as whole shared objects, so that a reader keeps the
 * one it was given while another is installed. A small in-memory account implements the protocol
 * and derives its email from its id. One test swaps accounts on a single thread; the other reads
 * while a second thread keeps swapping two of them.
 */
#include "BVDataObjects/Account/OLAccountInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class Account : public OLUserAccountProtocol {
public:
    explicit Account(const QString &id) : m_id(id) {}
    QString osterlinId() const override { return m_id; }
    void setOsterlinId(const QString &v) override { m_id = v; }
    QString firstName() const override { return m_first; }
    void setFirstName(const QString &v) override { m_first = v; }
    QString lastName() const override { return {}; }
    void setLastName(const QString &) override {}
    QString email() const override { return m_id + QStringLiteral("@example.org"); }
    void setEmail(const QString &) override {}
    QString marketType() const override { return {}; }
    void setMarketType(const QString &) override {}
    QString roleName() const override { return {}; }
    QString organizationName() const override { return QStringLiteral("Org ") + m_id; }

private:
    QString m_id;
    QString m_first;
};

TEST(OLAccountInfo, HoldsTheSignedInAccountAsAWholeObject)
{
    OLAccountInfo info;
    EXPECT_EQ(info.account(), nullptr);
    auto first = std::make_shared<Account>(QStringLiteral("1"));
    info.setAccount(first);
    auto held = info.account();
    info.setAccount(std::make_shared<Account>(QStringLiteral("2")));
    EXPECT_EQ(held->osterlinId(), QStringLiteral("1")); // an earlier reader keeps its object
    EXPECT_EQ(info.account()->osterlinId(), QStringLiteral("2"));
    info.setAccount(nullptr);
    EXPECT_EQ(info.account(), nullptr);

    ASSERT_TRUE(OLAccountInfo::sharedInfo());
    EXPECT_EQ(OLAccountInfo::sharedInfo(), OLAccountInfo::sharedInfo());
}

TEST(OLAccountInfo, ReadsDuringWritesSeeOneOfTheWrittenAccounts)
{
    OLAccountInfo info;
    auto a = std::make_shared<Account>(QStringLiteral("a"));
    auto b = std::make_shared<Account>(QStringLiteral("b"));
    info.setAccount(a);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i)
            info.setAccount(i % 2 ? a : b);
    });
    int torn = 0;
    for (int i = 0; i < 100000; ++i) {
        auto account = info.account();
        // Both ids have one character, so each email has 1 + 12 = 13 characters. A null pointer
        // already fails the first half and is not dereferenced.
        if (!(account == a || account == b) || account->email().size() != 13)
            ++torn;
    }
    // The writer loops until it sees this flag, so it must be set before join. No ASSERT stands
    // between starting and joining the thread, because its early return would destroy a joinable
    // thread and end the process.
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
