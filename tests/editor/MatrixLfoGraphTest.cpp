/*
 * Checks the matrix LFO from its wave values up to its drawn curve. The first tests ask plain
 * functions for a shape's value at a phase, and whether the LFO is in use, moves a definition or
 * stands beside a definition's own LFO. The graph tests set parameters on a rig, render the graph
 * to an image and look for the curve by colour and pixel row. Within a test, parameters keep their
 * values from step to step, so the order of the steps matters.
 */
#include "GraphTestKit.h"

#include "synth/Layout.h"
#include "synth/ParamId.h"
#include "synth/Vocabulary.h"
#include "synth/ui/LfoUse.h"
#include "synth/ui/MatrixLfoGraph.h"
#include "synth/ui/Theme.h"

#include <gtest/gtest.h>

using Orb::ParamId;
namespace Theme = Orb::UI::Theme;

namespace
{
/** A processor with nothing placed and every LFO depth at 0. */
struct Empty : GraphTest::Rig
{
    // Gives the tests a known start: parameters at their defaults and a fresh layout in place of
    // the one the processor came with.
    Empty()
    {
        processor.resetAllParams();
        processor.layout = Orb::Layout();
    }
};

// The graph's design size and its plot below the label strip.
constexpr int width = 464, height = 56;
// The plot's middle row is 20 + 15 = 35, which is where a curve without any swing lies.
constexpr float x = 6.0f, w = 452.0f, yp = 20.0f, hp = 30.0f, cy = yp + 0.5f * hp;
} // namespace

