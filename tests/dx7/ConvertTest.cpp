#include <gtest/gtest.h>

#include "dx7/DX7Convert.h"
#include "synth/Layout.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Orb::ParamId;

// Every operator audible at full level, instant envelope, ratio 1, no scaling or modulation.
DX::Voice plainVoice (int algorithm = 1, int feedback = 0)
{
    DX::Voice v;
    for (auto& op : v.ops)
    {
        // Rate 99 is the fastest and a last level of 0 lets the release end in silence, so each
        // envelope time falls to its lower clamp.
        op.rates = { 99, 99, 99, 99 };
        op.levels = { 99, 99, 99, 0 };
        op.outputLevel = 99;
        op.coarse = 1;
        op.fine = 0;
        op.detune = 7;
    }
    v.pitchLevels = { 50, 50, 50, 50 };
    v.algorithm = algorithm;
    v.feedback = feedback;
    v.name = "TEST";
    return v;
}

// The DX7 envelope speed and level curve, written out independently of the converter.
int scaledOf (int level)
{
    static const int low[20] = { 0, 5, 9, 13, 17, 20, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 42, 43, 45, 46 };
    return level >= 20 ? level + 28 : low[std::max (level, 0)];
}

double ampOf (int level) { return level <= 0 ? 0.0 : std::pow (2.0, (scaledOf (level) - 127) / 8.0); }

double dbOf (int level) { return 0.75 * scaledOf (level); }

// dB per second at 48 kHz; rate scaling rs raises q by rs (key / 3 - 7) / 8, 13 rs / 8 at middle C.
double speed (int rate, int rs = 0, int key = 60)
{
    const int q = std::min (63, 41 * rate / 64 + rs * (key / 3 - 7) / 8);
    return 6.02 * (4 + q % 4) * std::pow (2.0, q / 4) * 750.0 / 65536.0;
}

double fortyDb (int rate, int rs = 0, int key = 60) { return 40.0 / speed (rate, rs, key); }

// A linear attack over 0.13 of the time a rise takes at the DX7's speed.
double rise (int from, int to, int rate, int rs = 0) { return 0.13 * (dbOf (to) - dbOf (from)) / speed (rate, rs); }

class Convert : public ::testing::Test
{
protected:
    void SetUp() override { p = std::make_unique<OrbalinProcessor>(); }

    // Levelling stays off by default because it moves the master and the trims, which other tests
    // expect at 0.8 and 1.
    DX::Report convert (const DX::Voice& v, bool effects = false, bool level = false)
    {
        DX::Options o;
        o.effects = effects;
        o.level = level;
        return DX::convert (v, *p, o);
    }

    // k counts operators from 1, while the parameter names count from 0.
    float op (int k, const char* name) const { return p->getParam (ParamId::op (k - 1, name)); }
    float inst (int slot, const char* name) const { return p->getParam (ParamId::inst (slot, name)); }
    float mlfo (const char* name) const { return p->getParam (ParamId::mlfo (name)); }
    float pathA (const juce::String& name) const { return p->getParam (ParamId::path (0, name)); }
    // The parameter holds an index as a float, so it is rounded before it is used in the table.
    float ratioOf (int k) const { return Orb::ratios[juce::roundToInt (op (k, "ratio"))]; }

    std::vector<Orb::Layout::Link> usedLinks() const
    {
        std::vector<Orb::Layout::Link> links;
        for (const auto& l : p->layout.link)
            if (l.used)
                links.push_back (l);
        return links;
    }

    std::unique_ptr<OrbalinProcessor> p;
};
} // namespace

