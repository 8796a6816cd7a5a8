/*
 * These tests build a Layout from slots, links and path points, call compile(), and check the
 * Routing that the returned pointer holds. They pin down the evaluation order of the slots, the
 * modulator list and self link of each slot, which outputs count as used, and how points and loop
 * indices carry over. Some tests add links through addLink, others write straight into the link
 * array to reach states with gaps or bad indices. The tests share no state beyond two helper
 * functions, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "synth/Layout.h"

#include <vector>

namespace
{
using Orb::Layout;
using Orb::Routing;

// Returns just the first numOrder entries, because the array has a fixed size and its tail is not
// part of the order. A missing or extra slot then shows up as a vector of a different length.
std::vector<int> orderOf (const Routing& r)
{
    return std::vector<int> (r.order.begin(), r.order.begin() + r.numOrder);
}

/** A layout with the given slots used (each in its own cell) and the given links. */
Layout wired (std::initializer_list<int> slots, std::initializer_list<std::pair<int, int>> links)
{
    Layout l;
    // The initialiser fills the used flag, the definition, the cell and the output path, where -1
    // means no path. Slot 11, for example, lands in cell 3, 1.
    for (int s : slots)
        l.inst[(size_t) s] = { true, 0, s % 8, s / 8, -1 };
    // A negative result means the link was not added, and the cases built on it would then test
    // the wrong graph. EXPECT is used because ASSERT needs a function that returns void.
    for (const auto& k : links)
        EXPECT_GE (l.addLink (k.first, k.second), 0);
    return l;
}
} // namespace

TEST (Routing, FreshRoutingIsEmpty)
{
    const Routing r;
    for (const auto& s : r.slots)
    {
        EXPECT_FALSE (s.used);
        EXPECT_EQ (s.def, 0);
        // Zero is a valid path and a valid link index, so "none" has to be -1 in both fields.
        EXPECT_EQ (s.out, -1);
        EXPECT_EQ (s.selfLink, -1);
        EXPECT_EQ (s.numMods, 0);
    }
    EXPECT_EQ (r.numOrder, 0);
    for (bool u : r.outUsed)
        EXPECT_FALSE (u);
    EXPECT_EQ (r.numPoints, 0);
    EXPECT_EQ (r.points[31].x, 0.5f);
    EXPECT_EQ (r.loopStart, -1);
    EXPECT_EQ (r.loopEnd, -1);
}

TEST (Routing, EmptyLayoutCompilesToNothing)
{
    // The temporary Layout is gone after this statement, so the routing read below has to own its
    // data.
    const auto r = Layout().compile();
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->numOrder, 0);
    for (bool u : r->outUsed)
        EXPECT_FALSE (u);
    EXPECT_EQ (r->numPoints, 0);
    EXPECT_EQ (r->loopStart, -1);
    EXPECT_EQ (r->loopEnd, -1);
}

// A link is written as source, then target, and the source has to be evaluated first. Among slots
// that wait for nothing, the lowest number goes first. When the remaining slots all wait, the
// lowest of them goes anyway, which breaks the cycle. With 0 and 1 modulating each other and 9
// feeding 5, slot 9 is ready, then 5, then 0 is forced and 1 follows.
TEST (Routing, EvaluationOrderPutsModulatorsFirstAndBreaksCycles)
{
    struct Case
    {
        const char* what;
        Layout layout;
        std::vector<int> order;
    };
    const Case cases[] = {
        { "0 -> 1", wired ({ 0, 1 }, { { 0, 1 } }), { 0, 1 } },
        { "1 -> 0", wired ({ 0, 1 }, { { 1, 0 } }), { 1, 0 } },
        { "two-slot cycle", wired ({ 0, 1 }, { { 0, 1 }, { 1, 0 } }), { 0, 1 } },
        { "chain 3 -> 2 -> 1 -> 0", wired ({ 0, 1, 2, 3 }, { { 3, 2 }, { 2, 1 }, { 1, 0 } }), { 3, 2, 1, 0 } },
        { "self link does not hold a slot back", wired ({ 0, 1 }, { { 0, 0 }, { 1, 0 }, { 1, 1 } }), { 1, 0 } },
        { "lone self link", wired ({ 4 }, { { 4, 4 } }), { 4 } },
        { "slot depending on a cycle", wired ({ 0, 1, 2 }, { { 2, 0 }, { 1, 2 }, { 2, 1 } }), { 0, 1, 2 } },
        { "cycle after a free-standing chain", wired ({ 0, 1, 5, 9 }, { { 0, 1 }, { 1, 0 }, { 9, 5 } }),
          { 9, 5, 0, 1 } },
        { "two modulators", wired ({ 2, 6, 11 }, { { 11, 2 }, { 6, 2 } }), { 6, 11, 2 } },
        { "free slots are left out", wired ({ 3, 7, 15 }, {}), { 3, 7, 15 } },
    };
    for (const auto& c : cases)
    {
        const auto r = c.layout.compile();
        EXPECT_EQ (orderOf (*r), c.order) << c.what;
    }
}

