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

// Pitch modulation sensitivity 0..7 as semitones of depth.
constexpr std::array<float, 8> pmsSemis { 0.0f, 0.08f, 0.16f, 0.27f, 0.45f, 0.75f, 1.5f, 3.0f };

// The DX7 level curve: 99 is 1, every 8 levels halve it, 0 is silence.
float levelToAmp (int level)
{
    level = juce::jlimit (0, 99, level);

    if (level == 0)
        return 0.0f;

    const int scaled = level >= 20 ? level + 28 : lowLevels[(size_t) level];
    return std::exp2 ((float) (scaled - 127) / 8.0f);
}

// Seconds a rate takes over the full range of 99 levels.
float fullRangeTime (int rate)
{
    return 38.0f * std::exp2 (-41.0f * (float) juce::jlimit (0, 99, rate) / 256.0f);
}

// Seconds of a segment from level a to level b at a rate.
float segment (int a, int b, int rate)
{
    return (float) std::abs (a - b) / 99.0f * fullRangeTime (rate);
}

constexpr float shorten = 0.35f;

struct Envelope
{
    float attack = 0.0f, decay = 0.0f, sustain = 1.0f, release = 0.0f;
};

Envelope envelopeOf (const Operator& op)
{
    const int l1 = juce::jlimit (0, 99, op.levels[0]);
    const int l2 = juce::jlimit (0, 99, op.levels[1]);
    const int l3 = juce::jlimit (0, 99, op.levels[2]);
    const int l4 = juce::jlimit (0, 99, op.levels[3]);

    Envelope e;
    e.attack = segment (l1, l4, op.rates[0]) * shorten;

    if (l2 > l1)
        e.attack += segment (l2, l1, op.rates[1]) * shorten;

    if (l2 < l1)
        e.decay = segment (l1, l2, op.rates[1]);

    e.decay += segment (l3, l2, op.rates[2]) * (l3 > l2 ? shorten : 1.0f);
    e.release = segment (l3, l4, op.rates[3]);
    e.sustain = std::min (levelToAmp (l3) / std::max (levelToAmp (std::max (l1, l2)), 1.0e-6f), 1.0f);
    return e;
}

// Row by depth in the algorithm: modulators sit above what they modulate.
std::array<int, 7> depthsOf (const Algorithm& a)
{
    std::array<int, 7> depth {};

    for (int pass = 0; pass < 6; ++pass)
        for (const auto& [m, t] : a.mods)
            depth[(size_t) m] = std::max (depth[(size_t) m], depth[(size_t) t] + 1);

    return depth;
}

bool isCarrier (const Algorithm& a, int op)
{
    return std::find (a.carriers.begin(), a.carriers.end(), op) != a.carriers.end();
}

