// The output panel: the scope's trigger and trace, the power bars and the two knobs.
#include "EditorTestKit.h"

#include "synth/ParamId.h"
#include "synth/ui/Theme.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace EditorTestKit;
namespace UI = Orb::UI;

namespace
{
constexpr int ring = Orb::Engine::scopeSize;

TEST (ScopeTrigger, TheTraceStartsAtTheFirstRisingZeroCrossingFrom1112Behind)
{
    std::vector<std::atomic<float>> scope ((size_t) ring);
    struct Case { const char* what; int writePosition; std::vector<int> crossings; int start; };
    const Case cases[] = {
        { "silence", 1500, {}, 388 },
        { "silence, wrapping", 100, {}, 1036 },
        { "crossing at the first position", 1500, { 388 }, 388 },
        { "the first of two", 1500, { 500, 450 }, 450 },
        { "crossing at the last tested position", 1500, { 388 + 599 }, 987 },
        { "crossing one past the last", 1500, { 388 + 600 }, 388 },
        { "crossing before the search", 1500, { 387 }, 388 },
        { "crossing across the ring's end", 1064, { 2047 }, 2047 },
    };
    for (const auto& c : cases)
    {
        // Negative everywhere except just after each crossing.
        std::fill (scope.begin(), scope.end(), -0.5f);
        for (const int j : c.crossings)
            scope[(size_t) ((j + 1) % ring)] = 0.0f;
        EXPECT_EQ (UI::OutputPanel::traceStart (scope.data(), c.writePosition), c.start) << c.what;
    }

    std::fill (scope.begin(), scope.end(), 0.3f);
    EXPECT_EQ (UI::OutputPanel::traceStart (scope.data(), 0), ring - 1112) << "constant positive";
}

class Output : public ::testing::Test
{
protected:
    OpenEditor open;
    UI::OutputPanel& panel = open.root().outputPanel;

    juce::Image draw()
    {
        return panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    }

    void scan (float s)
    {
        open.processor.setParam (Orb::ParamId::morph ("mode"), 1.0f);
        open.processor.setParam (Orb::ParamId::morph ("scan"), s);
    }
};

TEST_F (Output, MasterAndBendRangeKnobsSitAtTheRightWithoutOverlapping)
{
    EXPECT_EQ (panel.master.parameter, open.processor.params.getParameter ("master"));
    EXPECT_EQ (panel.master.label, "Master");
    EXPECT_EQ (panel.bend.parameter, open.processor.params.getParameter ("bend"));
    EXPECT_EQ (panel.bend.label, "Bend range");
    EXPECT_FALSE (panel.master.getBounds().intersects (panel.bend.getBounds()));
    EXPECT_EQ (panel.master.getX(), 484 - 86);
    EXPECT_LE (panel.bend.getBottom(), 196 - 6);
}

TEST_F (Output, NothingTheScopeAndBarsDrawReachesUnderTheKnobs)
{
    scan (3.0f); // bar D full
    panel.master.setVisible (false);
    panel.bend.setVisible (false);
    const auto image = draw();
    const int knobs = std::min (panel.master.getX(), panel.bend.getX());

    // With the knobs hidden, every pixel from their left edge on is the panel's own background,
    // which is the same along a row.
    for (int y = 30; y < 190; ++y)
        for (int x = knobs; x < 470; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), image.getPixelAt (470, y)) << x << ", " << y;
}

TEST_F (Output, BarsShowThePowerShareOfEachPath)
{
    scan (1.5f);
    const auto image = draw();
    const auto& colours = open.processor.layout.colour;
    // Bars run from 166 up by share x 132; B and C have half of it.
    auto column = [] (int k) { return 292 + 26 * k + 9; };

    for (int k : { 1, 2 })
    {
        const auto inBar = image.getPixelAt (column (k), 140);
        EXPECT_COLOUR_NEAR (inBar, colours[(size_t) k], 60) << "path " << k;
        EXPECT_COLOUR_NEAR (image.getPixelAt (column (k), 90), UI::Theme::track, 2) << "path " << k;
    }
    for (int k : { 0, 3 })
        EXPECT_COLOUR_NEAR (image.getPixelAt (column (k), 160), UI::Theme::track, 2) << "empty bar " << k;

    // Each label is the path letter in the path's colour, under its bar.
    for (int k = 0; k < 4; ++k)
        EXPECT_COLOUR_NEAR (brightest (image, { column (k) - 9, 170, 18, 14 }), colours[(size_t) k], 30) << k;
}

