/*
 * Checks the complete parameter layout of the synthesizer through a ParamsProcessor: identifiers
 * and their order, ranges, defaults, choice lists, names and texts. The expected order is rebuilt
 * here from the ParamId family functions and compared index by index with the processor's list.
 * Table tests look parameters up by identifier and convert between plain and normalised values
 * before comparing. The last test writes values through the processor and reads them back, to see
 * limits and steps applied.
 */
#include <gtest/gtest.h>

#include "ParamsProcessor.h"
#include "synth/ParamId.h"
#include "synth/Vocabulary.h"
#include "synth/WaveBank.h"

#include <algorithm>
#include <cmath>

using Orb::ParamId;

namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// gtest builds a new fixture for each test, so values set in one test do not reach another.
class Params : public ::testing::Test
{
protected:
    TestSupport::ParamsProcessor processor;

    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = processor.params.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // getText expects a normalised value, so the plain one is converted first, which also snaps it
    // to the parameter's range and step. The 100 is a maximum length, ample for these texts.
    juce::String textOf (const juce::String& id, float plainValue)
    {
        auto& p = param (id);
        return p.getText (p.convertTo0to1 (plainValue), 100);
    }

    float defaultOf (const juce::String& id)
    {
        auto& p = param (id);
        return p.convertFrom0to1 (p.getDefaultValue());
    }
};

/** The identifiers in creation order, built from the family forms. */
juce::StringArray expectedOrder()
{
    static const char* const instNames[] = { "rmul", "detune", "trim" };
    static const char* const pathNames[] = { "level", "pan", "drive", "ft", "cut", "res", "kt", "fenv",
                                             "fa", "fd", "fs", "fr", "aa", "ad", "as", "ar" };
    static const char* const lfoNames[] = { "shape", "sync", "rate", "div", "feel", "ks", "dest", "amt" };
    static const char* const fxNames[] = { "type", "p1", "p2", "p3", "mix", "sync", "time", "stime" };
    static const char* const ringNames[] = { "on", "inA", "inB", "tapA", "tapB", "blend",
                                             "offset", "dry", "gain", "dest", "amt", "mix" };
    static const char* const morphNames[] = { "mode", "x", "y", "scan", "pon", "pmode", "len", "sync", "rate",
                                              "div", "feel", "ks", "voice", "amt", "wx", "wy", "px", "py" };
    static const char* const mlfoNames[] = { "wave", "rate", "sync", "div", "feel", "delay", "ks",
                                             "pmd", "amd", "wpmd", "wamd", "apmd", "aamd" };
    juce::StringArray ids;
    // Shared by the four lettered paths and path 4, whose identifiers start with rp_. Effects are
    // added outside it because path 4 has none.
    const auto addPath = [&] (int p) {
        for (auto* n : pathNames)
            ids.add (ParamId::path (p, n));
        for (int l = 1; l <= 2; ++l)
            for (auto* n : lfoNames)
                ids.add (ParamId::path (p, "l" + juce::String (l) + "_" + n));
    };

    // The order adds up as 8 x 25 = 200 operator parameters, 16 x 3 = 48 for instances and 32
    // links, making 280. Each lettered path has 16 + 2 x 8 + 4 x 8 = 64, which brings it to 536.
    // Then come 12 ring, 32 for path 4, 18 morph and 13 mlfo parameters, and the final two make
    // 613.
    for (int d = 0; d < 8; ++d)
        for (auto* n : Orb::opParamNames)
            ids.add (ParamId::op (d, n));
    for (int i = 0; i < 16; ++i)
        for (auto* n : instNames)
            ids.add (ParamId::inst (i, n));
    for (int k = 0; k < 32; ++k)
        ids.add (ParamId::link (k));
    for (int p = 0; p < 4; ++p)
    {
        addPath (p);
        for (int s = 0; s < 4; ++s)
            for (auto* n : fxNames)
                ids.add (ParamId::fx (p, s, n));
    }
    for (auto* n : ringNames)
        ids.add (ParamId::ring (n));
    addPath (4);
    for (auto* n : morphNames)
        ids.add (ParamId::morph (n));
    for (auto* n : mlfoNames)
        ids.add (ParamId::mlfo (n));
    ids.add ("master");
    ids.add ("bend");
    return ids;
}
} // namespace