void level (const Algorithm& a, const std::array<int, 7>& slot, OrbalinProcessor& p)
{
    const juce::String masterId ("master");

    for (int pass = 1; pass <= 3; ++pass)
    {
        const auto r = p.audition ({ 48, 55, 60, 64 }, 1.5, 1.0);

        if (! r.ok || r.rms < 1.0e-5f)
            return;

        const double e = pass == 1 ? 1.0 : 0.8;
        const double master = p.getParam (masterId);
        const double g = std::min (master * std::pow (0.14 / (double) r.rms, e),
                                   0.8 * master / std::max ((double) r.peak, 1.0e-6));

        p.setParam (masterId, (float) juce::jlimit (0.05, 1.0, g));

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

    Orb::Builder b (p);
    std::array<float, 7> amp {};
    std::array<int, 7> slot {};
    float maxRelease = 0.2f;

    for (int k = 1; k <= 6; ++k)
    {
        const Operator& op = voice.ops[(size_t) (k - 1)];
        const bool carrier = isCarrier (a, k);

        const auto match = matchOperator (voice, op);
        const auto env = envelopeOf (op);
        maxRelease = std::max (maxRelease, env.release);

        const int peakLevel = std::max (juce::jlimit (0, 99, op.levels[0]), juce::jlimit (0, 99, op.levels[1]));
        const int outLevel = juce::jlimit (0, 99, juce::roundToInt ((float) op.outputLevel + keyScalingChange (op)));
        amp[(size_t) k] = levelToAmp (outLevel) * levelToAmp (peakLevel);

        b.def (k - 1, 0, Orb::ratios[match.ratio],
               carrier ? juce::jlimit (0.0f, 1.0f, amp[(size_t) k]) : 1.0f,
               (float) juce::jlimit (0, 7, op.velSens) / 7.0f,
               juce::jlimit (0.001f, 8.0f, env.attack),
               juce::jlimit (0.01f, 10.0f, env.decay),
               env.sustain,
               juce::jlimit (0.01f, 10.0f, env.release));

        b.sens (k - 1, 1.0f, (float) juce::jlimit (0, 3, op.ampModSens) / 3.0f);

        const int d = depth[(size_t) k];
        const int row = d <= 3 ? 6 - 2 * d : 0;
        const float detune = juce::jlimit (-50.0f, 50.0f, (float) (juce::jlimit (0, 14, op.detune) - 7) * 1.5f + match.cents);
        slot[(size_t) k] = b.inst (k - 1, k - 1, row, carrier ? 0 : -1, detune, 1.0f, match.multiplier);
    }

    for (const auto& [m, t] : a.mods)
    {
        const int link = p.connect (slot[(size_t) m], slot[(size_t) t]);

        if (link >= 0)
            p.setParam (Orb::ParamId::link (link), juce::jlimit (0.0f, 1.0f, 1.5f * amp[(size_t) m]));
    }

    const int feedback = juce::jlimit (0, 7, voice.feedback);

    if (feedback >= 1)
    {
        const int link = p.connect (slot[(size_t) a.feedback.first], slot[(size_t) a.feedback.second]);

        if (link >= 0)
            p.setParam (Orb::ParamId::link (link), std::exp2 ((float) (feedback - 7)));
    }

    const float pms = pmsSemis[(size_t) juce::jlimit (0, 7, voice.pitchModSens)];
    const float speed = (float) juce::jlimit (0, 99, voice.lfoSpeed) / 99.0f;
    const float delay = (float) juce::jlimit (0, 99, voice.lfoDelay) / 99.0f;

    p.setParam (Orb::ParamId::mlfo ("wave"), (float) juce::jlimit (0, 5, voice.lfoWave));
    p.setParam (Orb::ParamId::mlfo ("rate"), juce::jlimit (0.05f, 50.0f, 47.0f * std::pow (speed, 2.2f) + 0.06f));
    p.setParam (Orb::ParamId::mlfo ("delay"), juce::jlimit (0.0f, 5.0f, 5.0f * delay * delay));
    p.setParam (Orb::ParamId::mlfo ("ks"), voice.lfoSync ? 1.0f : 0.0f);
    p.setParam (Orb::ParamId::mlfo ("pmd"), juce::jlimit (0.0f, 12.0f, (float) juce::jlimit (0, 99, voice.lfoPmd) / 99.0f * pms));
    p.setParam (Orb::ParamId::mlfo ("amd"), (float) juce::jlimit (0, 99, voice.lfoAmd) / 99.0f);
    p.setParam (Orb::ParamId::mlfo ("wpmd"), 0.5f * pms);

    // The operator envelopes shape the sound; the path only gates it with the longest release.
    b.filt (0, Orb::Off, 6000.0f, 0.0f, 0.0f, 0.0f, 0.005f, 0.5f, 0.5f, 0.5f);
    b.amp (0, 0.001f, 10.0f, 1.0f, juce::jlimit (0.05f, 10.0f, maxRelease + 0.05f));
    p.setParam (Orb::ParamId::path (0, "level"), 0.8f);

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
    p.setParam ("master", 0.8f);
    p.layoutChanged();

    if (options.level)
        level (a, slot, p);

    return report;
}
} // namespace DX
