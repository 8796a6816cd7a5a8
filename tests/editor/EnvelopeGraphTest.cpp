#include "GraphTestKit.h"

#include "synth/ParamId.h"
#include "synth/ui/EnvelopeGraph.h"
#include "synth/ui/Theme.h"

#include <gtest/gtest.h>

using Orb::ParamId;

namespace
{
// The plate's inner area at 464 by 54.
constexpr float x = 6.0f, w = 452.0f, top = 10.0f, bottom = 48.0f;

juce::StringArray envelopeOf (int def) { return { ParamId::op (def, "a"), ParamId::op (def, "d"), ParamId::op (def, "s"), ParamId::op (def, "r") }; }
} // namespace

TEST (EnvelopeGraph, stage_widths_grow_with_the_square_roots_of_the_times)
{
    GraphTest::Rig rig;
    const auto ids = envelopeOf (1);
    rig.set (ids[0], 0.25f);
    rig.set (ids[1], 0.25f);
    rig.set (ids[2], 0.5f);
    rig.set (ids[3], 0.25f);
    Orb::UI::EnvelopeGraph graph (rig.processor, ids);
    const auto image = GraphTest::picture (graph, 464, 54);

    // Each time gives half a unit and the plateau 0.6 of one.
    const float u = w / 2.1f, ys = bottom - (bottom - top) * 0.5f;
    const float x1 = x + 0.5f * u, x2 = x1 + 0.5f * u, x3 = x2 + 0.6f * u;
    for (auto dot : { juce::Point<float> (x1, top), { x2, ys }, { x3, ys } })
        EXPECT_COLOUR_NEAR (image.getPixelAt ((int) dot.x, (int) dot.y), juce::Colours::white, 40) << dot.x;

    EXPECT_NEAR (GraphTest::curveRow (image, (int) (0.5f * (x2 + x3)), Orb::UI::Theme::accent), ys, 1.0);
    // The attack rises in a straight line; the release ends on the bottom right corner.
    EXPECT_NEAR (GraphTest::curveRow (image, (int) (x + 0.25f * u), Orb::UI::Theme::accent), 0.5f * (top + bottom), 2.0);
    EXPECT_NEAR (GraphTest::curveRow (image, (int) (x + w) - 1, Orb::UI::Theme::accent), bottom, 2.5);
}

TEST (EnvelopeGraph, with_no_time_the_plateau_spans_the_width_at_the_sustain_level)
{
    GraphTest::Rig rig;
    // Identifiers that name no parameter read as 0: all three times vanish.
    const juce::StringArray ids { "no_a", "no_d", ParamId::op (0, "s"), "no_r" };
    Orb::UI::EnvelopeGraph graph (rig.processor, ids);
    for (float s : { 0.0f, 0.5f, 1.0f })
    {
        rig.set (ids[2], s);
        const auto image = GraphTest::picture (graph, 464, 54);
        const float ys = bottom - (bottom - top) * s;
        for (int column : { 20, 230, 440 })
            EXPECT_NEAR (GraphTest::curveRow (image, column, Orb::UI::Theme::accent), ys, 1.2) << "sustain " << s << " at " << column;
    }
}