TEST_F (Params, LayoutHolds613ParametersInCreationOrder)
{
    const auto& all = processor.getParameters();
    ASSERT_EQ (all.size(), 613);
    ASSERT_EQ (Orb::numParams, 613);

    const auto expected = expectedOrder();
    ASSERT_EQ (expected.size(), 613);
    for (int i = 0; i < all.size(); ++i)
    {
        // The processor's list holds the base parameter type, which has no paramID, hence the
        // cast.
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (all[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterIndex(), i);
        // One inserted or missing parameter shifts all later ones, so the test stops at the first
        // mismatch instead of reporting hundreds.
        ASSERT_EQ (p->paramID, expected[i]) << "at index " << i;
        EXPECT_EQ (p->getVersionHint(), 1) << p->paramID;
        // Units are already part of the value text, as in 80% or 5 ms, so a label would show them
        // twice in a host that appends it.
        EXPECT_TRUE (p->getLabel().isEmpty()) << p->paramID;
    }

    EXPECT_EQ (expected[0], "op1_wave");
    EXPECT_EQ (expected[612], "bend");
    // Marks the joints between families: effects follow a path's second LFO, the ring parameters
    // follow the last effect of path D, and path 4 comes after the ring parameters.
    EXPECT_EQ (expected.indexOf ("A_fx1_type"), expected.indexOf ("A_l2_amt") + 1);
    EXPECT_EQ (expected.indexOf ("rm_on"), expected.indexOf ("D_fx4_stime") + 1);
    EXPECT_EQ (expected.indexOf ("rp_level"), expected.indexOf ("rm_mix") + 1);
}

TEST_F (Params, StateTreeIsOfTypeParams)
{
    EXPECT_EQ (processor.params.state.getType().toString(), "Params");
    EXPECT_EQ (processor.params.undoManager, nullptr);
}

TEST_F (Params, RangesDefaultsAndTextsFollowTheirTables)
{
    // For choices, start, end, default and probe are list indices: op1_ratio has the default 3,
    // whose text is 1. An interval of 1 means whole steps, and 0 means a continuous value.
    const struct
    {
        const char* id;
        float start, end, interval, def;
        float probe; // a plain value whose text is checked
        juce::String text;
    } cases[] = {
        { "op1_wave", 0, 56, 1, 0, 56, "Vowel U" },
        { "op1_ratio", 0, 22, 1, 3, 3, "1" },
        { "op3_ratio", 0, 22, 1, 3, 0, "0.25" },
        { "op3_ratio", 0, 22, 1, 3, 22, "16" },
        { "op8_level", 0, 1, 0, 0.8f, 0.8f, "80%" },
        { "op1_a", 0.001f, 8, 0, 0.005f, 0.005f, "5 ms" },
        { "op1_d", 0.01f, 10, 0, 0.6f, 2.5f, "2.50 s" },
        { "op1_type", 0, 3, 1, 0, 1, "Wave + filter" },
        { "op1_lw", 0, 5, 1, 4, 4, "Sine" },
        { "op1_lr", 0.02f, 30, 0, 2, 2, "2.00 Hz" },
        { "op1_lsync", 0, 1, 1, 0, 1, "On" },
        { "op1_ldiv", 0, 10, 1, 4, 4, "1/4" },
        { "op1_lks", 0, 1, 1, 1, 0, "Off" },
        { "op2_lp", 0, 12, 0, 0, 0.25f, "0.25 st" },
        { "op1_mat", 0, 9, 1, 0, 9, "Harmonic" },
        { "in1_rmul", 0, 4, 1, 1, 0, utf8 ("\xc3\x97" "0.5") },
        { "in16_rmul", 0, 4, 1, 1, 4, utf8 ("\xc3\x97" "4") },
        { "in1_detune", -50, 50, 1, 0, 7, "+7 c" },
        { "in1_detune", -50, 50, 1, 0, -12, "-12 c" },
        { "in2_trim", 0, 1.5f, 0, 1, 1.5f, "150%" },
        { "ln1", 0, 1, 0, 0.4f, 0.4f, "0.40" },
        { "ln32", 0, 1, 0, 0.4f, 1, "1.00" },
        { "A_pan", -1, 1, 0, 0, 0.25f, "+25" },
        { "B_drive", 1, 10, 0, 1, 2.5f, "2.5" },
        { "C_ft", 0, 6, 1, 1, 6, "Vowel" },
        { "A_cut", 40, 14000, 0, 3000, 3000, "3.0 kHz" },
        { "D_cut", 40, 14000, 0, 3000, 440, "440 Hz" },
        { "A_res", 0, 0.97f, 0, 0.2f, 0.97f, "97%" },
        { "A_fenv", -48, 48, 1, 0, -12, "-12 st" },
        { "A_as", 0, 1, 0, 0.8f, 0.8f, "80%" },
        { "A_l1_rate", 0.02f, 20, 0, 1, 1, "1.00 Hz" },
        { "A_l2_feel", 0, 2, 1, 0, 2, "Triplet" },
        { "A_l1_dest", 0, 3, 1, 0, 3, "Pan" },
        { "rp_l2_amt", -1, 1, 0, 0, -0.4f, "-40" },
        { "A_fx1_type", 0, 8, 1, 0, 6, "Bit crusher" },
        { "B_fx2_p2", 0, 1, 0, 0.4f, 0.4f, "40%" },
        { "A_fx1_sync", 0, 1, 1, 1, 1, "On" },
        { "A_fx1_time", 0.01f, 1.5f, 0, 0.3f, 0.3f, "300 ms" },
        { "A_fx1_stime", 0, 17, 1, 8, 8, "1/4 triplet" },
        { "D_fx4_stime", 0, 17, 1, 8, 17, "1 bar dotted" },
        { "rm_inB", 0, 3, 1, 2, 2, "C" },
        { "rm_tapA", 0, 1, 1, 0, 1, "After filter" },
        { "rm_offset", -1, 1, 0, 0, 0, "0" },
        { "rm_gain", 0, 2, 0, 1, 2, "200%" },
        { "rm_dest", 0, 3, 1, 3, 3, "D" },
        { "rm_amt", 0, 1.5f, 0, 1, 1, "100%" },
        { "rm_mix", 0, 1, 0, 0.5f, 0.5f, "Both" },
        { "rm_mix", 0, 1, 0, 0.5f, 0.25f, "25% ring" },
        { "mo_mode", 0, 1, 1, 0, 1, "Scan" },
        { "mo_scan", 0, 3, 0, 0, 0.4f, utf8 ("A\xe2\x86\x92" "B 40%") },
        { "mo_scan", 0, 3, 0, 0, 3, "D" },
        { "mo_pmode", 0, 1, 1, 1, 0, "Envelope" },
        { "mo_len", 0.1f, 30, 0, 4, 4, "4.00 s" },
        { "mo_rate", 0.01f, 20, 0, 0.25f, 0.25f, "0.25 Hz" },
        { "mo_div", 0, 10, 1, 7, 7, "2 bars" },
        { "mo_amt", 0, 1, 0, 0.85f, 0.85f, "85%" },
        { "mo_py", -1, 1, 0, 0, 1, "+100" },
        { "ml_wave", 0, 5, 1, 0, 0, "Triangle" },
        { "ml_rate", 0.05f, 50, 0, 5, 5, "5.00 Hz" },
        { "ml_rate", 0.05f, 50, 0, 5, 50, "50 Hz" },
        { "ml_wpmd", 0, 12, 0, 0, 12, "12.0 st" },
        { "master", 0, 1, 0, 0.8f, 0.8f, "80%" },
        { "bend", 0, 24, 1, 2, 2, "2 st" },
        { "bend", 0, 24, 1, 2, 24, "24 st" },
    };
    for (const auto& c : cases)
    {
        auto& p = param (c.id);
        const auto& range = p.getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.start) << c.id;
        EXPECT_FLOAT_EQ (range.end, c.end) << c.id;
        EXPECT_FLOAT_EQ (range.interval, c.interval) << c.id;
        // The default makes a trip through the normalised form, which costs some float precision
        // on skewed ranges. The tolerance therefore grows with the value: 0.03 for a default of
        // 3000, but 0.00001 for defaults up to 1.
        EXPECT_NEAR (defaultOf (c.id), c.def, 1.0e-5f * std::max (1.0f, std::abs (c.def))) << c.id;
        EXPECT_EQ (textOf (c.id, c.probe), c.text) << c.id;
    }
}