TEST_F (Convert, OperatorsSitOnRowsByTheirDepthWithCarriersOnPathA)
{
    struct Case
    {
        int algorithm;
        int rows[6];
        int outs[6];
    };
    // A carrier sits on row 6 and each modulator two rows less than its target: in algorithm 1 the
    // chain of operators 6, 5, 4, 3 gives rows 0, 2, 4, 6. An output of 0 is path A, and -1 means
    // that the operator feeds no path.
    const Case cases[] = {
        { 1, { 6, 4, 6, 4, 2, 0 }, { 0, -1, 0, -1, -1, -1 } },
        { 4, { 6, 4, 2, 6, 4, 2 }, { 0, -1, -1, 0, -1, -1 } },
        { 16, { 6, 4, 4, 2, 4, 2 }, { 0, -1, -1, -1, -1, -1 } },
        { 18, { 6, 4, 4, 4, 2, 0 }, { 0, -1, -1, -1, -1, -1 } },
        { 19, { 6, 4, 2, 6, 6, 4 }, { 0, -1, -1, 0, 0, -1 } },
        { 32, { 6, 6, 6, 6, 6, 6 }, { 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.algorithm);
        // One processor takes each algorithm in turn, so the rows and outputs of the one before
        // must be overwritten.
        convert (plainVoice (c.algorithm));
        EXPECT_EQ (p->layout.usedInsts(), 6);
        EXPECT_EQ (p->layout.numDefs, 6);
        for (int k = 0; k < 6; ++k)
        {
            const auto& in = p->layout.inst[(size_t) k];
            EXPECT_TRUE (in.used);
            EXPECT_EQ (in.def, k);
            EXPECT_EQ (in.col, k);
            EXPECT_EQ (in.row, c.rows[k]) << "operator " << k + 1;
            EXPECT_EQ (in.out, c.outs[k]) << "operator " << k + 1;
        }
    }
}

TEST_F (Convert, LinksFollowTheAlgorithmInOrderAndTheFeedbackLinkComesLast)
{
    struct Want
    {
        int from, to;
        float amount;
    };
    struct Case
    {
        int algorithm, feedback;
        std::vector<Want> links;
    };
    const std::vector<Case> cases = {
        // Full-level modulators run with trim 1.5; their self feedback is divided by it.
        { 1, 0, { { 1, 0, 1 }, { 3, 2, 1 }, { 4, 3, 1 }, { 5, 4, 1 } } },
        { 1, 5, { { 1, 0, 1 }, { 3, 2, 1 }, { 4, 3, 1 }, { 5, 4, 1 }, { 5, 5, 1.0f / 3 } } },
        { 32, 0, {} },
        { 32, 7, { { 5, 5, 1 } } },
        { 4, 1, { { 1, 0, 1 }, { 2, 1, 1 }, { 4, 3, 1 }, { 5, 4, 1 }, { 3, 5, 1.0f / 64 } } },
        { 6, 3, { { 1, 0, 1 }, { 3, 2, 1 }, { 5, 4, 1 }, { 4, 5, 1.0f / 16 } } },
        { 2, 6, { { 1, 0, 1 }, { 3, 2, 1 }, { 4, 3, 1 }, { 5, 4, 1 }, { 1, 1, 2.0f / 3 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.algorithm) + " fb " + juce::String (c.feedback));
        convert (plainVoice (c.algorithm, c.feedback));
        const auto links = usedLinks();
        ASSERT_EQ (links.size(), c.links.size());
        for (size_t i = 0; i < links.size(); ++i)
        {
            EXPECT_TRUE (p->layout.link[i].used) << "links fill the lowest slots";
            EXPECT_EQ (p->layout.link[i].from, c.links[i].from);
            EXPECT_EQ (p->layout.link[i].to, c.links[i].to);
            EXPECT_NEAR (p->getParam (ParamId::link ((int) i)), c.links[i].amount, 1.0e-5);
        }
    }
}

TEST_F (Convert, ModulationDepthIsTwiceTheAmplitudeWithTheRestInTheModulatorsTrim)
{
    struct Case
    {
        int outputLevel, l1, l2;
        float amount, trim;
    };
    const Case cases[] = {
        { 99, 99, 99, 1.0f, 1.5f },   // depth 2: the link holds 1, the trim 1.5 of it
        { 95, 99, 99, 1.0f, 1.4142f }, // depth 1.41: all of the rest fits the trim
        { 91, 99, 99, 1.0f, 1.0f },   // depth 1, half the amplitude
        { 83, 99, 99, 0.5f, 1.0f },
        { 75, 99, 99, 0.25f, 1.0f },
        { 99, 91, 80, 1.0f, 1.0f },   // the envelope's peak level counts too
        { 99, 80, 91, 1.0f, 1.0f },
        { 0, 99, 99, 0.0f, 1.0f },    // a silent modulator keeps its link at 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.outputLevel);
        auto v = plainVoice (31); // 6 -> 5 only
        auto& six = v.ops[5];
        six.outputLevel = c.outputLevel;
        six.levels[0] = c.l1;
        six.levels[1] = c.l2;
        convert (v);
        ASSERT_EQ (usedLinks().size(), 1u);
        EXPECT_NEAR (p->getParam (ParamId::link (0)), c.amount, 1.0e-5);
        EXPECT_NEAR (inst (5, "trim"), c.trim, 1.0e-4);
        EXPECT_FLOAT_EQ (op (6, "level"), 1.0f) << "modulators keep full level";
        EXPECT_FLOAT_EQ (inst (4, "trim"), 1.0f) << "carriers keep their trim";
    }
}

TEST_F (Convert, FeedbackFollowsTheOperatorsAmplitude)
{
    // The feedback's source is operator 6 except in algorithms 4 (4 -> 6) and 6 (5 -> 6), where it
    // is a carrier that feeds operator 6 back; its own amplitude scales it, never operator 6's.
    struct Case
    {
        int algorithm, feedback, sourceLevel, sixLevel;
        float amount;
    };
    const Case cases[] = {
        // A carrier's level already carries its amplitude: 2^(fb - 6) up to the link's 1.
        { 32, 1, 99, -1, 1.0f / 32 },
        { 32, 5, 99, -1, 0.5f },
        { 32, 5, 70, -1, 0.5f },
        { 32, 6, 99, -1, 1.0f },
        { 32, 7, 99, -1, 1.0f },
        // A modulator runs at level 1: 2^(fb - 6) times its amplitude, over its trim.
        { 31, 7, 70, -1, (float) (2.0 * ampOf (70)) }, // 0.16 where 1 was four to nine times too strong
        { 31, 7, 83, -1, 0.5f },
        { 31, 4, 83, -1, 1.0f / 16 },
        { 31, 5, 99, -1, 1.0f / 3 }, // amplitude 1 with trim 1.5
        { 31, 7, 0, -1, 0.0f },
        // Across operators the link adds the source's output once where a self link adds 0.25 of its
        // last two: 2^(fb - 7), whatever either level.
        { 4, 5, 83, 99, 0.25f },
        { 4, 3, 99, 70, 1.0f / 16 },
        { 6, 3, 83, 99, 1.0f / 16 },
        { 6, 4, 70, 99, 0.125f },
        { 6, 7, 0, 99, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.algorithm) + " OL " + juce::String (c.sourceLevel) + " fb " + juce::String (c.feedback));
        const auto [from, to] = DX::algorithm (c.algorithm).feedback;
        auto v = plainVoice (c.algorithm, c.feedback);
        v.ops[(size_t) from - 1].outputLevel = c.sourceLevel;
        if (c.sixLevel >= 0)
            v.ops[5].outputLevel = c.sixLevel;
        convert (v);
        const auto links = usedLinks();
        ASSERT_FALSE (links.empty());
        EXPECT_EQ (links.back().from, from - 1);
        EXPECT_EQ (links.back().to, to - 1);
        EXPECT_NEAR (p->getParam (ParamId::link ((int) links.size() - 1)), c.amount, 1.0e-5);
    }

    // Quiet carriers are raised together; a raised source's link takes the raise back out.
    auto v = plainVoice (6, 4);
    v.ops[0].outputLevel = v.ops[2].outputLevel = 0;
    v.ops[4].outputLevel = 70;
    convert (v);
    const float carried = op (5, "level") * inst (4, "trim");
    ASSERT_GT (carried, 1.5f * ampOf (70));
    EXPECT_NEAR (p->getParam (ParamId::link ((int) usedLinks().size() - 1)), 0.125 * ampOf (70) / carried, 1.0e-5);
}

TEST_F (Convert, EnvelopeTimesComeFromTheDX7sSpeedInDecibels)
{
    constexpr double unchecked = -1.0;
    struct Case
    {
        const char* what;
        std::array<int, 4> rates, levels;
        int rateScaling;
        double attack, decay, sustain, release;
        int transpose = 24;
    };
    const Case cases[] = {
        { "instant: everything at its lower clamp", { 99, 99, 99, 99 }, { 99, 99, 99, 0 }, 0, 0.001, 0.01, 1.0, 0.01 },
        { "a rise takes its share of the constant-speed time; nothing falls",
          { 50, 50, 50, 50 }, { 99, 99, 99, 0 }, 0, rise (0, 99, 50), fortyDb (50), 1.0, fortyDb (50) },
        { "a fall to silence is one exponential at the DX7's speed",
          { 99, 99, 50, 50 }, { 99, 99, 0, 0 }, 0, 0.001, fortyDb (50), 0.0, fortyDb (50) },
        { "rate scaling at middle C speeds every segment",
          { 99, 99, 50, 50 }, { 99, 99, 0, 0 }, 7, 0.001, fortyDb (50, 7), 0.0, fortyDb (50, 7) },
        { "rate scaling 4 adds 6 to q", { 99, 99, 50, 50 }, { 99, 99, 0, 0 }, 4, 0.001, fortyDb (50, 4), 0.0, fortyDb (50, 4) },
        { "an octave down, middle C plays key 48: rate scaling adds less", { 99, 99, 50, 50 }, { 99, 99, 0, 0 }, 7,
          0.001, fortyDb (50, 7, 48), 0.0, fortyDb (50, 7, 48), 12 },
        { "the release to a silent L4 is R4's 40 dB fall", { 99, 99, 99, 40 }, { 99, 99, 50, 0 }, 0,
          0.001, unchecked, ampOf (50), fortyDb (40) },
        // After key-up the DX7 stays at L4: one within 6 dB of L3, or above it, takes the longest release.
        { "L4 = L3 holds", { 99, 99, 99, 99 }, { 99, 99, 50, 50 }, 0, 0.001, unchecked, ampOf (50), 10.0 },
        { "L4 6 dB under L3", { 99, 99, 99, 99 }, { 99, 99, 50, 42 }, 0, 0.001, unchecked, ampOf (50), 10.0 },
        { "L4 above L3", { 99, 99, 99, 40 }, { 99, 99, 50, 90 }, 0, 0.001, unchecked, ampOf (50), 10.0 },
        { "L4 6.75 dB under L3 falls", { 99, 99, 99, 40 }, { 99, 99, 50, 41 }, 0, 0.001, unchecked, ampOf (50), fortyDb (40) },
        { "an L4 held 72 dB under the peak is not heard", { 99, 99, 99, 40 }, { 99, 99, 10, 10 }, 0,
          0.001, unchecked, ampOf (10), fortyDb (40) },
        { "a rising second segment belongs to the attack", { 60, 40, 30, 45 }, { 50, 99, 80, 0 }, 0,
          rise (0, 50, 60) + rise (50, 99, 40), unchecked, ampOf (80), fortyDb (45) },
        { "the slowest rates hit the upper clamps", { 0, 0, 0, 0 }, { 99, 0, 0, 99 }, 0, 0.001, 10.0, 0.0, 10.0 },
        { "a sustain above a silent peak is capped at 1", { 99, 99, 99, 99 }, { 0, 0, 50, 0 }, 0, 0.001, 0.01, 1.0, 0.01 },
        { "an envelope silent throughout keeps R4's release", { 99, 99, 99, 99 }, { 0, 0, 0, 0 }, 0, 0.001, 0.01, 0.0, 0.01 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto v = plainVoice (1); // on modulator 2, whose release no path gate draws out
        v.transpose = c.transpose;
        v.ops[1].rates = c.rates;
        v.ops[1].levels = c.levels;
        v.ops[1].rateScaling = c.rateScaling;
        convert (v);
        EXPECT_NEAR (op (2, "a"), c.attack, c.attack * 1.0e-4 + 1.0e-6);
        if (c.decay != unchecked)
            EXPECT_NEAR (op (2, "d"), c.decay, c.decay * 0.01);
        EXPECT_NEAR (op (2, "s"), c.sustain, 1.0e-5);
        EXPECT_NEAR (op (2, "r"), c.release, c.release * 1.0e-4 + 1.0e-6);
    }
    EXPECT_NEAR (speed (0), 0.28, 0.01);
    EXPECT_NEAR (speed (50), 71.0, 1.0);
    EXPECT_NEAR (speed (99), 15800.0, 100.0);
}

TEST_F (Convert, AFastFallThenASlowOneHoldsL2AndAFastOneFallsOn)
{
    auto v = plainVoice (32);
    v.ops[2].levels = { 99, 60, 0, 0 };
    v.ops[2].rates = { 99, 80, 5, 50 };
    convert (v);
    EXPECT_NEAR (op (3, "s"), ampOf (60), 1.0e-5);
    EXPECT_LT (op (3, "d"), 0.1) << "the first fall is quick";

    v.ops[2].rates = { 99, 80, 60, 50 };
    convert (v);
    EXPECT_NEAR (op (3, "s"), 0.0, 1.0e-6) << "the second fall is quick too: on to silence";
    EXPECT_GT (op (3, "d"), fortyDb (80));
    EXPECT_LT (op (3, "d"), fortyDb (60));

    // A quick fall 44 dB down to L2, then a rise that reaches L3, 22 dB higher, only as the first
    // second of the note ends: the DX7 sounds little of it while the note is held, so it holds L2.
    v.ops[2].levels = { 99, 40, 70, 0 };
    v.ops[2].rates = { 99, 90, 21, 50 };
    convert (v);
    EXPECT_NEAR (op (3, "s"), ampOf (40), 1.0e-5);
    EXPECT_LT (op (3, "d"), 0.1);
}

TEST_F (Convert, ThePathGateSpansFourTimesItsCarriersLongestRelease)
{
    convert (plainVoice (1));
    EXPECT_NEAR (pathA ("ar"), 4.0 * fortyDb (99), 1.0e-4);

    auto v = plainVoice (1);
    v.ops[5].rates[3] = 0;                // a modulator's slow release does not count
    v.ops[2].outputLevel = 0;             // a silent carrier's does
    v.ops[2].rates[3] = 50;
    v.ops[0].rates[3] = 60;
    convert (v);
    EXPECT_NEAR (pathA ("ar"), 4.0 * fortyDb (50), 1.0e-4);

    v.ops[0].rates[3] = 0;                // 145 s: clamped to 10
    convert (v);
    EXPECT_NEAR (pathA ("ar"), 10.0, 1.0e-4);

    EXPECT_EQ (juce::roundToInt (pathA ("ft")), (int) Orb::Off);
    EXPECT_NEAR (pathA ("aa"), 0.001, 1.0e-6);
    EXPECT_NEAR (pathA ("ad"), 10.0, 1.0e-4);
    EXPECT_NEAR (pathA ("as"), 1.0, 1.0e-6);
}

TEST (ConvertKeyScaling, LevelScalingFollowsTheDX7sCurvesKeyByKey)
{
    // Break point 0 is A-1 (key 21), 39 is C3 (key 60). Keys go by threes from the break point; the
    // three keys five to three below its key are unscaled. A linear curve moves 329/4096 of a level
    // per group and unit of depth, an exponential one 329/32768 of its table value at the group.
    struct Case
    {
        int breakPoint, key, leftDepth, leftCurve, rightDepth, rightCurve;
        int change;
    };
    const Case cases[] = {
        { 39, 60, 99, 3, 99, 0, -7 },    // middle C: group 1 on the right
        { 39, 57, 99, 3, 99, 0, 0 },     // the unscaled group: 55, 56, 57
        { 39, 55, 99, 3, 99, 0, 0 },
        { 39, 54, 99, 3, 99, 0, 7 },     // group 1 on the left
        { 39, 72, 0, 0, 99, 0, -39 },    // group 5: 39.8
        { 39, 84, 0, 0, 50, 3, 36 },     // group 9: 36.1
        { 39, 48, 99, 0, 0, 0, -23 },    // group 3 on the left: 23.9
        { 39, 96, 0, 0, 99, 1, -18 },    // group 13 on the exponential table: 19
        { 39, 108, 0, 0, 99, 2, 38 },    // group 17: 39
        { 39, 63, 0, 0, 99, 2, 1 },      // group 2: 2
        { 0, 60, 0, 0, 99, 0, -111 },    // group 14 from A-1
        { 60, 60, 10, 0, 0, 0, -4 },     // break point A4 (key 81): group 6 on the left
        { 99, 60, 99, 0, 0, 0, -151 },   // from C8: group 19
        { 99, 21, 99, 1, 0, 0, -248 },   // group 32, the table's last: 250
        { 99, 0, 99, 2, 0, 0, 248 },     // beyond it the table holds
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.breakPoint) + " at key " + juce::String (c.key));
        DX::Operator op;
        op.breakPoint = c.breakPoint;
        op.leftDepth = c.leftDepth;
        op.leftCurve = c.leftCurve;
        op.rightDepth = c.rightDepth;
        op.rightCurve = c.rightCurve;
        EXPECT_EQ (DX::keyScalingChange (op, c.key), c.change);
    }
}