TEST (Routing, EveryUsedSlotAppearsOnceInAFullTangle)
{
    Layout l;
    for (int s = 0; s < 16; ++s)
        l.inst[(size_t) s] = { true, s % 8, s % 8, s / 8, -1 };
    // Both multipliers are odd, so 16 steps name each slot once as source and once as target, and
    // the next 16 steps repeat the same pairs. Slots 4 and 12 meet only themselves, at k = 7 and k
    // = 15; the others sit in cycles and depend on the cycle breaking.
    for (int k = 0; k < 32; ++k)
        l.addLink ((k * 7 + 3) % 16, (k * 5 + 1) % 16);
    const auto r = l.compile();
    // The loop below indexes by numOrder, so a wrong count has to stop the test here.
    ASSERT_EQ (r->numOrder, 16);
    std::vector<int> seen (16, 0);
    for (int i = 0; i < r->numOrder; ++i)
        ++seen[(size_t) r->order[(size_t) i]];
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (seen[(size_t) s], 1) << s;
}

TEST (Routing, ModulatorListsFollowLinkOrderAndSelfLinksStandApart)
{
    Layout l = wired ({ 1, 3, 5, 8 }, {});
    // Writing to the array directly fixes the link indices, leaves gaps between them and gives
    // slot 3 two self links.
    l.link[2] = { true, 3, 5 };
    l.link[4] = { true, 3, 3 };
    l.link[7] = { true, 1, 5 };
    l.link[9] = { true, 3, 3 };
    l.link[12] = { true, 8, 5 };
    l.link[13] = { false, 1, 3 };

    const auto r = l.compile();
    // modSrc and modLink are parallel: entry i names the source slot and the link it came through.
    // The sources come out as 3, 1, 8 because their links are 2, 7, 12, not by slot number.
    const auto& five = r->slots[5];
    ASSERT_EQ (five.numMods, 3);
    EXPECT_EQ (five.modSrc[0], 3);
    EXPECT_EQ (five.modLink[0], 2);
    EXPECT_EQ (five.modSrc[1], 1);
    EXPECT_EQ (five.modLink[1], 7);
    EXPECT_EQ (five.modSrc[2], 8);
    EXPECT_EQ (five.modLink[2], 12);
    EXPECT_EQ (five.selfLink, -1);

    const auto& three = r->slots[3];
    EXPECT_EQ (three.selfLink, 9) << "the highest self link wins";
    EXPECT_EQ (three.numMods, 0) << "self links and free links are not modulators";
}

TEST (Routing, LinksWithAFreeOrInvalidEndContributeNothing)
{
    Layout l = wired ({ 0, 1 }, {});
    l.link[0] = { true, 0, 6 };    // free target
    l.link[1] = { true, 6, 1 };    // free source
    l.link[2] = { true, -1, 1 };   // written past the slots by hand
    l.link[3] = { true, 0, 16 };
    // Equal ends look like a self link, so the range has to be checked before the slot is indexed,
    // here with 99 and below with -7.
    l.link[4] = { true, 99, 99 };
    l.link[5] = { true, -7, -7 };

    const auto r = l.compile();
    for (const auto& s : r->slots)
    {
        EXPECT_EQ (s.numMods, 0);
        EXPECT_EQ (s.selfLink, -1);
    }
    EXPECT_EQ (orderOf (*r), (std::vector<int> { 0, 1 }));
}

TEST (Routing, SlotsAndOutputsAreCopied)
{
    Layout l;
    l.inst[0] = { true, 3, 0, 0, 2 };
    l.inst[1] = { true, 7, 1, 0, -1 };
    l.inst[2] = { false, 5, 2, 0, 0 }; // free slot on path A
    l.inst[4] = { true, 1, 4, 0, 3 };

    const auto r = l.compile();
    EXPECT_TRUE (r->slots[0].used);
    EXPECT_EQ (r->slots[0].def, 3);
    EXPECT_EQ (r->slots[0].out, 2);
    EXPECT_EQ (r->slots[1].def, 7);
    EXPECT_EQ (r->slots[1].out, -1);
    EXPECT_FALSE (r->slots[2].used);
    EXPECT_EQ (r->slots[2].def, 5) << "free slots are copied too";
    EXPECT_EQ (r->slots[2].out, 0);

    EXPECT_FALSE (r->outUsed[0]) << "a free slot feeds nothing";
    EXPECT_FALSE (r->outUsed[1]);
    EXPECT_TRUE (r->outUsed[2]);
    EXPECT_TRUE (r->outUsed[3]);

    Layout none;
    // A used slot whose path is -1 must not mark an output either.
    none.inst[6] = { true, 0, 0, 0, -1 };
    const auto n = none.compile();
    for (bool u : n->outUsed)
        EXPECT_FALSE (u);
}

