/*
 * Holds the 32 operator routings and works out what a conversion loses, chiefly how closely each
 * operator's frequency can be met. A voice and an operator are first reduced to a
 * FrequencySetting, which clamps the raw values and numbers each possible setting. RatioTable runs
 * matchRatio over all those numbers once, so that matchOperator is afterwards only a lookup.
 * assess combines these matches with the key scaling at middle C into a Report, and notes turns
 * that into text. The only shared state is two function-local statics, constant once built.
 */
#include "dx7/DX7.h"
#include "synth/EveryCore.h"
#include "synth/Vocabulary.h"

#include <cmath>

namespace DX
{
namespace
{
// Row n - 1 is algorithm n, so the order of the rows must not change. In each link the modulator
// has a higher number than its target; only the feedback pairs of algorithms 4 and 6 run the other
// way, from 4 to 6 and from 5 to 6, and the other 30 are self loops.
std::vector<Algorithm> buildAlgorithms()
{
    using M = std::vector<std::pair<int, int>>;
    using C = std::vector<int>;
    const std::pair<int, int> f6 { 6, 6 }, f5 { 5, 5 }, f4 { 4, 4 }, f3 { 3, 3 }, f2 { 2, 2 };

    return {
        { M { { 2, 1 }, { 4, 3 }, { 5, 4 }, { 6, 5 } }, C { 1, 3 }, f6 },                   // 1
        { M { { 2, 1 }, { 4, 3 }, { 5, 4 }, { 6, 5 } }, C { 1, 3 }, f2 },                   // 2
        { M { { 2, 1 }, { 3, 2 }, { 5, 4 }, { 6, 5 } }, C { 1, 4 }, f6 },                   // 3
        { M { { 2, 1 }, { 3, 2 }, { 5, 4 }, { 6, 5 } }, C { 1, 4 }, { 4, 6 } },             // 4
        { M { { 2, 1 }, { 4, 3 }, { 6, 5 } }, C { 1, 3, 5 }, f6 },                          // 5
        { M { { 2, 1 }, { 4, 3 }, { 6, 5 } }, C { 1, 3, 5 }, { 5, 6 } },                    // 6
        { M { { 2, 1 }, { 4, 3 }, { 5, 3 }, { 6, 5 } }, C { 1, 3 }, f6 },                   // 7
        { M { { 2, 1 }, { 4, 3 }, { 5, 3 }, { 6, 5 } }, C { 1, 3 }, f4 },                   // 8
        { M { { 2, 1 }, { 4, 3 }, { 5, 3 }, { 6, 5 } }, C { 1, 3 }, f2 },                   // 9
        { M { { 2, 1 }, { 3, 2 }, { 5, 4 }, { 6, 4 } }, C { 1, 4 }, f3 },                   // 10
        { M { { 2, 1 }, { 3, 2 }, { 5, 4 }, { 6, 4 } }, C { 1, 4 }, f6 },                   // 11
        { M { { 2, 1 }, { 4, 3 }, { 5, 3 }, { 6, 3 } }, C { 1, 3 }, f2 },                   // 12
        { M { { 2, 1 }, { 4, 3 }, { 5, 3 }, { 6, 3 } }, C { 1, 3 }, f6 },                   // 13
        { M { { 2, 1 }, { 4, 3 }, { 5, 4 }, { 6, 4 } }, C { 1, 3 }, f6 },                   // 14
        { M { { 2, 1 }, { 4, 3 }, { 5, 4 }, { 6, 4 } }, C { 1, 3 }, f2 },                   // 15
        { M { { 2, 1 }, { 3, 1 }, { 4, 3 }, { 5, 1 }, { 6, 5 } }, C { 1 }, f6 },            // 16
        { M { { 2, 1 }, { 3, 1 }, { 4, 3 }, { 5, 1 }, { 6, 5 } }, C { 1 }, f2 },            // 17
        { M { { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 4 }, { 6, 5 } }, C { 1 }, f3 },            // 18
        { M { { 2, 1 }, { 3, 2 }, { 6, 4 }, { 6, 5 } }, C { 1, 4, 5 }, f6 },                // 19
        { M { { 3, 1 }, { 3, 2 }, { 5, 4 }, { 6, 4 } }, C { 1, 2, 4 }, f3 },                // 20
        { M { { 3, 1 }, { 3, 2 }, { 6, 4 }, { 6, 5 } }, C { 1, 2, 4, 5 }, f3 },             // 21
        { M { { 2, 1 }, { 6, 3 }, { 6, 4 }, { 6, 5 } }, C { 1, 3, 4, 5 }, f6 },             // 22
        { M { { 3, 2 }, { 6, 4 }, { 6, 5 } }, C { 1, 2, 4, 5 }, f6 },                       // 23
        { M { { 6, 3 }, { 6, 4 }, { 6, 5 } }, C { 1, 2, 3, 4, 5 }, f6 },                    // 24
        { M { { 6, 4 }, { 6, 5 } }, C { 1, 2, 3, 4, 5 }, f6 },                              // 25
        { M { { 3, 2 }, { 5, 4 }, { 6, 4 } }, C { 1, 2, 4 }, f6 },                          // 26
        { M { { 3, 2 }, { 5, 4 }, { 6, 4 } }, C { 1, 2, 4 }, f3 },                          // 27
        { M { { 2, 1 }, { 4, 3 }, { 5, 4 } }, C { 1, 3, 6 }, f5 },                          // 28
        { M { { 4, 3 }, { 6, 5 } }, C { 1, 2, 3, 5 }, f6 },                                 // 29
        { M { { 4, 3 }, { 5, 4 } }, C { 1, 2, 3, 6 }, f5 },                                 // 30
        { M { { 6, 5 } }, C { 1, 2, 3, 4, 5 }, f6 },                                        // 31
        { M {}, C { 1, 2, 3, 4, 5, 6 }, f6 },                                               // 32
    };
}

// The ratio must be above zero: 1 gives 0 and 2 gives 1200.
double cents (double ratio) { return 1200.0 * std::log2 (ratio); }

/** What an operator's frequency depends on, each part in its legal range. */
struct FrequencySetting
{
    static constexpr int numOctaves = 5; // transpose gives -2..2 whole octaves

