/*
 * Pins down what the graphs' shared base does around a drawing: it frames and clips the plate,
 * finds the accent, polls the key on a timer and asks for a repaint when the key differs.
 * FloodGraph replaces the drawing and the key with ones a test controls, while the tests of key
 * contents use the real graphs. Each test declares its rig before its graph, so the graph is
 * destroyed before the processor it reads.
 */
#include "GraphTestKit.h"

#include "synth/ParamId.h"
#include "synth/ui/EnvelopeGraph.h"
#include "synth/ui/FilterGraph.h"
#include "synth/ui/LfoGraph.h"
#include "synth/ui/MatrixLfoGraph.h"
#include "synth/ui/Theme.h"
#include "synth/ui/TypeView.h"

#include <gtest/gtest.h>

#include <memory>

using namespace GraphTest;
using Orb::ParamId;
namespace Theme = Orb::UI::Theme;

namespace
{
/** A graph that fills everything it may draw on, and counts and records its paints. */
struct FloodGraph : Orb::UI::Graph
{
    explicit FloodGraph (OrbalinProcessor& p) : Graph (p) {}

    void draw (juce::Graphics& g, juce::Rectangle<float> a, juce::Colour accent) override
    {
        ++draws;
        // area and given hold the arguments of the latest draw only.
        area = a;
        given = accent;
        // fillAll covers the whole clip region, so the red shows how far a graph is allowed to
        // draw.
        if (flood)
            g.fillAll (juce::Colours::red);
    }

    juce::String key() override { return keyText; }

    bool flood = true;
    juce::String keyText = "first";
    int draws = 0;
    juce::Rectangle<float> area;
    juce::Colour given;
};
} // namespace

