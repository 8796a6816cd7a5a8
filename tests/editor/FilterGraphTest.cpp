/*
 * Holds the filter picture to two references: the response formula must match the level the engine
 * plays, and the drawn curve must match the formula. One table of settings feeds both checks, with
 * levels compared in decibels. The remaining tests cover the ends of the scale: a filter that is
 * off, a peak too high for the plate, and vowel positions past the first and fifth.
 */
#include "GraphTestKit.h"

#include "synth/EngineTestKit.h"
#include "synth/ParamId.h"
#include "synth/ui/FilterGraph.h"
#include "synth/ui/Theme.h"

#include <gtest/gtest.h>

using Orb::ParamId;
using Orb::UI::FilterGraph;

namespace
{
// Zero, negative and NaN magnitudes all give -100, so a silent level still compares as a number. A
// magnitude of 2 gives about 6.02 and 0.5 about -6.02.
double dB (double m) { return m > 0.0 ? std::max (20.0 * std::log10 (m), -100.0) : -100.0; }

/** The level of a sine of 440 Hz times ratio after path A's filter, against the same sine
    unfiltered, in dB. */
double enginePlays (int type, float cut, float res, float ratio)
{
    const double hz = 440.0 * ratio;
    const auto level = [ratio, hz] (int ft, float c, float r)
    {
        EngineTest::Patch patch;
        patch.def (0).ratio = ratio;
        patch.settings.master = 0.005f; // linear
        patch.op (0, 0);
        patch.path (0).ft = ft;
        patch.path (0).cut = c;
        patch.path (0).res = r;
        patch.compile();
        EngineTest::Rig rig;
        rig.play (patch, 69);
        rig.render (patch, 24000);
        return EngineTest::toneLevel (rig.mono (0, 24000), 12000, 12000, hz, 48000.0);
    };
    // Dividing by the unfiltered level cancels what both renders share, such as the master level,
    // and leaves the filter's own gain: half the level gives about -6 dB.
    return dB (level (type, cut, res) / level (Orb::Off, cut, res));
}

// For Vowel, cut is a place along the vowels rather than a cutoff: 40 gives the first.
struct Setting
{
    const char* what;
    int type;
    float cut, res;
};

// Both table-driven tests run every row, so a new one must also leave at least five checked
// columns in the drawn curve.
const Setting settings[] = {
    { "low-pass", Orb::LowPass, 440.0f, 0.0f },
    { "resonant low-pass", Orb::LowPass, 440.0f, 0.9f },
    { "resonant low-pass an octave up", Orb::LowPass, 880.0f, 0.6f },
    { "band-pass", Orb::BandPass, 300.0f, 0.8f },
    { "high-pass", Orb::HighPass, 1500.0f, 0.3f },
    { "notch", Orb::Notch, 600.0f, 0.0f },
    { "comb looping at 440 Hz", Orb::Comb, 440.0f, 0.5f },
    { "comb looping at 880 Hz", Orb::Comb, 880.0f, 0.5f },
    { "the first vowel", Orb::Vowel, 40.0f, 0.0f },
    { "between the second and third vowels", Orb::Vowel, 200.0f, 0.2f },
    { "between the third and fourth vowels", Orb::Vowel, 1000.0f, 0.5f },
    { "near the fifth vowel", Orb::Vowel, 8000.0f, 0.7f },
    { "a resonant fourth vowel", Orb::Vowel, 3000.0f, 0.9f },
};
} // namespace

TEST (FilterGraph, the_response_is_what_the_engine_plays)
{
    for (const auto& s : settings)
        for (float ratio : { 0.5f, 1.0f, 3.0f })
        {
            SCOPED_TRACE (s.what);
            EXPECT_NEAR (dB (FilterGraph::response (s.type, 440.0 * ratio, s.cut, s.res)), enginePlays (s.type, s.cut, s.res, ratio), 0.5)
                << 440.0f * ratio << " Hz";
        }
}

