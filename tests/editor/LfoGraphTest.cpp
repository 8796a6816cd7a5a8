/*
 * Checks the LFO graph by rendering it and measuring the image: parameters are set through the
 * identifiers the graph itself supplies, it is drawn at 464 by 96, and the curve's row is compared
 * with a computed one. The constants below hold only for that size.
 */
#include "GraphTestKit.h"

#include "synth/ParamId.h"
#include "synth/ui/LfoGraph.h"
#include "synth/ui/Theme.h"

#include <gtest/gtest.h>

using Orb::UI::LfoGraph;
namespace Theme = Orb::UI::Theme;

namespace
{
// The plate's inner area at 464 by 96: centre line and the full swing.
constexpr float x = 6.0f, cy = 48.0f, swing = 0.45f * 84.0f;
// Width of the inner area in pixels: 464 less 6 at either side. Two cycles share it, so one takes
// 226.
constexpr int n = 452;
} // namespace

// The LFO index counts from zero while the identifier counts from one, so index 1 gives "l2_"; the
// path index passes through unchanged.
TEST (LfoGraph, names_its_parameters_after_the_path_and_lfo)
{
    GraphTest::Rig rig;
    EXPECT_EQ (LfoGraph (rig.processor, 1, 1).id ("shape"), Orb::ParamId::path (1, "l2_shape"));
    EXPECT_EQ (LfoGraph (rig.processor, 4, 0).id ("amt"), Orb::ParamId::path (4, "l1_amt"));
}

TEST (LfoGraph, draws_two_cycles_scaled_by_the_amount)
{
    GraphTest::Rig rig;
    LfoGraph graph (rig.processor, 0, 1);
    struct Case
    {
        const char* what;
        int shape;
        float amount;
        float quarter, threeQuarters; // the value at a quarter and at three quarters of a cycle
        juce::Colour colour;
    };
    const Case cases[] = {
        { "sine", 0, 1.0f, 1.0f, -1.0f, Theme::accent },
        { "a negative amount turns the wave over", 0, -1.0f, -1.0f, 1.0f, Theme::accent },
        { "a silent LFO previews its shape faintly", 0, 0.0f, 0.15f, -0.15f, Theme::dim },
        { "square at half", 3, 0.5f, 0.5f, -0.5f, Theme::accent },
        { "saw", 2, 1.0f, -0.5f, 0.5f, Theme::accent },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        rig.set (graph.id ("shape"), (float) c.shape);
        rig.set (graph.id ("amt"), c.amount);
        const auto image = GraphTest::picture (graph, 464, 96);
        for (int cycle = 0; cycle < 2; ++cycle)
        {
            // Integer division gives columns 62 and 288, a quarter into each cycle; adding 113
            // reaches three quarters. A sine at full amount peaks at row 48 - 37.8 = 10.2.
            const int at = (int) x + (4 * cycle + 1) * n / 8;
            EXPECT_NEAR (GraphTest::curveRow (image, at, c.colour), cy - swing * c.quarter, 1.2);
            EXPECT_NEAR (GraphTest::curveRow (image, at + n / 4, c.colour), cy - swing * c.threeQuarters, 1.2);
        }
        EXPECT_EQ (GraphTest::shows (image, image.getBounds(), c.colour == Theme::dim ? Theme::accent : Theme::dim, 30),
                   false);
    }
}

TEST (LfoGraph, random_shapes_look_the_same_on_every_paint_and_rate_changes_nothing)
{
    GraphTest::Rig rig;
    for (int shape : { 4, 5 })
    {
        // Both graphs read the same parameters, so equal pictures show that a random shape does
        // not depend on the instance.
        LfoGraph first (rig.processor, 2, 0), second (rig.processor, 2, 0);
        rig.set (first.id ("shape"), (float) shape);
        rig.set (first.id ("amt"), 0.8f);
        rig.set (first.id ("rate"), 1.0f);
        const auto a = GraphTest::picture (first, 464, 96);
        rig.set (first.id ("rate"), 7.0f);
        rig.set (first.id ("sync"), 1.0f);
        const auto b = GraphTest::picture (second, 464, 96);
        EXPECT_TRUE (TestSupport::sameImage (a, b)) << shape;
        EXPECT_TRUE (TestSupport::sameImage (a, GraphTest::picture (first, 464, 96))) << shape;
        // The rig outlives the loop pass, so sync must be off again before the next shape's first
        // picture.
        rig.set (first.id ("sync"), 0.0f);
    }
}
