#include "EngineTestKit.h"

#include <gtest/gtest.h>

using namespace EngineTest;

namespace
{
/** A sine at exactly hz (note 69 with a detune) alone on path A, shaped by the path settings. */
struct Tone
{
    Patch patch;
    double hz;

    explicit Tone (double frequency) : hz (frequency)
    {
        // Pick the ratio whose note-69 frequency is nearest, then detune the rest in cents.
        int best = 0;
        for (int i = 0; i < Orb::numRatios; ++i)
            if (std::fabs (std::log2 (440.0 * Orb::ratios[i] / hz)) < std::fabs (std::log2 (440.0 * Orb::ratios[best] / hz)))
                best = i;
        double cents = 1200.0 * std::log2 (hz / (440.0 * Orb::ratios[best]));
        float mul = 1.0f;
        for (float m : { 0.5f, 2.0f, 4.0f })
            if (std::fabs (cents) > 50.0 && std::fabs (1200.0 * std::log2 (hz / (440.0 * Orb::ratios[best] * m))) < std::fabs (cents))
            {
                mul = m;
                cents = 1200.0 * std::log2 (hz / (440.0 * Orb::ratios[best] * m));
            }
        patch.def (0).ratio = Orb::ratios[best];
        patch.settings.inst[0].rmul = mul;
        patch.settings.inst[0].detune = (float) cents; // the engine takes fractional cents
        patch.settings.master = 0.005f; // keep the master stage linear
        patch.op (0, 0);
        patch.compile();
    }

    Orb::PathSettings& path() { return patch.path (0); }

    /** Amplitude of the tone at the output, once settled. */
    double level (Rig* out = nullptr)
    {
        Rig rig;
        rig.play (patch, 69);
        rig.render (patch, 24000);
        const auto x = rig.mono (0, 24000);
        if (out != nullptr)
            *out = std::move (rig);
        return toneLevel (x, 12000, 12000, hz, 48000.0);
    }
};

/** Gain of the path filter at hz with cutoff cut: the tone's level against the same tone unfiltered. */
double gain (int type, double hz, float cut, float res = 0.0f)
{
    Tone dry (hz);
    const double reference = dry.level();
    Tone wet (hz);
    wet.path().ft = type;
    wet.path().cut = cut;
    wet.path().res = res;
    return wet.level() / reference;
}

double dB (double g) { return 20.0 * std::log10 (g); }
} // namespace

TEST (EnginePaths, each_filter_type_shapes_the_tone_around_its_cutoff)
{
    // The state-variable filter with resonance 0 (k = 2) is 6 dB down at its cutoff.
    EXPECT_NEAR (dB (gain (Orb::LowPass, 1000.0, 1000.0f)), -6.0, 0.5);
    EXPECT_NEAR (dB (gain (Orb::LowPass, 250.0, 4000.0f)), 0.0, 0.5);
    EXPECT_LT (dB (gain (Orb::LowPass, 4000.0, 500.0f)), -30.0);

    EXPECT_NEAR (dB (gain (Orb::HighPass, 1000.0, 1000.0f)), -6.0, 0.5);
    EXPECT_NEAR (dB (gain (Orb::HighPass, 4000.0, 250.0f)), 0.0, 0.5);
    EXPECT_LT (dB (gain (Orb::HighPass, 200.0, 2000.0f)), -30.0);

    EXPECT_NEAR (dB (gain (Orb::BandPass, 1000.0, 1000.0f, 0.8f)), 0.0, 0.5);
    EXPECT_LT (dB (gain (Orb::BandPass, 4000.0, 500.0f, 0.8f)), -20.0);

    EXPECT_LT (dB (gain (Orb::Notch, 1000.0, 1000.0f)), -30.0);
    EXPECT_NEAR (dB (gain (Orb::Notch, 8000.0, 1000.0f)), 0.0, 0.5);

    // The comb reinforces the tone whose period is its delay and cancels the one half a period off.
    EXPECT_NEAR (gain (Orb::Comb, 480.0, 480.0f, 0.5f), 0.5 / (1.0 - 0.5), 0.03);
    EXPECT_NEAR (gain (Orb::Comb, 720.0, 480.0f, 0.5f), 0.5 / (1.0 + 0.5), 0.03);

    // At a cutoff of 40 Hz or below the vowel is a pure A: formants at 730, 1090 and 2440 Hz.
    EXPECT_GT (gain (Orb::Vowel, 730.0, 40.0f), 4.0 * gain (Orb::Vowel, 5000.0, 40.0f));
}

