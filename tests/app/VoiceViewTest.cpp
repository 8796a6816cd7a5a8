#include "Librarian.h"
#include "app/Entry.h"
#include "app/VoiceView.h"
#include "synth/ui/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace Theme = Orb::UI::Theme;

// The view's size inside the main window's voice panel.
constexpr int viewWidth = 452, viewHeight = 356;

Entry makeEntry (const DX::Voice& voice, const juce::String& copyOf = {})
{
    Entry e;
    e.voice = voice;
    e.bank = "Brass";
    e.number = 7;
    e.copyOf = copyOf;
    e.report = DX::assess (voice);
    return e;
}

DX::Voice voiceWith (int algorithm, int feedback)
{
    auto v = DX::initVoice();
    v.algorithm = algorithm;
    v.feedback = feedback;
    for (auto& op : v.ops)
        op.outputLevel = 80;
    return v;
}

/** The view painted over the panel colour it sits on in the main window, unclipped, in an image
    spill pixels taller than the view, so that whatever is drawn past its bottom edge shows. */
juce::Image paintOf (VoiceView& view, int spill = 0)
{
    juce::Image image (juce::Image::RGB, view.getWidth(), view.getHeight() + spill, true);
    juce::Graphics g (image);
    g.fillAll (Theme::panel);
    view.paint (g);
    return image;
}

juce::Image render (const Entry* entry, int width = viewWidth, int height = viewHeight, int spill = 0)
{
    VoiceView view;
    view.setSize (width, height);
    view.entry = entry;
    return paintOf (view, spill);
}

juce::Colour under() { return Theme::panel.overlaidWith (Theme::bg.withAlpha (0.5f)); }

::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const int d = std::max ({ std::abs (actual.getRed() - expected.getRed()),
                              std::abs (actual.getGreen() - expected.getGreen()),
                              std::abs (actual.getBlue() - expected.getBlue()) });
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << actual.toDisplayString (false) << " is not "
                                         << expected.toDisplayString (false);
}

/** A pixel that an antialiased stroke covered partly: on the way from the background to the
    colour, most of the way there. */
::testing::AssertionResult partly (juce::Colour actual, juce::Colour background, juce::Colour colour)
{
    const int channels[3][3] = { { actual.getRed(), background.getRed(), colour.getRed() },
                                 { actual.getGreen(), background.getGreen(), colour.getGreen() },
                                 { actual.getBlue(), background.getBlue(), colour.getBlue() } };
    float weight = -1.0f;
    for (const auto& c : channels)
    {
        if (std::abs (c[2] - c[1]) < 30)
            continue;
        const float a = (float) (c[0] - c[1]) / (float) (c[2] - c[1]);
        if (weight < 0.0f)
            weight = a;
        else if (std::abs (a - weight) > 0.08f)
            return ::testing::AssertionFailure() << "pixel " << actual.toDisplayString (false)
                                                 << " is not a mix towards " << colour.toDisplayString (false);
    }
    if (weight < 0.3f || weight > 1.02f)
        return ::testing::AssertionFailure() << "pixel " << actual.toDisplayString (false) << " has "
                                             << weight << " of " << colour.toDisplayString (false);
    return ::testing::AssertionSuccess();
}

/** The brightest green in a rectangle: high where text is drawn, low for dim text. */
int maxGreen (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max (best, (int) image.getPixelAt (x, y).getGreen());
    return best;
}

bool blank (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! near (image.getPixelAt (x, y), background, 1))
                return false;
    return true;
}

juce::Colour at (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) std::floor (x), (int) std::floor (y));
}
} // namespace

//==============================================================================
TEST (VoiceViewText, TransposeShowsSignedSemitonesOrNone)
{
    const std::pair<int, const char*> cases[] = {
        { 24, "Transpose none" },
        { 36, "Transpose +12 semitones" },
        { 12, "Transpose -12 semitones" },
        { 25, "Transpose +1 semitones" },
        { 0, "Transpose -24 semitones" },
        { 48, "Transpose +24 semitones" },
    };
    for (const auto& [transpose, text] : cases)
        EXPECT_EQ (VoiceView::transposeText (transpose), text) << transpose;
}

