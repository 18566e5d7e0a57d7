/*
 * Exercises the one notification center of the process: delivery by name, the order of calls,
 * removal during a delivery and posting from several threads. A post runs its observers on the
 * posting thread before it returns, so results can be checked right after it. The center outlives
 * the tests while the observers refer to local variables, so each observer is removed, by token or
 * by guard, before those variables go.
 */
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"
#include "platform/OLSemaphore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <thread>

TEST(NotificationCenter, DeliversByNameOnThePostingThreadWithObjectAndUserInfo)
{
    auto &center = OLNotificationCenter::defaultCenter();
    QThread *deliveredOn = nullptr;
    int value = 0;
    QString info;
    int otherCount = 0;
    auto token = center.addObserver(QStringLiteral("TestNotificationA"), [&](const OLNotification &n) {
        deliveredOn = QThread::currentThread();
        // The pointer form of any_cast gives null for another type instead of throwing, so value
        // would stay 0 if the object did not arrive as an int.
        if (auto *v = std::any_cast<int>(&n.object))
            value = *v;
        info = n.userInfo.value(QStringLiteral("key")).toString();
    });
    auto other = center.addObserver(QStringLiteral("TestNotificationB"), [&](const OLNotification &) { ++otherCount; });
    center.post(QStringLiteral("TestNotificationA"), 42, {{QStringLiteral("key"), QStringLiteral("v")}});
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_EQ(value, 42);
    EXPECT_EQ(info, QStringLiteral("v"));
    EXPECT_EQ(otherCount, 0);

    center.removeObserver(token);
    // Cleared so that a delivery after the removal would show as 7.
    value = 0;
    center.post(QStringLiteral("TestNotificationA"), 7);
    EXPECT_EQ(value, 0);
    center.removeObserver(other);
}

// Observers of the name and of every name are called in the order they were added; a post
// calls the observers there were when it began, less those removed before their turn.
TEST(NotificationCenter, CallsTheObserversOfItsStartInTheOrderAdded)
{
    auto &center = OLNotificationCenter::defaultCenter();
    QStringList calls;
    // Declared after calls, so the guards remove their observers before the list they write to is
    // destroyed.
    std::vector<OLObserverGuard> guards;
    OLNotificationCenter::Token removedLater;
    bool added = false;
    const auto observe = [&](const QString &name, const QString &label) {
        return center.addObserver(name, [&calls, label](const OLNotification &n) {
            // The observer of every name also hears what other code in the process posts; the
            // prefix keeps that out of the expected lists.
            if (n.name.startsWith(QLatin1String("TestOrder")))
                calls.append(label + QLatin1Char(':') + n.name);
        });
    };
    guards.emplace_back(observe(QStringLiteral("TestOrderA"), QStringLiteral("a1")));
    guards.emplace_back(observe(QString(), QStringLiteral("all")));
    guards.emplace_back(center.addObserver(QStringLiteral("TestOrderA"), [&](const OLNotification &) {
        calls.append(QStringLiteral("adder"));
        if (!added) {
            added = true;
            // Added during a post: called from the next post on.
            guards.emplace_back(observe(QStringLiteral("TestOrderA"), QStringLiteral("late")));
            // This observer was added after the running one, so the post has not reached it yet
            // and must skip it: "removed" is in none of the lists.
            center.removeObserver(removedLater);
        }
    }));
    removedLater = observe(QStringLiteral("TestOrderA"), QStringLiteral("removed"));
    guards.emplace_back(removedLater);
    guards.emplace_back(observe(QStringLiteral("TestOrderB"), QStringLiteral("b")));

    center.post(QStringLiteral("TestOrderA"));
    EXPECT_EQ(calls, (QStringList{"a1:TestOrderA", "all:TestOrderA", "adder"}));
    calls.clear();
    center.post(QStringLiteral("TestOrderB"));
    EXPECT_EQ(calls, (QStringList{"all:TestOrderB", "b:TestOrderB"}));
    calls.clear();
    // The late observer now takes part and comes last, because it was added last; the added flag
    // keeps the adder from adding another.
    center.post(QStringLiteral("TestOrderA"));
    EXPECT_EQ(calls, (QStringList{"a1:TestOrderA", "all:TestOrderA", "adder", "late:TestOrderA"}));
}

TEST(NotificationCenter, RemoveWaitsForDeliveryOnAnotherThread)
{
    auto &center = OLNotificationCenter::defaultCenter();
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    OLSemaphore release(0);
    // Declared after what the observer touches: on an early end the observer goes first
    // (its removal waits for a delivery under way), then the threads are joined.
    OLObserverGuard observer(center.addObserver(QStringLiteral("TestSlow"), [&](const OLNotification &) {
        inside = true;
        release.wait(10.0);
        finished = true;
    }));
    std::jthread poster([&] { center.post(QStringLiteral("TestSlow")); });
    // If the assertion below fails, this signal lets the observer return at once instead of
    // sitting out its 10 seconds.
    const auto releaseOnExit = qScopeGuard([&] { release.signal(); });
    // The delivery must have begun, or the removal would have nothing to wait for and finished
    // would still be false.
    ASSERT_TRUE(waitFor([&] { return inside.load(); }));
    // The signal has to come from another thread, as reset blocks this one until the observer has
    // returned.
    std::jthread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.signal();
    });
    observer.reset();
    EXPECT_TRUE(finished.load());
}

TEST(NotificationCenter, ObserverMayRemoveItselfAndPostingIsSafeWhileObserversChange)
{
    auto &center = OLNotificationCenter::defaultCenter();
    OLNotificationCenter::Token token;
    int calls = 0;
    // The token is captured by reference because it gets its value only after addObserver returns.
    // Removing it from inside its own delivery must not wait for that delivery, which would never
    // end.
    token = center.addObserver(QStringLiteral("TestSelf"), [&](const OLNotification &) {
        ++calls;
        center.removeObserver(token);
    });
    center.post(QStringLiteral("TestSelf"));
    center.post(QStringLiteral("TestSelf"));
    EXPECT_EQ(calls, 1);

    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i)
        posters.emplace_back([&] {
            while (!stop)
                center.post(QStringLiteral("TestChurn"));
        });
    for (int i = 0; i < 500; ++i) {
        auto t = center.addObserver(QStringLiteral("TestChurn"), [&](const OLNotification &) { ++delivered; });
        center.removeObserver(t);
    }
    // The observers of the loop may come and go between two posts. This one stays for 20 ms while
    // four threads post, so the count does not depend on their luck.
    auto keep = center.addObserver(QStringLiteral("TestChurn"), [&](const OLNotification &) { ++delivered; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    for (auto &t : posters)
        t.join();
    center.removeObserver(keep);
    EXPECT_GT(delivered.load(), 0);
}
