/*
 * Checks how a layout of instances, links, colours and path points is edited in memory and how it
 * passes through a juce::ValueTree. Editing tests call the add, remove, find and count methods,
 * then inspect the fixed slot arrays, since returned indices are slot numbers. Tree tests send a
 * layout through toTree and fromTree, or hand fromTree a tree built with child() that breaks a
 * rule on purpose. Tests build their own Layout objects, so no state passes between them.
 */
#include <gtest/gtest.h>

#include "synth/Layout.h"

#include <cmath>
#include <limits>

namespace
{
using Orb::Layout;

// Properties are set in list order without an undo manager. Leaving one out makes fromTree meet a
// missing field, so tests can form trees that toTree would not write.
juce::ValueTree child (const char* type, std::initializer_list<std::pair<const char*, juce::var>> props)
{
    juce::ValueTree t (type);
    for (const auto& p : props)
        t.setProperty (p.first, p.second, nullptr);
    return t;
}

// Free slots are compared as well as used ones, so stale members left by a removal make two
// layouts differ even when their used parts match.
void expectSameLayout (const Layout& a, const Layout& b)
{
    for (int s = 0; s < Layout::numInsts; ++s)
    {
        const auto& x = a.inst[(size_t) s];
        const auto& y = b.inst[(size_t) s];
        EXPECT_EQ (x.used, y.used) << "inst " << s;
        EXPECT_EQ (x.def, y.def) << "inst " << s;
        EXPECT_EQ (x.col, y.col) << "inst " << s;
        EXPECT_EQ (x.row, y.row) << "inst " << s;
        EXPECT_EQ (x.out, y.out) << "inst " << s;
    }
    for (int k = 0; k < Layout::numLinks; ++k)
    {
        EXPECT_EQ (a.link[(size_t) k].used, b.link[(size_t) k].used) << "link " << k;
        EXPECT_EQ (a.link[(size_t) k].from, b.link[(size_t) k].from) << "link " << k;
        EXPECT_EQ (a.link[(size_t) k].to, b.link[(size_t) k].to) << "link " << k;
    }
    EXPECT_EQ (a.numDefs, b.numDefs);
    for (int c = 0; c < Layout::numOuts; ++c)
        EXPECT_EQ (a.colour[(size_t) c], b.colour[(size_t) c]) << "colour " << c;
    // This has to be an ASSERT, since the loop indexes b.points with positions taken from
    // a.points. On a mismatch it leaves this helper only; the calling test goes on.
    ASSERT_EQ (a.points.size(), b.points.size());
    for (size_t p = 0; p < a.points.size(); ++p)
    {
        EXPECT_FLOAT_EQ (a.points[p].t, b.points[p].t) << "point " << p;
        EXPECT_FLOAT_EQ (a.points[p].x, b.points[p].x) << "point " << p;
        EXPECT_FLOAT_EQ (a.points[p].y, b.points[p].y) << "point " << p;
    }
    EXPECT_EQ (a.loopStart, b.loopStart);
    EXPECT_EQ (a.loopEnd, b.loopEnd);
    EXPECT_EQ (a.name, b.name);
}

// The name is a parameter because fromTree yields Init for an invalid tree but Untitled for a
// valid one without a name, while the other members match a new Layout.
void expectDefaultLayout (const Layout& l, const juce::String& name)
{
    Layout fresh;
    fresh.name = name;
    expectSameLayout (l, fresh);
}

/** A layout using most features: clones, outputs, links with a self link, points, loops. */
Layout sampleLayout()
{
    Layout l;
    l.numDefs = 3;
    // ASSERT returns without a value, so it cannot be used in a function that returns a Layout.
    // The slot numbers matter: later tests remove slot 2 and expect slots 1 and 3 in the tree.
    EXPECT_EQ (l.addInst (0, 1, 1), 0);
    EXPECT_EQ (l.addInst (2, 3, 4), 1);
    EXPECT_EQ (l.addInst (1, 7, 7), 2);
    EXPECT_EQ (l.addInst (2, 0, 6), 3);
    l.inst[0].out = 0;
    l.inst[3].out = 3;
    // Links take indices 0 to 3 in call order. Slot 2 is an end of links 1 and 2, so removing that
    // instance leaves links 0 and 3.
    l.addLink (1, 0);
    l.addLink (2, 1);
    l.addLink (2, 2);
    l.addLink (0, 3);
    // The alpha byte 0a starts with a zero digit, which the hexadecimal text drops, so reading has
    // to cope with seven digits.
    l.colour[2] = juce::Colour (0x0a0b0c0du);
    l.points = { { 0.0f, 0.1f, 0.2f }, { 0.5f, 0.9f, 0.3f }, { 1.0f, 0.25f, 0.75f } };
    l.loopStart = 1;
    l.loopEnd = 2;
    l.name = juce::String::fromUTF8 ("Bell \xe2\x86\x92 Pad");
    return l;
}
} // namespace

