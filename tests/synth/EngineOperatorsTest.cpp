/*
 * Checks a voice's operators against values worked out in the tests: pitch, modal partials, phase
 * modulation, envelope decay, wave tables and the matrix LFO. Each test builds a Patch, plays it
 * on a Rig and renders. It then either measures the rendered audio with fundamental and toneLevel,
 * or reads the state of voice 0 directly. MatrixCheck goes further and runs its own sine model
 * beside the engine, comparing the two after every sample. State is read straight after a render,
 * so the number of samples rendered beforehand is part of each expectation.
 */
#include "EngineTestKit.h"
#include "synth/WaveBank.h"

#include <gtest/gtest.h>

using namespace EngineTest;

namespace
{
constexpr double twoPi = 6.283185307179586;

/** One operator of the given type alone on path A, with a long flat envelope. */
Patch single (int type)
{
    Patch p;
    p.def (0).type = type;
    p.op (0, 0);
    // The routing is compiled once here. Tests go on to change def and settings values on the
    // returned patch and play it without compiling again.
    p.compile();
    return p;
}

// Skips the first 4096 samples, so the onset does not colour the result, then analyses 2^15 =
// 32768 samples. The render length is exactly the sum of the two, so it and the 15 have to change
// together.
double soundingPitch (Patch& patch, int note, double lo = 20.0)
{
    Rig rig;
    rig.play (patch, note);
    rig.render (patch, 4096 + 32768);
    return fundamental (rig.mono (0, rig.left.size()), 4096, 15, rig.rate, lo);
}
} // namespace

TEST (EngineOperators, every_type_sounds_at_its_frequency)
{
    struct Case
    {
        int type;
        float ratio, multiplier, detune;
        int note;
        double expected;
    };
    // The expected pitch is note frequency * ratio * multiplier, shifted by the detune in cents.
    // In the second row note 57 is 220 Hz, and 220 * 2 * 3 = 1320 Hz.
    const Case cases[] = {
        { Orb::Wave, 1.0f, 1.0f, 0.0f, 69, 440.0 },
        { Orb::Wave, 2.0f, 3.0f, 0.0f, 57, 1320.0 },
        { Orb::Wave, 0.5f, 1.0f, 50.0f, 69, 220.0 * std::pow (2.0, 50.0 / 1200.0) },
        { Orb::WaveFilter, 1.0f, 2.0f, -25.0f, 60, 2.0 * noteHz (60) * std::pow (2.0, -25.0 / 1200.0) },
        { Orb::Pluck, 1.0f, 1.0f, 0.0f, 57, 220.0 },
        { Orb::Pluck, 3.0f, 1.0f, 0.0f, 45, 330.0 },
        { Orb::Modal, 1.0f, 1.0f, 0.0f, 64, noteHz (64) },
    };
    for (const auto& c : cases)
    {
        auto patch = single (c.type);
        patch.def (0).ratio = c.ratio;
        patch.def (0).c1 = c.type == Orb::WaveFilter ? 1.0f : 0.8f;
        patch.def (0).c2 = 0.9f;
        patch.settings.inst[0].rmul = c.multiplier;
        patch.settings.inst[0].detune = c.detune;
        patch.def (0).mat = 9; // Harmonic: the lowest mode is the strongest
        const double f = soundingPitch (patch, c.note);
        EXPECT_NEAR (cents (f, c.expected), 0.0, 3.0) << "type " << c.type << " expected " << c.expected << " got " << f;
    }
}

TEST (EngineOperators, plucked_strings_stay_in_tune_over_their_range)
{
    auto patch = single (Orb::Pluck);
    patch.def (0).c1 = 0.7f;
    patch.def (0).c2 = 0.9f;
    for (int note : { 31, 40, 52, 64, 76, 88, 100 })
    {
        const double f = soundingPitch (patch, note);
        EXPECT_NEAR (cents (f, noteHz (note)), 0.0, 5.0) << "note " << note << ": " << f;
    }
    // Above a sixth of the rate the string is held there (and dies within milliseconds: the loop
    // filter's loss there cannot be made up); below 30 Hz it sounds octaves up.
    Rig top;
    // Note 124 would be about 10.5 kHz, so the string is held at 48000 / 6 = 8000 Hz. Only 4096
    // samples are rendered and all are analysed from the first one, because the sound is gone so
    // soon. Note 17 is about 21.8 Hz, and one octave up brings it to 43.7 Hz, above the 30 Hz
    // limit.
    top.play (patch, 124);
    top.render (patch, 4096);
    EXPECT_NEAR (cents (fundamental (top.mono (0, 4096), 0, 12, top.rate, 1000.0), 8000.0), 0.0, 10.0);
    EXPECT_NEAR (cents (soundingPitch (patch, 17, 30.0), 2.0 * noteHz (17)), 0.0, 5.0);
}