TEST_F (Output, TheTraceFollowsTheScopeClampedToTheBox)
{
    auto& display = open.processor.engine.display;
    std::fill (std::begin (display.scope), std::end (display.scope), 2.0f);
    display.scopePos.store (0);
    const auto image = draw();

    // H = 154, the zero line at 107; a sample of 2 is drawn at 1, 0.45 H above it.
    const float top = 107.0f - 0.45f * 154.0f;
    const auto trace = brightest (image, { 100, (int) top - 1, 60, 3 });
    const auto glow = open.state().currentColour().brighter (0.2f);
    EXPECT_COLOUR_NEAR (trace, glow, 30);
    EXPECT_COLOUR_NEAR (image.getPixelAt (150, 107), UI::Theme::edge, 2);
    EXPECT_FALSE (TestSupport::near (image.getPixelAt (150, (int) top - 8), glow, 60));

    std::fill (std::begin (display.scope), std::end (display.scope), -3.0f);
    const auto low = draw();
    EXPECT_COLOUR_NEAR (brightest (low, { 100, (int) (107.0f + 0.45f * 154.0f) - 1, 60, 3 }), glow, 30);
}

TEST_F (Output, TheScopeIsDrawnWhileAnAudioThreadWritesIt)
{
    // The ring is shared sample by sample, without a lock: a frame may mix two blocks, and
    // every sample it reads is one the engine wrote. No picture can tell a torn read from a
    // whole one: this is for runs under ThreadSanitizer, which reports the race here when the
    // ring's samples are plain floats.
    open.processor.selectPatch (0);
    std::atomic<bool> running { true };
    std::thread audio ([this, &running]
    {
        juce::AudioBuffer<float> buffer (2, open.block);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        while (running)
        {
            open.processor.processBlock (buffer, midi);
            midi.clear();
        }
    });
    juce::Image image;
    for (int frame = 0; frame < 40; ++frame)
        image = draw();
    running = false;
    audio.join();

    const float top = 107.0f - 0.45f * 154.0f, bottom = 107.0f + 0.45f * 154.0f;
    EXPECT_LT (brightest (image, { 20, 31, 250, (int) top - 33 }).getPerceivedBrightness(), 0.3f) << "nothing above the trace's reach";
    EXPECT_LT (brightest (image, { 20, (int) bottom + 4, 250, 20 }).getPerceivedBrightness(), 0.3f) << "nor below it";
}

TEST_F (Output, APaintShowsTheTraceItsTickTookUntilTheNextTick)
{
    // A tick repaints the band its trace needs; a paint that read newer samples would draw
    // them clipped to that band.
    open.processor.selectPatch (0);
    open.play ({ 48, 60, 64, 67 }, 40);
    pumpMessages (100);
    const auto ticked = draw();

    auto& display = open.processor.engine.display;
    std::fill (std::begin (display.scope), std::end (display.scope), 0.9f);
    EXPECT_TRUE (TestSupport::sameImage (draw(), ticked)) << "samples written since the tick are not shown yet";

    pumpMessages (100);
    EXPECT_FALSE (TestSupport::sameImage (draw(), ticked)) << "the next tick takes them";
}

TEST_F (Output, APlayingPatchDrawsItsWaveInTheScope)
{
    open.processor.selectPatch (0);
    const auto quiet = draw();
    open.play ({ 48, 60, 64, 67 }, 40);
    EXPECT_GT (open.processor.engine.display.activeVoices.load(), 0);
    const auto playing = draw();
    EXPECT_FALSE (TestSupport::sameImage (quiet, playing));
}

} // namespace
