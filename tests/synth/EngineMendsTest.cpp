// Faults the engine must not have: voices held forever by a ring modulator that is not live,
// notes fading in under a ring mix they never use, phase reduced toward zero, voices cut
// by all-notes-off that come back with their old state, and values that are not numbers latching.

#include "EngineTestKit.h"

#include <gtest/gtest.h>

#include <limits>

using namespace EngineTest;

TEST (EngineMends, voices_end_while_the_ring_modulator_is_on_but_not_live)
{
    // The ring's default inputs are A and C; only A is fed, so the ring path never runs.
    Patch patch;
    patch.settings.ring.on = true;
    patch.settings.ring.inA = 0;
    patch.settings.ring.inB = 2;
    patch.op (0, 0);
    patch.compile();
    Rig rig;
    for (int n = 0; n < 16; ++n)
        rig.play (patch, 48 + n);
    rig.render (patch, 4800);
    for (int n = 0; n < 16; ++n)
        rig->noteOff (48 + n);
    rig.render (patch, 4800);
    EXPECT_EQ (rig->activeVoices(), 0);

    // Live, the ring path's release holds the voice as long as it lasts.
    patch.op (0, 2);
    patch.compile();
    patch.settings.ringPath.ar = 0.2f;
    Rig live;
    live.play (patch, 60);
    live.render (patch, 4800);
    live->noteOff (60);
    live.render (patch, 4800);
    EXPECT_EQ (live->activeVoices(), 1);
    live.render (patch, 19200); // 0.2 s of release reaches 1e-4 after about 19200 samples
    EXPECT_EQ (live->activeVoices(), 0);
}

TEST (EngineMends, a_note_on_a_patch_without_a_live_ring_starts_at_full_level)
{
    Patch plain;
    plain.op (0, 0);
    plain.compile();
    auto ringOn = plain;
    ringOn.settings.ring.on = true;
    ringOn.settings.ring.inA = 0;
    ringOn.settings.ring.inB = 2; // nothing feeds C
    ringOn.settings.ring.mix = 1.0f;

    Rig a, b;
    a.play (plain, 60);
    b.play (ringOn, 60);
    a.render (plain, 2400);
    b.render (ringOn, 2400);
    EXPECT_EQ (a.left, b.left);
}

TEST (EngineMends, a_synced_morph_cycle_before_the_song_start_stays_in_its_cycle)
{
    Orb::Settings s;
    s.morph.pmode = 1;
    s.morph.sync = true;
    s.morph.ks = false;
    s.morph.beats = 8.0f;
    s.playing = true;
    Orb::Routing r;
    r.numPoints = 2;
    r.points[0] = { 0.0f, 0.0f, 0.0f };
    r.points[1] = { 0.5f, 1.0f, 1.0f };
    for (double ppq : { -3.3, -8.0, -0.001, 5.0 })
    {
        s.ppq = ppq;
        float time = 0.0f, phase = 0.0f, x = -1.0f, y = -1.0f;
        Orb::Engine::advancePath (time, phase, false, 0.001f, s, r, true, x, y);
        const double expected = ppq / 8.0 - std::floor (ppq / 8.0);
        EXPECT_NEAR (phase, expected, 1.0e-6) << ppq;
        EXPECT_GE (phase, 0.0f);
        EXPECT_LT (phase, 1.0f);
        float w[4];
        Orb::Engine::weightsFor (x, y, s.morph, w);
        for (float v : w)
            EXPECT_TRUE (std::isfinite (v)) << ppq;
    }
}

namespace
{
/** A patch with every kind of state that could outlive a cut: a modal body, a string and a long release. */
Patch ringingPatch()
{
    Patch p;
    p.def (0).type = Orb::Modal;
    p.def (0).c1 = 1.0f;
    p.def (1).type = Orb::Wave;
    p.def (0).r = p.def (1).r = 8.0f;
    for (auto& path : p.settings.path)
        path.ar = 8.0f;
    p.op (0, 0);
    p.op (1, 1);
    p.compile();
    return p;
}
} // namespace