TEST (EnginePaths, resonance_and_the_comb_feedback_are_bounded)
{
    Tone tone (1000.0);
    tone.path().ft = Orb::LowPass;
    tone.path().cut = 1000.0f;
    tone.path().res = 0.97f;
    tone.path().lfo[0].dest = 1; // resonance
    tone.path().lfo[0].shape = 3;
    tone.path().lfo[0].rate = 0.05f;
    tone.path().lfo[0].amt = 1.0f;
    Rig rig;
    tone.level (&rig);
    EXPECT_NEAR (rig->voice (0).paths[0].filter.k, 2.0f - 2.0f * 0.98f, 1.0e-6f);

    Tone comb (480.0);
    comb.path().ft = Orb::Comb;
    comb.path().cut = 480.0f;
    comb.path().res = 0.97f;
    EXPECT_NEAR (comb.level() / Tone (480.0).level(), 0.5 / (1.0 - 0.97), 0.5);
}

TEST (EnginePaths, the_cutoff_is_clamped_and_the_comb_follows_it)
{
    Tone tone (440.0);
    auto& p = tone.path();
    p.ft = Orb::Comb;
    p.cut = 14000.0f;
    p.fenv = 48.0f;
    p.fs = 1.0f;
    p.fa = 0.001f;
    Rig rig;
    tone.level (&rig);
    EXPECT_NEAR (rig->voice (0).paths[0].combDelay, 48000.0f / 21600.0f, 1.0e-4f);

    p.cut = 40.0f;
    p.fenv = -48.0f;
    tone.level (&rig);
    EXPECT_FLOAT_EQ (rig->voice (0).paths[0].combDelay, 2400.0f);
}

TEST (EnginePaths, drive_saturates_above_1_01_only)
{
    Tone plain (440.0), edge (440.0), driven (440.0);
    edge.path().drive = 1.01f;
    driven.path().drive = 4.0f;
    Rig a, b, c;
    plain.level (&a);
    edge.level (&b);
    driven.level (&c);
    EXPECT_EQ (a.left, b.left);

    // The path input peaks at 0.7 (velocity 1); drive 4 gives tanh(2.8) / 2.
    const double ratio = peak (c.left, 12000, 12000) / peak (a.left, 12000, 12000);
    EXPECT_NEAR (ratio, std::tanh (2.8) / 2.0 / 0.7, 0.01);
}

TEST (EnginePaths, pan_is_constant_power)
{
    struct Case
    {
        float pan, lfo;
        double left, right;
    };
    for (const auto& c : { Case { -1.0f, 0.0f, 1.0, 0.0 }, Case { 0.0f, 0.0f, 0.70710678, 0.70710678 },
                           Case { 0.5f, 0.0f, std::cos (0.375 * 3.14159265), std::sin (0.375 * 3.14159265) },
                           Case { 1.0f, 0.5f, 0.0, 1.0 } })
    {
        Tone tone (440.0);
        tone.path().pan = c.pan;
        tone.path().lfo[0].dest = 3;
        tone.path().lfo[0].shape = 3; // square: +1 for the first half cycle
        tone.path().lfo[0].rate = 0.05f;
        tone.path().lfo[0].amt = c.lfo;
        Rig rig;
        tone.level (&rig);
        const auto& p = rig->voice (0).paths[0];
        EXPECT_NEAR (p.leftGain, c.left, 1.0e-6) << c.pan;
        EXPECT_NEAR (p.rightGain, c.right, 1.0e-6) << c.pan;
        const double l = rms (rig.left, 12000, 12000), r = rms (rig.right, 12000, 12000);
        EXPECT_NEAR (l / (l + r), c.left / (c.left + c.right), 0.002) << c.pan;
    }
}