TEST_F (Convert, CarrierLevelsFollowTheDX7LevelCurveAndKeyScalingAtTheKeyMiddleCPlays)
{
    struct Case
    {
        int outputLevel, breakPoint, leftDepth, leftCurve, rightDepth, rightCurve, l1, l2, transpose;
        double level;
    };
    const auto scaled = [] (int s) { return std::pow (2.0, (s - 127) / 8.0); };
    const Case cases[] = {
        { 99, 39, 0, 0, 0, 0, 99, 99, 24, 1.0 },
        { 91, 39, 0, 0, 0, 0, 99, 99, 24, 0.5 },
        { 20, 39, 0, 0, 0, 0, 99, 99, 24, scaled (48) },
        { 19, 39, 0, 0, 0, 0, 99, 99, 24, scaled (46) },
        { 1, 39, 0, 0, 0, 0, 99, 99, 24, scaled (5) },
        { 0, 39, 0, 0, 0, 0, 99, 99, 24, 0.0 },
        { 0, 0, 0, 0, 99, 3, 99, 99, 24, 0.0 },                // scaling never wakes a silent operator
        { 99, 39, 0, 0, 0, 0, 80, 91, 24, 0.5 },               // the envelope's peak
        { 99, 87, 10, 0, 0, 0, 99, 99, 24, scaled (127 - 12) }, // 15 groups below: 15 x 10 x 329 / 4096
        { 90, 0, 0, 0, 20, 3, 99, 99, 24, 1.0 },               // +22, held at the top
        { 99, 87, 99, 1, 0, 0, 99, 99, 24, scaled (127 - 26) }, // 27 on the exponential table
        { 99, 39, 99, 0, 99, 0, 99, 99, 24, scaled (127 - 7) }, // the unscaled group lies under C3: 1 above
        { 10, 39, 0, 0, 20, 3, 99, 99, 24, scaled (31 + 1) },  // on the scaled level of a low output level
        { 99, 39, 99, 0, 0, 0, 99, 99, 12, scaled (127 - 23) }, // an octave down: key 48, 3 groups below
        { 99, 39, 0, 0, 99, 0, 99, 99, 36, scaled (127 - 39) }, // an octave up: key 72, 5 groups above
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (i);
        auto v = plainVoice (1);
        v.transpose = c.transpose;
        for (int k : { 0, 1 }) // carrier 1, modulator 2
        {
            auto& o = v.ops[(size_t) k];
            o.outputLevel = c.outputLevel;
            o.breakPoint = c.breakPoint;
            o.leftDepth = c.leftDepth;
            o.leftCurve = c.leftCurve;
            o.rightDepth = c.rightDepth;
            o.rightCurve = c.rightCurve;
            o.levels[0] = c.l1;
            o.levels[1] = c.l2;
        }
        convert (v);
        EXPECT_NEAR (op (1, "level"), c.level, 1.0e-6);
        EXPECT_FLOAT_EQ (op (2, "level"), 1.0f);
        EXPECT_NEAR (p->getParam (ParamId::link (0)), std::min (2.0 * c.level, 1.0), 1.0e-5);
        EXPECT_NEAR (inst (1, "trim"), std::clamp (2.0 * c.level, 1.0, 1.5), 1.0e-5);
    }
}