// The two kinds of bad value are handled differently. A definition outside 0 to 7 drops the slot,
// while a path outside 0 to 3 only turns into -1 and the slot stays in the order.
TEST (Routing, DefinitionsAndPathsOutOfRangeNeverReachTheRouting)
{
    Layout l;
    l.inst[0] = { true, 8, 0, 0, 0 };   // definition past the eight
    l.inst[1] = { true, -1, 1, 0, 1 };
    l.inst[2] = { true, 2, 2, 0, 4 };   // path past D
    l.inst[3] = { true, 2, 3, 0, -2 };
    l.inst[4] = { true, 1, 4, 0, 1 };
    l.addLink (0, 4);
    l.addLink (2, 4);

    const auto r = l.compile();
    for (const auto& s : r->slots)
    {
        EXPECT_GE (s.def, 0);
        EXPECT_LT (s.def, 8);
        EXPECT_GE (s.out, -1);
        EXPECT_LT (s.out, 4);
    }
    EXPECT_FALSE (r->slots[0].used);
    EXPECT_FALSE (r->slots[1].used);
    EXPECT_TRUE (r->slots[2].used);
    EXPECT_EQ (r->slots[2].out, -1);
    EXPECT_EQ (r->slots[3].out, -1);
    // Slot 0 names path 0 but is dropped, so nothing feeds that path. Path 1 stays used through
    // slot 4, although slot 1 is dropped as well.
    EXPECT_FALSE (r->outUsed[0]);
    EXPECT_TRUE (r->outUsed[1]);
    EXPECT_EQ (orderOf (*r), (std::vector<int> { 2, 3, 4 }));
    ASSERT_EQ (r->slots[4].numMods, 1) << "the link from the dropped slot goes too";
    EXPECT_EQ (r->slots[4].modSrc[0], 2);
}

// A routing holds at most 32 points, so the last 8 of these 40 are cut off. The loop indices are
// not checked against that count: 99 passes through, and a reader of the routing cannot assume
// that they name a held point.
TEST (Routing, PointsAndLoopIndicesAreCopiedUnchanged)
{
    Layout l;
    for (int i = 0; i < 40; ++i)
        l.points.push_back ({ (float) i / 40.0f, 0.01f * (float) i, 1.0f - 0.01f * (float) i });
    l.loopStart = 5;
    l.loopEnd = 99;

    const auto r = l.compile();
    ASSERT_EQ (r->numPoints, 32);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ (r->points[(size_t) i].t, l.points[(size_t) i].t);
        EXPECT_EQ (r->points[(size_t) i].x, l.points[(size_t) i].x);
        EXPECT_EQ (r->points[(size_t) i].y, l.points[(size_t) i].y);
    }
    EXPECT_EQ (r->loopStart, 5);
    EXPECT_EQ (r->loopEnd, 99);

    // Point 3 had x = 0.03 in the longer list, so reading 0.5 shows that the new routing took
    // nothing from beyond the third point.
    l.points.resize (3);
    const auto few = l.compile();
    EXPECT_EQ (few->numPoints, 3);
    EXPECT_EQ (few->points[3].x, 0.5f) << "unused points keep their fresh values";
}

TEST (Routing, CompileLeavesTheLayoutAndEarlierRoutingsAlone)
{
    Layout l = wired ({ 0, 1 }, { { 0, 1 } });
    // This routing is kept across the edit and the second compile. It has to go on describing the
    // layout as it was, with both slots and the link between them.
    const auto first = l.compile();
    l.removeInst (0);
    const auto second = l.compile();
    EXPECT_EQ (orderOf (*first), (std::vector<int> { 0, 1 }));
    EXPECT_EQ (first->slots[1].numMods, 1);
    EXPECT_EQ (orderOf (*second), (std::vector<int> { 1 }));
    EXPECT_EQ (second->slots[1].numMods, 0);
    EXPECT_NE (first.get(), second.get());
}
