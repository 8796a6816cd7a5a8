/*
 * Checks how a DX7 voice is fitted to the ratios of the Orb tables and what is reported as lost.
 * An operator's settings become a target ratio, which is then matched to a ratio and multiplier,
 * either by a search or by a table that must agree with it. The assessment gathers the errors of a
 * whole voice into a report, and the report words them as notes. The search is tested against
 * fixed numbers first, since the later table tests take its answers as correct.
 */
#include <gtest/gtest.h>

#include "dx7/DX7.h"
#include "support/Samples.h"
#include "synth/Vocabulary.h"

#include <cstring>
#include <functional>

namespace
{
// A voice that converts closely: every operator audible, ratio 1, no scaling, neutral pitch.
DX::Voice closeVoice()
{
    // The assessment passes over operators at level 0, so all of them are raised to 80; otherwise
    // an edit to a silent one would go unreported.
    auto v = DX::initVoice();
    for (auto& op : v.ops)
        op.outputLevel = 80;
    return v;
}

DX::Operator ratioOp (int coarse, int fine)
{
    DX::Operator op;
    op.coarse = coarse;
    op.fine = fine;
    op.outputLevel = 90;
    return op;
}
} // namespace

TEST (DX7Assess, RatioSearchFindsTheClosestRatioAndPrefersPlainOnes)
{
    struct Case
    {
        double target;
        float ratio;
        float multiplier;
        // Signed, target against match: 1200 * log2 (1.41 / 1.5) is -107.1, so a negative value
        // means the match is higher than the target.
        double cents;
    };
    const Case cases[] = {
        { 1.41, 1.5f, 1.0f, -107.1 },
        { 1.0, 1.0f, 1.0f, 0.0 },   // 0.5 x 2 comes first but pays for its multiplier
        { 1.99, 2.0f, 1.0f, -8.69 },
        { 0.5, 0.5f, 1.0f, 0.0 },
        { 2.0, 2.0f, 1.0f, 0.0 },
        { 24.0, 6.0f, 4.0f, 0.0 },  // 6 x 4, 8 x 3 and 12 x 2 tie: the earliest stays
        { 0.125, 0.25f, 0.5f, 0.0 },
        { 64.0, 16.0f, 4.0f, 0.0 },
        { 3.3, 3.5f, 1.0f, -101.86 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        const auto m = DX::matchRatio (c.target);
        // The match holds indices into the two Orb tables, not the ratios themselves. Comparing
        // the floats exactly works because the expected values are all exact in binary.
        EXPECT_EQ (Orb::ratios[m.ratio], c.ratio);
        EXPECT_EQ (Orb::ratioMultipliers[m.multiplier], c.multiplier);
        EXPECT_NEAR (m.cents, c.cents, 0.05);
    }
}

// A transpose of 24 is neutral, and (transpose - 24) / 12 in whole numbers gives the octaves: 36
// gives 1 and doubles the ratio, 12 gives -1 and halves it, 13 gives -11 / 12 = 0 and changes
// nothing.
TEST (DX7Assess, TargetRatioTakesOnlyWholeOctavesOfTranspose)
{
    struct Case
    {
        int coarse, fine, transpose;
        bool fixed;
        double expected;
    };
    // Coarse 0 counts as 0.5, and fine adds hundredths of the coarse ratio: 3 with 50 is 3 * 1.5 =
    // 4.5. Results are held between 0.125 and 64, so 31 * 1.99 * 4 = 246.76 gives 64. A fixed
    // operator's frequency, 10 to the power of (coarse AND 3) + fine / 100, is divided by middle
    // C's 261.63 Hz, and the octaves of transpose apply to it too.
    const Case cases[] = {
        { 1, 0, 24, false, 1.0 },
        { 0, 0, 24, false, 0.5 },
        { 1, 41, 24, false, 1.41 },
        { 3, 50, 24, false, 4.5 },
        { 2, 0, 36, false, 4.0 },
        { 2, 0, 30, false, 2.0 },   // half an octave counts as nothing
        { 2, 0, 13, false, 2.0 },   // -11 semitones truncates toward zero
        { 2, 0, 12, false, 1.0 },
        { 4, 0, 0, false, 1.0 },    // two octaves down
        { 31, 99, 48, false, 64.0 },
        { 0, 0, 0, false, 0.125 },
        { 2, 0, 24, true, 100.0 / 261.63 },
        { 3, 50, 24, true, 1000.0 * std::pow (10.0, 0.5) / 261.63 },
        { 6, 0, 36, true, 2.0 * 100.0 / 261.63 }, // coarse taken AND 3
        { 1, 0, 24, true, 0.125 },  // 10 Hz, below the range
    };
    for (const auto& c : cases)
    {
        DX::Voice v;
        v.transpose = c.transpose;
        auto op = ratioOp (c.coarse, c.fine);
        op.fixedFreq = c.fixed;
        EXPECT_NEAR (DX::targetRatio (v, op), c.expected, 1e-9)
            << c.coarse << " " << c.fine << " " << c.transpose << " " << c.fixed;
    }
}

TEST (DX7Assess, ReportsWhatTheConversionLeavesOut)
{
    struct Case
    {
        const char* what;
        std::function<void (DX::Voice&)> edit;
        // What the assessment must give once edit has been applied to a close voice.
        DX::Report expected;
    };
    auto report = [] (int fixed, int off, float worst, bool pitch, bool transpose, bool keys) {
        DX::Report r;
        r.fixedOps = fixed;
        r.offRatios = off;
        r.worstCents = worst;
        r.pitchEnvLeftOut = pitch;
        r.transposeLeftOut = transpose;
        r.keyScalingAtMiddleC = keys;
        return r;
    };
    // Left depth acts on keys below the break point and right depth on keys above, with an
    // unscaled group between: 43 leaves middle C alone even with both depths at 99. Scaling is
    // reported from 3 upwards. With transpose 12, middle C plays a key 12 lower, so break point 27
    // stands to it as 39 does without transpose.
    const std::vector<Case> cases = {
        { "a close voice", [] (DX::Voice&) {}, report (0, 0, 0, false, false, false) },
        { "silent operators count for nothing, fixed or not",
          [] (DX::Voice& v) {
              for (auto& op : v.ops)
              {
                  // Level 0 alone has to keep these operators out; at the level of 80 set by
                  // closeVoice, all six would be counted as fixed.
                  op.outputLevel = 0;
                  op.fixedFreq = true;
                  op.fine = 41;
                  op.breakPoint = 87;
                  op.leftDepth = 99;
              }
          },
          report (0, 0, 0, false, false, false) },
        { "fixed operators", [] (DX::Voice& v) { v.ops[1].fixedFreq = v.ops[4].fixedFreq = true; },
          report (2, 0, 0, false, false, false) },
        { "1.41 is 107 cents off", [] (DX::Voice& v) { v.ops[2].fine = 41; },
          report (0, 1, 107.1f, false, false, false) },
        { "1.99 is under 10 cents off", [] (DX::Voice& v) { v.ops[2].fine = 99; },
          report (0, 0, 0, false, false, false) },
        { "5.45 is 16 cents off 11 x 0.5, over 10",
          [] (DX::Voice& v) { v.ops[2].coarse = 5; v.ops[2].fine = 9; },
          report (0, 1, 15.81f, false, false, false) },
        { "a fixed operator is not searched for a ratio",
          [] (DX::Voice& v) { v.ops[0].fixedFreq = true; v.ops[0].fine = 41; },
          report (1, 0, 0, false, false, false) },
        { "the pitch envelope", [] (DX::Voice& v) { v.pitchLevels[3] = 51; }, report (0, 0, 0, true, false, false) },
        { "pitch rates alone are nothing", [] (DX::Voice& v) { v.pitchRates = { 10, 20, 30, 40 }; },
          report (0, 0, 0, false, false, false) },
        { "an octave of transpose carries over", [] (DX::Voice& v) { v.transpose = 36; },
          report (0, 0, 0, false, false, false) },
        { "two octaves down carry over", [] (DX::Voice& v) { v.transpose = 0; },
          report (0, 0, 0, false, false, false) },
        { "half an octave is left out", [] (DX::Voice& v) { v.transpose = 30; },
          report (0, 0, 0, false, true, false) },
        { "below 24 too", [] (DX::Voice& v) { v.transpose = 13; }, report (0, 0, 0, false, true, false) },
        { "key scaling at middle C",
          [] (DX::Voice& v) { v.ops[3].breakPoint = 87; v.ops[3].leftDepth = 10; },
          report (0, 0, 0, false, false, true) },
        { "key scaling of exactly 2 is not reported",
          [] (DX::Voice& v) { v.ops[3].breakPoint = 45; v.ops[3].leftDepth = 25; },
          report (0, 0, 0, false, false, false) },
        { "3 is", [] (DX::Voice& v) { v.ops[3].breakPoint = 45; v.ops[3].leftDepth = 38; },
          report (0, 0, 0, false, false, true) },
        { "at the key middle C plays: an octave down, break point 27 scales it by 2",
          [] (DX::Voice& v) { v.transpose = 12; v.ops[3].breakPoint = 27; v.ops[3].rightDepth = 25; },
          report (0, 0, 0, false, false, false) },
        { "key scaling of a fixed operator is not reported",
          [] (DX::Voice& v) { v.ops[3].fixedFreq = true; v.ops[3].breakPoint = 87; v.ops[3].leftDepth = 99; },
          report (1, 0, 0, false, false, false) },
        { "middle C in the unscaled group of break point 43",
          [] (DX::Voice& v) { v.ops[3].breakPoint = 43; v.ops[3].leftDepth = v.ops[3].rightDepth = 99; },
          report (0, 0, 0, false, false, false) },
        { "a break point of 39 scales middle C, one group above it",
          [] (DX::Voice& v) { v.ops[3].rightDepth = 99; },
          report (0, 0, 0, false, false, true) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case edits its own fresh voice, so no edit carries over into the next.
        auto v = closeVoice();
        c.edit (v);
        const auto got = DX::assess (v);
        EXPECT_EQ (got.fixedOps, c.expected.fixedOps);
        EXPECT_EQ (got.offRatios, c.expected.offRatios);
        // With no ratio counted as off, the worst error must be exactly 0. So 1.99, which is 8.69
        // cents from 2, must leave no trace in worstCents either, not just stay out of the count.
        if (c.expected.worstCents > 0)
            EXPECT_NEAR (got.worstCents, c.expected.worstCents, 0.05);
        else if (c.expected.offRatios == 0)
            EXPECT_EQ (got.worstCents, 0.0f);
        EXPECT_EQ (got.pitchEnvLeftOut, c.expected.pitchEnvLeftOut);
        EXPECT_EQ (got.transposeLeftOut, c.expected.transposeLeftOut);
        EXPECT_EQ (got.keyScalingAtMiddleC, c.expected.keyScalingAtMiddleC);
    }
}

TEST (DX7Assess, WorstCentsIsTheLargestAbsoluteError)
{
    // The first two errors are both negative, so a plain signed maximum would pick -58.7 rather
    // than the larger miss of 107.1.
    auto v = closeVoice();
    v.ops[0].fine = 45; // 1.45 against 1.5: -58.7 cents
    v.ops[1].fine = 41; // -107.1 cents
    auto r = DX::assess (v);
    EXPECT_EQ (r.offRatios, 2);
    EXPECT_NEAR (r.worstCents, 107.1f, 0.05f);

    // Added to the same voice, so the two earlier errors still count. A positive error now has to
    // displace a larger negative one: 111.7 against 107.1.
    v.ops[2].fine = 60; // 1.6 against 1.5: +111.7 cents
    r = DX::assess (v);
    EXPECT_EQ (r.offRatios, 3);
    EXPECT_NEAR (r.worstCents, 111.7f, 0.05f);
}

TEST (DX7Assess, NotesNameEachLossInOrder)
{
    // A report with nothing lost gives no notes at all, rather than a line saying so.
    DX::Report r;
    EXPECT_TRUE (r.notes().isEmpty());

    // One fixed operator takes the singular and three ratios the plural; the next block swaps them
    // to cover the other two wordings. Cents are rounded, not cut: 23.6 reads as 24, and 107.4
    // below as 107.
    r.fixedOps = 1;
    r.offRatios = 3;
    r.worstCents = 23.6f;
    EXPECT_EQ (r.notes(), (juce::StringArray { "1 fixed-frequency operator played as a ratio to middle C",
                                               "3 ratios off by up to 24 cents" }));

    r.fixedOps = 2;
    r.offRatios = 1;
    r.worstCents = 107.4f;
    r.pitchEnvLeftOut = r.transposeLeftOut = r.keyScalingAtMiddleC = true;
    EXPECT_EQ (r.notes(), (juce::StringArray { "2 fixed-frequency operators played as a ratio to middle C",
                                               "1 ratio off by up to 107 cents",
                                               "pitch envelope left out",
                                               "transpose left out (only octaves carry over)",
                                               "keyboard scaling set as heard at middle C" }));

    // The last note on its own: losses that did not happen must leave no empty entries ahead of
    // it.
    DX::Report only;
    only.keyScalingAtMiddleC = true;
    EXPECT_EQ (only.notes(), juce::StringArray ("keyboard scaling set as heard at middle C"));
}

namespace
{
::testing::AssertionResult matchesTheSearch (const DX::Voice& v, const DX::Operator& op)
{
    // The table's answer and the search's are worked out separately from the same voice and
    // operator. The voice matters only through its transpose, which is why the failure message
    // prints that.
    const auto looked = DX::matchOperator (v, op);
    const auto searched = DX::matchRatio (DX::targetRatio (v, op));
    if (looked.ratio == searched.ratio && looked.multiplier == searched.multiplier
        && std::memcmp (&looked.cents, &searched.cents, sizeof (float)) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "fixed " << op.fixedFreq << ", coarse " << op.coarse << ", fine " << op.fine
                                         << ", transpose " << v.transpose << ": table " << looked.ratio << " x "
                                         << looked.multiplier << " " << looked.cents << " c, search " << searched.ratio
                                         << " x " << searched.multiplier << " " << searched.cents << " c";
}
} // namespace

TEST (DX7Assess, RatioTableAnswersAsTheSearchDoesForEverySetting)
{
    DX::Voice v;
    // Values on both sides of the octave steps, where the whole-number division changes its
    // result, and some outside the DX7's range of 0 to 48.
    for (int transpose : { -10, 0, 11, 12, 23, 24, 25, 35, 36, 47, 48, 60 })
    {
        v.transpose = transpose;
        for (bool fixed : { false, true })
        {
            // Coarse and fine also run past their DX7 ranges of 0 to 31 and 0 to 99, so a table
            // lookup must treat such settings just as the search does, without indexing outside
            // itself.
            for (int coarse = -3; coarse <= 40; ++coarse)
            {
                for (int fine = -5; fine <= 105; ++fine)
                {
                    DX::Operator op;
                    op.fixedFreq = fixed;
                    op.coarse = coarse;
                    op.fine = fine;
                    // Stops at the first difference; with 12 * 2 * 44 * 111 = 117216 settings, a
                    // faulty table could otherwise flood the output.
                    ASSERT_TRUE (matchesTheSearch (v, op));
                }
            }
        }
    }
}

TEST (DX7Assess, RatioTableAnswersAsTheSearchDoesForRealVoices)
{
    VOICEWELL_NEED_SAMPLES ("rom1a-bank.syx", "32-banks-in-one.syx", "tx802-voices-multi.syx");
    // Counts the operators compared, because a file that gave no voices would pass the loops below
    // without checking anything.
    int operators = 0;
    for (const char* name : { "rom1a-bank.syx", "32-banks-in-one.syx", "tx802-voices-multi.syx" })
    {
        juce::String error;
        for (const auto& v : DX::read (TestSupport::samplesFolder().getChildFile (name), error))
        {
            for (const auto& op : v.ops)
            {
                // Carries on after a difference, so that the count below still covers every voice
                // read.
                EXPECT_TRUE (matchesTheSearch (v, op)) << name << " " << v.name;
                ++operators;
            }
        }
    }
    // Six operators for each voice, 1088 voices in all, makes 6528. A file that is read only in
    // part fails here.
    EXPECT_EQ (operators, 6 * (32 + 1024 + 32));
}