    // Everything is brought into range here because index() relies on it. A fixed operator uses
    // just the low two bits of coarse, so 5 counts as 1. The octave division truncates towards
    // zero: transpose 30 gives 6 / 12 = 0 and 13 gives -11 / 12 = 0, while 0 and 48 give -2 and 2.
    FrequencySetting (const Voice& voice, const Operator& op)
        : fixed (op.fixedFreq),
          coarse (op.fixedFreq ? op.coarse & 3 : op.coarse & 31),
          fine (juce::jlimit (0, 99, op.fine)),
          octaves ((juce::jlimit (0, 48, voice.transpose) - 24) / 12)
    {
    }

    // The settings of ratio operators first (coarse 0..31), then those of fixed ones (coarse 0..3).
    static constexpr int ratioSlots = 32 * 100 * numOctaves;
    // 16000 ratio settings and 2000 fixed ones, 18000 in all.
    static constexpr int slots = ratioSlots + 4 * 100 * numOctaves;

    // The inverse of index(), used to fill the table; the two must change together.
    explicit FrequencySetting (int index)
        : FrequencySetting (index >= ratioSlots, index >= ratioSlots ? index - ratioSlots : index)
    {
    }

    // Octaves vary fastest, then fine, then coarse, and the 2 shifts -2..2 to 0..4. A ratio
    // operator with coarse 1, fine 50 and no transpose gets (100 + 50) * 5 + 0 + 2 = 752, which
    // decodes as 752 / 500 = 1, 150 % 100 = 50 and 752 % 5 - 2 = 0.
    int index() const { return (fixed ? ratioSlots : 0) + (coarse * 100 + fine) * numOctaves + octaves + 2; }

