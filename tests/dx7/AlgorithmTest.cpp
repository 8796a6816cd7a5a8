/*
 * Pins down the 32 DX7 algorithms behind DX::algorithm, from general rules to full contents. The
 * structural tests walk numbers 1 to 32 and check that each entry is a well-formed graph of six
 * operators; the table test then compares each entry with a copy written out here. Entries come
 * back by reference, so comparing addresses shows that two numbers, or two threads, reach the same
 * entry.
 */
#include <gtest/gtest.h>

#include "dx7/DX7.h"

#include <set>
#include <thread>

using Pairs = std::vector<std::pair<int, int>>;
using Ops = std::vector<int>;

TEST (DX7Algorithm, NumbersOutsideTheTableAreClamped)
{
    // Addresses are compared, since equal contents would not prove that 0 and -5 land on entry 1
    // and 40 on entry 32. The last check guards against a clamp that stops short at 31.
    EXPECT_EQ (&DX::algorithm (0), &DX::algorithm (1));
    EXPECT_EQ (&DX::algorithm (-5), &DX::algorithm (1));
    EXPECT_EQ (&DX::algorithm (40), &DX::algorithm (32));
    EXPECT_NE (&DX::algorithm (31), &DX::algorithm (32));
}

TEST (DX7Algorithm, OnlyAlgorithmsFourAndSixFeedBackAcrossOperators)
{
    for (int n = 1; n <= 32; ++n)
    {
        // A pair with equal halves is one operator feeding itself; (4, 6) means that operator 4
        // feeds operator 6, which closes the loop 6 to 5 to 4.
        const auto fb = DX::algorithm (n).feedback;
        if (n == 4)
            EXPECT_EQ (fb, std::make_pair (4, 6));
        else if (n == 6)
            EXPECT_EQ (fb, std::make_pair (5, 6));
        else
            EXPECT_EQ (fb.first, fb.second) << n;
    }
}

TEST (DX7Algorithm, EveryOperatorIsACarrierOrAModulatorOfALowerOne)
{
    for (int n = 1; n <= 32; ++n)
    {
        SCOPED_TRACE (n);
        const auto& a = DX::algorithm (n);
        std::set<int> carriers (a.carriers.begin(), a.carriers.end());
        std::set<int> modulators;
        // Each pair is modulator, then target. As the modulator's number is higher, these pairs
        // form no loops, and operators can be worked out from 6 down to 1.
        for (auto [m, t] : a.mods)
        {
            EXPECT_GT (m, t);
            EXPECT_GE (t, 1);
            EXPECT_LE (m, 6);
            modulators.insert (m);
        }
        // The set drops duplicates, so equal sizes prove that no carrier is listed twice.
        EXPECT_EQ (carriers.size(), a.carriers.size());
        EXPECT_TRUE (std::is_sorted (a.carriers.begin(), a.carriers.end()));
        EXPECT_TRUE (carriers.count (1));
        // The two memberships must differ: an operator in neither would be unheard, and one in
        // both would be heard and modulate at once.
        for (int op = 1; op <= 6; ++op)
            EXPECT_NE (carriers.count (op) > 0, modulators.count (op) > 0) << "operator " << op;
        EXPECT_GE (a.feedback.first, 1);
        EXPECT_LE (a.feedback.first, 6);
        EXPECT_GE (a.feedback.second, 1);
        EXPECT_LE (a.feedback.second, 6);
    }
}