TEST (Layout, DefaultsAreAnEmptyInitPatchWithTheFourPathColours)
{
    Layout l;
    EXPECT_EQ (l.usedInsts(), 0);
    for (const auto& k : l.link)
        EXPECT_FALSE (k.used);
    for (const auto& i : l.inst)
        EXPECT_EQ (i.out, -1);
    EXPECT_EQ (l.numDefs, 1);
    EXPECT_EQ (l.colour[0].getARGB(), 0xff8b6cffu);
    EXPECT_EQ (l.colour[1].getARGB(), 0xff19c9b6u);
    EXPECT_EQ (l.colour[2].getARGB(), 0xffff7043u);
    EXPECT_EQ (l.colour[3].getARGB(), 0xfff2c230u);
    EXPECT_TRUE (l.points.empty());
    EXPECT_EQ (l.loopStart, -1);
    EXPECT_EQ (l.loopEnd, -1);
    EXPECT_EQ (l.name, "Init");

    const Orb::PathPoint p;
    EXPECT_EQ (p.t, 0.0f);
    EXPECT_EQ (p.x, 0.5f);
    EXPECT_EQ (p.y, 0.5f);
}

TEST (Layout, AddInstTakesTheLowestFreeSlotAndClearsItsOutput)
{
    Layout l;
    EXPECT_EQ (l.addInst (0, 0, 0), 0);
    EXPECT_EQ (l.addInst (3, 5, 2), 1);
    EXPECT_EQ (l.addInst (7, 7, 7), 2);

    // Gives the slot something stale to carry over. removeInst leaves out and def as they were, so
    // addInst has to reset out; otherwise the new instance would inherit output 2.
    l.inst[1].out = 2;
    ASSERT_TRUE (l.removeInst (1));
    EXPECT_EQ (l.inst[1].out, 2) << "a freed slot keeps its members";
    EXPECT_EQ (l.inst[1].def, 3);

    EXPECT_EQ (l.addInst (4, 6, 1), 1) << "the freed slot is reused first";
    EXPECT_TRUE (l.inst[1].used);
    EXPECT_EQ (l.inst[1].def, 4);
    EXPECT_EQ (l.inst[1].col, 6);
    EXPECT_EQ (l.inst[1].row, 1);
    EXPECT_EQ (l.inst[1].out, -1);
}

TEST (Layout, AddInstRefusesAnOccupiedCellAndAFullLayout)
{
    Layout l;
    ASSERT_EQ (l.addInst (1, 2, 3), 0);
    const Layout before = l;
    EXPECT_EQ (l.addInst (0, 2, 3), -1);
    expectSameLayout (l, before);

    Layout full;
    // Slot s goes to column s % 8 and row s / 8, so slot 15 lands at column 7, row 1. Cell 5,5
    // stays empty, so the refusal below comes from the lack of a free slot, not from an occupied
    // cell.
    for (int s = 0; s < Layout::numInsts; ++s)
        ASSERT_EQ (full.addInst (0, s % 8, s / 8), s);
    EXPECT_EQ (full.addInst (0, 5, 5), -1);
    EXPECT_EQ (full.usedInsts(), 16);
}