TEST (VoiceViewText, LfoLineNamesTheWaveAndKeySync)
{
    const char* names[] = { "Triangle", "Saw down", "Saw up", "Square", "Sine", "S&H" };
    for (int w = 0; w < 6; ++w)
        EXPECT_EQ (VoiceView::lfoWaveName (w), names[w]);
    EXPECT_EQ (VoiceView::lfoWaveName (-3), "Triangle");
    EXPECT_EQ (VoiceView::lfoWaveName (9), "S&H");

    auto v = DX::initVoice();
    v.lfoWave = 5;
    v.lfoSpeed = 61;
    v.lfoDelay = 12;
    v.lfoSync = true;
    EXPECT_EQ (VoiceView::lfoText (v), "LFO S&H, speed 61, delay 12, key sync");
    v.lfoSync = false;
    v.lfoWave = 1;
    EXPECT_EQ (VoiceView::lfoText (v), "LFO Saw down, speed 61, delay 12");
}

TEST (VoiceViewText, SummaryHasSixLinesInOrder)
{
    auto v = DX::initVoice();
    v.algorithm = 18;
    v.feedback = 6;
    v.transpose = 36;
    v.lfoWave = 4;
    v.lfoSpeed = 30;
    v.lfoDelay = 5;
    v.lfoSync = false;
    v.lfoPmd = 9;
    v.pitchModSens = 2;
    v.lfoAmd = 44;
    v.oscKeySync = false;

    const auto lines = VoiceView::summary (v, DX::assess (v), "Brass", 7);
    const juce::StringArray expected { "Algorithm 18   Feedback 6",
                                       "From Brass, voice 7",
                                       "Transpose +12 semitones",
                                       "LFO Sine, speed 30, delay 5",
                                       "Pitch depth 9 (sens 2), amp depth 44",
                                       "Osc sync off" };
    EXPECT_EQ (lines, expected);

    v.oscKeySync = true;
    v.pitchLevels[2] = 70;
    const auto report = DX::assess (v);
    ASSERT_TRUE (report.pitchEnvLeftOut);
    EXPECT_EQ (VoiceView::summary (v, report, "Brass", 7)[5], "Osc sync on, pitch envelope in use");
}

TEST (VoiceViewText, FrequencyIsHertzForFixedAndARatioOtherwise)
{
    struct Case
    {
        bool fixed;
        int coarse, fine;
        const char* text;
    };
    const Case cases[] = {
        { true, 3, 0, "1000.0 Hz" },  { true, 0, 0, "1.0 Hz" },      { true, 7, 0, "1000.0 Hz" }, // coarse mod 4
        { true, 1, 50, "31.6 Hz" },   { true, 2, 99, "977.2 Hz" },   { false, 0, 0, "x 0.50" },
        { false, 1, 0, "x 1.00" },    { false, 3, 14, "x 3.42" },    { false, 2, 50, "x 3.00" },
        { false, 31, 99, "x 61.69" }, { false, 0, 50, "x 0.75" },
    };
    for (const auto& c : cases)
    {
        DX::Operator op;
        op.fixedFreq = c.fixed;
        op.coarse = c.coarse;
        op.fine = c.fine;
        EXPECT_EQ (VoiceView::frequencyText (op), c.text) << c.fixed << " " << c.coarse << " " << c.fine;
    }
}

TEST (VoiceViewText, EnvelopePadsEachValueToTwo)
{
    const auto init = DX::initVoice().ops[0];
    EXPECT_EQ (VoiceView::envelopeText (init), "99 99 99 99 / 99 99 99  0");

    DX::Operator op;
    op.rates = { 0, 5, 50, 99 };
    op.levels = { 1, 10, 0, 9 };
    EXPECT_EQ (VoiceView::envelopeText (op), " 0  5 50 99 /  1 10  0  9");
}