TEST (DX7Algorithm, TableHoldsTheDX7Algorithms)
{
    struct Row
    {
        int n;
        Pairs mods;
        Ops carriers;
        std::pair<int, int> feedback;
    };
    // Lists are compared in order, so a reordered entry fails as well. In row 19, operator 3
    // drives 2 and 2 drives 1, while 6 drives both 4 and 5, which leaves 1, 4 and 5 as carriers.
    const Row rows[] = {
        { 1, { { 2, 1 }, { 4, 3 }, { 5, 4 }, { 6, 5 } }, { 1, 3 }, { 6, 6 } },
        { 2, { { 2, 1 }, { 4, 3 }, { 5, 4 }, { 6, 5 } }, { 1, 3 }, { 2, 2 } },
        { 3, { { 2, 1 }, { 3, 2 }, { 5, 4 }, { 6, 5 } }, { 1, 4 }, { 6, 6 } },
        { 4, { { 2, 1 }, { 3, 2 }, { 5, 4 }, { 6, 5 } }, { 1, 4 }, { 4, 6 } },
        { 5, { { 2, 1 }, { 4, 3 }, { 6, 5 } }, { 1, 3, 5 }, { 6, 6 } },
        { 6, { { 2, 1 }, { 4, 3 }, { 6, 5 } }, { 1, 3, 5 }, { 5, 6 } },
        { 7, { { 2, 1 }, { 4, 3 }, { 5, 3 }, { 6, 5 } }, { 1, 3 }, { 6, 6 } },
        { 8, { { 2, 1 }, { 4, 3 }, { 5, 3 }, { 6, 5 } }, { 1, 3 }, { 4, 4 } },
        { 9, { { 2, 1 }, { 4, 3 }, { 5, 3 }, { 6, 5 } }, { 1, 3 }, { 2, 2 } },
        { 10, { { 2, 1 }, { 3, 2 }, { 5, 4 }, { 6, 4 } }, { 1, 4 }, { 3, 3 } },
        { 11, { { 2, 1 }, { 3, 2 }, { 5, 4 }, { 6, 4 } }, { 1, 4 }, { 6, 6 } },
        { 12, { { 2, 1 }, { 4, 3 }, { 5, 3 }, { 6, 3 } }, { 1, 3 }, { 2, 2 } },
        { 13, { { 2, 1 }, { 4, 3 }, { 5, 3 }, { 6, 3 } }, { 1, 3 }, { 6, 6 } },
        { 14, { { 2, 1 }, { 4, 3 }, { 5, 4 }, { 6, 4 } }, { 1, 3 }, { 6, 6 } },
        { 15, { { 2, 1 }, { 4, 3 }, { 5, 4 }, { 6, 4 } }, { 1, 3 }, { 2, 2 } },
        { 16, { { 2, 1 }, { 3, 1 }, { 4, 3 }, { 5, 1 }, { 6, 5 } }, { 1 }, { 6, 6 } },
        { 17, { { 2, 1 }, { 3, 1 }, { 4, 3 }, { 5, 1 }, { 6, 5 } }, { 1 }, { 2, 2 } },
        { 18, { { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 4 }, { 6, 5 } }, { 1 }, { 3, 3 } },
        { 19, { { 2, 1 }, { 3, 2 }, { 6, 4 }, { 6, 5 } }, { 1, 4, 5 }, { 6, 6 } },
        { 20, { { 3, 1 }, { 3, 2 }, { 5, 4 }, { 6, 4 } }, { 1, 2, 4 }, { 3, 3 } },
        { 21, { { 3, 1 }, { 3, 2 }, { 6, 4 }, { 6, 5 } }, { 1, 2, 4, 5 }, { 3, 3 } },
        { 22, { { 2, 1 }, { 6, 3 }, { 6, 4 }, { 6, 5 } }, { 1, 3, 4, 5 }, { 6, 6 } },
        { 23, { { 3, 2 }, { 6, 4 }, { 6, 5 } }, { 1, 2, 4, 5 }, { 6, 6 } },
        { 24, { { 6, 3 }, { 6, 4 }, { 6, 5 } }, { 1, 2, 3, 4, 5 }, { 6, 6 } },
        { 25, { { 6, 4 }, { 6, 5 } }, { 1, 2, 3, 4, 5 }, { 6, 6 } },
        { 26, { { 3, 2 }, { 5, 4 }, { 6, 4 } }, { 1, 2, 4 }, { 6, 6 } },
        { 27, { { 3, 2 }, { 5, 4 }, { 6, 4 } }, { 1, 2, 4 }, { 3, 3 } },
        { 28, { { 2, 1 }, { 4, 3 }, { 5, 4 } }, { 1, 3, 6 }, { 5, 5 } },
        { 29, { { 4, 3 }, { 6, 5 } }, { 1, 2, 3, 5 }, { 6, 6 } },
        { 30, { { 4, 3 }, { 5, 4 } }, { 1, 2, 3, 6 }, { 5, 5 } },
        { 31, { { 6, 5 } }, { 1, 2, 3, 4, 5 }, { 6, 6 } },
        { 32, {}, { 1, 2, 3, 4, 5, 6 }, { 6, 6 } },
    };
    for (const auto& row : rows)
    {
        const auto& a = DX::algorithm (row.n);
        EXPECT_EQ (a.mods, row.mods) << row.n;
        EXPECT_EQ (a.carriers, row.carriers) << row.n;
        EXPECT_EQ (a.feedback, row.feedback) << row.n;
    }
}

TEST (DX7Algorithm, TableIsBuiltOnceForEveryThread)
{
    std::vector<const DX::Algorithm*> seen (8, nullptr);
    std::vector<std::thread> threads;
    // The numbers run from 0 to 35 in fives, so both clamped ends are included. Each thread writes
    // its own element of a vector that is not resized, which needs no lock.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = &DX::algorithm ((int) i * 5); });
    for (auto& t : threads)
        t.join();
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ (seen[i], &DX::algorithm ((int) i * 5));
}
