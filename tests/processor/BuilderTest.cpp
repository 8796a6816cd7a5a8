/*
 * Drives Orb::Builder against a real processor and reads the results back from the processor's
 * parameters and layout. Builder calls take zero-based numbers while parameter names count from 1,
 * so definition 1 is op2 and slot 0 is in1; paths 0, 1, 2 and 4 appear as A, B, C and rp. The
 * calls change parameters and the editable layout at once, but the routing from acquireRouting()
 * stays as it was until layoutChanged() publishes a new one. Rejected calls are checked for side
 * effects as well as for their result.
 */
#include <gtest/gtest.h>

#include "ProcessorHelpers.h"

#include "synth/Vocabulary.h"

using namespace ProcessorTest;
using Orb::ParamId;

namespace
{
struct Building : ::testing::Test
{
    // Starts from default parameters and an empty layout, then publishes it so that the routing
    // agrees with the layout before a test begins.
    Building()
    {
        p.resetAllParams();
        p.layout = Orb::Layout();
        p.layoutChanged();
    }

    // Must stay above b: members are built in declaration order and the builder is constructed
    // from this processor.
    OrbalinProcessor p;
    Orb::Builder b { p };
};
} // namespace

TEST_F (Building, DefWritesTheOperatorAndRaisesTheCount)
{
    b.def (1, 18, 2.0f, 0.7f, 0.3f, 0.01f, 1.5f, 0.25f, 0.9f);
    EXPECT_EQ (p.getParam ("op2_wave"), 18.0f);
    // The ratio is stored as its index in the ratio table, not as the number itself: 2.0 is entry
    // 5.
    EXPECT_EQ (p.getParam ("op2_ratio"), 5.0f);
    EXPECT_FLOAT_EQ (p.getParam ("op2_level"), 0.7f);
    EXPECT_FLOAT_EQ (p.getParam ("op2_vel"), 0.3f);
    EXPECT_NEAR (p.getParam ("op2_a"), 0.01f, 1e-6f);
    EXPECT_NEAR (p.getParam ("op2_d"), 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ (p.getParam ("op2_s"), 0.25f);
    EXPECT_NEAR (p.getParam ("op2_r"), 0.9f, 1e-5f);
    EXPECT_EQ (p.layout.numDefs, 2);

    // The count becomes the highest index written plus one, so defining 7 makes it 8 and passes
    // over the definitions between.
    b.def (7, 0, 1, 1, 1, 0.01f, 1, 1, 1);
    EXPECT_EQ (p.layout.numDefs, 8);
    b.def (2, 0, 1, 1, 1, 0.01f, 1, 1, 1);
    EXPECT_EQ (p.layout.numDefs, 8); // never lowered
}

TEST_F (Building, RatiosSnapOnlyToTableEntries)
{
    // Entries match within a small tolerance: 1.5005 still finds entry 4, but 1.502 does not.
    // Ratios that match no entry, such as 3.4 or 100, fall back to index 3 instead of the nearest
    // entry.
    struct Case { float ratio; int index; };
    for (const auto& c : { Case { 3.5f, 8 }, Case { 3.4f, 3 }, Case { 0.25f, 0 }, Case { 16.0f, 22 },
                           Case { 1.5005f, 4 }, Case { 1.502f, 3 }, Case { 6.0f, 12 }, Case { 100.0f, 3 } })
    {
        b.def (0, 0, c.ratio, 1, 1, 0.01f, 1, 1, 1);
        EXPECT_EQ (p.getParam ("op1_ratio"), (float) c.index) << c.ratio;
        EXPECT_EQ (Orb::Builder::ratioIndex (c.ratio), c.index) << c.ratio;
    }
}

TEST_F (Building, InstPlacesWithItsOutputAndInstanceValues)
{
    // Arguments are definition, column, row, output path, detune, trim and ratio multiplier index;
    // the result is the slot taken.
    const int slot = b.inst (2, 4, 5, 3, -12.0f, 0.6f, 0);
    EXPECT_EQ (slot, 0);
    EXPECT_TRUE (p.layout.inst[0].used);
    EXPECT_EQ (p.layout.inst[0].def, 2);
    EXPECT_EQ (p.layout.inst[0].col, 4);
    EXPECT_EQ (p.layout.inst[0].row, 5);
    EXPECT_EQ (p.layout.inst[0].out, 3);
    EXPECT_EQ (p.getParam ("in1_detune"), -12.0f);
    EXPECT_FLOAT_EQ (p.getParam ("in1_trim"), 0.6f);
    EXPECT_EQ (p.getParam ("in1_rmul"), 0.0f);

    // With the last three arguments left out, the multiplier index is 1, unlike the 0 passed
    // above.
    EXPECT_EQ (b.inst (0, 1, 1, -1), 1);
    EXPECT_EQ (p.layout.inst[1].out, -1);
    EXPECT_EQ (p.getParam ("in2_rmul"), 1.0f);

    // An occupied cell: nothing is written.
    p.setParam ("in3_trim", 0.25f);
    // Slot 2 is the next free one, so its in3 values are those a late check of the cell would have
    // overwritten. The arguments differ from the present values to make that visible.
    EXPECT_EQ (b.inst (1, 4, 5, 0, 30.0f, 1.2f, 4), -1);
    EXPECT_EQ (p.layout.usedInsts(), 2);
    EXPECT_FLOAT_EQ (p.getParam ("in3_trim"), 0.25f);
    EXPECT_EQ (p.getParam ("in3_detune"), 0.0f);
}

TEST_F (Building, FilterAmpAndSensitivities)
{
    // Path 4 is the rp group here, although inst() accepts only 0 to 3 as an output path.
    b.filt (4, Orb::Comb, 800.0f, 0.5f, 0.3f, -12.0f, 0.002f, 0.4f, 0.6f, 0.7f);
    EXPECT_EQ (p.getParam ("rp_ft"), 5.0f);
    EXPECT_NEAR (p.getParam ("rp_cut"), 800.0f, 0.1f);
    EXPECT_FLOAT_EQ (p.getParam ("rp_res"), 0.5f);
    EXPECT_FLOAT_EQ (p.getParam ("rp_kt"), 0.3f);
    EXPECT_EQ (p.getParam ("rp_fenv"), -12.0f);
    EXPECT_NEAR (p.getParam ("rp_fa"), 0.002f, 1e-6f);
    EXPECT_NEAR (p.getParam ("rp_fd"), 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ (p.getParam ("rp_fs"), 0.6f);
    EXPECT_NEAR (p.getParam ("rp_fr"), 0.7f, 1e-5f);

    b.amp (1, 0.3f, 2.0f, 0.4f, 3.0f);
    EXPECT_NEAR (p.getParam ("B_aa"), 0.3f, 1e-5f);
    EXPECT_NEAR (p.getParam ("B_ad"), 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ (p.getParam ("B_as"), 0.4f);
    EXPECT_NEAR (p.getParam ("B_ar"), 3.0f, 1e-4f);

    b.sens (5, 0.2f, 0.9f);
    EXPECT_FLOAT_EQ (p.getParam ("op6_pms"), 0.2f);
    EXPECT_FLOAT_EQ (p.getParam ("op6_ams"), 0.9f);
}

TEST_F (Building, EffectsLeaveTheSyncedTimeUnlessGiven)
{
    // A value set beforehand shows whether the call writes it: -1 leaves the synced time at 11,
    // while 7 below replaces it.
    p.setParam ("C_fx2_stime", 11.0f);
    b.fx (2, 1, Orb::Delay, 0.3f, 0.5f, 0.45f, 1.0f, -1);
    EXPECT_EQ (p.getParam ("C_fx2_type"), 4.0f);
    EXPECT_FLOAT_EQ (p.getParam ("C_fx2_mix"), 0.3f);
    EXPECT_FLOAT_EQ (p.getParam ("C_fx2_p1"), 0.5f);
    EXPECT_FLOAT_EQ (p.getParam ("C_fx2_p2"), 0.45f);
    EXPECT_FLOAT_EQ (p.getParam ("C_fx2_p3"), 1.0f);
    EXPECT_EQ (p.getParam ("C_fx2_stime"), 11.0f);

    b.fx (2, 1, Orb::Delay, 0.3f, 0.5f, 0.45f, 1.0f, 7);
    EXPECT_EQ (p.getParam ("C_fx2_stime"), 7.0f);
}

TEST_F (Building, OperatorTypeOwnLfoAndModalMaterial)
{
    b.opType (0, Orb::Pluck, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ (p.getParam ("op1_type"), 2.0f);
    EXPECT_FLOAT_EQ (p.getParam ("op1_c1"), 0.1f);
    EXPECT_FLOAT_EQ (p.getParam ("op1_c2"), 0.2f);
    EXPECT_FLOAT_EQ (p.getParam ("op1_c3"), 0.3f);

    // The last argument is the one stored in op4_ld; the three before it go to op4_lp, op4_la and
    // op4_lt.
    b.ownLfo (3, 2, 0.5f, false, 1.5f, 0.4f, 0.6f, 1.2f);
    EXPECT_EQ (p.getParam ("op4_lw"), 2.0f);
    EXPECT_NEAR (p.getParam ("op4_lr"), 0.5f, 1e-5f);
    EXPECT_EQ (p.getParam ("op4_lks"), 0.0f);
    EXPECT_NEAR (p.getParam ("op4_ld"), 1.2f, 1e-5f);
    EXPECT_NEAR (p.getParam ("op4_lp"), 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ (p.getParam ("op4_la"), 0.4f);
    EXPECT_FLOAT_EQ (p.getParam ("op4_lt"), 0.6f);
    // Sets the flag the other way, so a constant value could not pass both checks.
    b.ownLfo (3, 2, 0.5f, true, 0, 0, 0, 0);
    EXPECT_EQ (p.getParam ("op4_lks"), 1.0f);

    b.modal (0, "Glass", 0.6f, 0.25f, 0.5f);
    EXPECT_EQ (p.getParam ("op1_type"), (float) Orb::Modal);
    EXPECT_EQ (p.getParam ("op1_mat"), (float) Orb::Builder::materialIndex ("Glass"));
    // Looks the name up in the table itself, since the line above would still pass if
    // materialIndex() gave the same wrong index on both sides.
    EXPECT_STREQ (Orb::materials[(int) p.getParam ("op1_mat")].name, "Glass");
    EXPECT_FLOAT_EQ (p.getParam ("op1_c1"), 0.6f);

    // Unknown names must select material 0 rather than keep the earlier choice. The lower-case
    // entry covers spelling that differs only in case.
    for (const auto* name : { "Unobtainium", "glass", "" })
    {
        b.modal (0, name, 0.5f, 0.5f, 0.5f);
        EXPECT_EQ (p.getParam ("op1_mat"), 0.0f) << name;
    }
}

TEST_F (Building, PathLfosByNumber)
{
    // The first two arguments are the path and the LFO within it, so 1, 1 is B_l2.
    b.lfo (1, 1, 3, 2, -0.5f, 4.0f, true, 6, false);
    EXPECT_EQ (p.getParam ("B_l2_shape"), 3.0f);
    EXPECT_EQ (p.getParam ("B_l2_dest"), 2.0f);
    EXPECT_FLOAT_EQ (p.getParam ("B_l2_amt"), -0.5f);
    EXPECT_NEAR (p.getParam ("B_l2_rate"), 4.0f, 1e-4f);
    EXPECT_EQ (p.getParam ("B_l2_sync"), 1.0f);
    EXPECT_EQ (p.getParam ("B_l2_div"), 6.0f);
    EXPECT_EQ (p.getParam ("B_l2_ks"), 0.0f);
    EXPECT_EQ (p.getParam ("B_l1_shape"), 0.0f); // the first LFO untouched

    b.lfo (4, 0, 1, 3, 0.25f, 1.0f, false, 2, true);
    EXPECT_EQ (p.getParam ("rp_l1_shape"), 1.0f);
    EXPECT_EQ (p.getParam ("rp_l1_ks"), 1.0f);
}

TEST_F (Building, IndicesOutOfRangeWriteNothingAndKeepTheLayoutValid)
{
    // Taken once and compared after all four rejected calls, so a write by any of them shows up.
    const auto before = normalisedValues (p);

    // Definitions run from 0 to 7. A rejected index must not raise the count either, or the layout
    // would claim definitions it cannot hold.
    b.def (8, 5, 2.0f, 0.5f, 0.5f, 0.01f, 1, 1, 1);
    b.def (-1, 5, 2.0f, 0.5f, 0.5f, 0.01f, 1, 1, 1);
    EXPECT_EQ (p.layout.numDefs, 1);

    b.lfo (0, 2, 1, 1, 0.5f, 2.0f, true, 3, false);
    b.lfo (1, -1, 1, 1, 0.5f, 2.0f, true, 3, false);
    EXPECT_EQ (normalisedValues (p), before);

    // An output path the layout does not have means none.
    int column = 0;
    for (const int out : { 4, 7, -2 })
    {
        // Each pass uses a new column, because an occupied cell would return -1 and hide what
        // happens to the output. The instance is still placed, only without an output.
        const int slot = b.inst (0, column++, 6, out);
        ASSERT_GE (slot, 0) << out;
        EXPECT_EQ (p.layout.inst[(size_t) slot].out, -1) << out;
    }
}

TEST_F (Building, NothingIsPublishedUntilTheCallerSaysSo)
{
    const auto* before = p.acquireRouting();
    b.def (0, 0, 1, 1, 1, 0.01f, 1, 1, 1);
    b.inst (0, 2, 2, 0);
    EXPECT_EQ (p.acquireRouting(), before);
    // The old routing is still the current one here, so it can be read through the earlier
    // pointer.
    EXPECT_FALSE (before->slots[0].used);
    p.layoutChanged();
    EXPECT_TRUE (p.acquireRouting()->slots[0].used);
}