TEST_F (Convert, AmplitudeSensitivityScalesToItsRangeOnSineOperators)
{
    auto v = plainVoice (32);
    const int ams[6] = { 0, 1, 2, 3, 0, 3 };
    for (int k = 0; k < 6; ++k)
        v.ops[(size_t) k].ampModSens = ams[k];
    convert (v);
    for (int k = 1; k <= 6; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_NEAR (op (k, "ams"), ams[k - 1] / 3.0, 1.0e-6);
        EXPECT_FLOAT_EQ (op (k, "pms"), 1.0f);
        EXPECT_EQ (juce::roundToInt (op (k, "wave")), 0) << "sine";
        EXPECT_FLOAT_EQ (inst (k - 1, "trim"), 1.0f);
    }
}

namespace
{
// What the DX7 adds to an operator's level at the velocities 64, 100 and 127, in dB per unit of
// sensitivity: 1.5 dB a step down at 64, 0.375 dB whatever the sensitivity at 100, 0.75 dB a step up
// at 127.
double dx7VelocityDb (int velocity, int sensitivity)
{
    if (sensitivity == 0)
        return 0.0;
    if (velocity == 64)
        return -1.5 * sensitivity;
    if (velocity == 100)
        return 0.375;
    return 0.75 * sensitivity;
}

double dbOf (double gain) { return 20.0 * std::log10 (gain); }
} // namespace

