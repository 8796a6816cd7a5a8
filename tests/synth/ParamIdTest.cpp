/*
 * Pins the exact identifier strings and display texts of the synthesizer's parameters with tables
 * of inputs and expected results. The identifier test passes zero-based indices to each family
 * function and compares the joined text. The other two tests call the formatting functions
 * directly, with values chosen at the points where a unit, sign or wording changes.
 */
#include <gtest/gtest.h>

#include "synth/ParamId.h"

using Orb::ParamId;

namespace
{
// Decodes the bytes explicitly, since juce::String's plain const char* constructor is meant for
// ASCII text.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
} // namespace

TEST (ParamId, FamiliesJoinPrefixNumberAndName)
{
    // Indices count from 0 but the numbers in the text count from 1, so op 7 reads op8. Paths 0 to
    // 3 become the letters A to D, and path 4 has the prefix rp.
    const struct { juce::String id; const char* expected; } cases[] = {
        { ParamId::op (0, "ratio"), "op1_ratio" },
        { ParamId::op (7, "mat"), "op8_mat" },
        { ParamId::inst (15, "trim"), "in16_trim" },
        { ParamId::link (0), "ln1" },
        { ParamId::link (31), "ln32" },
        { ParamId::path (0, "cut"), "A_cut" },
        { ParamId::path (3, "l2_amt"), "D_l2_amt" },
        { ParamId::path (4, "cut"), "rp_cut" },
        { ParamId::path (4, "l1_rate"), "rp_l1_rate" },
        { ParamId::fx (0, 3, "stime"), "A_fx4_stime" },
        { ParamId::fx (1, 2, "mix"), "B_fx3_mix" },
        { ParamId::fx (5, 0, "type"), "B_fx1_type" }, // a path above 3 wraps to its letter
        { ParamId::ring ("inA"), "rm_inA" },
        { ParamId::morph ("pmode"), "mo_pmode" },
        { ParamId::mlfo ("wpmd"), "ml_wpmd" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.id, c.expected);

    EXPECT_STREQ (Orb::opParamNames[0], "wave");
    EXPECT_STREQ (Orb::opParamNames[18], "ldiv");
    EXPECT_STREQ (Orb::opParamNames[24], "mat");
}

TEST (ParamId, SecondsAndHertzTextsSwitchUnitsAtTheirThresholds)
{
    // The switch to seconds comes at 0.9995, before 1, because that value would otherwise round to
    // 1000 ms.
    const struct { float seconds; const char* text; } seconds[] = {
        { 0.005f, "5 ms" }, { 0.9994f, "999 ms" }, { 0.9995f, "1.00 s" }, { 0.9996f, "1.00 s" },
        { 1.0f, "1.00 s" },  { 30.0f, "30.00 s" }, { 0.0f, "0 ms" },       { 0.0125f, "12 ms" },
    };
    for (const auto& c : seconds)
        EXPECT_EQ (Orb::formatSeconds (c.seconds), c.text) << c.seconds;

    // Here the unit follows the raw value, not the rounded one: 9.999 still gets two decimals and
    // reads 10.00 Hz, and 999.6 reads 1000 Hz.
    const struct { float hz; const char* text; } hertz[] = {
        { 0.25f, "0.25 Hz" }, { 9.999f, "10.00 Hz" }, { 10.0f, "10 Hz" },      { 440.0f, "440 Hz" },
        { 440.5f, "441 Hz" }, { 999.6f, "1000 Hz" },  { 1000.0f, "1.0 kHz" }, { 3000.0f, "3.0 kHz" },
        { 14000.0f, "14.0 kHz" },
    };
    for (const auto& c : hertz)
        EXPECT_EQ (Orb::formatHz (c.hz), c.text) << c.hz;
}

TEST (ParamId, ValueTextsRoundAndSignAsShown)
{
    // Signs and special words are chosen after rounding: -0.001 is -0.1%, which becomes a plain 0,
    // and 0.996 reads Ring only. Scan texts take the letter pair from the whole part, so 2.999
    // stays in C to D at 100%. The literals are split after \x92 because B, C and D are
    // hexadecimal digits and would join the escape.
    const struct { juce::String text; juce::String expected; } cases[] = {
        { Orb::pctText (0.8f, 0), "80%" },
        { Orb::pctText (1.5f, 0), "150%" },
        { Orb::pctText (0.125f, 0), "12%" }, // exact half goes to even
        { Orb::signedPctText (0.25f, 0), "+25" },
        { Orb::signedPctText (-0.4f, 0), "-40" },
        { Orb::signedPctText (0.0f, 0), "0" },
        { Orb::signedPctText (-0.001f, 0), "0" },
        { Orb::secondsText (0.3f, 0), "300 ms" },
        { Orb::hzText (2.0f, 0), "2.00 Hz" },
        { Orb::oneDecimalText (2.5f, 0), "2.5" },
        { Orb::oneDecimalText (1.0f, 0), "1.0" },
        { Orb::semitoneDepthText (0.25f, 0), "0.25 st" },
        { Orb::semitoneDepthText (1.0f, 0), "1.0 st" },
        { Orb::semitoneDepthText (12.0f, 0), "12.0 st" },
        { Orb::linkAmountText (0.4f, 0), "0.40" },
        { Orb::withUnit ("c", true) (7.0f, 0), "+7 c" },
        { Orb::withUnit ("st", true) (-12.0f, 0), "-12 st" },
        { Orb::withUnit ("st", true) (0.0f, 0), "0 st" },
        { Orb::withUnit ("st", false) (2.0f, 0), "2 st" },
        { Orb::ringMixText (0.0f, 0), "FM only" },
        { Orb::ringMixText (0.004f, 0), "FM only" },
        { Orb::ringMixText (0.25f, 0), "25% ring" },
        { Orb::ringMixText (0.5f, 0), "Both" },
        { Orb::ringMixText (0.51f, 0), "51% ring" },
        { Orb::ringMixText (0.996f, 0), "Ring only" },
        { Orb::scanText (0.0f, 0), utf8 ("A\xe2\x86\x92" "B 0%") },
        { Orb::scanText (0.4f, 0), utf8 ("A\xe2\x86\x92" "B 40%") },
        { Orb::scanText (1.0f, 0), utf8 ("B\xe2\x86\x92" "C 0%") },
        { Orb::scanText (2.5f, 0), utf8 ("C\xe2\x86\x92" "D 50%") },
        { Orb::scanText (2.999f, 0), utf8 ("C\xe2\x86\x92" "D 100%") },
        { Orb::scanText (3.0f, 0), "D" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected);
}
