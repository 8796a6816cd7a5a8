/*
 * Checks the engine in two ways: random patches must render finite samples below a fixed level,
 * and pairs of runs, with shortcuts on and then off, must give equal samples. playSequence draws
 * its notes, controller moves and block lengths from the juce::Random it is given, so a generator
 * with the same seed repeats a run exactly. The seeds are fixed, so a failing round comes up again
 * on the next run. The paired tests build a new rig for each pass, so that the shortcuts are the
 * one thing that differs.
 */
#include "EngineTestKit.h"

#include <gtest/gtest.h>

using namespace EngineTest;

namespace
{
// Scans every voice, sounding or not, because a bad value in a slot or path need not show in the
// rendered mix.
bool voicesFinite (const Orb::Engine& engine)
{
    for (int i = 0; i < Orb::Engine::numVoices; ++i)
    {
        const auto& v = engine.voice (i);
        for (int s = 0; s < Orb::Engine::numSlots; ++s)
            if (! std::isfinite (v.out[s]))
                return false;
        for (const auto& p : v.paths)
            if (! std::isfinite (p.out) || ! std::isfinite (p.tapPost))
                return false;
    }
    return true;
}

/** Plays a little sequence on the patch: notes, a retrigger, wheel and bend moves, releases, and more notes. */
void playSequence (Rig& rig, Patch& patch, juce::Random& r, const Orb::Routing* second = nullptr)
{
    auto renderSome = [&] (int n) {
        while (n > 0)
        {
            // Blocks run from 1 to 700 samples and the last is cut to fit: for n = 700, a draw of
            // 450 leaves 250 for the next.
            const int m = std::min (n, 1 + r.nextInt (700));
            rig.render (patch, m, m);
            n -= m;
        }
    };

    rig->bend = within (r, -24.0f, 24.0f);
    rig->wheel = r.nextFloat();
    rig->pressure = r.nextFloat();
    const int notes = 1 + r.nextInt (6);
    int first = 24 + r.nextInt (80);
    // Offsets run from -12 to +11 around a first note of 24 to 103, so notes stay within 12 to
    // 114.
    for (int i = 0; i < notes; ++i)
        rig.play (patch, first + r.nextInt (24) - 12, r.nextFloat());
    renderSome (700);
    rig.play (patch, first, 1.0f);
    rig->wheel = r.nextFloat();
    renderSome (500);
    // Swaps the routing while notes are still held. This replaces the caller's own routing, so a
    // patch that is to be played again must be copied first.
    if (second != nullptr)
        patch.routing = std::make_unique<Orb::Routing> (*second);
    for (int n = 0; n < 128; ++n)
        rig->noteOff (n);
    renderSome (700);
    for (int i = 0; i < 18; ++i)
        rig.play (patch, 10 + r.nextInt (110), r.nextFloat());
    renderSome (600);
    if (r.nextBool())
        rig->allNotesOff();
    rig->bend = 0.0f;
    rig.play (patch, first, 0.5f);
    renderSome (400);
}
} // namespace

TEST (EngineRobustness, random_settings_and_layouts_render_finite_bounded_output)
{
    juce::Random r (20240517);
    // One rig serves all the rounds, so each starts among the voices and tails of the last; a
    // failing round may depend on those before it.
    Rig rig (48000.0, 512, 5);
    for (int round = 0; round < 300; ++round)
    {
        Patch patch;
        randomPatch (r, patch);
        rig.left.clear();
        rig.right.clear();
        playSequence (rig, patch, r);

        bool finite = true;
        float top = 0.0f;
        for (size_t i = 0; i < rig.left.size(); ++i)
        {
            // Kept apart from the peak, since std::max drops a NaN: its comparisons are false and
            // top stays as it was.
            finite = finite && std::isfinite (rig.left[i]) && std::isfinite (rig.right[i]);
            top = std::max ({ top, std::fabs (rig.left[i]), std::fabs (rig.right[i]) });
        }
        ASSERT_TRUE (finite) << "round " << round;
        ASSERT_LE (top, 0.89f) << "round " << round;
        ASSERT_TRUE (voicesFinite (*rig)) << "round " << round;
    }
}