    bool fixed;
    int coarse, fine, octaves;

private:
    FrequencySetting (bool isFixed, int rest)
        : fixed (isFixed), coarse (rest / (100 * numOctaves)), fine ((rest / numOctaves) % 100), octaves (rest % numOctaves - 2)
    {
    }
};

// A fixed operator's frequency is 10 to the power of coarse plus fine / 100, in Hz: coarse 2, fine
// 0 is 100 Hz, or about 0.38 of middle C. For a ratio operator fine adds hundredths of coarse, so
// 2 with 50 gives 3, and coarse 0 stands for 0.5.
double targetRatioOf (const FrequencySetting& s)
{
    const double fine = s.fine / 100.0;
    double t;
    if (s.fixed)
        t = std::pow (10.0, s.coarse) * std::pow (10.0, fine) / 261.63;
    else
        t = (1.0 + fine) * (s.coarse == 0 ? 0.5 : (double) s.coarse);

    // The clamp comes after the octaves, so coarse 31, fine 99 an octave up (about 123) ends at
    // 64. The result is always positive, as the logarithm in cents needs.
    return juce::jlimit (0.125, 64.0, t * std::pow (2.0, s.octaves));
}

/** The ratio search's answer for every frequency setting an operator can have. */
class RatioTable
{
public:
    // Built on every core: the search takes 115 logarithms a setting.
    RatioTable() : matches ((size_t) FrequencySetting::slots)
    {
        constexpr int perCall = 500;
        // The 18000 settings make 36 parts. The vector has its full size beforehand and each part
        // writes only its own elements, so the parts need no lock.
        Orb::onEveryCore ((FrequencySetting::slots + perCall - 1) / perCall, 0, [this] (int part)
        {
            for (int i = part * perCall; i < std::min ((part + 1) * perCall, FrequencySetting::slots); ++i)
                matches[(size_t) i] = matchRatio (targetRatioOf (FrequencySetting (i)));
        });
    }