TEST (VoiceViewText, NotesPutTheCopyFirstAndBulletCapitalises)
{
    EXPECT_TRUE (VoiceView::notes ({}, {}).isEmpty());

    DX::Report report;
    report.fixedOps = 2;
    report.pitchEnvLeftOut = true;
    const auto lines = VoiceView::notes (report, "E.PIANO 1 (Rom1A 11)");
    ASSERT_EQ (lines.size(), 3);
    EXPECT_EQ (lines[0], "the same sound as E.PIANO 1 (Rom1A 11)");
    EXPECT_EQ (lines[1], report.notes()[0]);
    EXPECT_EQ (lines[2], report.notes()[1]);

    EXPECT_EQ (VoiceView::notes ({}, "X (B 1)"), juce::StringArray ("the same sound as X (B 1)"));

    const auto bullet = juce::String::fromUTF8 ("\xe2\x80\xa2 ");
    EXPECT_EQ (VoiceView::bulleted (lines[0]), bullet + "The same sound as E.PIANO 1 (Rom1A 11)");
    EXPECT_EQ (VoiceView::bulleted ("pitch envelope left out"), bullet + "Pitch envelope left out");
    // A copy of a voice without a name: the copy text starts with a space and a parenthesis.
    EXPECT_EQ (VoiceView::bulleted (VoiceView::notes ({}, " (B 2)")[0]), bullet + "The same sound as  (B 2)");
}

