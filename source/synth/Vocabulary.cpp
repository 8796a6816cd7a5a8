/*
 * Holds the fixed captions, note lengths, frequency ratios and modal data that callers look up by
 * index. Row order is the contract: a row number stands for the matching enum value or stored
 * index, so a row inserted in the middle shifts the meaning of those after it. Two functions add
 * derived data: one combines note lengths and feels into a sorted list of effect times on first
 * use, the other turns a path number into its letter.
 */
#include "synth/Vocabulary.h"

#include <algorithm>
#include <string>

namespace Orb
{
const char* const filterNames[numFilterTypes] = { "Off", "Low-pass", "Band-pass", "High-pass",
                                                  "Notch", "Comb", "Vowel" };

const char* const lfoShapeNames[numLfoShapes] = { "Sine", "Triangle", "Saw", "Square",
                                                  "Sample & hold", "Smooth random" };

// The order differs from lfoShapeNames (index 0 is a triangle here, a sine there), so a shape
// index from one table must not be used with the other.
const char* const matrixLfoShapeNames[numMatrixLfoShapes] = { "Triangle", "Saw down", "Saw up",
                                                              "Square", "Sine", "Sample & hold" };

const char* const lfoTargetNames[numLfoTargets] = { "Cutoff", "Resonance", "Level", "Pan" };

// Lengths count quarter notes, so 1/16 is 0.25, and a bar is fixed at four beats. DelayTable picks
// rows 1 to 6 by position, so moving rows changes the effect times too.
const Division divisions[numDivisions] = {
    { "1/64", 0.0625f }, { "1/32", 0.125f }, { "1/16", 0.25f }, { "1/8", 0.5f },
    { "1/4", 1.0f },     { "1/2", 2.0f },    { "1 bar", 4.0f }, { "2 bars", 8.0f },
    { "4 bars", 16.0f }, { "8 bars", 32.0f }, { "16 bars", 64.0f },
};

const Division feels[numFeels] = { { "Straight", 1.0f }, { "Dotted", 1.5f }, { "Triplet", 2.0f / 3.0f } };

const FxInfo fxInfo[numFxTypes] = {
    { "None", "", "", "" },
    { "Drive", "Drive", "Tone", "" },
    { "Chorus", "Rate", "Depth", "Spread" },
    { "Phaser", "Rate", "Depth", "Feedback" },
    { "Delay", "Time", "Feedback", "Ping-pong" },
    { "Reverb", "Size", "Damp", "Width" },
    { "Bit crusher", "Bits", "Rate", "" },
    { "Tilt EQ", "Tilt", "", "" },
    { "Compressor", "Amount", "Attack", "Release" },
};

const OpTypeInfo opTypeInfo[numOpTypes] = {
    { "Wave", "", "", "" },
    { "Wave + filter", "Cutoff", "Resonance", "Env to cutoff" },
    { "Pluck", "Brightness", "Decay", "Input excites" },
    { "Modal", "Decay", "Damping", "Spread" },
};

// Ratio k pairs with gain k, so both lists of a row need the same length. Ratios need not ascend
// (Marimba ends with 2.7) or start at 1 (Bell starts at 0.5).
const Material materials[numMaterials] = {
    { "Bar", { 1.0f, 2.756f, 5.404f, 8.933f, 13.344f, 18.638f }, { 1.0f, 0.5f, 0.3f, 0.2f, 0.12f, 0.08f } },
    { "Marimba", { 1.0f, 3.99f, 9.95f, 17.1f, 2.7f }, { 1.0f, 0.45f, 0.2f, 0.08f, 0.05f } },
    { "Tube", { 1.0f, 1.48f, 2.02f, 2.63f, 3.31f, 4.07f, 4.9f }, { 1.0f, 0.8f, 0.7f, 0.5f, 0.35f, 0.25f, 0.15f } },
    { "Bell",
      { 0.5f, 1.0f, 1.183f, 1.506f, 2.0f, 2.514f, 2.662f, 3.011f, 4.166f, 5.433f, 6.796f, 8.215f },
      { 0.6f, 1.0f, 0.7f, 0.55f, 0.5f, 0.35f, 0.3f, 0.25f, 0.2f, 0.15f, 0.1f, 0.08f } },
    { "Glass", { 1.0f, 2.32f, 4.25f, 6.63f, 9.38f, 12.6f }, { 1.0f, 0.5f, 0.3f, 0.2f, 0.12f, 0.06f } },
    { "Plate",
      { 1.0f, 1.59f, 2.14f, 2.3f, 2.65f, 2.92f, 3.16f, 3.5f, 3.6f, 4.06f, 4.15f, 4.6f, 4.83f, 5.14f, 5.4f, 5.65f },
      { 1.0f, 0.9f, 0.8f, 0.75f, 0.7f, 0.6f, 0.55f, 0.5f, 0.45f, 0.4f, 0.38f, 0.33f, 0.3f, 0.27f, 0.24f, 0.2f } },
    { "Membrane",
      { 1.0f, 1.594f, 2.136f, 2.296f, 2.653f, 2.918f, 3.156f, 3.501f, 3.6f, 4.06f },
      { 1.0f, 0.8f, 0.6f, 0.5f, 0.4f, 0.35f, 0.3f, 0.25f, 0.2f, 0.15f } },
    { "Wood", { 1.0f, 2.57f, 4.65f, 7.23f }, { 1.0f, 0.4f, 0.2f, 0.1f } },
    { "Steel drum", { 1.0f, 2.0f, 3.01f, 4.03f, 5.1f, 6.2f }, { 1.0f, 0.7f, 0.5f, 0.25f, 0.12f, 0.06f } },
    { "Harmonic",
      { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f },
      { 1.0f, 0.5f, 0.33f, 0.25f, 0.2f, 0.17f, 0.14f, 0.12f, 0.11f, 0.1f, 0.09f, 0.08f } },
};

const float ratios[numRatios] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f,
                                  6.0f,  7.0f, 8.0f,  9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f };