TEST (EngineMends, all_notes_off_leaves_voices_as_fresh_as_new_ones)
{
    auto patch = ringingPatch();
    Rig used, fresh;
    for (int n = 0; n < 16; ++n)
        used.play (patch, 40 + 3 * n);
    used.render (patch, 32 * 300);
    used->allNotesOff();
    EXPECT_EQ (used->activeVoices(), 0);
    for (int i = 0; i < Orb::Engine::numVoices; ++i)
    {
        const auto& v = used->voice (i);
        EXPECT_EQ (v.note, -1);
        for (int s = 0; s < Orb::Engine::numSlots; ++s)
        {
            EXPECT_EQ (v.env[s].stage, Orb::Envelope::Idle);
            EXPECT_EQ (v.env[s].level, 0.0f);
            EXPECT_EQ (v.modal[s].y1A[0], 0.0f);
        }
        for (const auto& p : v.paths)
            EXPECT_EQ (p.ampEnv.level, 0.0f);
    }

    // The next note starts exactly as it does on an engine that never played (the master stage aside).
    used.play (patch, 60);
    fresh.play (patch, 60);
    for (int i = 0; i < 500; ++i)
    {
        used.render (patch, 1, 1);
        fresh.render (patch, 1, 1);
        ASSERT_EQ (used->voice (0).out[0], fresh->voice (0).out[0]) << i;
        ASSERT_EQ (used->voice (0).out[1], fresh->voice (0).out[1]) << i;
    }
}

TEST (EngineMends, after_all_notes_off_only_effect_tails_sound)
{
    auto patch = ringingPatch();
    patch.settings.fx[0].type = Orb::Delay;
    patch.settings.fx[0].seconds = 0.25f;
    patch.settings.fx[0].p2 = 0.8f;
    patch.settings.fx[0].mix = 0.5f;
    auto dry = ringingPatch();

    Rig withDelay, without;
    withDelay.play (patch, 60);
    without.play (dry, 60);
    withDelay.render (patch, 9600);
    without.render (dry, 9600);
    withDelay->allNotesOff();
    without->allNotesOff();
    const auto at = withDelay.render (patch, 48000);
    without.render (dry, 48000);
    // Without effects only the master stage's DC blocker settles (a 5 Hz high-pass).
    EXPECT_LT (rms (without.left, at + 24000, 24000), 1.0e-6f);
    EXPECT_GT (rms (withDelay.left, at + 24000, 24000), 1.0e-4f);
}

TEST (EngineMends, a_value_that_is_not_a_number_never_latches_in_voices_effects_or_the_master_stage)
{
    // Each case poisons one setting for a while (a filter cutoff, a reverb knob, the morph pad),
    // then puts it back: the output must stay finite and bounded throughout, fall back to exact silence
    // (not a latched offset) once nothing sounds, and the next note must play.
    struct Case
    {
        const char* name;
        void (*poison) (Orb::Settings&, float);
    };
    const Case cases[] = {
        { "path cutoff", [] (Orb::Settings& s, float v) { s.path[0].cut = v; } },
        { "reverb damping", [] (Orb::Settings& s, float v) { s.fx[1].p2 = v; } },
        { "delay feedback", [] (Orb::Settings& s, float v) { s.fx[2].p2 = v; } },
        { "morph pad", [] (Orb::Settings& s, float v) { s.morph.x = v; } },
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();

    for (const auto& c : cases)
    {
        Patch patch;
        patch.op (0, 0);
        patch.path (0).ft = Orb::LowPass;
        patch.path (0).cut = 2000.0f;
        patch.settings.fx[0] = { Orb::Chorus, 0.3f, 0.5f, 0.5f, 0.5f, 0.3f };
        patch.settings.fx[1] = { Orb::Reverb, 0.3f, 0.3f, 0.5f, 0.5f, 0.3f };
        patch.settings.fx[2] = { Orb::Delay, 0.5f, 0.5f, 0.5f, 0.5f, 0.05f };
        patch.settings.master = 0.5f;
        patch.compile();
        const auto clean = patch.settings;
        Rig rig;

        rig.play (patch, 60);
        rig.render (patch, 4800);
        c.poison (patch.settings, nan);
        rig.render (patch, 4800);
        patch.settings = clean;
        rig->noteOff (60);
        rig.render (patch, 48000 * 4); // the reverb and the delay's repeats die away
        const auto caught = rig->nonFiniteCount();
        EXPECT_GT (caught, 0u) << c.name;

        for (size_t i = 0; i < rig.left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (rig.left[i]) && std::isfinite (rig.right[i])) << c.name << " at " << i;
            ASSERT_LE (std::max (std::fabs (rig.left[i]), std::fabs (rig.right[i])), 0.89f) << c.name << " at " << i;
        }
        const auto tail = rig.left.size() - 4800;
        EXPECT_LT (peak (rig.left, tail), 1.0e-5f) << c.name << ": the output latched";
        EXPECT_LT (peak (rig.right, tail), 1.0e-5f) << c.name;

        const auto start = rig.render (patch, 4800);
        EXPECT_LT (peak (rig.left, start), 1.0e-5f) << c.name;
        rig.play (patch, 60);
        const auto again = rig.render (patch, 9600);
        EXPECT_GT (rms (rig.left, again), 0.01f) << c.name << ": a new note no longer plays";
        EXPECT_EQ (rig->nonFiniteCount(), caught) << c.name << ": a value that is not finite is still there";
    }
}