TEST (VoiceViewText, NoteLinesLeaveTheLastRowThatFitsForHowManyMoreButAOneRowViewShowsTheFirstNote)
{
    const juce::StringArray six { "one", "two", "three", "four", "five", "six" };
    const auto more = [] (int n) { return juce::String::fromUTF8 ("\xe2\x80\xa6" "and ") + juce::String (n)
                                          + " more in the Conversion column's tooltip"; };
    const auto bullet = [] (const char* s) { return VoiceView::bulleted (s); };

    struct Case
    {
        const char* what;
        juce::StringArray notes;
        int rows;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { "room to spare", six, 9, { bullet ("one"), bullet ("two"), bullet ("three"), bullet ("four"), bullet ("five"), bullet ("six") } },
        { "just room", six, 6, { bullet ("one"), bullet ("two"), bullet ("three"), bullet ("four"), bullet ("five"), bullet ("six") } },
        { "one row short", six, 5, { bullet ("one"), bullet ("two"), bullet ("three"), bullet ("four"), more (2) } },
        { "two rows", six, 2, { bullet ("one"), more (5) } },
        { "one row", six, 1, { bullet ("one") } },
        { "no row", six, 0, {} },
        { "no notes", {}, 3, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VoiceView::noteLines (c.notes, c.rows), c.expected) << c.what;
}

//==============================================================================
TEST (VoiceViewDiagram, AlgorithmOneStacksModulatorsOverTheirTargets)
{
    const auto a = VoiceView::arrange (DX::algorithm (1));
    EXPECT_EQ (a.depth, (std::array<int, 6> { 0, 1, 0, 1, 2, 3 }));
    EXPECT_EQ (a.slot, (std::array<float, 6> { 0, 0, 1, 1, 1, 1 }));
    EXPECT_EQ (a.maxDepth, 3);
    EXPECT_EQ (a.lo, 0.0f);
    EXPECT_EQ (a.hi, 1.0f);
}

TEST (VoiceViewDiagram, AlgorithmThirtyTwoIsOneRowInOperatorOrder)
{
    const auto a = VoiceView::arrange (DX::algorithm (32));
    EXPECT_EQ (a.depth, (std::array<int, 6> {}));
    EXPECT_EQ (a.slot, (std::array<float, 6> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (a.maxDepth, 0);
    EXPECT_EQ (a.hi - a.lo, 5.0f);
}

TEST (VoiceViewDiagram, EqualKeysGiveTheLowerOperatorTheKey)
{
    // Algorithm 20: 3 modulates 1 and 2, 5 and 6 both modulate 4.
    const auto a = VoiceView::arrange (DX::algorithm (20));
    EXPECT_EQ (a.depth, (std::array<int, 6> { 0, 0, 1, 0, 1, 1 }));
    EXPECT_EQ (a.slot, (std::array<float, 6> { 0, 1, 0.5f, 2, 2, 3 }));

    // Algorithm 22: 6 sits over the middle of its three targets.
    const auto b = VoiceView::arrange (DX::algorithm (22));
    EXPECT_EQ (b.slot, (std::array<float, 6> { 0, 0, 1, 2, 3, 2 }));
}

TEST (VoiceViewDiagram, OperatorCentresFollowTheViewSize)
{
    using P = juce::Point<float>;
    const juce::Rectangle<float> full (0, 0, viewWidth, viewHeight);
    auto expectAt = [] (const std::array<P, 6>& got, const std::array<P, 6>& want) {
        for (size_t j = 0; j < 6; ++j)
        {
            EXPECT_NEAR (got[j].x, want[j].x, 1e-3f) << "operator " << j + 1;
            EXPECT_NEAR (got[j].y, want[j].y, 1e-3f) << "operator " << j + 1;
        }
    };

    // Box 182 x 142: inner 150 x 114; steps 32 and 92 / 3.
    const float sy = 92.0f / 3.0f;
    expectAt (VoiceView::operatorCentres (DX::algorithm (1), full),
              { P (79, 121), P (79, 121 - sy), P (111, 121), P (111, 121 - sy), P (111, 121 - 2 * sy),
                P (111, 121 - 3 * sy) });

    // Six in a row: step 128 / 5.
    expectAt (VoiceView::operatorCentres (DX::algorithm (32), full),
              { P (31, 121), P (56.6f, 121), P (82.2f, 121), P (107.8f, 121), P (133.4f, 121), P (159, 121) });

    // Narrower than the diagram: box 142 wide, inner 110, step 88 / 5.
    expectAt (VoiceView::operatorCentres (DX::algorithm (32), { 0, 0, 150, 300 }),
              { P (31, 121), P (48.6f, 121), P (66.2f, 121), P (83.8f, 121), P (101.4f, 121), P (119, 121) });

    // An offset view moves everything with it; a short one squeezes the rows.
    const auto moved = VoiceView::operatorCentres (DX::algorithm (1), { 10, 20, 400, 100 });
    // Box 182 x 92: inner 150 x 64, row step 42 / 3 = 14.
    expectAt (moved, { P (89, 91), P (89, 77), P (121, 91), P (121, 77), P (121, 63), P (121, 49) });
}

//==============================================================================
TEST (VoiceViewPaint, NothingHighlightedShowsOnlyTheHint)
{
    const auto image = render (nullptr);
    EXPECT_TRUE (blank (image, { 0, 0, viewWidth, 150 }, Theme::panel)); // no diagram, no summary
    EXPECT_TRUE (blank (image, { 0, 200, viewWidth, viewHeight - 200 }, Theme::panel));

    const auto middle = image.getClippedImage ({ 0, viewHeight / 2 - 9, viewWidth, 18 });
    const int brightest = maxGreen (middle, middle.getBounds());
    EXPECT_GT (brightest, Theme::panel.getGreen() + 30);
    EXPECT_LE (brightest, Theme::dim.getGreen() + 2); // drawn in dim
}

TEST (VoiceViewPaint, AlgorithmThirtyTwoDrawsSixCarriersAndAHook)
{
    const auto entry = makeEntry (voiceWith (32, 0));
    const auto image = render (&entry);
    const auto accentBox = under().overlaidWith (Theme::accent.withAlpha (0.85f));

    const float xs[] = { 31, 56.6f, 82.2f, 107.8f, 133.4f, 159 };
    for (float x : xs)
        EXPECT_TRUE (near (at (image, x - 8, 121), accentBox)) << x;

    // The diagram's box and nothing between or above the operators.
    EXPECT_TRUE (near (at (image, 10, 140), under()));
    EXPECT_TRUE (near (at (image, 95, 100), under()));
    EXPECT_TRUE (near (at (image, 44, 121), under()));

    // Feedback 0: operator 6 loops back to itself in dim; R = 159 + 17.
    EXPECT_TRUE (partly (at (image, 176, 112), under(), Theme::dim));
    EXPECT_TRUE (partly (at (image, 167, 104), under(), Theme::dim));
    EXPECT_TRUE (near (at (image, 180, 112), under()));
}

TEST (VoiceViewPaint, AlgorithmOneDrawsModulatorBlocksAndTheirWires)
{
    const auto entry = makeEntry (voiceWith (1, 7));
    const auto image = render (&entry);
    const auto accentBox = under().overlaidWith (Theme::accent.withAlpha (0.85f));
    const float sy = 92.0f / 3.0f;

    EXPECT_TRUE (near (at (image, 79 - 8, 121), accentBox));                // 1
    EXPECT_TRUE (near (at (image, 111 - 8, 121), accentBox));               // 3
    EXPECT_TRUE (near (at (image, 79 - 8, 121 - sy), Theme::modBlock));     // 2
    EXPECT_TRUE (near (at (image, 111 - 8, 121 - sy), Theme::modBlock));    // 4
    EXPECT_TRUE (near (at (image, 111 - 8, 121 - 2 * sy), Theme::modBlock)); // 5
    EXPECT_TRUE (near (at (image, 111 - 8, 121 - 3 * sy), Theme::modBlock)); // 6

    // Wires from the bottom of a modulator to the top of its target.
    EXPECT_TRUE (partly (at (image, 79, 121 - sy + 11 + 4), under(), Theme::wire));  // 2 to 1
    EXPECT_TRUE (partly (at (image, 111, 121 - 2 * sy - 16), under(), Theme::wire)); // 6 to 5
    EXPECT_TRUE (near (at (image, 95, 121 - sy + 15), under()));                      // nothing between columns

    // Feedback 7: the hook over operator 6 in accent (R = 128).
    EXPECT_TRUE (partly (at (image, 128, 121 - 3 * sy - 6), under(), Theme::accent));

    // "ALG 1" in the top-left corner of the box.
    EXPECT_GT (maxGreen (image, { 10, 7, 30, 12 }), under().getGreen() + 40);
}

TEST (VoiceViewPaint, FeedbackLoopIsDimAtZeroAndAccentAbove)
{
    // Algorithm 4 loops from operator 4 (bottom right) up to operator 6 (top right).
    for (int feedback : { 0, 1, 7 })
    {
        const auto entry = makeEntry (voiceWith (4, feedback));
        const auto image = render (&entry);
        const auto colour = feedback > 0 ? Theme::accent : Theme::dim;
        EXPECT_TRUE (partly (at (image, 128, 80), under(), colour)) << feedback;   // up the right side
        EXPECT_TRUE (partly (at (image, 124, 121), under(), colour)) << feedback;  // out of 4's right side
        EXPECT_TRUE (partly (at (image, 120, 28), under(), colour)) << feedback;   // over the top of 6
        EXPECT_TRUE (near (at (image, 133, 80), under())) << feedback;
    }
}

TEST (VoiceViewPaint, SilentOperatorsAreDim)
{
    auto v = voiceWith (1, 0);
    v.ops[1].outputLevel = 0; // operator 2, a modulator
    v.ops[2].outputLevel = 0; // operator 3, a carrier
    const auto entry = makeEntry (v);
    const auto image = render (&entry);
    const int sy = 31;

    // Numbers in the boxes: text when sounding, dim when silent.
    EXPECT_GT (maxGreen (image, { 75, 121 - 6, 8, 12 }), 180);       // 1
    EXPECT_LT (maxGreen (image, { 75, 121 - sy - 6, 8, 12 }), 120);  // 2
    EXPECT_LT (maxGreen (image, { 107, 121 - 6, 8, 12 }), 120);      // 3
    EXPECT_GT (maxGreen (image, { 107, 121 - sy - 6, 8, 12 }), 180); // 4

    // Table rows start at 176, 19 high; the level column is 110 to 160.
    auto levelCell = [] (int op) { return juce::Rectangle<int> (110, 176 + 19 * (op - 1), 50, 19); };
    auto freqCell = [] (int op) { return juce::Rectangle<int> (30, 176 + 19 * (op - 1), 80, 19); };
    for (int op = 1; op <= 6; ++op)
    {
        const bool silent = op == 2 || op == 3;
        for (const auto& c : { levelCell (op), freqCell (op) })
        {
            const int g = maxGreen (image, c);
            if (silent)
                EXPECT_LE (g, Theme::dim.getGreen() + 2) << op;
            else
                EXPECT_GT (g, 150) << op;
        }
    }
}

TEST (VoiceViewPaint, OperatorNumbersMarkCarriers)
{
    const auto entry = makeEntry (voiceWith (1, 0));
    const auto image = render (&entry);
    auto numberCell = [] (int op) { return juce::Rectangle<int> (0, 176 + 19 * (op - 1), 30, 19); };
    // accent ff8b6cff has green 108, wire ffa9aed6 green 174.
    for (int op = 1; op <= 6; ++op)
    {
        const bool carrier = op == 1 || op == 3;
        const int green = maxGreen (image, numberCell (op));
        if (carrier)
            EXPECT_LE (green, Theme::accent.getGreen() + 2) << op;
        else
            EXPECT_GT (green, Theme::accent.getGreen() + 20) << op;
    }
}

TEST (VoiceViewPaint, NotesListOneRowPerNoteOrConvertsClosely)
{
    // The heading sits at 300 to 318, then one 18-high row per note.
    auto row = [] (int k) { return juce::Rectangle<int> (0, 318 + 18 * k, viewWidth, 18); };

    const auto close = makeEntry (voiceWith (5, 0));
    ASSERT_TRUE (close.report.notes().isEmpty());
    const auto closeImage = render (&close);
    EXPECT_GT (maxGreen (closeImage, row (0)), 150); // "Converts closely"
    EXPECT_TRUE (blank (closeImage, row (1), Theme::panel));

    auto fixed = voiceWith (5, 0);
    fixed.ops[3].fixedFreq = true;
    fixed.ops[3].coarse = 3;
    const auto copy = makeEntry (fixed, "INIT VOICE (Brass 1)");
    ASSERT_EQ (copy.report.notes().size(), 1);
    const auto copyImage = render (&copy);
    EXPECT_GT (maxGreen (copyImage, row (0)), 150); // the copy note
    EXPECT_GT (maxGreen (copyImage, row (1)), 150); // the fixed-frequency note

    // The fixed operator's frequency in the table.
    EXPECT_EQ (VoiceView::frequencyText (copy.voice.ops[3]), "1000.0 Hz");
}

TEST (VoiceViewPaint, NarrowViewShrinksTheDiagramAndLeavesNoSummary)
{
    const auto entry = makeEntry (voiceWith (32, 3));
    const auto accentBox = under().overlaidWith (Theme::accent.withAlpha (0.85f));

    const auto narrow = render (&entry, 150, 300);
    const float xs[] = { 31, 48.6f, 66.2f, 83.8f, 101.4f, 119 };
    for (float x : xs)
        EXPECT_TRUE (near (at (narrow, x - 5, 128), accentBox)) << x; // the boxes overlap a little
    EXPECT_TRUE (near (at (narrow, 142, 140), under())); // the box ends 4 short of the edge
    EXPECT_TRUE (near (at (narrow, 147, 140), Theme::panel));

    // Just wider than the diagram: the summary area has no width, so nothing is drawn there.
    const auto slim = render (&entry, 200, 300);
    EXPECT_TRUE (blank (slim, { 190, 0, 10, 150 }, Theme::panel));
    const auto wide = render (&entry);
    EXPECT_FALSE (blank (wide, { 202, 6, 200, 21 }, Theme::panel)); // first summary line
}

TEST (VoiceViewPaint, ShortViewDrawsOnlyWholeRows)
{
    const auto entry = makeEntry (voiceWith (1, 0));
    const int spill = 30;

    // 175 high: the table header needs 158 to 176, so it is left out with everything below it.
    const auto image = render (&entry, viewWidth, 175, spill);
    EXPECT_TRUE (blank (image, { 0, 150, viewWidth, 25 + spill }, Theme::panel));

    // 194 high: the header fits and operator 1's row (176 to 195) does not.
    const auto cut = render (&entry, viewWidth, 194, spill);
    EXPECT_GT (maxGreen (cut, { 0, 158, viewWidth, 18 }), Theme::panel.getGreen() + 30);
    EXPECT_LE (maxGreen (cut, { 0, 158, viewWidth, 18 }), Theme::dim.getGreen() + 2);
    EXPECT_TRUE (blank (cut, { 0, 176, viewWidth, 18 + spill }, Theme::panel));

    // 100 high: the diagram shrinks, and four of the six summary lines fit.
    const auto low = render (&entry, viewWidth, 100, spill);
    EXPECT_FALSE (blank (low, { 202, 6 + 21 * 3, 200, 21 }, Theme::panel));
    EXPECT_TRUE (blank (low, { 190, 6 + 21 * 4, viewWidth - 190, 100 - 6 - 21 * 4 + spill }, Theme::panel));

    const auto tiny = render (&entry, 40, 30);
    EXPECT_EQ (tiny.getWidth(), 40); // draws without trouble
}

//==============================================================================
using VoiceViewInMain = TestSupport::Librarian;

TEST_F (VoiceViewInMain, ViewFollowsTheHighlightAndIsClearedWithIt)
{
    EXPECT_EQ (main.voiceView.entry, nullptr);
    EXPECT_EQ (main.voiceView.getBounds(), juce::Rectangle<int> (690, 148, viewWidth, viewHeight));

    load ({ bank ("Two", { TestSupport::voice ("ALPHA", 1), TestSupport::voice ("BETA", 2) }) });
    ASSERT_EQ (main.entries.size(), 2u);
    EXPECT_EQ (main.voiceView.entry, &main.entries[0]);

    main.table.selectRow (1);
    EXPECT_EQ (main.voiceView.entry, &main.entries[1]);

    // Sorting by name backwards moves BETA to the front; the view follows the entry, not the row.
    main.sortOrderChanged (3, false);
    ASSERT_EQ (main.entries[0].voice.name, "BETA");
    EXPECT_EQ (main.voiceView.entry, &main.entries[0]);

    // A search that hides the highlighted voice leaves nothing highlighted.
    // (The field's own change message comes later, from the message loop.)
    main.searchField.setText ("ALPHA", false);
    main.rebuildView();
    EXPECT_EQ (main.voiceView.entry, nullptr);
    main.searchField.setText ({}, false);
    main.rebuildView();

    main.table.selectRow (1);
    ASSERT_NE (main.voiceView.entry, nullptr);
    main.removeHighlighted();
    EXPECT_EQ (main.voiceView.entry, nullptr);

    main.table.selectRow (0);
    EXPECT_EQ (main.voiceView.entry, &main.entries[0]);
    main.clear();
    EXPECT_EQ (main.voiceView.entry, nullptr);
}


TEST_F (VoiceViewInMain, SixNotesFitWholeAtTheFirstAndTheSmallestWindow)
{
    load ({ bank ("Six", { TestSupport::voice ("ALPHA", 1) }) });
    auto& e = main.entries[0];
    e.report.fixedOps = 1;
    e.report.offRatios = 2;
    e.report.worstCents = 20.0f;
    e.report.pitchEnvLeftOut = true;
    e.report.transposeLeftOut = true;
    e.report.keyScalingAtMiddleC = true;
    e.copyOf = "BETA (Six 2)";
    ASSERT_EQ (VoiceView::notes (e.report, e.copyOf).size(), 6);
    ASSERT_EQ (main.voiceView.entry, &e);

    const int spill = 30;
    const auto noteRow = [] (int k) { return juce::Rectangle<int> (0, 318 + 18 * k, viewWidth, 18); };

    // 356 high: the heading and two note rows; the second says how many more there are.
    const auto first = paintOf (main.voiceView, spill);
    ASSERT_EQ (main.voiceView.getHeight(), 356);
    EXPECT_GT (maxGreen (first, { 0, 300, viewWidth, 18 }), Theme::panel.getGreen() + 30); // "In Orbalin_X"
    EXPECT_GT (maxGreen (first, noteRow (0)), Theme::muted.getGreen() + 10);               // a note, in text
    EXPECT_GT (maxGreen (first, noteRow (1)), Theme::panel.getGreen() + 30);               // "…and 5 more", muted
    EXPECT_LE (maxGreen (first, noteRow (1)), Theme::muted.getGreen() + 2);
    EXPECT_TRUE (blank (first, { 0, 354, viewWidth, 2 + spill }, Theme::panel));

    // The smallest window: 336 high, room for all six operator rows (176 to 290), the heading and
    // one note row, which shows the first note.
    main.setSize (Main::smallestWidth, Main::smallestHeight);
    ASSERT_EQ (main.voiceView.getHeight(), 336);
    const auto smallest = paintOf (main.voiceView, spill);
    EXPECT_GT (maxGreen (smallest, { 30, 176 + 19 * 5, 80, 19 }), Theme::panel.getGreen() + 30); // operator 6
    EXPECT_GT (maxGreen (smallest, { 0, 300, viewWidth, 18 }), Theme::panel.getGreen() + 30);   // "In Orbalin_X"
    EXPECT_GT (maxGreen (smallest, noteRow (0)), Theme::muted.getGreen() + 10);                 // the first note, in text
    EXPECT_TRUE (blank (smallest, { 0, 336, viewWidth, spill }, Theme::panel));

    // In between, whatever fits is whole.
    for (int height = 755; height <= 900; height += 7)
    {
        main.setSize (1180, height);
        EXPECT_TRUE (blank (paintOf (main.voiceView, spill), { 0, main.voiceView.getHeight(), viewWidth, spill },
                            Theme::panel))
            << height;
    }
}