TEST_F (Convert, VelocityPlaysAtTheDX7sLevelAt100AndFollowsItsWayTo64And127)
{
    // Algorithm 5: carriers 1, 3 and 5 under modulators 2, 4 and 6. Operators 1 and 2 take the
    // sensitivity, 3 and 4 stay without one to compare with.
    for (int sens = 0; sens <= 7; ++sens)
    {
        SCOPED_TRACE (sens);
        auto v = plainVoice (5);
        for (auto& o : v.ops)
            o.outputLevel = 83; // modulation depth 1: within what a link holds
        v.ops[0].velSens = v.ops[1].velSens = sens;
        convert (v);

        // The engine's level of an operator at velocity x: (vel x + 1 - vel) times its level and trim,
        // and for a modulator its link; a path takes (0.4 + 0.6 x) of a carrier.
        const auto engineDb = [this] (int k, int velocity, bool carrier)
        {
            const double x = velocity / 127.0, vel = op (k, "vel");
            const double scale = (vel * x + 1.0 - vel) * op (k, "level") * inst (k - 1, "trim");
            return dbOf (scale * (carrier ? 0.4 + 0.6 * x : p->getParam (ParamId::link (k / 2 - 1))));
        };
        for (const bool carrier : { true, false })
        {
            SCOPED_TRACE (carrier ? "carrier" : "modulator");
            const int k = carrier ? 1 : 2, other = carrier ? 3 : 4;
            const auto change = [&] (int velocity) { return engineDb (k, velocity, carrier) - engineDb (other, velocity, carrier); };
            EXPECT_NEAR (change (100), dx7VelocityDb (100, sens), 0.05);

            // From 64 to 127 the engine spans what the DX7 does, within what its own scale reaches.
            const double x64 = 64.0 / 127.0, path = carrier ? dbOf (1.0 / (0.4 + 0.6 * x64)) : 0.0;
            const double dx7 = dx7VelocityDb (127, sens) - dx7VelocityDb (64, sens);
            const double spans = engineDb (k, 127, carrier) - engineDb (k, 64, carrier);
            EXPECT_NEAR (spans, std::clamp (dx7, path, path + dbOf (1.0 / x64)), 0.05);
            EXPECT_LE (change (64), change (100) + 1.0e-4);
            EXPECT_GE (change (127), change (100) - 1.0e-4);
        }
    }
}

TEST_F (Convert, FrequenciesBecomeARatioAMultiplierAndDetune)
{
    struct Case
    {
        int coarse, fine, detune, transpose;
        float ratio, multiplier;
        double cents;
    };
    // The stored detune is the match's error plus 1.5 cents for each step from 7, held to 50
    // either way. For 31, 99 the target is 61.69, and 15 x 4 = 60 lies 48.1 cents below it; detune
    // 14 adds 10.5 to make 58.6, which ends at 50.
    const Case cases[] = {
        { 1, 0, 7, 24, 1.0f, 1.0f, 0.0 },
        { 1, 0, 14, 24, 1.0f, 1.0f, 10.5 },    // DX7 detune: 1.5 cents a step
        { 1, 0, 0, 24, 1.0f, 1.0f, -10.5 },
        { 0, 0, 7, 24, 0.5f, 1.0f, 0.0 },      // coarse 0 is 0.5
        { 4, 0, 7, 0, 1.0f, 1.0f, 0.0 },       // transpose 0 is two octaves down
        { 1, 0, 7, 0, 0.25f, 1.0f, 0.0 },
        { 1, 0, 7, 12, 0.5f, 1.0f, 0.0 },
        { 1, 0, 7, 48, 4.0f, 1.0f, 0.0 },
        { 1, 0, 7, 30, 1.0f, 1.0f, 0.0 },      // half an octave is not carried over
        { 1, 0, 7, 35, 1.0f, 1.0f, 0.0 },
        { 1, 99, 7, 24, 2.0f, 1.0f, -8.69 },   // the search's error goes into the detune
        { 1, 41, 7, 24, 1.5f, 1.0f, -50.0 },   // -107 cents, clamped
        { 31, 99, 7, 24, 15.0f, 4.0f, 48.1 },  // 61.69 as 15 x 4
        { 31, 99, 14, 24, 15.0f, 4.0f, 50.0 }, // clamped
        { 31, 0, 7, 48, 16.0f, 4.0f, 0.0 },    // 124 clamped to 64
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.coarse) + "/" + juce::String (c.fine) + " det " + juce::String (c.detune)
                      + " tr " + juce::String (c.transpose));
        auto v = plainVoice (32);
        v.transpose = c.transpose;
        v.ops[3].coarse = c.coarse;
        v.ops[3].fine = c.fine;
        v.ops[3].detune = c.detune;
        convert (v);
        EXPECT_FLOAT_EQ (ratioOf (4), c.ratio);
        EXPECT_FLOAT_EQ (Orb::ratioMultipliers[juce::roundToInt (inst (3, "rmul"))], c.multiplier);
        EXPECT_NEAR (inst (3, "detune"), c.cents, 0.51) << "detune moves in whole cents";
    }
}

TEST_F (Convert, FixedFrequencyOperatorsPlayAsARatioToMiddleCAndTranspose)
{
    struct Case
    {
        int coarse, fine, transpose;
        double hz;
    };
    // The frequency is 10^(low bits of coarse + fine / 100) Hz, shifted by whole octaves: 3, 0 at
    // transpose 12 is 1000 / 2 = 500 Hz, and 0, 50 at transpose 0 is 3.16 / 4 = 0.79 Hz, whose
    // ratio of about 0.003 is raised to 0.125.
    const Case cases[] = {
        { 2, 0, 24, 100.0 },
        { 3, 0, 12, 500.0 },  // 1000 Hz an octave down
        { 0, 50, 0, std::sqrt (10.0) / 4 }, // below the lowest ratio: clamped
        { 1, 30, 36, 10.0 * std::pow (10.0, 0.3) * 2 },
        { 6, 0, 24, 100.0 },  // only the two low bits of coarse count
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        auto v = plainVoice (32);
        v.transpose = c.transpose;
        v.ops[1].fixedFreq = true;
        v.ops[1].coarse = c.coarse;
        v.ops[1].fine = c.fine;
        const auto report = convert (v);
        EXPECT_EQ (report.fixedOps, 1);

        const double target = juce::jlimit (0.125, 64.0, c.hz / 261.63);
        const auto m = DX::matchRatio (target);
        EXPECT_EQ (juce::roundToInt (op (2, "ratio")), m.ratio);
        EXPECT_EQ (juce::roundToInt (inst (1, "rmul")), m.multiplier);
        EXPECT_NEAR (inst (1, "detune"), juce::jlimit (-50.0, 50.0, (double) m.cents), 0.51);
        // Puts the three stored parts back together as the ratio that is heard. When the match is
        // 50 cents or more off, the detune is held at its limit and may not close the gap, so the
        // check is left out; otherwise just rounding to whole cents remains.
        const double played = Orb::ratios[m.ratio] * Orb::ratioMultipliers[m.multiplier]
                              * std::pow (2.0, inst (1, "detune") / 1200.0);
        if (std::abs (m.cents) < 50)
            EXPECT_NEAR (1200.0 * std::log2 (played / target), 0.0, 0.6);
    }
}

