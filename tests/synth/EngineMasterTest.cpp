/*
 * These tests render small patches through the engine and check its last stage: the soft clip, the
 * DC blocker, the scope ring, the 32-sample control grid and the values published for the display.
 * A patch is filled in and compiled before it is rendered, and a Rig holds the engine together
 * with the output collected so far. Successive render calls append to that output and carry the
 * engine's state on, so the sample counts in a test add up from its first render.
 */
#include "EngineTestKit.h"

#include <gtest/gtest.h>

using namespace EngineTest;

TEST (EngineMaster, silence_in_gives_exact_silence_out)
{
    Patch patch;
    patch.op (0, 0);
    patch.compile();
    Rig rig;
    rig.render (patch, 5000);
    // No note is played, and the comparison is exact, so even a tiny residual offset fails.
    for (size_t i = 0; i < rig.left.size(); ++i)
        ASSERT_TRUE (rig.left[i] == 0.0f && rig.right[i] == 0.0f) << i;
}

TEST (EngineMaster, the_soft_clip_bounds_the_output_and_follows_tanh)
{
    // Hard left, velocity 1: the bus carries 0.7 of the sine; master 1 drives it by 3 into tanh.
    Patch patch;
    patch.settings.master = 1.0f;
    patch.path (0).pan = -1.0f;
    patch.op (0, 0);
    patch.compile();
    Rig rig;
    rig.play (patch, 45);
    rig.render (patch, 24000);
    // The expected peak is 0.89 * tanh (2.1), about 0.864. The first 12000 samples are skipped so
    // that the start of the note does not count.
    EXPECT_NEAR (peak (rig.left, 12000, 12000), 0.89 * std::tanh (3.0 * 0.7), 2.0e-3);

    // However loud the paths, the output stays within 0.89.
    for (auto& p : patch.settings.path)
    {
        p.level = 1.0f;
        p.drive = 10.0f;
    }
    patch.settings.morph.x = patch.settings.morph.y = 0.5f;
    // The fresh layout drops the operator placed above, so all sixteen start from an empty one.
    patch.layout = Orb::Layout();
    for (int s = 0; s < 16; ++s)
        ASSERT_GE (patch.op (s % 8, s % 4), 0);
    patch.compile();
    Rig loud;
    for (int n = 0; n < 16; ++n)
        loud.play (patch, 30 + 5 * n);
    loud.render (patch, 24000);
    EXPECT_LE (peak (loud.left), 0.89f);
    EXPECT_LE (peak (loud.right), 0.89f);
    // Without this lower bound a silent or quiet render would pass the two checks above.
    EXPECT_GT (peak (loud.left), 0.85f);
}

TEST (EngineMaster, the_dc_blocker_removes_the_offset_of_shaped_waves)
{
    Patch patch;
    patch.def (0).wave = 2; // "Half sine": a large DC offset
    patch.settings.master = 0.1f;
    patch.op (0, 0);
    patch.compile();
    Rig rig;
    rig.play (patch, 60);
    rig.render (patch, 96000);
    double mean = 0.0;
    // The first second is left out to let the blocker settle.
    for (size_t i = 48000; i < 96000; ++i)
        mean += rig.left[i];
    mean /= 48000.0;
    // The bound is relative to the signal's own level, so silence fails too: 0 is not less than 0.
    EXPECT_LT (std::fabs (mean), 0.002 * rms (rig.left, 48000, 48000));
}

TEST (EngineMaster, the_scope_ring_holds_the_mono_output_and_wraps)
{
    Patch patch;
    patch.op (0, 0);
    patch.compile();
    Rig rig;
    rig.play (patch, 69);
    rig.render (patch, 1000, 300);
    EXPECT_EQ (rig->display.scopePos.load(), 1000);
    // 3000 samples in all pass the end of the 2048-entry ring once: 3000 - 2048 = 952.
    rig.render (patch, 1048 + 952, 700);
    EXPECT_EQ (rig->display.scopePos.load(), 952);
    for (int back = 1; back <= 2048; ++back)
    {
        // scopePos is the next slot to write. The newest sample (back = 1) is in slot 951, and the
        // oldest (back = 2048) gives -1096, which the mask wraps to 952.
        const size_t i = rig.left.size() - (size_t) back;
        const float expected = (rig.left[i] + rig.right[i]) / 2.0f;
        ASSERT_EQ (rig->display.scope[(952 - back) & 2047], expected) << back;
    }
}

TEST (EngineMaster, control_ticks_keep_a_32_sample_grid_across_calls)
{
    Patch patch;
    patch.op (0, 0);
    patch.compile();
    Rig rig;
    const float dt = 32.0f / 48000.0f;
    rig.play (patch, 60);
    rig.render (patch, 10, 10); // the first sample runs a tick
    EXPECT_FLOAT_EQ (rig->voice (0).mlfoTime, dt);
    // Samples 0 to 31 are now done, still within the first tick.
    rig.render (patch, 22, 22);
    EXPECT_FLOAT_EQ (rig->voice (0).mlfoTime, dt);
    rig.render (patch, 1, 1); // sample 32
    EXPECT_FLOAT_EQ (rig->voice (0).mlfoTime, 2.0f * dt);
    // This reaches sample 127, adding the ticks at 64 and 96. Blocks of 7 never line up with the
    // grid, so the tick counter must carry over between calls.
    rig.render (patch, 95, 7);
    EXPECT_NEAR (rig->voice (0).mlfoTime, 4.0f * dt, 1.0e-7f);
}