TEST (MatrixLfo, shapes_at_a_phase)
{
    struct Case
    {
        int shape;
        float phase, value;
    };
    // At phase 0.25 shape 1 falls, 1 - 2 * 0.25 = 0.5, and shape 2 rises to -0.5. Shape 3 flips
    // exactly at 0.5. Phase 1 still gives a value, and so do the shape numbers 7 and -1.
    const Case cases[] = {
        { 0, 0.25f, 0.0f }, { 0, 0.5f, 1.0f },  { 1, 0.25f, 0.5f }, { 2, 0.25f, -0.5f }, { 3, 0.5f, -1.0f },
        { 3, 0.49f, 1.0f }, { 4, 0.25f, 1.0f }, { 5, 0.6f, 0.9f },  { 5, 0.1f, 0.3f },   { 5, 1.0f, -0.2f },
        { 7, 0.99f, -0.2f }, { -1, 0.3f, -0.8f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (Orb::UI::matrixLfoShape (c.shape, c.phase), c.value, 1e-6f) << c.shape << " at " << c.phase;
}

TEST (MatrixLfo, is_in_use_with_a_depth_or_a_placed_tone_sensitivity)
{
    Empty rig;
    auto& p = rig.processor;
    EXPECT_FALSE (Orb::UI::matrixLfoInUse (p));

    for (const char* depth : { "pmd", "amd", "wpmd", "wamd", "apmd", "aamd" })
    {
        rig.set (ParamId::mlfo (depth), 0.5f);
        EXPECT_TRUE (Orb::UI::matrixLfoInUse (p)) << depth;
        // Back to 0, so that each depth has to prove itself alone.
        rig.set (ParamId::mlfo (depth), 0.0f);
    }

    // A tone sensitivity counts for a placed operator of any type but the plain wave.
    rig.set (ParamId::op (2, "cms"), 0.5f);
    rig.set (ParamId::op (2, "type"), (float) Orb::Pluck);
    EXPECT_FALSE (Orb::UI::matrixLfoInUse (p)) << "not placed";
    p.placeInstance (2, 1, 1);
    EXPECT_TRUE (Orb::UI::matrixLfoInUse (p));
    rig.set (ParamId::op (2, "type"), (float) Orb::Modal);
    EXPECT_TRUE (Orb::UI::matrixLfoInUse (p));
    // The block is still placed and its sensitivity still set; the type alone makes the
    // difference.
    rig.set (ParamId::op (2, "type"), (float) Orb::Wave);
    EXPECT_FALSE (Orb::UI::matrixLfoInUse (p));
}

// A sensitivity counts only together with a depth of its own sort: pms with pitch depths, ams with
// amplitude depths. No operator is placed here, so unlike the in-use test this one does not ask
// for a block.
TEST (MatrixLfo, a_definition_follows_it_through_a_sensitivity_with_a_depth)
{
    Empty rig;
    auto& p = rig.processor;
    rig.set (ParamId::op (0, "pms"), 1.0f);
    EXPECT_FALSE (Orb::UI::followsMatrixLfo (p, 0)) << "pitch sensitivity without a pitch depth";
    rig.set (ParamId::mlfo ("amd"), 0.5f);
    EXPECT_FALSE (Orb::UI::followsMatrixLfo (p, 0)) << "an amplitude depth does not move pitch";
    rig.set (ParamId::mlfo ("apmd"), 0.5f);
    EXPECT_TRUE (Orb::UI::followsMatrixLfo (p, 0));

    // The apmd depth stays on, so operator 1 must not listen to pitch if the checks on its ams are
    // to mean anything.
    rig.set (ParamId::op (1, "pms"), 0.0f);
    rig.set (ParamId::op (1, "ams"), 1.0f);
    EXPECT_TRUE (Orb::UI::followsMatrixLfo (p, 1));
    rig.set (ParamId::mlfo ("amd"), 0.0f);
    EXPECT_FALSE (Orb::UI::followsMatrixLfo (p, 1));
    rig.set (ParamId::mlfo ("wamd"), 0.2f);
    EXPECT_TRUE (Orb::UI::followsMatrixLfo (p, 1));

    // Tone follows with no depth, but never on a plain wave.
    rig.set (ParamId::op (2, "pms"), 0.0f);
    rig.set (ParamId::op (2, "cms"), 0.3f);
    EXPECT_FALSE (Orb::UI::followsMatrixLfo (p, 2));
    rig.set (ParamId::op (2, "type"), (float) Orb::WaveFilter);
    EXPECT_TRUE (Orb::UI::followsMatrixLfo (p, 2));
}

TEST (MatrixLfo, own_lfo_by_any_of_its_depths)
{
    Empty rig;
    EXPECT_FALSE (Orb::UI::hasOwnLfo (rig.processor, 5));
    for (const char* depth : { "lp", "la", "lt" })
    {
        rig.set (ParamId::op (5, depth), 0.2f);
        EXPECT_TRUE (Orb::UI::hasOwnLfo (rig.processor, 5)) << depth;
        // A neighbour stays without an LFO, so the depth is looked up for the definition asked
        // about.
        EXPECT_FALSE (Orb::UI::hasOwnLfo (rig.processor, 4));
        rig.set (ParamId::op (5, depth), 0.0f);
    }
}

TEST (MatrixLfoGraph, a_delay_keeps_it_silent_then_fades_it_in)
{
    Empty rig;
    Orb::UI::MatrixLfoGraph graph (rig.processor);
    rig.set (ParamId::mlfo ("pmd"), 1.0f);
    rig.set (ParamId::mlfo ("wave"), 3.0f); // square: +1 for the first half of a cycle
    // At 0.2 Hz a cycle lasts 5 seconds and its first half 2.5, longer than the 2 seconds shown,
    // so any change in height comes from the delay.
    rig.set (ParamId::mlfo ("rate"), 0.2f); // the whole picture lies in that half
    rig.set (ParamId::mlfo ("delay"), 1.0f);
    const auto image = GraphTest::picture (graph, width, height);

    // Turns a time into a pixel column and gives the row of the curve there: 1.5 seconds is column
    // 6 + 452 * 0.75 = 345.
    const auto at = [&] (float seconds) { return GraphTest::curveRow (image, (int) (x + w * seconds / 2.0f), Theme::accent); };
    EXPECT_NEAR (at (0.1f), cy, 1.0);
    EXPECT_NEAR (at (0.4f), cy, 1.0);
    // Full swing is 0.44 * 30 = 13.2 pixels. At 0.75 seconds the fade is half done, so the curve
    // is at row 35 - 6.6 = 28.4; at 1.5 seconds it has reached 21.8.
    EXPECT_NEAR (at (0.75f), cy - 0.5f * 0.44f * hp, 1.2);
    EXPECT_NEAR (at (1.5f), cy - 0.44f * hp, 1.2);

    // The dashed marker at the middle, in dim.
    EXPECT_TRUE (GraphTest::shows (image, { (int) (x + w / 2) - 1, (int) yp, 3, (int) hp }, Theme::dim, 120));
}

TEST (MatrixLfoGraph, rates_above_fifteen_hertz_are_drawn_at_fifteen)
{
    Empty rig;
    Orb::UI::MatrixLfoGraph graph (rig.processor);
    rig.set (ParamId::mlfo ("pmd"), 1.0f);
    rig.set (ParamId::mlfo ("rate"), 15.0f);
    const auto fifteen = GraphTest::picture (graph, width, height);
    rig.set (ParamId::mlfo ("rate"), 40.0f);
    EXPECT_TRUE (TestSupport::sameImage (GraphTest::picture (graph, width, height), fifteen));

    // A synced 1/64 at straight feel would run at 32 Hz at 120 BPM.
    rig.set (ParamId::mlfo ("sync"), 1.0f);
    rig.set (ParamId::mlfo ("div"), 0.0f);
    rig.set (ParamId::mlfo ("feel"), 0.0f);
    // At 120 BPM a quarter note lasts 0.5 seconds and a 1/64 a sixteenth of that, which makes 32
    // Hz, so the limit holds for synced rates too.
    EXPECT_TRUE (TestSupport::sameImage (GraphTest::picture (graph, width, height), fifteen));
    rig.set (ParamId::mlfo ("div"), 4.0f); // a quarter note: 2 Hz
    // A rate below the limit has to change the picture, or the equal images above would prove
    // nothing.
    EXPECT_FALSE (TestSupport::sameImage (GraphTest::picture (graph, width, height), fifteen));
}

TEST (MatrixLfoGraph, an_lfo_without_depth_is_drawn_in_dim)
{
    Empty rig;
    Orb::UI::MatrixLfoGraph graph (rig.processor);
    auto image = GraphTest::picture (graph, width, height);
    EXPECT_FALSE (GraphTest::shows (image, { (int) x, (int) yp, (int) w, (int) hp }, Theme::accent, 60));
    // The curve is still there without a depth, only in the other colour; a row that is not a
    // number would mean that none was found.
    EXPECT_FALSE (std::isnan (GraphTest::curveRow (image, (int) (x + w / 3), Theme::dim)));

    // One depth of any sort is enough to bring the accent colour back.
    rig.set (ParamId::mlfo ("wamd"), 0.4f);
    image = GraphTest::picture (graph, width, height);
    EXPECT_TRUE (GraphTest::shows (image, { (int) x, (int) yp, (int) w, (int) hp }, Theme::accent, 40));
}