TEST_F (Convert, TheDX7LfoBecomesTheMatrixLfo)
{
    struct Case
    {
        int speed, delay, pmd, amd, pms, wave;
        bool sync;
        double pitchSemis, wheelSemis;
    };
    const Case cases[] = {
        { 99, 99, 99, 99, 7, 5, true, 11.906, 5.953 },
        { 0, 0, 0, 0, 0, 0, false, 0.0, 0.0 },
        { 50, 50, 50, 25, 3, 2, true, 0.773, 0.770 },
        { 35, 10, 99, 0, 6, 4, false, 7.144, 3.572 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.speed);
        auto v = plainVoice (1);
        v.lfoSpeed = c.speed;
        v.lfoDelay = c.delay;
        v.lfoPmd = c.pmd;
        v.lfoAmd = c.amd;
        v.pitchModSens = c.pms;
        v.lfoWave = c.wave;
        v.lfoSync = c.sync;
        convert (v);
        const double rate = 47.0 * std::pow (c.speed / 99.0, 2.2) + 0.06;
        EXPECT_NEAR (mlfo ("rate"), rate, rate * 1.0e-4);
        EXPECT_NEAR (mlfo ("delay"), 5.0 * std::pow (c.delay / 99.0, 2.0), 1.0e-4);
        EXPECT_NEAR (mlfo ("pmd"), c.pitchSemis, 1.0e-3);
        EXPECT_NEAR (mlfo ("amd"), c.amd / 99.0, 1.0e-5);
        EXPECT_NEAR (mlfo ("wpmd"), c.wheelSemis, 1.0e-3) << "the wheel adds half the sensitivity's full depth";
        EXPECT_EQ (juce::roundToInt (mlfo ("wave")), c.wave);
        EXPECT_EQ (juce::roundToInt (mlfo ("ks")), c.sync ? 1 : 0);
    }
}

TEST_F (Convert, PitchLfoDepthFollowsTheDX7AtEverySensitivity)
{
    // Semitones either way at pitch depth 99: the DX7's sensitivities 0, 10, 20, 33, 55, 92, 153 and
    // 255 in 256ths of an octave, times the depth's 255 of 256.
    const double full[8] = { 0.0, 0.467, 0.934, 1.541, 2.568, 4.296, 7.144, 11.906 };
    for (int pms = 0; pms <= 7; ++pms)
    {
        SCOPED_TRACE (pms);
        auto v = plainVoice (1);
        v.pitchModSens = pms;
        v.lfoPmd = 99;
        convert (v);
        EXPECT_NEAR (mlfo ("pmd"), full[pms], 1.0e-3);

        v.lfoPmd = 50; // 128 of 255
        convert (v);
        EXPECT_NEAR (mlfo ("pmd"), full[pms] * 128.0 / 255.0, 1.0e-3);
    }
}

TEST_F (Convert, ThePatchIsNamedAndSetUpWithoutRingMorphOrEffects)
{
    // Start from something else: the factory patch the processor loaded.
    ASSERT_GT (p->layout.usedInsts(), 0);
    const int bankSize = p->bankSize();
    // A ValueTree is a handle to shared data, so without the copy a change to the bank would alter
    // both sides of the comparison below.
    const auto firstBankPatch = p->bankPatch (0).createCopy();

    // The conversion must set everything checked below itself, as a value it left alone would be
    // the one from the factory patch.
    auto v = plainVoice (5, 2);
    v.name = "E.PIANO 1";
    const auto report = convert (v);
    EXPECT_EQ (p->layout.name, "E.PIANO 1");

    EXPECT_EQ (p->layout.usedInsts(), 6);
    EXPECT_EQ (p->layout.colour, Orb::Layout::defaultColours());
    EXPECT_EQ (p->layout.loopStart, -1);
    EXPECT_EQ (p->layout.loopEnd, -1);
    ASSERT_EQ (p->layout.points.size(), 2u);
    EXPECT_FLOAT_EQ (p->layout.points[0].t, 0.0f);
    EXPECT_FLOAT_EQ (p->layout.points[0].x, 0.0f);
    EXPECT_FLOAT_EQ (p->layout.points[0].y, 0.0f);
    EXPECT_FLOAT_EQ (p->layout.points[1].t, 0.5f);
    EXPECT_FLOAT_EQ (p->layout.points[1].x, 0.5f);
    EXPECT_FLOAT_EQ (p->layout.points[1].y, 0.5f);

    EXPECT_EQ (p->getParam (ParamId::ring ("on")), 0.0f);
    EXPECT_EQ (p->getParam (ParamId::morph ("pon")), 0.0f);
    EXPECT_EQ (p->getParam (ParamId::morph ("x")), 0.0f);
    EXPECT_EQ (p->getParam (ParamId::morph ("y")), 0.0f);
    EXPECT_FLOAT_EQ (p->getParam ("master"), 0.8f);
    for (int path = 0; path < 4; ++path)
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ (juce::roundToInt (p->getParam (ParamId::fx (path, slot, "type"))), (int) Orb::None);

    EXPECT_EQ (p->bankSize(), bankSize) << "the bank is not touched";
    EXPECT_TRUE (p->bankPatch (0).isEquivalentTo (firstBankPatch));

    const auto assessed = DX::assess (v);
    EXPECT_EQ (report.fixedOps, assessed.fixedOps);
    EXPECT_EQ (report.notes(), assessed.notes());

    v.name = {};
    convert (v);
    EXPECT_EQ (p->layout.name, "DX7 voice");
}

