/*
 * Sets an operator definition's parameters on a rig and checks what TypeView makes of them, either
 * as label text or as pixels of a rendered picture. The pixel tests turn a position on the plot
 * into an image column, using the geometry constants below, and look for the accent colour there.
 * Rows count downwards, so a smaller row is a higher point. Each test has its own rig and view,
 * and both stay in use while the definition changes, so a later picture also shows whether the
 * view noticed the change.
 */
#include "GraphTestKit.h"

#include "synth/ParamId.h"
#include "synth/Vocabulary.h"
#include "synth/ui/Theme.h"
#include "synth/ui/TypeView.h"

#include <gtest/gtest.h>

using Orb::ParamId;
using Orb::UI::TypeView;
namespace Theme = Orb::UI::Theme;

namespace
{
// The picture's design size, and its plot below the label strip.
constexpr int width = 252, height = 42;
// The plot keeps 6 pixels free at each side (6 + 240 + 6 = 252) and covers rows 20 to 36, with its
// centre line cy at 28.
constexpr float x = 6.0f, w = 240.0f, yp = 20.0f, hp = 16.0f, cy = yp + 0.5f * hp;

// Filled by position in the cases below, so the order of the fields matters. Those left out are
// zero: { Orb::Pluck, 0.0f, 0.6f } has c1 at 0.6 and c2, c3 and mat at 0.
struct Definition
{
    int type;
    float wave = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f, mat = 0.0f;
};

// Writes all six parameters, including the zeros, so nothing of an earlier definition on the same
// rig is left. def counts from zero.
void define (GraphTest::Rig& rig, int def, const Definition& d)
{
    rig.set (ParamId::op (def, "type"), (float) d.type);
    rig.set (ParamId::op (def, "wave"), d.wave);
    rig.set (ParamId::op (def, "c1"), d.c1);
    rig.set (ParamId::op (def, "c2"), d.c2);
    rig.set (ParamId::op (def, "c3"), d.c3);
    rig.set (ParamId::op (def, "mat"), d.mat);
}

// Built from character codes, so the labels compare equal whatever encoding the compiler assumes
// for this source.
const juce::String dot = juce::String::charToString ((juce::juce_wchar) 0x00b7);
const juce::String times = juce::String::charToString ((juce::juce_wchar) 0x00d7);

/** The highest row of the column that comes near colour, or -1. */
int topOf (const juce::Image& image, int column, juce::Colour colour, int limit)
{
    // Searches the whole column, label strip included, so callers have to make sure the row found
    // lies in the plot.
    for (int y = 0; y < image.getHeight(); ++y)
        if (GraphTest::distance (image.getPixelAt (column, y), colour) <= limit)
            return y;
    return -1;
}
} // namespace