TEST (FilterGraph, the_curve_is_drawn_at_the_response_of_each_type)
{
    GraphTest::Rig rig;
    FilterGraph graph (rig.processor, 2);
    const float x = 6.0f, y = 6.0f, w = 208.0f, h = 58.0f; // the plate's inner area at 220 by 70
    // The row expected in column i. Columns are spaced evenly in log frequency: i = 0 is 20 Hz,
    // 104 about 632 Hz and 208 is 20 kHz. Rows run from +18 dB down to -36 dB, so 0 dB lies at 6 +
    // 58 * 18 / 54, about 25.3, and levels beyond either end are held there.
    const auto rowOf = [&] (const Setting& s, int i)
    {
        const double level = dB (FilterGraph::response (s.type, 20.0 * std::pow (1000.0, i / (double) w), s.cut, s.res));
        return y + h * (level < -36.0 ? 54.0 : 18.0 - std::min (level, 18.0)) / 54.0;
    };

    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.what);
        rig.set (ParamId::path (2, "ft"), (float) s.type);
        rig.set (ParamId::path (2, "cut"), s.cut);
        rig.set (ParamId::path (2, "res"), s.res);
        const auto image = GraphTest::picture (graph, 220, 70);
        int checked = 0;
        for (int i = 4; i < 204; i += 8)
        {
            // Only where the curve runs flat enough to have one row per column.
            const double expected = rowOf (s, i);
            if (std::fabs (rowOf (s, i - 1) - expected) > 1.0 || std::fabs (rowOf (s, i + 1) - expected) > 1.0)
                continue;
            SCOPED_TRACE (i);
            // A curve that is missing from the column makes curveRow return NaN, which fails this
            // check too.
            EXPECT_NEAR (GraphTest::curveRow (image, (int) x + i, Orb::UI::Theme::accent), expected, 1.2);
            ++checked;
        }
        // Without this, a curve too steep in each of the 25 columns would skip every check and
        // pass.
        EXPECT_GE (checked, 5);
    }
}

TEST (FilterGraph, off_is_flat_on_the_zero_line_and_resonance_is_held_at_the_top)
{
    GraphTest::Rig rig;
    FilterGraph graph (rig.processor, 0);
    rig.set (ParamId::path (0, "ft"), (float) Orb::Off);
    auto image = GraphTest::picture (graph, 220, 70);
    const double zeroLine = 6.0 + 58.0 * 18.0 / 54.0;
    for (int column : { 10, 60, 110, 160, 210 })
        EXPECT_NEAR (GraphTest::curveRow (image, column, Orb::UI::Theme::accent), zeroLine, 1.0) << column;

    // About +24 dB at a 1 kHz cutoff, drawn on the top edge of the area.
    rig.set (ParamId::path (0, "ft"), (float) Orb::LowPass);
    rig.set (ParamId::path (0, "cut"), 1000.0f);
    rig.set (ParamId::path (0, "res"), 0.97f);
    EXPECT_NEAR (dB (FilterGraph::response (Orb::LowPass, 1000.0, 1000.0, 0.97)), 24.4, 0.1);
    image = GraphTest::picture (graph, 220, 70);
    // The column formula turned round: log (50) / log (1000) is about 0.566, so 1 kHz falls at 6 +
    // 117.8, column 123.
    const int oneKilohertz = (int) (6.0 + 208.0 * std::log (50.0) / std::log (1000.0));
    EXPECT_NEAR (GraphTest::curveRow (image, oneKilohertz, Orb::UI::Theme::accent), 6.5, 1.0);
}

TEST (FilterGraph, the_vowel_position_is_held_to_the_first_and_fifth_vowels)
{
    for (double hz : { 200.0, 730.0, 1090.0, 2440.0, 5000.0 })
    {
        // Cutoffs of 40 and 25 are held to the same place, so the results must be identical, not
        // merely near.
        EXPECT_EQ (FilterGraph::response (Orb::Vowel, hz, 40.0, 0.3), FilterGraph::response (Orb::Vowel, hz, 25.0, 0.3));
        EXPECT_NEAR (FilterGraph::response (Orb::Vowel, hz, 14000.0, 0.3), FilterGraph::response (Orb::Vowel, hz, 20000.0, 0.3), 1e-5);
    }
    // The first vowel peaks on its first formant; the fifth has its first formant at 300 Hz.
    EXPECT_GT (FilterGraph::response (Orb::Vowel, 730.0, 40.0, 0.5), FilterGraph::response (Orb::Vowel, 300.0, 40.0, 0.5));
    EXPECT_GT (FilterGraph::response (Orb::Vowel, 300.0, 14000.0, 0.5), FilterGraph::response (Orb::Vowel, 730.0, 14000.0, 0.5));
}
