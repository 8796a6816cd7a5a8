/*
 * Runs Orb::onEveryCoreInOrder over several mixes of item count, threads and allowance, and checks
 * its two callbacks against each other. The work callback counts each item and records how far it
 * runs ahead of the taken ones; the take callback notes the order and its thread. Atomics carry
 * what the two share.
 */
#include <gtest/gtest.h>

#include "synth/EveryCore.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
TEST (EveryCoreInOrder, TakesEachResultInOrderAfterItsWorkAndWorksNoFurtherAheadThanAllowed)
{
    struct Case
    {
        int count, threads, ahead;
    };
    // Zero threads must still finish three items, and zero items must call neither callback.
    for (const auto& c : { Case { 500, 8, 4 }, Case { 500, 1, 4 }, Case { 37, 16, 1 }, Case { 3, 0, 64 }, Case { 0, 4, 4 } })
    {
        SCOPED_TRACE (testing::Message() << c.count << " items, " << c.threads << " threads, " << c.ahead << " ahead");
        std::vector<std::atomic<int>> worked ((size_t) c.count);
        std::atomic<int> taken { 0 }, furthest { 0 };
        std::vector<int> order;
        const auto caller = std::this_thread::get_id();
        bool takenElsewhere = false;

        Orb::onEveryCoreInOrder (c.count, c.threads, c.ahead, [&] (int i)
        {
            const int ahead = i - taken.load();
            // An atomic maximum: a failed exchange reloads seen, so the loop ends once another
            // thread has stored a value as large.
            for (int seen = furthest.load(); ahead > seen && ! furthest.compare_exchange_weak (seen, ahead);)
                ;
            if (i % 7 == 0)
                std::this_thread::yield(); // some items take longer than others
            ++worked[(size_t) i];
        },
        [&] (int i)
        {
            takenElsewhere = takenElsewhere || std::this_thread::get_id() != caller;
            EXPECT_EQ (worked[(size_t) i].load(), 1) << "item " << i << " is taken before its work";
            order.push_back (i);
            ++taken;
        });

        ASSERT_EQ ((int) order.size(), c.count);
        for (int i = 0; i < c.count; ++i)
        {
            EXPECT_EQ (order[(size_t) i], i);
            EXPECT_EQ (worked[(size_t) i].load(), 1);
        }
        EXPECT_FALSE (takenElsewhere);
        // Strictly less: with an allowance of 1, item 5 may start only once five are taken, a
        // distance of 0.
        EXPECT_LT (furthest.load(), c.ahead);
    }
}
} // namespace