TEST_F (Convert, EffectsAddAChorusAndAReverbToPathAAndGoAgainWhenOff)
{
    convert (plainVoice (1), true);
    EXPECT_EQ (juce::roundToInt (p->getParam (ParamId::fx (0, 0, "type"))), (int) Orb::Chorus);
    EXPECT_NEAR (p->getParam (ParamId::fx (0, 0, "mix")), 0.2, 1.0e-6);
    EXPECT_NEAR (p->getParam (ParamId::fx (0, 0, "p1")), 0.25, 1.0e-6);
    EXPECT_NEAR (p->getParam (ParamId::fx (0, 0, "p2")), 0.4, 1.0e-6);
    EXPECT_NEAR (p->getParam (ParamId::fx (0, 0, "p3")), 0.9, 1.0e-6);
    EXPECT_EQ (juce::roundToInt (p->getParam (ParamId::fx (0, 1, "type"))), (int) Orb::Reverb);
    EXPECT_NEAR (p->getParam (ParamId::fx (0, 1, "mix")), 0.15, 1.0e-6);
    EXPECT_NEAR (p->getParam (ParamId::fx (0, 1, "p1")), 0.6, 1.0e-6);
    EXPECT_NEAR (p->getParam (ParamId::fx (0, 1, "p2")), 0.5, 1.0e-6);
    EXPECT_NEAR (p->getParam (ParamId::fx (0, 1, "p3")), 0.8, 1.0e-6);
    EXPECT_EQ (juce::roundToInt (p->getParam (ParamId::fx (0, 2, "type"))), (int) Orb::None);
    EXPECT_FLOAT_EQ (p->getParam ("master"), 0.8f);

    // The same processor is converted again, so the two slots must be cleared, not just left
    // alone, when effects are off.
    convert (plainVoice (1), false);
    EXPECT_EQ (juce::roundToInt (p->getParam (ParamId::fx (0, 0, "type"))), (int) Orb::None);
    EXPECT_EQ (juce::roundToInt (p->getParam (ParamId::fx (0, 1, "type"))), (int) Orb::None);
}

TEST_F (Convert, TheConvertedPatchIsLiveAndSurvivesSavingAndLoading)
{
    const int routingsBefore = p->numRoutings();
    convert (plainVoice (1, 7), true);
    EXPECT_GT (p->numRoutings(), routingsBefore) << "the new layout was published";

    OrbalinProcessor other;
    other.loadState (p->saveState());
    EXPECT_EQ (other.layout.name, "TEST");
    EXPECT_EQ (other.layout.usedInsts(), 6);
    // Algorithm 1 puts its four modulation links in slots 0 to 3, so slot 4 is the feedback link,
    // at full amount for feedback 7.
    EXPECT_EQ (other.getParam (ParamId::link (4)), p->getParam (ParamId::link (4)));
    EXPECT_EQ (other.getParam (ParamId::fx (0, 1, "type")), p->getParam (ParamId::fx (0, 1, "type")));
}

//==============================================================================
namespace
{
// Plays one key at velocity 100 on a fresh processor at 48 kHz: the mean of both channels.
std::vector<float> play (const DX::Voice& v, int key, double hold, double length)
{
    constexpr int block = 256;
    OrbalinProcessor p;
    p.prepareToPlay (48000.0, block);
    DX::convert (v, p, DX::Options {});

    const int total = (int) (length * 48000.0), keyUp = (int) (hold * 48000.0);
    std::vector<float> mono ((size_t) total);
    juce::AudioBuffer<float> buffer (2, block);

    for (int start = 0; start < total; start += block)
    {
        juce::MidiBuffer midi;
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        if (keyUp >= start && keyUp < start + block)
            midi.addEvent (juce::MidiMessage::noteOff (1, key), keyUp - start);
        buffer.clear();
        p.processBlock (buffer, midi);
        for (int i = 0; i < std::min (block, total - start); ++i)
            mono[(size_t) (start + i)] = 0.5f * (buffer.getSample (0, i) + buffer.getSample (1, i));
    }
    return mono;
}

double dbOver (const std::vector<float>& x, double from, double to)
{
    double sum = 0.0;
    const int a = (int) (from * 48000.0), b = (int) (to * 48000.0);
    for (int i = a; i < b; ++i)
        sum += (double) x[(size_t) i] * x[(size_t) i];
    return 10.0 * std::log10 (std::max (sum / (b - a), 1.0e-20));
}

// One audible carrier, operator 1; the others silent.
DX::Voice oneCarrier (std::array<int, 4> rates, std::array<int, 4> levels)
{
    auto v = plainVoice (32);
    for (int k = 1; k < 6; ++k)
        v.ops[(size_t) k].outputLevel = 0;
    v.ops[0].rates = rates;
    v.ops[0].levels = levels;
    return v;
}
} // namespace

TEST (ConvertRender, ASlowReleaseStillSoundsAfterKeyUpAndAFastOneStops)
{
    // L3 = L4: the release is R4's own speed, wherever the envelope has got to at key-up.
    const auto slow = play (oneCarrier ({ 99, 99, 30, 40 }, { 99, 99, 0, 0 }), 60, 0.5, 0.7);
    const double before = dbOver (slow, 0.45, 0.5);
    EXPECT_GT (dbOver (slow, 0.59, 0.61), before - 10.0) << "still sounding 0.1 s after key-up";
    EXPECT_LT (dbOver (slow, 0.59, 0.61), before - 1.0) << "but falling";

    const auto fast = play (oneCarrier ({ 99, 99, 30, 99 }, { 99, 99, 0, 0 }), 60, 0.5, 0.7);
    EXPECT_LT (dbOver (fast, 0.59, 0.61), dbOver (fast, 0.45, 0.5) - 60.0);

    // The path's gate falls too after key-up; together with the carrier the fall is R4's speed.
    const auto steady = play (oneCarrier ({ 99, 99, 99, 50 }, { 99, 99, 99, 0 }), 60, 0.5, 0.9);
    EXPECT_NEAR (dbOver (steady, 0.55, 0.57) - dbOver (steady, 0.75, 0.77), 0.2 * speed (50), 1.0);

    // An L4 close to L3 keeps the DX7 sounding after key-up, however fast R4 is.
    const auto held = play (oneCarrier ({ 99, 99, 99, 99 }, { 99, 99, 90, 88 }), 60, 0.5, 2.0);
    EXPECT_GT (dbOver (held, 1.9, 2.0), dbOver (held, 0.45, 0.5) - 20.0) << "1.5 s after key-up";
}