TEST (Layout, AddInstRefusesDefinitionsAndCellsOffTheGrid)
{
    struct Case { int def, col, row; };
    // Each entry breaks one limit while its other two values are valid. Definitions, columns and
    // rows all run from 0 to 7, so 8 and -1 are the nearest wrong values.
    const Case cases[] = { { 8, 0, 0 }, { -1, 0, 0 }, { 100, 1, 1 }, { 0, 8, 0 }, { 0, -1, 0 },
                           { 0, 0, 8 }, { 0, 0, -1 } };
    for (const auto& c : cases)
    {
        Layout l;
        EXPECT_EQ (l.addInst (c.def, c.col, c.row), -1) << c.def << " " << c.col << " " << c.row;
        EXPECT_EQ (l.usedInsts(), 0);
    }

    Layout l;
    EXPECT_EQ (l.addInst (7, 7, 7), 0) << "the top of each range is accepted";
}

TEST (Layout, InstAtFindsTheLowestUsedSlotInACell)
{
    Layout l;
    EXPECT_EQ (l.instAt (0, 0), -1) << "free slots sit at 0,0 but do not count";
    l.addInst (0, 4, 4);
    l.addInst (0, 1, 1);
    // Direct writers may stack two instances on one cell.
    l.inst[5] = { true, 0, 1, 1, -1 };
    // Slot 3 is written after slot 5, yet it is the one found once slot 1 is gone: the lowest slot
    // number decides, not the order of writing.
    l.inst[3] = { true, 0, 1, 1, -1 };
    EXPECT_EQ (l.instAt (1, 1), 1);
    l.removeInst (1);
    EXPECT_EQ (l.instAt (1, 1), 3);
    EXPECT_EQ (l.instAt (4, 4), 0);
    EXPECT_EQ (l.instAt (2, 2), -1);
}

TEST (Layout, RemoveInstFreesEveryLinkTouchingTheSlot)
{
    Layout l;
    for (int s = 0; s < 6; ++s)
        l.addInst (0, s, 0);
    // The three links touching slot 4 have it as their end, their start and both. The link 1 -> 2
    // avoids the slot and has to survive.
    const int in = l.addLink (1, 4);
    const int outOf = l.addLink (4, 2);
    const int self = l.addLink (4, 4);
    const int other = l.addLink (1, 2);
    ASSERT_TRUE (l.removeInst (4));

    EXPECT_FALSE (l.inst[4].used);
    EXPECT_FALSE (l.link[(size_t) in].used);
    EXPECT_FALSE (l.link[(size_t) outOf].used);
    EXPECT_FALSE (l.link[(size_t) self].used);
    EXPECT_TRUE (l.link[(size_t) other].used);
    EXPECT_EQ (l.usedInsts(), 5);
}

TEST (Layout, RemoveWithAnIndexOutOfRangeIsRefusedAndChangesNothing)
{
    Layout l = sampleLayout();
    const Layout before = l;
    // Valid indices end at 15 for instances and 31 for links, so 16 and 32 are the first ones past
    // the end.
    for (int bad : { -1, 16, 1000 })
        EXPECT_FALSE (l.removeInst (bad)) << bad;
    for (int bad : { -1, 32, 1000 })
        EXPECT_FALSE (l.removeLink (bad)) << bad;
    expectSameLayout (l, before);
}

TEST (Layout, AddLinkReusesAnExistingLinkAndAllowsSelfFeedback)
{
    Layout l;
    // No instance exists here, yet addLink accepts the ends. fromTree is stricter and drops a link
    // whose end is a free slot.
    const int a = l.addLink (3, 5);
    EXPECT_EQ (a, 0);
    EXPECT_EQ (l.addLink (3, 5), a);
    int count = 0;
    for (const auto& k : l.link)
        count += k.used ? 1 : 0;
    EXPECT_EQ (count, 1);

    EXPECT_EQ (l.addLink (5, 3), 1) << "the reverse direction is another link";
    const int self = l.addLink (2, 2);
    EXPECT_EQ (self, 2);
    EXPECT_EQ (l.link[2].from, 2);
    EXPECT_EQ (l.link[2].to, 2);
    EXPECT_EQ (l.findLink (2, 2), self);
    EXPECT_EQ (l.findLink (3, 5), a);
    EXPECT_EQ (l.findLink (9, 9), -1);
    EXPECT_EQ (l.usedInsts(), 0) << "links do not look at the slots";

    EXPECT_TRUE (l.removeLink (0));
    EXPECT_EQ (l.findLink (3, 5), -1);
    EXPECT_EQ (l.addLink (7, 8), 0) << "the lowest free link is reused";
}

