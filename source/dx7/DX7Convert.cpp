#include "dx7/DX7Convert.h"

#include "synth/Builder.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace DX
{
namespace
{
// Scaled levels of the output levels 0..19; from 20 on the scaled level is L + 28.
constexpr std::array<int, 20> lowLevels { 0, 5, 9, 13, 17, 20, 23, 25, 27, 29,
                                          31, 33, 35, 37, 39, 41, 42, 43, 45, 46 };

// The DX7's pitch modulation sensitivities 0..7: the share of an octave, in 1/256, that the LFO's
// pitch depth at its top swings the pitch either way.
constexpr std::array<int, 8> pitchModSensitivity { 0, 10, 20, 33, 55, 92, 153, 255 };

// Semitones the DX7 LFO swings the pitch either way at a pitch depth (0..99) and sensitivity (0..7):
// the depth counts in 255ths (99 is 255), so 99 at sensitivity 7 is 0.99 octave.
float pitchModSemis (int depth, int sensitivity)
{
    const int scaledDepth = juce::jlimit (0, 99, depth) * 165 / 64;
    return 12.0f * (float) (scaledDepth * pitchModSensitivity[(size_t) juce::jlimit (0, 7, sensitivity)]) / 65536.0f;
}

// The DX7's scaled level 0..127 of a level 0..99; each step is 0.75 dB.
int scaledLevel (int level)
{
    level = juce::jlimit (0, 99, level);
    return level >= 20 ? level + 28 : lowLevels[(size_t) level];
}

// The amplitude of a scaled level: 127 is 1, every 8 halve it, 0 is silence.
float scaledToAmp (int scaled)
{
    return scaled <= 0 ? 0.0f : std::exp2 ((float) (std::min (scaled, 127) - 127) / 8.0f);
}

// The DX7 level curve: 99 is 1, every 8 levels halve it, 0 is silence.
float levelToAmp (int level) { return scaledToAmp (level <= 0 ? 0 : scaledLevel (level)); }

// Decibels an envelope level lies above the bottom of the DX7 envelope.
float levelDb (int level) { return 0.75f * (float) scaledLevel (level); }

// The constant speed in dB per second of a DX7 envelope at a rate, rate scaling raising its q
// (at 48 kHz: about 0.28 dB/s at rate 0, 71 at 50, 15,800 at 99).
float dbPerSecond (int rate, int scaling)
{
    const int q = std::min (63, 41 * juce::jlimit (0, 99, rate) / 64 + scaling);
    return 6.02f * (float) (4 + q % 4) * std::exp2 ((float) (q / 4)) * 750.0f / 65536.0f;
}

// The engine's decays and releases are exponential, timed for a fall of 40 dB.
float fortyDbTime (int rate, int scaling) { return 40.0f / dbPerSecond (rate, scaling); }

// DX7 rises run fastest from the bottom and slow near their target; the engine's linear attack
// sounds alike over this share of the time the rise would take at constant speed.
constexpr float riseShare = 0.13f;

// Seconds the DX7 takes from level a to level b at a rate.
float segment (int a, int b, int rate, int scaling)
{
    const float seconds = std::abs (levelDb (a) - levelDb (b)) / dbPerSecond (rate, scaling);
    return b > a ? seconds * riseShare : seconds;
}

// Keyboard rate scaling raises every rate's q by a share of the key's third, taken at the key middle C
// plays, as the key scaling of levels is.
int rateScalingAt (const Operator& op, int key)
{
    return juce::jlimit (0, 7, op.rateScaling) * juce::jlimit (0, 31, key / 3 - 7) / 8;
}

// How far under an operator's peak its envelope stops being heard.
constexpr float unheardDb = 60.0f;

// The DX7 envelope after its peak, in dB relative to the peak: a fall to L2 (when L2 < L1),
// the way on to L3 (a rise runs at the attack's speed), then L3 held.
struct Course
{
    float drop = 0.0f, dropSpeed = 1.0f; // dB and dB per second of the fall to L2
    float change = 0.0f, speed = 1.0f;   // signed dB and dB per second of the way on to L3

    float at (float t) const
    {
        const float dropTime = drop / dropSpeed;
        if (t < dropTime)
            return -dropSpeed * t;

        t -= dropTime;
        return -drop + (t * speed < std::abs (change) ? std::copysign (t * speed, change) : change);
    }
};

// A fall is judged over the first second of a held note, at 32 points.
constexpr float heldTime = 1.0f;

// How the engine's decay strays from the DX7's course: in dB, the shape of the fall as it is heard,
// or in amplitude, how much of the operator is heard while the note is held.
enum class Stray
{
    decibels,
    amplitude
};

// How far, summed over the first second, the engine's decay towards a sustain strays from the DX7's
// course. Both are floored where the differences stop being heard.
float courseError (const Course& course, float sustain, float decay, Stray stray)
{
    constexpr int points = 32;
    float error = 0.0f;

    for (int i = 0; i < points; ++i)
    {
        const float t = heldTime * ((float) i + 0.5f) / (float) points;
        const float engine = std::max (sustain + (1.0f - sustain) * std::exp (-4.6f * t / decay), 1.0e-3f);
        const float dx7Db = std::max (course.at (t), -unheardDb);

        if (stray == Stray::decibels)
            error += std::abs (20.0f * std::log10 (engine) - dx7Db);
        else
            error += std::abs (engine - std::pow (10.0f, dx7Db / 20.0f));
    }
    return error;
}

// The engine's decay time for a sustain that follows the shape of the course closest: a coarse scan
// of the decay range in logarithmic steps, then a golden-section search around the best step.
float closestDecay (const Course& course, float sustain)
{
    const auto errorAt = [&] (float logDecay) { return courseError (course, sustain, std::exp (logDecay), Stray::decibels); };
    const float lo = std::log (0.01f), hi = std::log (10.0f);
    constexpr int steps = 12;
    const auto step = [&] (int i) { return lo + (hi - lo) * (float) juce::jlimit (0, steps, i) / (float) steps; };

    int best = 0;
    float bestError = errorAt (lo);

    for (int i = 1; i <= steps; ++i)
    {
        if (const float e = errorAt (step (i)); e < bestError)
        {
            best = i;
            bestError = e;
        }
    }

    constexpr float golden = 0.618034f;
    float a = step (best - 1), b = step (best + 1);
    float c = b - golden * (b - a), d = a + golden * (b - a);
    float ec = errorAt (c), ed = errorAt (d);

    for (int i = 0; i < 24; ++i)
    {
        if (ec < ed)
        {
            b = d;
            d = c;
            ed = ec;
            c = b - golden * (b - a);
            ec = errorAt (c);
        }
        else
        {
            a = c;
            c = d;
            ec = ed;
            d = a + golden * (b - a);
            ed = errorAt (d);
        }
    }

    return std::exp (ec < ed ? c : d);
}

// An operator's release in the engine is at most 10 s; L4 at most this far under L3 takes it.
constexpr float longestRelease = 10.0f;
constexpr float heldReleaseDb = 6.0f;

struct Envelope
{
    // Times are in seconds; sustain is an amplitude relative to the envelope's peak, not a DX7
    // level.
    float attack = 0.0f, decay = 0.0f, sustain = 1.0f, release = 0.0f;
};

Envelope envelopeOf (const Operator& op, int scaling)
{
    const int l1 = juce::jlimit (0, 99, op.levels[0]);
    const int l2 = juce::jlimit (0, 99, op.levels[1]);
    const int l3 = juce::jlimit (0, 99, op.levels[2]);
    const int l4 = juce::jlimit (0, 99, op.levels[3]);
    const int peak = std::max (l1, l2);
    const auto relative = [peak] (int level) { return std::min (levelToAmp (level) / std::max (levelToAmp (peak), 1.0e-6f), 1.0f); };

    Envelope e;
    e.attack = segment (l4, l1, op.rates[0], scaling);

    if (l2 > l1)
        e.attack += segment (l1, l2, op.rates[1], scaling);

    // The DX7 releases from wherever the envelope is, towards L4 at the speed of R4, and stays at L4.
    // With an audible L4 within a few dB of L3, or above it, the note goes on sounding near its level
    // after key-up: the engine's longest release comes closest to that.
    const bool held = l4 > 0 && levelDb (l3) - levelDb (l4) <= heldReleaseDb && levelDb (peak) - levelDb (l4) < unheardDb;
    e.release = held ? longestRelease : fortyDbTime (op.rates[3], scaling);
    e.sustain = relative (l3);
    e.decay = fortyDbTime (op.rates[2], scaling);

    if (levelDb (peak) - levelDb (l3) < 0.75f)
        return e; // nothing falls

    // The engine has one exponential fall where the DX7 may have two: the fall, to L3 or held at
    // L2 when the way on is slow, that follows the DX7 closest.
    Course course;
    if (l2 < l1)
    {
        course.drop = levelDb (l1) - levelDb (l2);
        course.dropSpeed = dbPerSecond (op.rates[1], scaling);
    }
    course.change = levelDb (l3) - levelDb (l2);
    course.speed = dbPerSecond (op.rates[2], scaling) / (course.change > 0.0f ? riseShare : 1.0f);

    // Each is fitted to the shape of the fall; the one that keeps closer to how much of the operator
    // the DX7 sounds while the note is held wins.
    const float toL3 = closestDecay (course, e.sustain);
    const float atL2 = closestDecay (course, relative (l2));

    if (courseError (course, relative (l2), atL2, Stray::amplitude) < courseError (course, e.sustain, toL3, Stray::amplitude))
    {
        e.sustain = relative (l2);
        e.decay = atL2;
    }
    else
    {
        e.decay = toL3;
    }

    return e;
}

// The highest trim of an instance.
constexpr float maxTrim = 1.5f;

// The DX7 modulates by twice the modulator's amplitude, in cycles.
float modulationDepth (float amplitude) { return 2.0f * std::max (amplitude, 0.0f); }

// A link's amount for a depth in cycles from an operator whose engine output carries a level.
float linkAmount (float depth, float carried) { return carried > 0.0f ? juce::jlimit (0.0f, 1.0f, depth / carried) : 0.0f; }

// The DX7 adds (y[n-1] + y[n-2]) 2^(fb-8) cycles, y carrying the operator's amplitude; a self
// link adds 0.25 (y1 + y2) times its amount, any other link its amount times the output. The
// engine's output of the operator carries a level where the DX7's carries amplitude.
float feedbackAmount (int feedback, float amplitude, float carried, bool self)
{
    const float perSample = std::exp2 ((float) (feedback - 8)) * amplitude;
    return linkAmount (self ? perSample / 0.25f : 2.0f * perSample, carried);
}

// Row by depth in the algorithm: modulators sit above what they modulate.
std::array<int, 7> depthsOf (const Algorithm& a)
{
    std::array<int, 7> depth {};

    // A depth can grow only after its target's depth is known, so the links are walked repeatedly.
    // Six passes are enough, as a chain of six operators has at most five links. In algorithm 1
    // operators 4, 5 and 6 end at depths 1, 2 and 3.
    for (int pass = 0; pass < 6; ++pass)
        for (const auto& [m, t] : a.mods)
            depth[(size_t) m] = std::max (depth[(size_t) m], depth[(size_t) t] + 1);

    return depth;
}

bool isCarrier (const Algorithm& a, int op)
{
    return std::find (a.carriers.begin(), a.carriers.end(), op) != a.carriers.end();
}

// The DX7's velocity response: half the key velocity picks a value whose distance from 239, times
// an operator's sensitivity, moves the operator's level in steps of 0.375 dB.
constexpr std::array<int, 64> velocityCurve { 0,   70,  86,  97,  106, 114, 121, 126, 132, 138, 142, 148, 152,
                                              156, 160, 163, 166, 170, 173, 174, 178, 181, 184, 186, 189, 190,
                                              194, 196, 198, 200, 202, 205, 206, 209, 211, 214, 216, 218, 220,
                                              222, 224, 225, 227, 229, 230, 232, 233, 235, 237, 238, 240, 241,
                                              242, 243, 244, 246, 246, 248, 249, 250, 251, 252, 253, 254 };

// Decibels a DX7 operator's level moves at a key velocity (0..127) for its sensitivity (0..7).
float velocityDb (int velocity, int sensitivity)
{
    const int distance = velocityCurve[(size_t) (juce::jlimit (0, 127, velocity) / 2)] - 239;
    const int eighths = juce::jlimit (0, 7, sensitivity) * distance + 7;
    const int steps = eighths >= 0 ? eighths / 8 : -((7 - eighths) / 8); // rounded down, as the DX7 shifts
    return 0.375f * (float) steps;
}

float gainOfDb (float db) { return std::pow (10.0f, db / 20.0f); }

// The velocity a converted voice is set for, and the softer one whose change from there it follows.
constexpr int setVelocity = 100, softVelocity = 64;

// The engine's velocity x is the key velocity / 127. A path takes 0.7 (0.4 + 0.6 x) of its operators.
float engineVelocity (int velocity) { return (float) velocity / 127.0f; }
float pathFeed (int velocity) { return 0.7f * (0.4f + 0.6f * engineVelocity (velocity)); }

// The engine scales an operator by (vel x + 1 - vel). An operator's vel makes the engine's change from
// velocity 64 to 127 (a carrier's with its path's) the DX7's, as far as the engine reaches; its level
// then takes what the engine's scale at velocity 100 lacks of the DX7's.
struct VelocityMatch
{
    float vel = 0.0f;     // the engine's sensitivity
    float dx7 = 1.0f;     // the DX7's gain at velocity 100
    float engine = 1.0f;  // the engine's scale at velocity 100
};

VelocityMatch velocityMatch (int sensitivity, bool carrier)
{
    const float dx7Span = gainOfDb (velocityDb (127, sensitivity) - velocityDb (softVelocity, sensitivity));
    const float pathSpan = carrier ? pathFeed (127) / pathFeed (softVelocity) : 1.0f;
    const float soft = engineVelocity (softVelocity);

    VelocityMatch m;
    m.vel = juce::jlimit (0.0f, 1.0f, (1.0f - pathSpan / dx7Span) / (1.0f - soft));
    m.dx7 = gainOfDb (velocityDb (setVelocity, sensitivity));
    m.engine = m.vel * engineVelocity (setVelocity) + 1.0f - m.vel;
    return m;
}

// What the engine does between a path's operators and the master stage's tanh at velocity 100: the
// path's feed, times its level; its centre pan puts cos (pi / 4) of that on each side, and the master
// drives the curve by 3 master.
const float feedToCurve = pathFeed (setVelocity) * 0.70710678f * 3.0f;

// The DC blocker before the curve at most doubles a bounded signal (it takes away a mean of it), and
// tanh (0.6) lies 0.96 dB below 0.6: a note bounded by 0.3 is shaped by less than 1 dB.
constexpr float curveReach = 0.3f;

// The level of path A, and the factor on every carrier's DX7 amplitude; the master stays at 0.8.
struct Staging
{
    float pathLevel = 0.8f, carrierGain = 1.0f;
};

constexpr float plainMaster = 0.8f;

// The DX7 sums its carriers at a fixed scale, so their amplitudes bound where a note can reach on the
// curve: the gain that takes that bound to the curve's reach goes into the path's level, then, where
// that is not enough, into the carriers, as far as the loudest carrier's level and trim allow.
Staging stagingFor (float carrierSum, float loudestCarrier)
{
    Staging s;
    if (carrierSum <= 0.0f)
        return s;

    const float gain = curveReach / (feedToCurve * plainMaster * carrierSum);
    s.pathLevel = std::min (gain, 1.0f);
    s.carrierGain = gain > 1.0f ? std::min (gain, maxTrim / loudestCarrier) : 1.0f;
    return s;
}

void level (const Algorithm& a, const std::array<int, 7>& slot, OrbalinProcessor& p)
{
    const juce::String masterId ("master");

    for (int pass = 1; pass <= 3; ++pass)
    {
        const auto r = p.audition ({ 48, 55, 60, 64 }, 1.5, 1.0);

        // A failed or almost silent render gives nothing to scale by, so the values reached so far
        // stay.
        if (! r.ok || r.rms < 1.0e-5f)
            return;

        const double e = pass == 1 ? 1.0 : 0.8;
        const double master = p.getParam (masterId);
        // Aims for an RMS of 0.14 but holds the predicted peak to 0.8. With master 0.8, RMS 0.1
        // and peak 0.5 the first pass gets min (1.12, 1.28) = 1.12. Later passes use the exponent
        // 0.8 to take smaller steps.
        const double g = std::min (master * std::pow (0.14 / (double) r.rms, e),
                                   0.8 * master / std::max ((double) r.peak, 1.0e-6));

        p.setParam (masterId, (float) juce::jlimit (0.05, 1.0, g));

        // Master stops at 1, so the carriers' trims take over the excess: a gain of 1.12 sets
        // master to 1 and multiplies each carrier trim by 1.12, up to 1.5.
        if (g > 1.0)
        {
            for (int k = 1; k <= 6; ++k)
            {
                if (! isCarrier (a, k))
                    continue;

                const auto trimId = Orb::ParamId::inst (slot[(size_t) k], "trim");
                p.setParam (trimId, (float) std::min ((double) p.getParam (trimId) * g, 1.5));
            }
        }
    }
}
} // namespace

Report convert (const Voice& voice, OrbalinProcessor& p, const Options& options)
{
    const Report report = assess (voice);

    p.resetAllParams();
    p.layout = Orb::Layout();
    p.layout.name = voice.name.isEmpty() ? juce::String ("DX7 voice") : voice.name;

    const Algorithm& a = algorithm (voice.algorithm);
    const auto depth = depthsOf (a);

    // The DX7 amplitude of each operator at its envelope's peak at velocity 100, how the engine's
    // velocity scale meets it there, and what the carriers sum to.
    std::array<float, 7> amp {};
    std::array<VelocityMatch, 7> velocity {};
    std::array<Envelope, 7> env {};
    float carrierSum = 0.0f, loudestCarrier = 0.0f, carrierRelease = 0.0f;

    for (int k = 1; k <= 6; ++k)
    {
        const Operator& op = voice.ops[(size_t) (k - 1)];
        const bool carrier = isCarrier (a, k);
        const int peakLevel = std::max (juce::jlimit (0, 99, op.levels[0]), juce::jlimit (0, 99, op.levels[1]));
        // Keyboard level scaling moves the scaled output level, as heard at middle C.
        const int outputLevel = juce::jlimit (0, 99, op.outputLevel);
        const int scaledOutput = outputLevel == 0 ? 0 : scaledLevel (outputLevel) + keyScalingChange (op, middleCKey (voice));
        velocity[(size_t) k] = velocityMatch (op.velSens, carrier);
        amp[(size_t) k] = scaledToAmp (scaledOutput) * levelToAmp (peakLevel) * velocity[(size_t) k].dx7;
        env[(size_t) k] = envelopeOf (op, rateScalingAt (op, middleCKey (voice)));

        if (carrier)
        {
            carrierRelease = std::max (carrierRelease, env[(size_t) k].release);
            carrierSum += amp[(size_t) k];
            loudestCarrier = std::max (loudestCarrier, amp[(size_t) k] / velocity[(size_t) k].engine);
        }
    }

    const auto stage = stagingFor (carrierSum, loudestCarrier);

    // The path only gates the operators, falling 10 dB while its slowest carrier falls 40; each
    // carrier's own release is drawn out by what the gate adds, so that after key-up the two together
    // fall at the DX7's speed.
    const float pathRelease = juce::jlimit (0.01f, longestRelease, 4.0f * carrierRelease);

    Orb::Builder b (p);
    std::array<float, 7> carried {}; // the level the engine's output of each operator carries
    std::array<int, 7> slot {};

    for (int k = 1; k <= 6; ++k)
    {
        const Operator& op = voice.ops[(size_t) (k - 1)];
        const bool carrier = isCarrier (a, k);

        const auto match = matchOperator (voice, op);
        const auto& e = env[(size_t) k];
        const float release = carrier && e.release < pathRelease ? e.release * pathRelease / (pathRelease - e.release)
                                                                 : e.release;

        // A carrier's level takes its share of the staging, its trim what is left above 1; a modulator
        // runs at level 1 and its trim takes what its links cannot hold of its depth. Both make up for
        // what the engine's velocity scale takes off at velocity 100.
        const auto& vel = velocity[(size_t) k];
        const float heard = amp[(size_t) k] * stage.carrierGain / vel.engine;
        const float level = carrier ? std::min (heard, 1.0f) : 1.0f;
        const float trim = carrier ? (heard > 1.0f ? std::min (heard, maxTrim) : 1.0f)
                                   : juce::jlimit (1.0f, maxTrim, modulationDepth (amp[(size_t) k]) / vel.engine);
        carried[(size_t) k] = level * trim * vel.engine;

        b.def (k - 1, 0, Orb::ratios[match.ratio], level, vel.vel,
               juce::jlimit (0.001f, 8.0f, e.attack),
               juce::jlimit (0.01f, 10.0f, e.decay),
               e.sustain,
               juce::jlimit (0.01f, longestRelease, release));

        b.sens (k - 1, 1.0f, (float) juce::jlimit (0, 3, op.ampModSens) / 3.0f);

        const int d = depth[(size_t) k];
        const int row = d <= 3 ? 6 - 2 * d : 0;
        const float detune = juce::jlimit (-50.0f, 50.0f, (float) (juce::jlimit (0, 14, op.detune) - 7) * 1.5f + match.cents);
        slot[(size_t) k] = b.inst (k - 1, k - 1, row, carrier ? 0 : -1, detune, trim, match.multiplier);
    }

    for (const auto& [m, t] : a.mods)
    {
        const int link = p.connect (slot[(size_t) m], slot[(size_t) t]);

        if (link >= 0)
            p.setParam (Orb::ParamId::link (link), linkAmount (modulationDepth (amp[(size_t) m]), carried[(size_t) m]));
    }

    const int feedback = juce::jlimit (0, 7, voice.feedback);

    if (feedback >= 1)
    {
        const auto [from, to] = a.feedback;
        const int link = p.connect (slot[(size_t) from], slot[(size_t) to]);

        if (link >= 0)
            p.setParam (Orb::ParamId::link (link), feedbackAmount (feedback, amp[(size_t) from], carried[(size_t) from], from == to));
    }

    const float speed = (float) juce::jlimit (0, 99, voice.lfoSpeed) / 99.0f;
    const float delay = (float) juce::jlimit (0, 99, voice.lfoDelay) / 99.0f;

    p.setParam (Orb::ParamId::mlfo ("wave"), (float) juce::jlimit (0, 5, voice.lfoWave));
    p.setParam (Orb::ParamId::mlfo ("rate"), juce::jlimit (0.05f, 50.0f, 47.0f * std::pow (speed, 2.2f) + 0.06f));
    p.setParam (Orb::ParamId::mlfo ("delay"), juce::jlimit (0.0f, 5.0f, 5.0f * delay * delay));
    p.setParam (Orb::ParamId::mlfo ("ks"), voice.lfoSync ? 1.0f : 0.0f);
    p.setParam (Orb::ParamId::mlfo ("pmd"), juce::jlimit (0.0f, 12.0f, pitchModSemis (voice.lfoPmd, voice.pitchModSens)));
    p.setParam (Orb::ParamId::mlfo ("amd"), (float) juce::jlimit (0, 99, voice.lfoAmd) / 99.0f);
    p.setParam (Orb::ParamId::mlfo ("wpmd"), 0.5f * pitchModSemis (99, voice.pitchModSens));

    // The operator envelopes shape the sound; the path only gates it.
    b.filt (0, Orb::Off, 6000.0f, 0.0f, 0.0f, 0.0f, 0.005f, 0.5f, 0.5f, 0.5f);
    b.amp (0, 0.001f, 10.0f, 1.0f, pathRelease);
    p.setParam (Orb::ParamId::path (0, "level"), stage.pathLevel);

    if (options.effects)
    {
        b.fx (0, 0, Orb::Chorus, 0.2f, 0.25f, 0.4f, 0.9f, -1);
        b.fx (0, 1, Orb::Reverb, 0.15f, 0.6f, 0.5f, 0.8f, -1);
    }

    p.setParam (Orb::ParamId::ring ("on"), 0.0f);
    p.setParam (Orb::ParamId::morph ("pon"), 0.0f);
    p.setParam (Orb::ParamId::morph ("x"), 0.0f);
    p.setParam (Orb::ParamId::morph ("y"), 0.0f);

    p.layout.points = { Orb::PathPoint { 0.0f, 0.0f, 0.0f }, Orb::PathPoint { 0.0f, 0.5f, 0.5f } };
    p.layout.respacePoints (true);
    p.setParam ("master", plainMaster);
    p.layoutChanged();

    if (options.level)
        level (a, slot, p);

    return report;
}
} // namespace DX