TEST_F (Params, ChoiceListsAreTheVocabularyTables)
{
    auto* waves = dynamic_cast<juce::AudioParameterChoice*> (&param ("op5_wave"));
    ASSERT_NE (waves, nullptr);
    ASSERT_EQ (waves->choices.size(), 57);
    // Names are compared with the wave bank itself, so the menu index stays the same as the bank's
    // wave number.
    for (int w = 0; w < 57; ++w)
        EXPECT_EQ (waves->choices[w], Orb::OpWaveBank::name (w));

    auto* ratios = dynamic_cast<juce::AudioParameterChoice*> (&param ("op1_ratio"));
    ASSERT_NE (ratios, nullptr);
    // The list has 23 entries, matching the range 0 to 22 in the table above. Joining them checks
    // content and order in one comparison.
    EXPECT_EQ (ratios->choices.joinIntoString (" "),
               "0.25 0.5 0.75 1 1.5 2 2.5 3 3.5 4 4.5 5 6 7 8 9 10 11 12 13 14 15 16");

    auto* mult = dynamic_cast<juce::AudioParameterChoice*> (&param ("in1_rmul"));
    ASSERT_NE (mult, nullptr);
    EXPECT_EQ (mult->choices.joinIntoString (" "),
               utf8 ("\xc3\x97" "0.5 \xc3\x97" "1 \xc3\x97" "2 \xc3\x97" "3 \xc3\x97" "4"));

    auto* stime = dynamic_cast<juce::AudioParameterChoice*> (&param ("C_fx3_stime"));
    ASSERT_NE (stime, nullptr);
    ASSERT_EQ (stime->choices.size(), 18);
    for (int j = 0; j < 18; ++j)
        EXPECT_EQ (stime->choices[j], Orb::delayTimes()[(size_t) j].name);

    // The casts succeed only for the concrete JUCE class, so they tell a switch from a two-entry
    // choice, which a range of 0 to 1 in steps of 1 would not.
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&param ("rm_on")), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (&param ("rm_tapB")), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&param ("ln7")), nullptr);
}