const float ratioMultipliers[numRatioMultipliers] = { 0.5f, 1.0f, 2.0f, 3.0f, 4.0f };

namespace
{
struct DelayTable
{
    // Owns the characters that the entries point to, so it must stay unchanged for as long as the
    // entries are in use.
    std::vector<std::string> names;
    std::vector<Division> entries;

    DelayTable()
    {
        // Indexed by feel, so the order must match feels; a straight length keeps its plain name.
        static const char* const suffixes[numFeels] = { "", " dotted", " triplet" };

        names.reserve (6 * numFeels);
        for (int d = 1; d <= 6; ++d)
            for (int f = 0; f < numFeels; ++f)
                names.push_back (std::string (divisions[d].name) + suffixes[f]);

        // The names are complete before any entry points at them, so no reallocation moves them.
        size_t n = 0;
        // Runs in the same order as the loop above so that n pairs each name with its length: "1/8
        // dotted" gets 0.5 * 1.5 = 0.75 beats.
        for (int d = 1; d <= 6; ++d)
            for (int f = 0; f < numFeels; ++f)
                entries.push_back ({ names[n++].c_str(), divisions[d].beats * feels[f].beats });

        // Sorting moves only the pointer and length pairs, not the strings. The list runs from
        // "1/32 triplet" (about 0.083) to "1 bar dotted" (6); no two lengths are equal, so the
        // order is fixed.
        std::sort (entries.begin(), entries.end(),
                   [] (const Division& a, const Division& b) { return a.beats < b.beats; });
    }
};
} // namespace

const std::vector<Division>& delayTimes()
{
    static const DelayTable table; // thread-safe one-time construction
    return table.entries;
}

// Masking keeps the lookup in range for any i, but it wraps: 4 gives "A" again, and -1 gives "D".
juce::String outName (int i)
{
    static const char* const letters[4] = { "A", "B", "C", "D" };
    return letters[i & 3];
}
} // namespace Orb