TEST (EngineOperators, modal_partials_sit_at_the_material_ratios)
{
    auto patch = single (Orb::Modal);
    auto& d = patch.def (0);
    d.mat = 0; // Bar: 1, 2.756, 5.404, 8.933, ...
    d.c1 = 1.0f;
    d.c2 = 0.0f;
    d.c3 = 0.5f; // spread 1: the ratios as tabled
    Rig rig;
    const int note = 57;
    const double f = noteHz (note);
    rig.play (patch, note);
    rig.render (patch, 24000);
    const auto x = rig.mono (0, 24000);

    const auto& bar = Orb::materials[0];
    for (size_t j = 0; j < 3; ++j)
    {
        const double mode = f * bar.ratios[j];
        const double on = toneLevel (x, 0, 24000, mode, rig.rate);
        // The reference probe sits 12% above each mode, at ratios of about 1.12, 3.09 and 6.05.
        // These fall between Bar's modes, so no other partial can raise the level there.
        const double off = toneLevel (x, 0, 24000, mode * 1.12, rig.rate);
        EXPECT_GT (on, 20.0 * off) << "mode " << j;
    }

    // A mode above 0.45 of the rate is silent: at note 100, Bar's fourth mode lies at 23.6 kHz.
    Rig high;
    high.play (patch, 100);
    high.render (patch, 24000);
    const auto y = high.mono (0, 24000);
    const double f100 = noteHz (100);
    // The third mode, at about 2637 * 5.404 = 14.3 kHz, lies below the limit of 21.6 kHz and
    // serves as the reference. It must clear a floor of its own, so that the fourth mode is
    // compared with something that really sounds.
    const double inRange = toneLevel (y, 0, 24000, f100 * bar.ratios[2], high.rate);
    EXPECT_GT (inRange, 1.0e-4);
    EXPECT_LT (toneLevel (y, 0, 24000, f100 * bar.ratios[3], high.rate), 0.01 * inRange);
}

TEST (EngineOperators, a_material_beyond_the_table_uses_the_last_one)
{
    auto last = single (Orb::Modal);
    last.def (0).mat = Orb::numMaterials - 1;
    auto beyond = single (Orb::Modal);
    beyond.def (0).mat = 40;
    Rig a, b;
    a.play (last, 60);
    b.play (beyond, 60);
    a.render (last, 2000);
    b.render (beyond, 2000);
    // Equality is exact because both indices have to end up at the same material, which leaves no
    // room for rounding differences.
    EXPECT_EQ (a.left, b.left);
}

namespace
{
/** Renders sample by sample and compares the operators' outputs with a direct simulation of
    sine operators: out = envelope * sin(2 pi (phase + pm + fb)). */
struct MatrixCheck
{
    Patch patch;
    Rig rig;
    // Phases and increments are in cycles, not radians, and stay in double so the model adds
    // little rounding of its own. out holds each slot's latest output, while y1 and y2 hold its
    // last two for self-feedback.
    std::vector<double> phase, inc;
    std::vector<Orb::Envelope> env;
    std::vector<float> out, y1, y2;

    explicit MatrixCheck (int ops)
    {
        // Each operator gets a different ratio. Only the last is routed to path A; the others get
        // -1 and act through links alone. Links are added after construction, which is why
        // compiling is left to run().
        for (int i = 0; i < ops; ++i)
        {
            patch.def (i).ratio = Orb::ratios[(size_t) (3 + i)];
            patch.op (i, i == ops - 1 ? 0 : -1);
        }
    }

    /** pm of slot s: sum over links into it, with the given previous or current outputs. */
    float modulation (int s, const std::vector<float>& current)
    {
        float pm = 0.0f;
        for (int k = 0; k < Orb::Layout::numLinks; ++k)
        {
            const auto& l = patch.layout.link[(size_t) k];
            // A link from a slot to itself is left out here, because run() handles it separately
            // as feedback from the last two outputs. Counting it in both places would apply it
            // twice.
            if (l.used && l.to == s && l.from != s)
                pm += patch.settings.link[(size_t) k] * current[(size_t) l.from];
        }
        return pm;
    }