TEST (EngineRobustness, shortcuts_never_change_the_output)
{
    // The engine skips work that cannot be heard and runs acyclic matrices operator by operator;
    // without shortcuts it does everything sample by sample in the literal order. Both must agree exactly.
    juce::Random r (77);
    for (int round = 0; round < 60; ++round)
    {
        Patch patch;
        randomPatch (r, patch, round % 3 != 0);
        Patch other;
        // Has its own generator, so drawing the second layout leaves the sequence of r alone.
        juce::Random layoutRandom (round);
        randomPatch (layoutRandom, other, round % 2 == 0);
        const auto seed = r.nextInt64();

        std::vector<float> out[2];
        for (int pass = 0; pass < 2; ++pass)
        {
            Rig rig (48000.0, 256, 11);
            rig->setShortcuts (pass == 0);
            juce::Random sequence (seed);
            Patch copy;
            copy.settings = patch.settings;
            copy.routing = std::make_unique<Orb::Routing> (*patch.routing);
            playSequence (rig, copy, sequence, other.routing.get());
            out[pass] = rig.left;
            // Right follows left: a sequence renders 2900 samples per channel, so index 3000 is
            // sample 100 of the right.
            out[pass].insert (out[pass].end(), rig.right.begin(), rig.right.end());
        }

        ASSERT_EQ (out[0].size(), out[1].size());
        const size_t at = firstDifference (out[0], out[1]);
        // The message is evaluated just on failure, when at lies inside both vectors.
        ASSERT_EQ (at, out[0].size()) << "round " << round << ": " << out[0][at] << " vs " << out[1][at];
    }
}

TEST (EngineRobustness, every_kernel_agrees_with_the_literal_order_with_all_voices_sounding)
{
    // Full groups of four voices for each operator type, plain, modulated and self-fed, over every
    // filter type with and without drive and the ring live: the four-lane kernels all run.
    for (int type = 0; type < Orb::numOpTypes; ++type)
    {
        for (int variant = 0; variant < 2; ++variant)
        {
            Patch patch;
            for (int d = 0; d < 3; ++d)
            {
                patch.def (d).type = d == 0 ? Orb::Wave : type;
                patch.def (d).wave = 10 + 7 * d;
                patch.def (d).mat = 5;
                patch.def (d).ams = 0.5f;
                patch.def (d).d = 0.05f;
                patch.def (d).s = 0.7f;
            }
            patch.settings.mlfo.amd = 0.3f;
            patch.settings.mlfo.pmd = variant == 0 ? 0.0f : 0.5f;
            const int a = patch.op (0, -1), b = patch.op (1, 0), c = patch.op (2, 2), e = patch.op (1, 1);
            patch.link (a, b, 0.3f);
            patch.link (b, c, 0.2f);
            // Feeds the operator back into itself, so the matrix has a cycle.
            patch.link (c, c, 0.4f);
            patch.link (a, e, 0.1f);
            for (int k = 0; k < 4; ++k)
            {
                // Shifts the filters along the paths: for type 1 the paths take 1 to 4, then 4 to
                // 7, before the modulo wraps them.
                patch.path (k).ft = (k + 3 * variant + type) % Orb::numFilterTypes;
                patch.path (k).drive = (k + variant) % 2 == 0 ? 1.0f : 3.0f;
                patch.path (k).ad = 0.05f;
                patch.path (k).as = 0.6f;
            }
            patch.settings.ring.on = true;
            // Paths 0 and 2 are fed by b and c; the ring needs two different fed inputs to be
            // live.
            patch.settings.ring.inA = 0;
            patch.settings.ring.inB = 2;
            patch.settings.ring.tapB = variant == 1;
            patch.compile();

            std::vector<float> out[2];
            for (int pass = 0; pass < 2; ++pass)
            {
                Rig rig (48000.0, 512, 3);
                rig->setShortcuts (pass == 0);
                for (int n = 0; n < 16; ++n)
                    rig.play (patch, 36 + 3 * n, 0.5f + 0.03f * (float) n);
                rig.render (patch, 9000, 300);
                // Releases six of the 16 notes (36, 45, 54, 63, 72, 81), so released and held
                // voices render side by side.
                for (int n = 0; n < 16; n += 3)
                    rig->noteOff (36 + 3 * n);
                rig.render (patch, 3000, 512);
                out[pass] = rig.left;
                out[pass].insert (out[pass].end(), rig.right.begin(), rig.right.end());
            }
            ASSERT_EQ (out[0].size(), out[1].size());
            for (size_t i = 0; i < out[0].size(); ++i)
                ASSERT_EQ (out[0][i], out[1][i]) << "type " << type << " variant " << variant << " sample " << i;
        }
    }
}
