#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <utility>
#include <vector>

/** DX7 voices in memory, their sysex forms, the 32 algorithms and the assessment of how closely
    a voice converts. Stateless free functions, safe to call from any thread. */
namespace DX
{
/** One DX7 operator. Operator 1 is index 0 of Voice::ops. */
struct Operator
{
    std::array<int, 4> rates {};  // R1..R4, 0..99
    std::array<int, 4> levels {}; // L1..L4, 0..99
    int breakPoint = 39;          // 0..99, 39 = middle C
    int leftDepth = 0;            // 0..99
    int rightDepth = 0;           // 0..99
    int leftCurve = 0;            // 0 -lin, 1 -exp, 2 +exp, 3 +lin
    int rightCurve = 0;
    int rateScaling = 0;          // 0..7
    int detune = 7;               // 0..14, 7 = centre
    int ampModSens = 0;           // 0..3
    int velSens = 0;              // 0..7
    int outputLevel = 0;          // 0..99
    bool fixedFreq = false;       // on = fixed frequency, off = ratio
    int coarse = 1;               // 0..31
    int fine = 0;                 // 0..99

    bool operator== (const Operator& other) const;
    bool operator!= (const Operator& other) const { return ! (*this == other); }
};

/** One DX7 voice, a plain copyable value. */
struct Voice
{
    std::array<Operator, 6> ops {};
    std::array<int, 4> pitchRates {};  // 0..99
    std::array<int, 4> pitchLevels {}; // 0..99, 50 = no pitch shift
    int algorithm = 1;                 // 1..32
    int feedback = 0;                  // 0..7
    bool oscKeySync = true;
    int lfoSpeed = 35;                 // 0..99
    int lfoDelay = 0;                  // 0..99
    int lfoPmd = 0;                    // 0..99
    int lfoAmd = 0;                    // 0..99
    int lfoWave = 0;                   // triangle, saw down, saw up, square, sine, sample and hold
    int pitchModSens = 3;              // 0..7
    bool lfoSync = true;
    int transpose = 24;                // 0..48 semitones, 24 = none
    juce::String name;                 // at most 10 characters when read from a file

    bool operator== (const Voice& other) const;
    bool operator!= (const Voice& other) const { return ! (*this == other); }
};

using PackedVoice = std::array<juce::uint8, 128>;

/** Every voice in the data, in order: 32-voice packed bulk dumps, single-voice dumps, or a
    headerless packed bank. When none is found, sets error and returns an empty list; otherwise
    error is left as it was. */
std::vector<Voice> read (const juce::MemoryBlock& data, juce::String& error);

/** The largest file that read (file) opens; the largest real sysex file in a large collection
    is 131 KB. */
constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

/** Each voice that read finds takes at least this many bytes of the data, so a file's size
    bounds its voices. */
constexpr juce::int64 leastBytesPerVoice = 128;

/** Loads the whole file and reads it as above. Only a regular file of at most maxFileBytes is
    opened; anything else sets error ("not a regular file", "too large for a DX7 file (N MB)"). */
std::vector<Voice> read (const juce::File& file, juce::String& error);

/** The DX7's initial voice, "INIT VOICE". */
Voice initVoice();

/** The name as a DX7 can store it: at most 10 printable ASCII characters, no trailing spaces. */
juce::String legalName (const juce::String& name);

/** The voice's 128-byte packed record; equal records sound and read the same on a DX7. */
PackedVoice pack (const Voice& voice);

/** A 4104-byte bank dump of the first 32 voices, filled up with initial voices. */
juce::MemoryBlock writeBank (const std::vector<Voice>& voices);

/** A 163-byte single-voice dump. */
juce::MemoryBlock writeSingle (const Voice& voice);

//==============================================================================
/** A DX7 algorithm: operators numbered 1..6. The order of mods is the order links are made in. */
struct Algorithm
{
    std::vector<std::pair<int, int>> mods; // (modulator, target)
    std::vector<int> carriers;
    std::pair<int, int> feedback;          // (from, to); from == to for a self loop
};

/** Algorithm clamp (n, 1, 32). The table is built once, on first use, from any thread. */
const Algorithm& algorithm (int n);

/** What a conversion into an Orbalin_X patch leaves out. All zero or false when nothing is lost. */
struct Report
{
    int fixedOps = 0;                 // audible fixed-frequency operators
    int offRatios = 0;                // audible ratio operators more than 10 cents off
    float worstCents = 0.0f;          // largest absolute error of those, in cents
    bool pitchEnvLeftOut = false;     // some pitch envelope level is not 50
    bool transposeLeftOut = false;    // transpose is not whole octaves from 24
    bool keyScalingAtMiddleC = false; // some audible ratio operator's scaled level moves by more
                                      // than 2 steps (0.75 dB each) at middle C

    /** One line per loss; empty when the voice converts closely. */
    juce::StringArray notes() const;
};

Report assess (const Voice& voice);

//==============================================================================
// Shared by the assessment and the conversion.

/** The closest Orbalin_X ratio: Orb::ratios[ratio] x Orb::ratioMultipliers[multiplier],
    and the signed error in cents (target against the chosen frequency). */
struct RatioMatch
{
    int ratio = 3;
    int multiplier = 1;
    float cents = 0.0f;
};

/** Searches every ratio with every multiplier; a plain ratio wins a tie against a multiplier,
    and among equal costs the earliest candidate stays. */
RatioMatch matchRatio (double target);

/** The operator's frequency as a ratio: coarse and fine for a ratio operator, the fixed frequency
    over middle C for a fixed one; whole octaves of transpose applied; clamped to 0.125..64. */
double targetRatio (const Voice& voice, const Operator& op);

/** matchRatio (targetRatio (voice, op)), looked up in a table of every frequency setting that
    is built once, on first use, from any thread. */
RatioMatch matchOperator (const Voice& voice, const Operator& op);

/** The key whose scaling the DX7 applies when middle C is played: key 60 moved by the transpose. */
int middleCKey (const Voice& voice);

/** The change of scaled output level (0.75 dB steps) that the operator's keyboard level scaling
    makes at a key, as the DX7 makes it; the conversion takes it at middleCKey. */
int keyScalingChange (const Operator& op, int key);
} // namespace DX