TEST (Layout, AddLinkWhenAllLinksAreUsed)
{
    Layout l;
    // k % 16 and k / 16 give 32 different pairs, first all slots to slot 0, then all to slot 1.
    // The pair 3 -> 1 is therefore link 3 + 16 = 19, while 15 -> 15 is new and finds no room.
    // Finding an existing pair must not depend on a free link.
    for (int k = 0; k < Layout::numLinks; ++k)
        ASSERT_EQ (l.addLink (k % 16, k / 16), k);
    EXPECT_EQ (l.addLink (15, 15), -1);
    EXPECT_EQ (l.addLink (3, 1), 19) << "an existing link is still found when full";
}

TEST (Layout, AddLinkRefusesEndsOutsideTheSlots)
{
    const std::pair<int, int> cases[] = { { -1, 0 }, { 0, -1 }, { 16, 0 }, { 0, 16 }, { -1, -1 }, { 99, 3 } };
    for (const auto& c : cases)
    {
        Layout l;
        EXPECT_EQ (l.addLink (c.first, c.second), -1) << c.first << " -> " << c.second;
        for (const auto& k : l.link)
            EXPECT_FALSE (k.used);
        EXPECT_EQ (l.toTree().getNumChildren(), 0) << "nothing to write, nothing to reload";
    }
    Layout l;
    EXPECT_EQ (l.addLink (15, 0), 0);
}

TEST (Layout, CountsClonesAndOutputs)
{
    Layout l;
    l.addInst (0, 0, 0); // slot 0, def 0
    l.addInst (2, 1, 0); // slot 1, def 2
    l.addInst (1, 2, 0); // slot 2
    l.addInst (0, 3, 0); // slot 3, clone of 0
    l.addInst (3, 4, 0); // slot 4
    l.addInst (4, 5, 0); // slot 5
    l.addInst (2, 6, 0); // slot 6, clone of 1

    // A clone is a used slot whose definition already appears in an earlier used slot: slot 6
    // repeats slot 1 and slot 3 repeats slot 0. The first holder of a definition is not a clone.
    EXPECT_FALSE (l.isClone (0));
    EXPECT_FALSE (l.isClone (1));
    EXPECT_TRUE (l.isClone (6));
    EXPECT_TRUE (l.isClone (3));
    EXPECT_FALSE (l.isClone (2));
    for (int bad : { -1, 16, 400 })
        EXPECT_FALSE (l.isClone (bad)) << bad;

    EXPECT_EQ (l.countDef (2), 2);
    EXPECT_EQ (l.countDef (0), 2);
    EXPECT_EQ (l.countDef (7), 0);
    EXPECT_EQ (l.usedInsts(), 7);

    // Slot 6 now becomes the first holder of definition 2. The freed slot still has def 2 in
    // memory, so isClone and countDef both have to look at used.
    l.removeInst (1);
    EXPECT_FALSE (l.isClone (6)) << "a free earlier slot does not make a clone";
    EXPECT_EQ (l.countDef (2), 1);

    EXPECT_FALSE (l.outUsed (0));
    l.inst[4].out = 2;
    EXPECT_TRUE (l.outUsed (2));
    l.inst[8].out = 3; // free slot
    EXPECT_FALSE (l.outUsed (3));
}

TEST (Layout, RespacePointsSpreadsTimesAndLeavesPositionsAlone)
{
    struct Case { int n; bool loop; std::vector<float> times; };
    // With loop set, point i gets i / n, so 4 points end at 0.75 and leave a gap of 1/4 before
    // time 1. Without it, point i gets i / (n - 1), so 4 points end at 1. That formula would give
    // 0 / 0 for a single point, which is expected at 0 instead.
    const Case cases[] = {
        { 0, true, {} },
        { 0, false, {} },
        { 1, false, { 0.0f } },
        { 1, true, { 0.0f } },
        { 2, true, { 0.0f, 0.5f } },
        { 4, true, { 0.0f, 0.25f, 0.5f, 0.75f } },
        { 4, false, { 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f } },
    };
    for (const auto& c : cases)
    {
        Layout l;
        // All points start at time 0.9, which no case expects, so a time left unwritten would
        // fail. Positions differ from point to point, so swapped points would show.
        for (int i = 0; i < c.n; ++i)
            l.points.push_back ({ 0.9f, 0.1f * (float) i, 1.0f - 0.1f * (float) i });
        l.respacePoints (c.loop);
        ASSERT_EQ ((int) l.points.size(), c.n);
        for (int i = 0; i < c.n; ++i)
        {
            EXPECT_FLOAT_EQ (l.points[(size_t) i].t, c.times[(size_t) i]) << c.n << (c.loop ? " loop " : " ") << i;
            EXPECT_FLOAT_EQ (l.points[(size_t) i].x, 0.1f * (float) i);
            EXPECT_FLOAT_EQ (l.points[(size_t) i].y, 1.0f - 0.1f * (float) i);
        }
    }
}

