#include "EngineTestKit.h"

#include <gtest/gtest.h>

using namespace EngineTest;

namespace
{
/** A sine modulating a sine on path A, both one definition decaying in a second towards `sustain`. */
Patch decayingPair (float sustain)
{
    Patch p;
    p.def (0).a = 0.01f;
    p.def (0).d = 1.0f;
    p.def (0).s = sustain;
    p.def (0).r = 0.2f;
    p.settings.master = 0.3f;
    const int mod = p.op (0, -1), car = p.op (0, 0);
    p.link (mod, car, 0.5f);
    p.compile();
    return p;
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float d = 0.0f;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        d = std::max (d, std::fabs (a[i] - b[i]));
    return d;
}

/** One sine on path A; paths B to D fed by nothing, with slow releases and moving parts of their own. */
Patch oneFedPath()
{
    Patch p;
    p.op (0, 0);
    p.path (0).ar = 0.05f;
    for (int k = 1; k < 4; ++k)
    {
        p.path (k).ar = 5.0f;
        p.path (k).ad = 0.2f;
        p.path (k).as = 0.3f;
    }
    p.compile();
    return p;
}
} // namespace

TEST (EngineSilence, an_operator_decayed_towards_0_falls_silent_within_1e_5_of_the_plain_envelope)
{
    // A sustain of 1e-20 decays like one of 0 (the levels differ by at most 1e-20) but is never silent.
    Patch silent = decayingPair (0.0f), plain = decayingPair (1.0e-20f);
    silent.settings.master = plain.settings.master = 0.1f; // five voices: the output stays linear
    Rig a, b;
    for (int note : { 48, 60, 67, 72, 84 })
    {
        a.play (silent, note);
        b.play (plain, note);
    }
    a.render (silent, a.samples (6.0));
    b.render (plain, b.samples (6.0));

    EXPECT_LE (largestDifference (a.left, b.left), 1.0e-5f);
    EXPECT_LE (largestDifference (a.right, b.right), 1.0e-5f);
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ (a->voice (0).env[s].stage, Orb::Envelope::Decay);
        EXPECT_EQ (a->voice (0).env[s].level, 0.0f) << "slot " << s;
        EXPECT_GT (b->voice (0).env[s].level, 0.0f) << "slot " << s;
    }
    EXPECT_EQ (a->activeVoices(), 5);
}

TEST (EngineSilence, a_retrigger_after_the_silence_attacks_from_0_in_phase)
{
    Patch silent = decayingPair (0.0f), plain = decayingPair (1.0e-20f);
    Rig a, b, literal;
    literal->setShortcuts (false);
    a.play (silent, 60);
    b.play (plain, 60);
    literal.play (silent, 60);
    a.render (silent, a.samples (6.0) + 77);
    b.render (plain, b.samples (6.0) + 77);
    literal.render (silent, a.samples (6.0) + 77);
    ASSERT_EQ (a->voice (0).env[1].level, 0.0f);

    a.play (silent, 60);
    b.play (plain, 60);
    literal.play (silent, 60);
    const size_t from = a.render (silent, 100);
    b.render (plain, 100);
    literal.render (silent, 100);
    const float attackInc = 1.0f / (0.01f * 48000.0f);
    EXPECT_EQ (a->voice (0).env[1].stage, Orb::Envelope::Attack);
    EXPECT_NEAR (a->voice (0).env[1].level, 100.0f * attackInc, 1.0e-5f);

    // Its phase moved on while it was silent, so the new attack sounds as the plain envelope's does.
    a.render (silent, a.samples (0.5));
    b.render (plain, b.samples (0.5));
    literal.render (silent, a.samples (0.5));
    EXPECT_GT (peak (a.left, from), 0.1f);
    EXPECT_LE (largestDifference (a.left, b.left), 1.0e-5f);
    // Skipping the silent work changes nothing: the engine doing all of it gives the same samples.
    EXPECT_EQ (largestDifference (a.left, literal.left), 0.0f);
}

TEST (EngineSilence, a_decay_towards_a_sustain_above_0_is_never_cut)
{
    Patch p = decayingPair (1.0e-6f);
    Rig rig;
    rig.play (p, 60);
    rig.render (p, rig.samples (6.0));
    EXPECT_GT (rig->voice (0).env[1].level, 0.0f);
    EXPECT_LT (rig->voice (0).env[1].level, 1.0e-5f);
}

TEST (EngineSilence, paths_nothing_feeds_do_not_run_and_change_nothing_of_the_fed_path)
{
    Patch plain = oneFedPath(), busy = oneFedPath();
    for (int k = 1; k < 4; ++k)
    {
        auto& path = busy.path (k);
        path.ft = k == 1 ? Orb::Comb : (k == 2 ? Orb::Vowel : Orb::LowPass);
        path.drive = 3.0f;
        path.fenv = 24.0f;
        path.lfo[0].amt = 0.8f;
        path.lfo[0].rate = 30.0f;
        path.lfo[0].shape = 4; // sample and hold: draws from the noise source as it goes
    }
    Rig a, b;
    a.play (plain, 60);
    b.play (busy, 60);
    a.render (plain, 20000, 300);
    b.render (busy, 20000, 300);
    a->noteOff (60);
    b->noteOff (60);
    a.render (plain, 4000, 300);
    b.render (busy, 4000, 300);

    ASSERT_EQ (a.left.size(), b.left.size());
    for (size_t i = 0; i < a.left.size(); ++i)
        ASSERT_EQ (a.left[i], b.left[i]) << "sample " << i;
    for (int k = 1; k < 4; ++k)
    {
        // Untouched since the note started: attacking from 0.
        const auto& path = b->voice (0).paths[k];
        EXPECT_EQ (path.ampEnv.level, 0.0f) << "path " << k;
        EXPECT_EQ (path.filterEnv.level, 0.0f) << "path " << k;
        EXPECT_TRUE (path.quiet) << "path " << k;
    }
}

TEST (EngineSilence, a_released_voice_ends_with_its_fed_paths)
{
    Patch p = oneFedPath();
    Rig rig;
    rig.play (p, 60);
    rig.play (p, 64);
    rig.render (p, 4800);
    rig->noteOff (60);
    rig.render (p, rig.samples (0.2)); // path A's release falls below 1e-4 within 0.1 s
    EXPECT_EQ (rig->activeVoices(), 1);
    EXPECT_EQ (rig->voice (0).note, -1);

    // A path that comes to be fed mid-note starts from the envelopes it held, and then holds the voice.
    p.path (1).ar = 1.0f;
    p.layout.inst[0].out = 1;
    p.compile();
    rig.render (p, rig.samples (0.1));
    EXPECT_GT (rig->voice (1).paths[1].ampEnv.level, 0.3f);
    rig->noteOff (64);
    rig.render (p, rig.samples (0.5));
    EXPECT_EQ (rig->activeVoices(), 1);
    rig.render (p, rig.samples (2.0));
    EXPECT_EQ (rig->activeVoices(), 0);
}