TEST (TypeView, each_type_labels_what_it_shows)
{
    GraphTest::Rig rig;
    TypeView view (rig.processor, 3);
    struct Case
    {
        const char* what;
        Definition d;
        juce::StringArray labels;
    };
    // The three cutoff labels agree with 2 to the power of 7 * c1: 0 gives 1.0, 0.3 gives 4.29 and
    // 0.5 gives 11.3, shown as 11. The pluck cases show the decay and the simulated time apart: 50
    // ms is simulated for 300 ms, and 10 s for only 8 s.
    const Case cases[] = {
        { "a wave by its group", { Orb::Wave, 0.0f }, { "Shaped sines" } },
        { "a later wave group", { Orb::Wave, 20.0f }, { "HV waves, full" } },
        { "a filter on the fundamental", { Orb::WaveFilter, 8.0f, 0.0f }, { "cutoff " + times + "1.0 the pitch" } },
        { "a low cutoff with a decimal", { Orb::WaveFilter, 8.0f, 0.3f }, { "cutoff " + times + "4.3 the pitch" } },
        { "a high cutoff rounded", { Orb::WaveFilter, 8.0f, 0.5f }, { "cutoff " + times + "11 the pitch" } },
        { "the shortest pluck, simulated for the floor of 300 ms", { Orb::Pluck, 0.0f, 0.5f, 0.0f, 0.0f }, { "decay 50 ms", "300 ms" } },
        { "the longest pluck, simulated for the ceiling of 8 s, with its input",
          { Orb::Pluck, 0.0f, 0.5f, 1.0f, 0.4f }, { "decay 10.00 s  " + dot + "  input 40% excites", "8.00 s" } },
        { "a material by name", { Orb::Modal, 0.0f, 0.0f, 0.3f, 0.5f, 3.0f }, { "bell  " + dot + "  decay 50 ms" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        define (rig, 3, c.d);
        EXPECT_EQ (view.labels(), c.labels);
    }
}

TEST (TypeView, a_wave_shows_one_cycle_of_its_first_table)
{
    GraphTest::Rig rig;
    TypeView view (rig.processor, 0);
    define (rig, 0, { Orb::Wave, 0.0f }); // sine
    const auto image = GraphTest::picture (view, width, height);
    // A quarter of the way in, at column 66, the sine peaks 0.44 of the plot's height above the
    // centre: 28 - 7.04, about row 21. The trough at column 186 mirrors it, near row 35. The
    // tolerance covers smoothed edges.
    EXPECT_NEAR (GraphTest::curveRow (image, (int) (x + w / 4), Theme::accent), cy - 0.44f * hp, 1.2);
    EXPECT_NEAR (GraphTest::curveRow (image, (int) (x + w / 2), Theme::accent), cy, 1.2);
    EXPECT_NEAR (GraphTest::curveRow (image, (int) (x + 3 * w / 4), Theme::accent), cy + 0.44f * hp, 1.2);
}

TEST (TypeView, the_filter_cuts_the_harmonics_and_dashes_its_envelope_reach)
{
    GraphTest::Rig rig;
    TypeView view (rig.processor, 1);
    // The bars are drawn slightly transparent, so the colour to look for is the accent mixed with
    // the background.
    const auto bar = TestSupport::over (Theme::bg, Theme::accent, 0.9f);
    // Harmonic 4 lies two octaves up, two sevenths of the way across: 6 + 68.6, so column 74.
    const int fourth = (int) (x + 2.0f * w / 7.0f); // harmonic 4

    // Wide open every harmonic of the saw stands at its own level; on the fundamental the fourth drops.
    define (rig, 1, { Orb::WaveFilter, 8.0f, 1.0f });
    const int open = topOf (GraphTest::picture (view, width, height), fourth, bar, 90);
    define (rig, 1, { Orb::WaveFilter, 8.0f, 0.0f });
    const auto closed = GraphTest::picture (view, width, height);
    // Rules out -1 and a match in the label strip, either of which would make the next comparison
    // pass for the wrong reason.
    ASSERT_GE (open, (int) yp);
    // The bar must be at least four rows lower but still found: -1 for a vanished bar fails here.
    EXPECT_GT (topOf (closed, fourth, bar, 90), open + 3);

    // An envelope reach of 1.05 times the cutoff or less draws no second curve.
    define (rig, 1, { Orb::WaveFilter, 8.0f, 0.0f, 0.0f, 0.005f });
    EXPECT_TRUE (TestSupport::sameImage (GraphTest::picture (view, width, height), closed));
    define (rig, 1, { Orb::WaveFilter, 8.0f, 0.0f, 0.0f, 0.3f });
    EXPECT_FALSE (TestSupport::sameImage (GraphTest::picture (view, width, height), closed));
}

// The counter only adds up, so each expected count includes the simulations before it, and the
// order of the steps matters.
TEST (TypeView, a_pluck_is_simulated_once_and_kept_until_its_sound_or_width_change)
{
    GraphTest::Rig rig;
    TypeView view (rig.processor, 2);
    define (rig, 2, { Orb::Pluck, 0.0f, 0.6f, 0.3f, 0.0f });
    const auto first = GraphTest::picture (view, width, height);
    EXPECT_EQ (view.pluckSimulations(), 1);
    EXPECT_TRUE (TestSupport::sameImage (GraphTest::picture (view, width, height), first));
    EXPECT_EQ (view.pluckSimulations(), 1);

    rig.set (ParamId::op (2, "c3"), 0.5f); // only the label changes
    GraphTest::picture (view, width, height);
    EXPECT_EQ (view.pluckSimulations(), 1);

    rig.set (ParamId::op (2, "c2"), 0.6f);
    GraphTest::picture (view, width, height);
    EXPECT_EQ (view.pluckSimulations(), 2);

    // A wider picture needs a new simulation even though the sound is the same.
    GraphTest::picture (view, width + 40, height);
    EXPECT_EQ (view.pluckSimulations(), 3);
}

TEST (TypeView, a_pluck_fades_from_full_height_and_lasts_longer_with_more_decay)
{
    GraphTest::Rig rig;
    TypeView view (rig.processor, 2);
    const float hh = 0.46f * hp;
    define (rig, 2, { Orb::Pluck, 0.0f, 0.6f, 0.0f });
    const auto shortest = GraphTest::picture (view, width, height);
    // Checked just inside the plot's left edge. Full height is 0.46 * 16 = 7.36 above the centre,
    // about row 20.6.
    EXPECT_NEAR (GraphTest::curveRow (shortest, (int) x + 1, Theme::accent), cy - hh, 1.5);
    EXPECT_NEAR (GraphTest::curveRow (shortest, (int) (x + w) - 2, Theme::accent), cy, 1.0);

    define (rig, 2, { Orb::Pluck, 0.0f, 0.6f, 0.7f });
    const auto longer = GraphTest::picture (view, width, height);
    const int middle = (int) (x + 0.3f * w);
    // Smaller means higher: at 30% of the width the longer pluck must still stand more than 1.5
    // rows above the short one.
    EXPECT_LT (GraphTest::curveRow (longer, middle, Theme::accent), GraphTest::curveRow (shortest, middle, Theme::accent) - 1.5);
}

TEST (TypeView, modes_stand_at_their_ratios_and_spread_moves_them)
{
    GraphTest::Rig rig;
    TypeView view (rig.processor, 4);
    // The second mode of the bar, at its own ratio and with half its distance from the fundamental.
    const auto columnOf = [] (float ratio) { return (int) (x + (std::log2 (ratio) + 1.0f) * w / 6.0f); };
    const float second = Orb::materials[0].ratios[1];
    // Halving the distance from 1 would turn a ratio of 3 into 2, for example.
    const int own = columnOf (second), halved = columnOf (1.0f + 0.5f * (second - 1.0f));
    // A probe one pixel wide on rows 30 to 33, just below the centre line, moved to the column in
    // question.
    const juce::Rectangle<int> lower (0, 30, 1, 4);

    define (rig, 4, { Orb::Modal, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f });
    auto image = GraphTest::picture (view, width, height);
    EXPECT_TRUE (GraphTest::shows (image, lower.withX (own), Theme::accent, 40));
    // Absence is tested with a much wider colour limit than presence, so even a faint trace of the
    // line at the other column fails.
    EXPECT_FALSE (GraphTest::shows (image, lower.withX (halved), Theme::accent, 200));

    define (rig, 4, { Orb::Modal, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f });
    image = GraphTest::picture (view, width, height);
    EXPECT_TRUE (GraphTest::shows (image, lower.withX (halved), Theme::accent, 40));
    EXPECT_FALSE (GraphTest::shows (image, lower.withX (own), Theme::accent, 200));
}