    void run (int samples, float tolerance = 2.0e-4f, int note = 57)
    {
        patch.compile();
        const auto& routing = *patch.routing;
        const int n = (int) patch.layout.usedInsts();
        phase.assign ((size_t) n, 0.0);
        env.assign ((size_t) n, Orb::Envelope());
        out.assign ((size_t) n, 0.0f);
        y1 = y2 = out;
        inc.clear();
        for (int s = 0; s < n; ++s)
        {
            // The increment is in cycles per sample: 220 / 48000, about 0.0046, for note 57 at
            // ratio 1. Multiplier and detune are not modelled, so a test using this check has to
            // leave them neutral.
            inc.push_back (noteHz (note) * patch.def (s).ratio / rig.rate);
            env[(size_t) s].start();
        }
        // Every slot's envelope is stepped with the coefficients of definition 0, so the
        // comparison holds only while all operators share the same envelope times and sustain.
        const auto& d = patch.def (0);
        const auto coefs = Orb::EnvCoefs::make (d.a, d.d, d.s, d.r, rig.rate);

        rig.play (patch, note);
        for (int i = 0; i < samples; ++i)
        {
            // One sample per call, since the voice exposes only its latest outputs and each one is
            // compared.
            rig.render (patch, 1, 1);
            for (int k = 0; k < routing.numOrder; ++k)
            {
                const int s = routing.order[(size_t) k];
                const float level = env[(size_t) s].step (coefs);
                // out is overwritten in place as the loop follows the engine's order. A slot
                // already processed is therefore heard with its current sample, and one still to
                // come with its previous sample. Changing the loop order or buffering out would
                // break the match in cycles.
                const float pm = modulation (s, out);
                const int self = routing.slots[(size_t) s].selfLink;
                // A negative selfLink means no feedback. With an amount of 0.3 and both past
                // outputs at 1, the shift is 2 * 0.3 * 0.25 = 0.15 cycles.
                const float fb = self >= 0 ? (y1[(size_t) s] + y2[(size_t) s]) * patch.settings.link[(size_t) self] * 0.25f : 0.0f;
                const float v = level * (float) std::sin (twoPi * (phase[(size_t) s] + pm + fb));
                // The phase advances after the sine is taken, so the first sample of a note is
                // computed at phase 0.
                phase[(size_t) s] += inc[(size_t) s];
                out[(size_t) s] = v;
                y2[(size_t) s] = y1[(size_t) s];
                y1[(size_t) s] = v;
                ASSERT_NEAR (rig->voice (0).out[s], v, tolerance) << "slot " << s << " sample " << i;
            }
        }
    }
};
} // namespace

TEST (EngineOperators, a_modulator_bends_its_carriers_phase_both_ways)
{
    MatrixCheck check (2);
    check.patch.link (0, 1, 1.0f); // up to a whole cycle of phase either way
    check.run (3000);
}

TEST (EngineOperators, in_a_cycle_the_later_operator_hears_the_earlier_ones_current_sample)
{
    MatrixCheck check (3);
    // Amounts small enough that the loops contract (2 pi a b < 1), so rounding does not grow.
    check.patch.link (0, 1, 0.12f);
    check.patch.link (1, 0, 0.1f); // 0 comes first and hears 1's previous sample
    check.patch.link (2, 1, 0.08f);
    check.patch.link (1, 2, 0.1f);
    check.run (2000);
}

TEST (EngineOperators, self_feedback_feeds_a_quarter_of_the_last_two_outputs)
{
    // Slot 1 is modulated by slot 0 and also feeds back on itself, so this covers both phase terms
    // being added in one operator.
    MatrixCheck check (2);
    check.patch.link (0, 0, 0.3f);
    check.patch.link (0, 1, 0.5f);
    check.patch.link (1, 1, 0.2f);
    check.run (2000);
}

TEST (EngineOperators, the_envelope_decays_to_within_one_percent_of_sustain_in_the_decay_time)
{
    struct Case
    {
        float decay, sustain;
    };
    for (const auto& c : { Case { 0.2f, 0.3f }, Case { 0.5f, 0.0f }, Case { 0.05f, 0.8f } })
    {
        SCOPED_TRACE (testing::Message() << "decay " << c.decay << " sustain " << c.sustain);
        auto patch = single (Orb::Wave);
        patch.def (0).a = 0.01f;
        patch.def (0).d = c.decay;
        patch.def (0).s = c.sustain;
        Rig rig;
        rig.play (patch, 69);
        // The attack is rendered first so that the decay starts from level 1. The remaining
        // distance then shrinks by exp(-2.3), about 0.1, in each half of the decay time. For
        // sustain 0.3 the level is about 0.370 half way and 0.307 at the end.
        rig.render (patch, rig.samples (0.01));
        rig.render (patch, rig.samples (c.decay / 2.0));
        EXPECT_NEAR (rig->voice (0).env[0].level, c.sustain + (1.0 - c.sustain) * std::exp (-2.3), 0.001);
        rig.render (patch, rig.samples (c.decay / 2.0));
        EXPECT_NEAR (rig->voice (0).env[0].level, c.sustain + (1.0 - c.sustain) * std::exp (-4.6), 0.001);
    }
}

