#include "EngineTestKit.h"

#include <gtest/gtest.h>

using namespace EngineTest;

namespace
{
/** 440 Hz on path A and 660 Hz on path C; the pad sits on A; the ring multiplies A and C onto D. */
Patch ringPatch (float mix)
{
    Patch p;
    p.settings.master = 0.01f;
    p.def (0).ratio = 1.0f;
    p.def (1).ratio = 1.5f;
    p.op (0, 0);
    p.op (1, 2);
    auto& ring = p.settings.ring;
    ring.on = true;
    ring.inA = 0;
    ring.inB = 2;
    ring.tapA = ring.tapB = false;
    ring.blend = 0.0f; // pure ring: 2 J M
    ring.dry = 0.0f;
    ring.offset = 0.0f;
    ring.gain = 1.0f;
    ring.dest = 3;
    ring.amt = 1.0f;
    ring.mix = mix;
    p.compile();
    return p;
}

struct Tones
{
    double a, c, difference, sum;
};

Tones listen (Patch& patch, Rig* keep = nullptr)
{
    Rig rig;
    rig.play (patch, 69);
    rig.render (patch, 24000);
    const auto x = rig.mono (0, 24000);
    Tones t { toneLevel (x, 12000, 12000, 440.0, rig.rate), toneLevel (x, 12000, 12000, 660.0, rig.rate),
              toneLevel (x, 12000, 12000, 220.0, rig.rate), toneLevel (x, 12000, 12000, 1100.0, rig.rate) };
    if (keep != nullptr)
        *keep = std::move (rig);
    return t;
}
} // namespace

TEST (EngineRingModulator, a_live_ring_gives_sum_and_difference_tones_on_its_destination)
{
    auto patch = ringPatch (1.0f); // ring only: the paths' own outputs are silent
    Rig rig;
    const auto t = listen (patch, &rig);
    EXPECT_GT (t.difference, 1.0e-3);
    EXPECT_NEAR (t.sum / t.difference, 1.0, 0.02);
    EXPECT_LT (t.a, 1.0e-3 * t.difference);
    EXPECT_LT (t.c, 1.0e-3 * t.difference);

    // The ring output takes the destination path's pan (D), not the ring path's own.
    patch.path (3).pan = -1.0f;
    patch.settings.ringPath.pan = 1.0f;
    Rig panned;
    listen (patch, &panned);
    EXPECT_LT (rms (panned.right, 12000, 12000), 1.0e-4 * rms (panned.left, 12000, 12000));
}

TEST (EngineRingModulator, the_mix_fades_between_fm_only_and_ring_only)
{
    auto fmOnly = ringPatch (0.0f);
    const auto f = listen (fmOnly);
    EXPECT_GT (f.a, 1.0e-3);
    EXPECT_LT (f.difference, 1.0e-3 * f.a);

    auto both = ringPatch (0.5f);
    both.settings.ring.dest = 0; // at 0.5 the ring sounds only as loud as its destination's morph weight
    const auto b = listen (both);
    EXPECT_NEAR (b.a / f.a, 1.0, 0.01); // both at full level
    EXPECT_GT (b.difference, 0.1 * b.a);
}

TEST (EngineRingModulator, without_two_fed_inputs_the_ring_is_not_live_and_the_paths_play_unchanged)
{
    auto plain = ringPatch (1.0f);
    plain.settings.ring.on = false;
    Rig reference;
    listen (plain, &reference);

    for (int variant = 0; variant < 2; ++variant)
    {
        auto patch = ringPatch (1.0f);
        if (variant == 0)
            patch.settings.ring.inB = 0; // both inputs the same path
        else
            patch.settings.ring.inB = 1; // an input path nothing feeds
        Rig rig;
        const auto t = listen (patch, &rig);
        EXPECT_LT (t.difference, 1.0e-4 * t.a) << variant;
        EXPECT_EQ (rig.left, reference.left) << variant;
        EXPECT_EQ (rig->voice (0).paths[Orb::Engine::ringPath].ampEnv.level, 0.0f) << variant; // never stepped
    }
}

TEST (EngineRingModulator, leaving_the_ring_glides_the_mix_back_over_about_20_ms)
{
    auto patch = ringPatch (1.0f);
    Rig rig;
    rig.play (patch, 69);
    rig.render (patch, 9600);
    patch.settings.ring.inB = 0; // no longer live: the mix heads for 0.5
    const auto at = rig.render (patch, 9600);
    const auto x = rig.mono (0, rig.left.size());
    const double early = toneLevel (x, at, 240, 440.0, rig.rate);
    const double late = toneLevel (x, at + 4800, 4800, 440.0, rig.rate);
    EXPECT_LT (early, 0.6 * late);
    EXPECT_GT (late, 1.0e-3);
}

TEST (EngineRingModulator, taps_after_the_filter_take_the_filtered_paths)
{
    auto before = ringPatch (1.0f);
    before.path (0).ft = Orb::LowPass;
    before.path (0).cut = 60.0f;
    before.path (0).res = 0.0f;
    auto after = before;
    after.settings.ring.tapA = true;
    EXPECT_LT (listen (after).difference, 0.05 * listen (before).difference);
}