    const RatioMatch& operator[] (const FrequencySetting& s) const { return matches[(size_t) s.index()]; }

private:
    std::vector<RatioMatch> matches;
};
} // namespace

const Algorithm& algorithm (int n)
{
    static const std::vector<Algorithm> table = buildAlgorithms();
    return table[(size_t) (juce::jlimit (1, 32, n) - 1)];
}

RatioMatch matchRatio (double target)
{
    RatioMatch best;
    // Higher than any real error, so the first candidate replaces it. A target of zero or less
    // yields an infinite or NaN cost, which never compares lower, and the default match is
    // returned.
    double bestCost = 1e9;
    for (int r = 0; r < Orb::numRatios; ++r)
    {
        for (int m = 0; m < Orb::numRatioMultipliers; ++m)
        {
            const double error = cents (target / ((double) Orb::ratios[r] * Orb::ratioMultipliers[m]));
            // The extra 0.01 cent only settles near ties: a plain ratio 5 cents off beats a
            // multiplied one 4.995 cents off, which costs 5.005.
            const double cost = std::abs (error) + (Orb::ratioMultipliers[m] != 1.0f ? 0.01 : 0.0);
            if (cost < bestCost)
            {
                bestCost = cost;
                // Keeps the signed error without the extra cost; it is positive when the target
                // lies above the chosen ratio, so adding it as detune corrects the pitch.
                best = { r, m, (float) error };
            }
        }
    }
    return best;
}

double targetRatio (const Voice& voice, const Operator& op)
{
    return targetRatioOf (FrequencySetting (voice, op));
}

RatioMatch matchOperator (const Voice& voice, const Operator& op)
{
    // The first call pays for the whole search. Building the table calls matchRatio, which
    // therefore must not use matchOperator.
    static const RatioTable table;
    return table[FrequencySetting (voice, op)];
}

int middleCKey (const Voice& voice) { return 60 + juce::jlimit (0, 48, voice.transpose) - 24; }

int keyScalingChange (const Operator& op, int key)
{
    // The DX7 counts keys in groups of three from the break point's key (break point 0 is A-1, key
    // 21, so 39 is C3, key 60): the group from five to three keys below it is unscaled, and the
    // depth and curve of the side a key lies on scale it by its group's number.
    const int offset = key - (21 + juce::jlimit (0, 99, op.breakPoint)) + 4;
    const bool right = offset >= 0;
    // Both divisions give group 0 for offsets -1 to 1. With break point 39, key 60 has offset 4
    // and so group 1: the break point's own key is already scaled by the right side.
    const int group = right ? (offset + 1) / 3 : (1 - offset) / 3;
    const int depth = juce::jlimit (0, 99, right ? op.rightDepth : op.leftDepth);
    const int curve = (right ? op.rightCurve : op.leftCurve) & 3;

    // A linear curve moves 329/4096 of a level per group and unit of depth, an exponential one
    // 329/32768 of this table's value at its group.
    static constexpr int exponential[] = { 0,  1,  2,  3,  4,  5,  6,   7,   8,   9,   11,  14,  16,  19,  23,  27, 33,
                                           39, 47, 56, 66, 80, 94, 110, 126, 142, 158, 174, 190, 206, 222, 238, 250 };
    // Integer division drops the fraction before the sign is applied, so cuts and boosts are equal
    // in size. Group 1 at depth 99 gives 32571 / 4096 = 7 on a linear curve and 32571 / 32768 = 0
    // on an exponential one. Groups past the table's end take its last value.
    const int change = curve == 0 || curve == 3
                           ? group * depth * 329 / 4096
                           : exponential[std::min (group, (int) std::size (exponential) - 1)] * depth * 329 / 32768;
    return curve <= 1 ? -change : change;
}

Report assess (const Voice& voice)
{
    Report report;
    for (const auto& op : voice.ops)
    {
        // An operator at output level 0 is treated as silent, so nothing about it counts as a
        // loss.
        if (juce::jlimit (0, 99, op.outputLevel) == 0)
            continue;

        if (op.fixedFreq)
        {
            ++report.fixedOps;
            // Fixed operators skip the ratio and key scaling checks below.
            continue;
        }

        const float error = std::abs (matchOperator (voice, op).cents);
        if (error > 10.0f)
        {
            ++report.offRatios;
            report.worstCents = std::max (report.worstCents, error);
        }

        if (std::abs (keyScalingChange (op, middleCKey (voice))) > 2)
            report.keyScalingAtMiddleC = true;
    }

    for (auto level : voice.pitchLevels)
        if (juce::jlimit (0, 99, level) != 50)
            report.pitchEnvLeftOut = true;

    // The remainder is negative below 24, hence the test against 0: 17 gives -7 and is reported,
    // 12 gives -12 % 12 = 0 and is not.
    report.transposeLeftOut = (juce::jlimit (0, 48, voice.transpose) - 24) % 12 != 0;
    return report;
}

juce::StringArray Report::notes() const
{
    juce::StringArray lines;
    if (fixedOps > 0)
        lines.add (juce::String (fixedOps) + " fixed-frequency operator" + (fixedOps > 1 ? "s" : "")
                   + " played as a ratio to middle C");
    if (offRatios > 0)
        lines.add (juce::String (offRatios) + " ratio" + (offRatios > 1 ? "s" : "") + " off by up to "
                   + juce::String (juce::roundToInt (worstCents)) + " cents");
    if (pitchEnvLeftOut)
        lines.add ("pitch envelope left out");
    if (transposeLeftOut)
        lines.add ("transpose left out (only octaves carry over)");
    if (keyScalingAtMiddleC)
        lines.add ("keyboard scaling set as heard at middle C");
    return lines;
}
} // namespace DX