TEST (ConvertRender, ANoteAtVelocity100StaysClearOfTheMasterStagesCurveAndAudible)
{
    struct Case
    {
        const char* what;
        DX::Voice voice;
    };
    auto oneQuiet = oneCarrier ({ 99, 99, 99, 99 }, { 99, 99, 99, 0 });
    oneQuiet.ops[0].outputLevel = 55;
    auto twoSoft = plainVoice (5, 7); // carriers 1, 3 and 5, one silent
    twoSoft.ops[0].outputLevel = twoSoft.ops[2].outputLevel = 85;
    twoSoft.ops[4].outputLevel = 0;
    const Case cases[] = {
        { "six carriers at full level with feedback", plainVoice (32, 7) },
        { "one carrier at full level", oneCarrier ({ 99, 99, 99, 99 }, { 99, 99, 99, 0 }) },
        { "one quiet carrier", oneQuiet },
        { "two soft carriers under full modulators", twoSoft },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (int key : { 36, 60, 84 })
        {
            const auto x = play (c.voice, key, 0.6, 0.8);
            float peak = 0.0f;
            for (float s : x)
                peak = std::max (peak, std::abs (s));

            // The stage ends in 0.89 tanh (y): how far under the straight line the peak came out.
            const double shaped = std::min (peak / 0.89, 0.999999);
            const double squeezedDb = 20.0 * std::log10 (std::atanh (shaped) / shaped);
            EXPECT_LT (squeezedDb, 1.0) << "key " << key << ", peak " << peak;
            EXPECT_GT (20.0 * std::log10 (peak), -30.0) << "key " << key;
        }
    }
}

TEST (ConvertRender, AFeedbackModulatorAtLevel70StaysDarkerThanItsLevelWouldAllowBefore)
{
    // Operator 6 at output level 70 with feedback 7 modulates carrier 5 alone.
    auto v = plainVoice (31, 7);
    for (int k = 0; k < 4; ++k)
        v.ops[(size_t) k].outputLevel = 0;
    v.ops[5].outputLevel = 70;

    OrbalinProcessor p;
    DX::convert (v, p, DX::Options {});
    const auto now = p.audition ({ 60 }, 0.5, 0.1);

    // The same patch with the amounts of a full-strength self link and 1.5 x amplitude.
    p.setParam (ParamId::link (0), (float) (1.5 * ampOf (70)));
    p.setParam (ParamId::link (1), 1.0f);
    const auto before = p.audition ({ 60 }, 0.5, 0.1);

    const float pitch = 261.63f;
    ASSERT_TRUE (now.ok && before.ok);
    EXPECT_LT (now.brightnessHz, 3.0f * pitch);
    EXPECT_GT (before.brightnessHz, 3.0f * pitch);
}

//==============================================================================
namespace
{
// A soft, one-carrier electric-piano-like voice.
DX::Voice pianoVoice()
{
    auto v = plainVoice (5, 6);
    // Algorithm 5 pairs each carrier (1, 3, 5) with the modulator numbered one above it, so even
    // indices here are carriers. They play at ratio 1 and their modulators at 13, 11 and 9.
    const int levels[6] = { 99, 70, 99, 60, 90, 75 };
    for (int k = 0; k < 6; ++k)
    {
        auto& o = v.ops[(size_t) k];
        o.outputLevel = levels[k];
        o.rates = { 95, 30, 25, 60 };
        o.levels = { 99, 80, 0, 0 };
        o.coarse = k % 2 == 0 ? 1 : 14 - k;
        o.velSens = 2;
    }
    return v;
}

struct Loudness
{
    float rms, peak;
};

Loudness measure (const OrbalinProcessor& p)
{
    // The same chord and times in each call keep the readings before and after levelling
    // comparable.
    const auto r = p.audition ({ 48, 55, 60, 64 }, 1.5, 1.0);
    EXPECT_TRUE (r.ok);
    return { r.rms, r.peak };
}
} // namespace

TEST_F (Convert, LevellingBringsTheLoudnessNearItsTargetAndKeepsThePeakDown)
{
    struct Case
    {
        const char* what;
        DX::Voice voice;
    };
    auto softer = pianoVoice();
    for (int k : { 0, 2, 4 })
        softer.ops[(size_t) k].outputLevel = 80;
    auto soft = plainVoice (32);
    for (auto& o : soft.ops)
        o.outputLevel = 55;
    const Case cases[] = {
        { "piano", pianoVoice() },
        { "softer piano", softer },
        { "six soft carriers", soft },
        { "six loud carriers", plainVoice (32, 7) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        convert (c.voice, false, false);
        const auto before = measure (*p);
        convert (c.voice, false, true);
        const auto after = measure (*p);

        EXPECT_LE (after.peak, 0.8f * 1.05f) << "peak before " << before.peak;
        EXPECT_LT (std::abs (std::log (after.rms / 0.14f)), std::abs (std::log (before.rms / 0.14f)))
            << "rms before " << before.rms << ", after " << after.rms;
        EXPECT_NEAR (after.rms, 0.14f, 0.14f * 0.1f) << "rms before " << before.rms;
    }
}

TEST_F (Convert, LevellingAQuietVoiceRaisesTheCarriersTrimsOnly)
{
    auto v = plainVoice (1);
    for (int k : { 0, 2 }) // soft carriers that die away at once: quiet over the chord
    {
        v.ops[(size_t) k].outputLevel = 40;
        v.ops[(size_t) k].rates = { 99, 60, 99, 99 };
        v.ops[(size_t) k].levels = { 99, 0, 0, 0 };
    }
    v.ops[3].outputLevel = 85; // a modulator whose depth fits its link: trim 1
    convert (v);
    std::vector<float> modulatorTrims;
    for (int slot : { 1, 3, 4, 5 })
        modulatorTrims.push_back (inst (slot, "trim"));
    EXPECT_FLOAT_EQ (modulatorTrims[1], 1.0f);
    EXPECT_FLOAT_EQ (modulatorTrims[0], 1.5f);

    convert (v, false, true);
    EXPECT_FLOAT_EQ (p->getParam ("master"), 1.0f);
    EXPECT_GT (inst (0, "trim"), 1.0f);
    EXPECT_GT (inst (2, "trim"), 1.0f);
    EXPECT_LE (inst (0, "trim"), 1.5f);
    int i = 0;
    for (int slot : { 1, 3, 4, 5 })
        EXPECT_FLOAT_EQ (inst (slot, "trim"), modulatorTrims[(size_t) i++]) << "modulator " << slot + 1;
}

TEST_F (Convert, LevellingASilentVoiceChangesNothing)
{
    // No gain can lift silence to a target, and a factor worked out from a loudness of 0 would
    // have no use, so levelling must leave the master at 0.8 and the trims at 1.
    auto v = plainVoice (32);
    for (auto& o : v.ops)
        o.outputLevel = 0;
    convert (v, true, true);
    EXPECT_FLOAT_EQ (p->getParam ("master"), 0.8f);
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_FLOAT_EQ (inst (slot, "trim"), 1.0f);
    EXPECT_LT (measure (*p).rms, 1.0e-5f);
}