TEST (EngineMaster, display_values_are_published_about_40_times_a_second)
{
    Patch patch;
    patch.path (0).ar = 0.01f;
    // The release must be short enough for the voice to end before the second publication.
    for (auto& p : patch.settings.path)
        p.ar = 0.01f;
    patch.op (0, 0);
    patch.compile();
    Rig rig;
    rig.play (patch, 60);
    // The first tick, at sample 0, publishes at once.
    rig.render (patch, 32);
    EXPECT_EQ (rig->display.activeVoices.load(), 1);
    EXPECT_TRUE (rig->display.voiceOn[0].load());
    rig->noteOff (60);

    // The voice has ended by sample 1024, but the next publication is 37 ticks after the first.
    rig.render (patch, 37 * 32 - 32);
    EXPECT_EQ (rig->activeVoices(), 0);
    EXPECT_EQ (rig->display.activeVoices.load(), 1); // released voices count until published again
    // Sample 1184 = 37 * 32 runs the tick that publishes again; 48000 / 1184 is about 40.5 per
    // second.
    rig.render (patch, 1);
    EXPECT_EQ (rig->display.activeVoices.load(), 0);
    EXPECT_FALSE (rig->display.voiceOn[0].load());
    EXPECT_GT (rig->display.cpu.load(), 0.0f);
}

TEST (EngineMaster, the_newest_voice_shows_its_lfos)
{
    Patch patch;
    patch.def (0).lp = 1.0f; // gives the operator an own LFO
    patch.def (0).lr = 3.0f;
    patch.settings.mlfo.rate = 1.0f;
    for (auto& p : patch.settings.path)
        p.ar = 0.01f;
    patch.op (0, 0);
    patch.compile();
    Rig rig;
    rig.play (patch, 60);
    rig.render (patch, 37 * 32 * 3);
    rig.play (patch, 64);
    rig.render (patch, 37 * 32 + 1); // just past a publication
    const auto& newest = rig->voice (1);
    // Exact equality holds because the render stopped on the publishing sample, 4736 = 4 * 1184,
    // before another tick could move the voice on.
    EXPECT_EQ (rig->display.mlfoPhase.load(), newest.mlfoPhase);
    EXPECT_EQ (rig->display.mlfoValue.load(), newest.mlfoValue);
    EXPECT_EQ (rig->display.ownLfoPhase[0].load(), newest.ownPhase[0]);
    EXPECT_EQ (rig->display.ownLfoValue[0].load(), newest.ownValue[0]);
    EXPECT_NE (newest.mlfoPhase, rig->voice (0).mlfoPhase);

    rig->noteOff (64); // once it ends, the older voice is shown again
    // This again ends on a publishing sample, 7104 = 6 * 1184, so the older voice can be compared
    // exactly.
    rig.render (patch, 37 * 32 * 2);
    EXPECT_EQ (rig->display.mlfoPhase.load(), rig->voice (0).mlfoPhase);
}

TEST (EngineMaster, without_voices_the_display_shows_the_pad_or_the_free_running_path)
{
    Patch patch;
    patch.op (0, 0);
    patch.settings.morph.x = 0.25f;
    patch.settings.morph.y = 0.75f;
    patch.compile();
    Rig rig;
    rig.render (patch, 64);
    EXPECT_FLOAT_EQ (rig->display.morphX.load(), 0.25f);
    EXPECT_FLOAT_EQ (rig->display.morphY.load(), 0.75f);
    EXPECT_FALSE (rig->display.morphLive.load());
    // At x = 0.25 and y = 0.75 this weight is the square root of (1 - x) * y, which is 0.75.
    EXPECT_NEAR (rig->display.weights[2].load(), std::sqrt (0.75f * 0.75f), 1.0e-6f);

    auto& m = patch.settings.morph;
    m.pon = true;
    m.pmode = 1;
    m.ks = false;
    m.sync = false;
    m.amt = 1.0f;
    // Both points lie at (1, 0), so the expected position does not depend on the phase the path
    // has reached.
    patch.layout.points = { { 0.0f, 1.0f, 0.0f }, { 0.5f, 1.0f, 0.0f } };
    patch.compile();
    // Two publication periods make sure that the new settings have been published.
    rig.render (patch, 37 * 32 * 2);
    EXPECT_TRUE (rig->display.morphLive.load());
    EXPECT_FLOAT_EQ (rig->display.morphX.load(), 1.0f);
    EXPECT_FLOAT_EQ (rig->display.morphY.load(), 0.0f);
}