TEST_F (Params, DisplayNamesJoinFamilyPrefixAndSuffix)
{
    // Names are built from a family prefix and a suffix. The lettered paths read Out A to Out D,
    // while path 4 reads RM, both for its own parameters and for its LFOs.
    const struct { const char* id; const char* name; } cases[] = {
        { "op1_wave", "Op 1 wave" },
        { "op8_cms", "Op 8 LFO tone sensitivity" },
        { "op2_lks", "Op 2 own LFO restart" },
        { "in3_rmul", "Inst 3 ratio x" },
        { "in16_trim", "Inst 16 trim" },
        { "ln5", "Link 5" },
        { "A_cut", "Out A cutoff" },
        { "D_fenv", "Out D filter env" },
        { "B_l2_div", "Out B LFO 2 length" },
        { "rp_l1_rate", "RM LFO 1 rate" },
        { "rp_level", "RM level" },
        { "B_fx2_p1", "Out B FX 2 1" },
        { "D_fx4_stime", "Out D FX 4 sync time" },
        { "rm_blend", "Ring mod ring/AM" },
        { "mo_div", "Morph path length (sync)" },
        { "ml_apmd", "Pressure to LFO pitch" },
        { "master", "Master" },
        { "bend", "Pitch bend range" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (param (c.id).getName (100), c.name) << c.id;
}

TEST_F (Params, DefaultsLieInRangeAndSkewsCentreTheirMiddleValue)
{
    for (auto* p : processor.getParameters())
    {
        auto* f = dynamic_cast<juce::AudioParameterFloat*> (p);
        if (f == nullptr)
            continue;
        const auto& r = f->getNormalisableRange();
        // AudioParameterFloat declares getDefaultValue private, so the call goes through the base
        // class, where it is public. The result is normalised and has to be converted before it is
        // compared with the range.
        const float def = r.convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (f)->getDefaultValue());
        EXPECT_GE (def, r.start) << f->paramID;
        EXPECT_LE (def, r.end) << f->paramID;
        EXPECT_FALSE (r.symmetricSkew) << f->paramID;
        EXPECT_NEAR (f->get(), def, 1.0e-5f * std::max (1.0f, std::abs (def))) << f->paramID;
    }

    // The skew places a chosen value at the middle of the control's travel. For A_cut, normalised
    // 0.5 gives 1000 Hz, where a linear range from 40 to 14000 would give 7020. The tolerance is
    // relative, here 0.1 Hz.
    const struct { const char* id; float centre; } centres[] = {
        { "A_cut", 1000 }, { "op1_a", 0.25f }, { "op1_r", 0.8f }, { "op4_lr", 2 }, { "op1_ld", 0.6f },
        { "op1_lp", 1 }, { "rp_l2_rate", 1 }, { "B_fx1_time", 0.25f }, { "mo_len", 2 }, { "mo_rate", 0.5f },
        { "ml_rate", 5 }, { "ml_pmd", 1 },
    };
    for (const auto& c : centres)
        EXPECT_NEAR (param (c.id).convertFrom0to1 (0.5f), c.centre, c.centre * 1.0e-4f) << c.id;
    // Pan has no skew, so its midpoint is 0, halfway between -1 and 1.
    EXPECT_FLOAT_EQ (param ("A_pan").getNormalisableRange().skew, 1.0f);
}

TEST_F (Params, StepsAndLimitsHoldWhenSet)
{
    // Values past a limit land on it: 1.0 becomes 0.97, and 30 becomes 24 below. Stepped
    // parameters go to the nearest whole number, so 7.4 gives 7 and -12.6 gives -13, where cutting
    // off the decimals would give -12.
    processor.set ("A_res", 1.0f);
    EXPECT_FLOAT_EQ (processor.plain ("A_res"), 0.97f);
    processor.set ("in1_detune", 7.4f);
    EXPECT_EQ (processor.plain ("in1_detune"), 7.0f);
    processor.set ("A_fenv", -12.6f);
    EXPECT_EQ (processor.plain ("A_fenv"), -13.0f);
    processor.set ("bend", 30.0f);
    EXPECT_EQ (processor.plain ("bend"), 24.0f);
}