TEST (Layout, ToTreeWritesPropertiesInOrderAndOnlyUsedSlots)
{
    Layout l = sampleLayout();
    l.removeInst (2); // also frees links 2 -> 1 and 2 -> 2
    const auto t = l.toTree();

    EXPECT_TRUE (t.hasType ("Layout"));
    const char* names[] = { "name", "numDefs", "loopStart", "loopEnd", "colour0", "colour1", "colour2", "colour3" };
    ASSERT_EQ (t.getNumProperties(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (t.getPropertyName (i).toString(), names[i]);
    EXPECT_EQ (t["name"].toString(), l.name);
    EXPECT_EQ ((int) t["numDefs"], 3);
    EXPECT_EQ ((int) t["loopStart"], 1);
    EXPECT_EQ ((int) t["loopEnd"], 2);
    EXPECT_EQ (t["colour0"].toString(), "ff8b6cff");
    EXPECT_EQ (t["colour2"].toString(), "a0b0c0d") << "lower-case hexadecimal without leading zeros";

    // Three instances, two links, three points, in that order.
    ASSERT_EQ (t.getNumChildren(), 8);
    const char* types[] = { "Inst", "Inst", "Inst", "Link", "Link", "Point", "Point", "Point" };
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (t.getChild (i).hasType (types[i])) << i;

    // Child positions are not slot numbers: children 0 to 2 are instances 0, 1 and 3, children 3
    // and 4 are links 0 and 3, and children 5 to 7 are the points. The slot property carries the
    // real index, which lets fromTree put each one back in place.
    const auto inst1 = t.getChild (1);
    EXPECT_EQ ((int) inst1["slot"], 1);
    EXPECT_EQ ((int) inst1["def"], 2);
    EXPECT_EQ ((int) inst1["col"], 3);
    EXPECT_EQ ((int) inst1["row"], 4);
    EXPECT_EQ ((int) inst1["out"], -1);
    EXPECT_EQ ((int) t.getChild (2)["slot"], 3) << "the freed slot 2 is skipped";
    EXPECT_EQ ((int) t.getChild (2)["out"], 3);

    const auto link1 = t.getChild (4);
    EXPECT_EQ ((int) link1["slot"], 3);
    EXPECT_EQ ((int) link1["from"], 0);
    EXPECT_EQ ((int) link1["to"], 3);

    const auto point1 = t.getChild (6);
    EXPECT_FLOAT_EQ ((float) (double) point1["t"], 0.5f);
    EXPECT_FLOAT_EQ ((float) (double) point1["x"], 0.9f);
    EXPECT_FLOAT_EQ ((float) (double) point1["y"], 0.3f);
}

TEST (Layout, TreeRoundTripGivesBackTheSameLayout)
{
    const Layout l = sampleLayout();
    Layout back;
    back.fromTree (l.toTree());
    expectSameLayout (back, l);
}

TEST (Layout, RoundTripThroughXmlTextGivesBackTheSameLayout)
{
    const Layout l = sampleLayout();
    const auto xml = l.toTree().toXmlString();
    // XML attributes come back as text, so numbers reach fromTree as strings and have to be
    // converted, which the in-memory round trip does not exercise.
    const auto parsed = juce::ValueTree::fromXml (xml);
    ASSERT_TRUE (parsed.isValid());
    Layout back;
    back.fromTree (parsed);
    expectSameLayout (back, l);
}

TEST (Layout, RoundTripResetsTheMembersOfFreeSlots)
{
    Layout l = sampleLayout();
    // Also frees links 1 and 2, and the next line frees link 0, so link 3 is the one left. The old
    // members stay in l but are not written, so l has to be reset by hand before the final
    // comparison.
    l.removeInst (2);
    l.removeLink (0);
    Layout back;
    back.fromTree (l.toTree());

    EXPECT_FALSE (back.inst[2].used);
    EXPECT_EQ (back.inst[2].def, 0);
    EXPECT_EQ (back.inst[2].col, 0);
    EXPECT_EQ (back.inst[2].row, 0);
    EXPECT_EQ (back.inst[2].out, -1);
    EXPECT_FALSE (back.link[0].used);
    EXPECT_EQ (back.link[0].from, 0);
    EXPECT_EQ (back.link[0].to, 0);

    // Everything else survives.
    l.inst[2] = {};
    l.link[0] = {};
    l.link[1] = {};
    l.link[2] = {};
    expectSameLayout (back, l);
}

TEST (Layout, FromTreeReplacesEverythingAndAnInvalidTreeGivesTheInitLayout)
{
    // Starting from a filled layout shows that fromTree clears old content rather than merging
    // into it.
    Layout l = sampleLayout();
    l.fromTree (juce::ValueTree());
    expectDefaultLayout (l, "Init");

    l = sampleLayout();
    l.fromTree (juce::ValueTree ("Layout"));
    expectDefaultLayout (l, "Untitled");

    l = sampleLayout();
    l.fromTree (juce::ValueTree ("SomethingElse"));
    EXPECT_EQ (l.name, "Untitled") << "the tree's type is not examined";
    EXPECT_EQ (l.usedInsts(), 0);
}

TEST (Layout, FromTreeDropsWhatABrokenTreeCannotHold)
{
    juce::ValueTree t ("Layout");
    t.setProperty ("name", "Broken", nullptr);
    t.setProperty ("numDefs", 0, nullptr);
    // Slot 20 lies past the last slot, 15, so the child is dropped whole: its definition 5 does
    // not raise numDefs, which ends at 2 + 1 = 3 because of slot 3.
    t.appendChild (child ("Inst", { { "slot", 20 }, { "def", 5 } }), nullptr);
    t.appendChild (child ("Inst", { { "slot", 3 }, { "def", 2 }, { "col", 1 }, { "row", 1 } }), nullptr);
    t.appendChild (child ("Inst", { { "slot", 4 }, { "def", 0 } }), nullptr);
    // An end at free slot 9 drops the first link, the second joins two used slots and stays, and
    // the third has an index past the last link, 31.
    t.appendChild (child ("Link", { { "slot", 0 }, { "from", 3 }, { "to", 9 } }), nullptr);
    t.appendChild (child ("Link", { { "slot", 1 }, { "from", 4 }, { "to", 3 } }), nullptr);
    t.appendChild (child ("Link", { { "slot", 32 }, { "from", 3 }, { "to", 4 } }), nullptr);
    for (int i = 0; i < 40; ++i)
        t.appendChild (child ("Point", { { "t", i / 40.0 }, { "x", 0.25 }, { "y", 0.75 } }), nullptr);

    Layout l;
    l.fromTree (t);
    EXPECT_EQ (l.name, "Broken");
    EXPECT_EQ (l.usedInsts(), 2);
    EXPECT_TRUE (l.inst[3].used);
    EXPECT_TRUE (l.inst[4].used);
    EXPECT_FALSE (l.link[0].used) << "slot 9 is free";
    EXPECT_TRUE (l.link[1].used);
    for (int k = 2; k < Layout::numLinks; ++k)
        EXPECT_FALSE (l.link[(size_t) k].used) << k;
    ASSERT_EQ (l.points.size(), 32u);
    EXPECT_FLOAT_EQ (l.points[31].t, 31 / 40.0f) << "the first 32 points are kept, in order";
    EXPECT_EQ (l.numDefs, 3) << "raised to cover definition 2";

    juce::ValueTree noInsts ("Layout");
    // Without instances only the limits act: -5 becomes 1 and 12 becomes 8. Reusing l also shows
    // that the earlier 3 does not linger.
    noInsts.setProperty ("numDefs", -5, nullptr);
    l.fromTree (noInsts);
    EXPECT_EQ (l.numDefs, 1);
    noInsts.setProperty ("numDefs", 12, nullptr);
    l.fromTree (noInsts);
    EXPECT_EQ (l.numDefs, 8);
}

TEST (Layout, FromTreeClampsInstanceAndLinkFields)
{
    juce::ValueTree t ("Layout");
    t.setProperty ("loopStart", 40, nullptr);
    t.setProperty ("loopEnd", -7, nullptr);
    // The two instances exceed opposite limits. Slot 0 turns def 12, col -3, row 9, out 6 into 7,
    // 0, 7, 3; slot 15 turns -1, 8, -1, -4 into 0, 7, 0, -1. The lower limit of out is -1, not 0.
    t.appendChild (child ("Inst", { { "slot", 0 }, { "def", 12 }, { "col", -3 }, { "row", 9 }, { "out", 6 } }), nullptr);
    t.appendChild (child ("Inst", { { "slot", 15 }, { "def", -1 }, { "col", 8 }, { "row", -1 }, { "out", -4 } }), nullptr);
    t.appendChild (child ("Inst", { { "slot", 1 } }), nullptr);
    t.appendChild (child ("Inst", { { "slot", 2 }, { "def", 1 } }), nullptr);
    t.appendChild (child ("Inst", { { "slot", 2 }, { "def", 3 }, { "col", 5 } }), nullptr);
    t.appendChild (child ("Inst", { { "def", 1 } }), nullptr);
    // The ends are clamped to 0 and 15, and both slots hold instances, so the link stays. The next
    // one has no ends and becomes the self link 0 -> 0.
    t.appendChild (child ("Link", { { "slot", 5 }, { "from", -2 }, { "to", 99 } }), nullptr);
    t.appendChild (child ("Link", { { "slot", 6 } }), nullptr);
    // Slots 1 and 2 are in use, so the missing slot number alone is the reason for dropping this
    // link.
    t.appendChild (child ("Link", { { "from", 1 }, { "to", 2 } }), nullptr);
    t.appendChild (child ("Voice", { { "slot", 3 } }), nullptr);

    Layout l;
    l.fromTree (t);
    EXPECT_EQ (l.loopStart, 40) << "loop points are read unclamped";
    EXPECT_EQ (l.loopEnd, -7);

    const auto& a = l.inst[0];
    EXPECT_TRUE (a.used);
    EXPECT_EQ (a.def, 7);
    EXPECT_EQ (a.col, 0);
    EXPECT_EQ (a.row, 7);
    EXPECT_EQ (a.out, 3);
    const auto& b = l.inst[15];
    EXPECT_EQ (b.def, 0);
    EXPECT_EQ (b.col, 7);
    EXPECT_EQ (b.row, 0);
    EXPECT_EQ (b.out, -1);
    EXPECT_TRUE (l.inst[1].used) << "missing fields take their defaults";
    EXPECT_EQ (l.inst[1].out, -1);
    EXPECT_EQ (l.inst[2].def, 3) << "a later child for the same slot wins";
    EXPECT_EQ (l.inst[2].col, 5);
    EXPECT_EQ (l.usedInsts(), 4) << "no slot number, no instance; unknown children ignored";
    // The tree has no numDefs, so the clamped definition 7 in slot 0 sets it to 7 + 1 = 8.
    EXPECT_EQ (l.numDefs, 8);

    EXPECT_TRUE (l.link[5].used);
    EXPECT_EQ (l.link[5].from, 0);
    EXPECT_EQ (l.link[5].to, 15);
    EXPECT_TRUE (l.link[6].used);
    EXPECT_EQ (l.link[6].from, 0);
    EXPECT_EQ (l.link[6].to, 0);
    int links = 0;
    for (const auto& k : l.link)
        links += k.used ? 1 : 0;
    EXPECT_EQ (links, 2);
}

TEST (Layout, FromTreeKeepsDefaultColoursForMissingOnes)
{
    juce::ValueTree t ("Layout");
    // Hexadecimal text is the form toTree writes. Each colour is read on its own, so giving index
    // 1 alone leaves the other three at their defaults.
    t.setProperty ("colour1", "ff102030", nullptr);
    Layout l;
    l.fromTree (t);
    EXPECT_EQ (l.colour[0], Layout::defaultColours()[0]);
    EXPECT_EQ (l.colour[1].getARGB(), 0xff102030u);
    EXPECT_EQ (l.colour[2], Layout::defaultColours()[2]);
    EXPECT_EQ (l.colour[3], Layout::defaultColours()[3]);
}

TEST (Layout, FromTreeDropsNonFiniteAndClampsOutOfRangePoints)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    juce::ValueTree t ("Layout");
    t.appendChild (child ("Point", { { "t", nan }, { "x", 0.5 }, { "y", 0.5 } }), nullptr);
    t.appendChild (child ("Point", { { "t", 0.5 }, { "x", inf }, { "y", 0.5 } }), nullptr);
    t.appendChild (child ("Point", { { "t", 0.5 }, { "x", 0.5 }, { "y", -inf } }), nullptr);
    // Finite values out of range are clamped, not dropped: -0.5, 1.5, 40 becomes 0, 1, 1, and 2,
    // -1, 0.3 becomes 1, 0, 0.3.
    t.appendChild (child ("Point", { { "t", -0.5 }, { "x", 1.5 }, { "y", 40.0 } }), nullptr);
    t.appendChild (child ("Point", { { "t", 2.0 }, { "x", -1.0 }, { "y", 0.3 } }), nullptr);
    t.appendChild (child ("Point", {}), nullptr);
    t.appendChild (child ("Point", { { "t", 1e300 }, { "x", -1e300 } }), nullptr); // beyond float range

    Layout l;
    l.fromTree (t);
    // Seven points went in and three were dropped, so points[0] comes from the fourth child. The
    // last child stays because 1e300 is finite as a double; a check made after conversion to float
    // could take it for infinity.
    ASSERT_EQ (l.points.size(), 4u);
    EXPECT_EQ (l.points[0].t, 0.0f);
    EXPECT_EQ (l.points[0].x, 1.0f);
    EXPECT_EQ (l.points[0].y, 1.0f);
    EXPECT_EQ (l.points[1].t, 1.0f);
    EXPECT_EQ (l.points[1].x, 0.0f);
    EXPECT_FLOAT_EQ (l.points[1].y, 0.3f);
    EXPECT_EQ (l.points[2].t, 0.0f) << "missing fields take the point defaults";
    EXPECT_EQ (l.points[2].x, 0.5f);
    EXPECT_EQ (l.points[2].y, 0.5f);
    EXPECT_EQ (l.points[3].t, 1.0f);
    EXPECT_EQ (l.points[3].x, 0.0f);

    // Points that come as text from a file are checked the same way.
    juce::ValueTree text ("Layout");
    text.appendChild (child ("Point", { { "t", "nan" }, { "x", "0.2" }, { "y", "inf" } }), nullptr);
    text.appendChild (child ("Point", { { "t", "0.2" }, { "x", "7" }, { "y", "garbage" } }), nullptr);
    l.fromTree (text);
    // How such text converts is left open: a point may be dropped or turned into numbers, but
    // whatever remains has to be finite and within 0 to 1.
    for (const auto& p : l.points)
    {
        EXPECT_TRUE (std::isfinite (p.t) && std::isfinite (p.x) && std::isfinite (p.y));
        EXPECT_GE (p.t, 0.0f);
        EXPECT_LE (p.t, 1.0f);
        EXPECT_GE (p.x, 0.0f);
        EXPECT_LE (p.x, 1.0f);
        EXPECT_GE (p.y, 0.0f);
        EXPECT_LE (p.y, 1.0f);
    }
}

TEST (Layout, DroppedPointsDoNotUseUpThe32PointLimit)
{
    juce::ValueTree t ("Layout");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The bad points come first on purpose. If they counted towards the limit of 32, only 27 good
    // ones would be kept.
    for (int i = 0; i < 5; ++i)
        t.appendChild (child ("Point", { { "t", nan } }), nullptr);
    for (int i = 0; i < 40; ++i)
        t.appendChild (child ("Point", { { "t", i / 64.0 } }), nullptr);
    Layout l;
    l.fromTree (t);
    ASSERT_EQ (l.points.size(), 32u);
    EXPECT_FLOAT_EQ (l.points[0].t, 0.0f);
    EXPECT_FLOAT_EQ (l.points[31].t, 31 / 64.0f);
}