TEST (EnginePaths, level_lfos_multiply_and_can_silence_the_path)
{
    Tone tone (440.0);
    for (auto& l : tone.path().lfo)
    {
        l.dest = 2;
        l.shape = 3; // +1 in the first half cycle
        l.rate = 0.05f;
        l.amt = -1.0f; // factor max(1 - 1, 0) = 0
    }
    EXPECT_LT (tone.level(), 1.0e-6);

    tone.path().lfo[0].amt = -0.5f;
    tone.path().lfo[1].amt = -0.5f;
    EXPECT_NEAR (tone.level() / Tone (440.0).level(), 0.25, 0.01);
}

TEST (EnginePaths, the_amp_envelope_shapes_attack_decay_and_release)
{
    Tone tone (440.0);
    tone.path().aa = 0.1f;
    tone.path().ad = 0.3f;
    tone.path().as = 0.4f;
    tone.path().ar = 0.2f;
    Rig rig;
    rig.play (tone.patch, 69);
    const auto& env = rig->voice (0).paths[0].ampEnv;
    rig.render (tone.patch, rig.samples (0.05));
    EXPECT_NEAR (env.level, 0.5f, 0.01f);
    // The decay time takes the level to within 1% of the way from 1 down to the sustain level.
    rig.render (tone.patch, rig.samples (0.05 + 0.3));
    EXPECT_EQ (env.stage, Orb::Envelope::Decay);
    EXPECT_NEAR (env.level, 0.4 + 0.6 * std::exp (-4.6), 0.001);
    rig.render (tone.patch, rig.samples (0.5));
    EXPECT_NEAR (env.level, 0.4, 0.001);
    rig->noteOff (69);
    rig.render (tone.patch, rig.samples (0.2));
    // 0.2 s of release takes the level down by 4.6 nepers.
    EXPECT_NEAR (env.level, 0.4 * std::exp (-4.6), 0.001);
}

TEST (EnginePaths, the_filter_envelope_and_key_tracking_move_the_cutoff)
{
    // Each moves a 250 Hz cutoff two octaves up: the filter has the coefficients of a 1 kHz cutoff.
    const float k = 2.0f;
    const float g = std::tan (3.14159265f * 1000.0f / 48000.0f);
    const float a1 = 1.0f / (1.0f + g * (g + k));

    Tone swept (1000.0);
    swept.path().ft = Orb::LowPass;
    swept.path().cut = 250.0f;
    swept.path().res = 0.0f;
    swept.path().fenv = 24.0f;
    swept.path().fs = 1.0f;
    Rig a;
    swept.level (&a);
    EXPECT_NEAR (a->voice (0).paths[0].filter.a1, a1, 1.0e-5f);

    Patch tracked;
    tracked.path (0).ft = Orb::LowPass;
    tracked.path (0).cut = 250.0f;
    tracked.path (0).kt = 1.0f;
    tracked.path (0).res = 0.0f;
    tracked.op (0, 0);
    tracked.compile();
    Rig b;
    b.play (tracked, 84);
    b.render (tracked, 64);
    EXPECT_NEAR (b->voice (0).paths[0].filter.a1, a1, 1.0e-5f);

    // And the open filter lets the tone through that the closed one holds back.
    Tone shut (1000.0);
    shut.path().ft = Orb::LowPass;
    shut.path().cut = 250.0f;
    EXPECT_GT (swept.level(), 8.0 * shut.level());
}