TEST (EngineOperators, an_unused_slot_neither_sounds_nor_moves)
{
    Patch patch;
    patch.op (0, 0);
    const int gone = patch.op (0, 0);
    patch.layout.removeInst (gone);
    patch.compile();
    Rig rig;
    rig.play (patch, 60);
    rig.render (patch, 1000);
    // A removed slot has a null wave table, so code that walks the slots must not read the table
    // of one that is not in use.
    EXPECT_EQ (rig->voice (0).table[gone], nullptr);
    EXPECT_EQ (rig->voice (0).phase[gone], 0.0);
    EXPECT_EQ (rig->voice (0).out[gone], 0.0f);
}

TEST (EngineOperators, the_matrix_lfo_swings_pitch_within_its_clamped_depth)
{
    struct Case
    {
        float pmd, wpmd, wheel, swing;
    };
    // The swing in semitones is pmd + wpmd * wheel, so the first case gives 12 + 12 * 1 = 24, or
    // 220 Hz * 4 = 880 Hz. At 2 Hz the square stays positive for 0.25 s, far longer than the 64
    // samples rendered.
    for (const auto& c : { Case { 12.0f, 12.0f, 1.0f, 24.0f }, Case { 3.0f, 0.0f, 0.0f, 3.0f }, Case { 0.0f, 0.0f, 1.0f, 0.0f } })
    {
        auto patch = single (Orb::Wave);
        patch.settings.mlfo.wave = 3; // square: the pitch sits at +P then -P
        patch.settings.mlfo.rate = 2.0f;
        patch.settings.mlfo.pmd = c.pmd;
        patch.settings.mlfo.wpmd = c.wpmd;
        Rig rig;
        rig->wheel = c.wheel;
        rig.play (patch, 57);
        rig.render (patch, 64);
        EXPECT_NEAR (rig->voice (0).mlfoPitch, c.swing, 1.0e-4);
        EXPECT_NEAR (rig->voice (0).inc[0] * rig.rate, 220.0 * std::pow (2.0, c.swing / 12.0), 0.01);
    }
}

TEST (EngineOperators, the_wave_s_mip_follows_a_pitch_swinging_across_mips_and_a_change_of_wave)
{
    // Two octaves either way of 2 kHz cross five mips, back and forth, tick by tick.
    auto patch = single (Orb::Wave);
    patch.settings.mlfo.rate = 3.0f;
    patch.settings.mlfo.pmd = 24.0f;
    const auto& bank = Orb::OpWaveBank::get();
    Rig rig;
    rig.play (patch, 96);
    bool seen[Orb::OpWaveBank::numMips] = {};
    for (int tick = 0; tick < 3000; ++tick)
    {
        // The wave changes while the pitch is still swinging, and the same tick's check already
        // expects the new table. Refreshing the table only when the mip changes would fail here.
        if (tick == 2000)
            patch.def (0).wave = 9;
        rig.render (patch, Orb::Engine::controlPeriod);
        const auto& v = rig->voice (0);
        const float f = (float) (v.inc[0] * rig.rate);
        const int mip = Orb::OpWaveBank::mipFor (f, (float) rig.rate);
        seen[mip] = true;
        ASSERT_EQ (v.table[0], bank.mip (patch.def (0).wave, mip)) << "tick " << tick << " at " << f << " Hz";
    }
    // Confirms that the sweep, from about 523 Hz to 8.4 kHz, really reached all five mips; with a
    // pitch that stood still the loop above could pass without testing a crossing.
    for (int mip = 5; mip <= 9; ++mip)
        EXPECT_TRUE (seen[mip]) << "mip " << mip;
}

TEST (EngineOperators, the_matrix_lfo_delay_waits_half_then_fades_in)
{
    auto patch = single (Orb::Wave);
    auto& ml = patch.settings.mlfo;
    ml.wave = 3; // square, +1 during the first half of each cycle
    // A cycle lasts 10 s, so the square stays at +1 for 5 s and the value read is the fade alone.
    // With a delay of 2 s it is 0 until 1 s, (1.5 - 1) / 1 = 0.5 at 1.5 s, and 1 from 2 s on.
    ml.rate = 0.1f;
    ml.pmd = 1.0f;
    ml.delay = 2.0f;
    Rig rig;
    rig.play (patch, 60);
    rig.render (patch, rig.samples (0.9));
    EXPECT_EQ (rig->voice (0).mlfoValue, 0.0f);
    rig.render (patch, rig.samples (0.6)); // 1.5 s: half way through the fade
    EXPECT_NEAR (rig->voice (0).mlfoValue, 0.5f, 0.01f);
    rig.render (patch, rig.samples (0.6));
    EXPECT_EQ (rig->voice (0).mlfoValue, 1.0f);

    ml.delay = 0.001f; // ignored
    // A new rig is needed because the first voice is already past its fade and would read 1
    // whatever the delay.
    Rig undelayed;
    undelayed.play (patch, 60);
    undelayed.render (patch, 64);
    EXPECT_EQ (undelayed->voice (0).mlfoValue, 1.0f);
}