TEST (Graph, the_plate_is_framed_and_the_picture_kept_inside_it)
{
    Rig rig;
    FloodGraph graph (rig.processor);
    const auto image = picture (graph, 120, 50);

    EXPECT_EQ (graph.area, juce::Rectangle<float> (6.0f, 6.0f, 108.0f, 38.0f));
    EXPECT_EQ (graph.given, Theme::accent);

    // A one-pixel frame in the edge colour; the drawing is clipped to what lies inside it.
    EXPECT_COLOUR_NEAR (image.getPixelAt (60, 0), Theme::edge, 8);
    EXPECT_COLOUR_NEAR (image.getPixelAt (0, 25), Theme::edge, 8);
    EXPECT_COLOUR_NEAR (image.getPixelAt (119, 25), Theme::edge, 8);
    EXPECT_COLOUR_NEAR (image.getPixelAt (60, 49), Theme::edge, 8);
    // Red one pixel in shows that the clip reaches the frame, past the area given to draw, which
    // starts six pixels in.
    EXPECT_COLOUR_NEAR (image.getPixelAt (1, 25), juce::Colours::red, 2);
    EXPECT_COLOUR_NEAR (image.getPixelAt (118, 48), juce::Colours::red, 2);
    // Rounded corners leave the very corner clear.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (Graph, an_empty_picture_shows_the_dark_plate)
{
    Rig rig;
    FloodGraph graph (rig.processor);
    graph.flood = false;
    const auto image = picture (graph, 60, 40);
    EXPECT_COLOUR_NEAR (image.getPixelAt (30, 20), Theme::bg.withAlpha (0.7f), 3);
}

TEST (Graph, the_accent_is_inherited_from_the_nearest_parent_that_sets_one)
{
    Rig rig;
    juce::Component page, panel;
    // The panel sets no accent, so the search has to pass it and reach the page.
    page.getProperties().set ("accent", "ff30d0a0");
    page.addAndMakeVisible (panel);
    FloodGraph graph (rig.processor);
    panel.addAndMakeVisible (graph);
    // The accent arrives as an argument of draw, so the graph must be painted before given can be
    // read.
    picture (graph, 80, 40);
    EXPECT_EQ (graph.given, juce::Colour (0xff30d0a0));
}

TEST (Graph, zero_size_draws_into_an_empty_area_without_failing)
{
    Rig rig;
    FloodGraph graph (rig.processor);
    // Six pixels off each side would leave -4 by -8; both sizes must stop at 0.
    graph.setBounds (0, 0, 8, 4);
    TestSupport::render (8, 4, [&] (juce::Graphics& g) { graph.paintEntireComponent (g, false); });
    EXPECT_EQ (graph.area.getWidth(), 0.0f);
    EXPECT_EQ (graph.area.getHeight(), 0.0f);
}

TEST (Graph, each_key_changes_with_the_values_it_shows_and_only_with_them)
{
    Rig rig;
    auto& p = rig.processor;
    // shown is a parameter the key includes, other a related one it leaves out. value must differ
    // from the default of shown, or the key would not change.
    struct Case
    {
        const char* what;
        std::unique_ptr<Orb::UI::Graph> graph;
        juce::String shown, other;
        float value;
    };
    Case cases[] = {
        { "envelope release", std::make_unique<Orb::UI::EnvelopeGraph> (p, juce::StringArray { ParamId::path (0, "aa"), ParamId::path (0, "ad"), ParamId::path (0, "as"), ParamId::path (0, "ar") }),
          ParamId::path (0, "ar"), ParamId::path (0, "fr"), 2.0f },
        { "filter resonance", std::make_unique<Orb::UI::FilterGraph> (p, 4), ParamId::path (4, "res"), ParamId::path (3, "res"), 0.7f },
        { "LFO rate, which the picture ignores", std::make_unique<Orb::UI::LfoGraph> (p, 1, 1), ParamId::path (1, "l2_rate"), ParamId::path (1, "l2_dest"), 3.0f },
        { "LFO division", std::make_unique<Orb::UI::LfoGraph> (p, 1, 0), ParamId::path (1, "l1_div"), ParamId::path (1, "l1_feel"), 2.0f },
        { "operator material", std::make_unique<Orb::UI::TypeView> (p, 2), ParamId::op (2, "mat"), ParamId::op (2, "ratio"), 4.0f },
        { "matrix LFO pressure depth", std::make_unique<Orb::UI::MatrixLfoGraph> (p), ParamId::mlfo ("aamd"), ParamId::mlfo ("ks"), 0.5f },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = c.graph->key();
        EXPECT_FALSE (before.isEmpty());
        // other goes first: once shown has moved, the key no longer equals before, and this check
        // could not tell which of the two changed it.
        rig.set (c.other, c.value);
        EXPECT_EQ (c.graph->key(), before);
        rig.set (c.shown, c.value);
        EXPECT_NE (c.graph->key(), before);
    }
}

TEST (Graph, the_envelope_key_lists_the_four_values_each_with_a_comma)
{
    Rig rig;
    const juce::StringArray ids { ParamId::op (0, "a"), ParamId::op (0, "d"), ParamId::op (0, "s"), ParamId::op (0, "r") };
    rig.set (ids[0], 0.25f);
    rig.set (ids[1], 1.5f);
    rig.set (ids[2], 0.5f);
    rig.set (ids[3], 2.0f);
    Orb::UI::EnvelopeGraph graph (rig.processor, ids);
    // The commas are part of the key: without them, value lists such as 1,25 and 12,5 would read
    // the same.
    EXPECT_EQ (graph.key(), juce::String (0.25f) + "," + juce::String (1.5f) + "," + juce::String (0.5f) + ","
                                + juce::String (2.0f) + ",");
}

TEST (Graph, repaints_only_when_the_key_changes)
{
    // Sees every repaint request the moment it is made.
    struct Repaints : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // Returning false ends the request here, so it goes on to no parent or window.
        bool invalidateAll() override { ++count; return false; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
        void releaseResources() override {}
        int count = 0;
    };

    Rig rig;
    FloodGraph graph (rig.processor);
    graph.stopTimer(); // the test ticks it by hand
    graph.setBounds (0, 0, 120, 50);
    // JUCE drops the repaint requests of an invisible component, and a new one starts invisible.
    graph.setVisible (true);
    // The graph takes ownership of the image and deletes it, so the raw pointer stays good while
    // the graph lives.
    auto* repaints = new Repaints();
    // Installing the image asks for a repaint by itself, so the baseline count is read after this.
    graph.setCachedComponentImage (repaints);

    // The first tick always finds a key different from the empty one.
    const int before = repaints->count;
    graph.timerCallback();
    EXPECT_EQ (repaints->count, before + 1);
    graph.timerCallback();
    graph.timerCallback();
    EXPECT_EQ (repaints->count, before + 1);
    graph.keyText = "second";
    graph.timerCallback();
    EXPECT_EQ (repaints->count, before + 2);
    graph.timerCallback();
    EXPECT_EQ (repaints->count, before + 2);
    EXPECT_EQ (graph.draws, 0) << "a repaint only asks; painting stays with the framework";
}

TEST (Graph, its_timer_polls_twenty_times_a_second)
{
    Rig rig;
    FloodGraph graph (rig.processor);
    EXPECT_TRUE (graph.isTimerRunning());
    EXPECT_EQ (graph.getTimerInterval(), 50);
}
