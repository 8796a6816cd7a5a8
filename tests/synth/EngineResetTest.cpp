// An engine put back with reset() must render exactly as a new one, whatever it played before.

#include "EngineTestKit.h"

#include <gtest/gtest.h>

using namespace EngineTest;

namespace
{
/** Notes, wheel, bend and releases on a patch, in blocks of uneven length; everything it rendered. */
std::vector<float> playSome (Orb::Engine& engine, Patch& patch, juce::Random& r, int seconds10 = 6)
{
    std::vector<float> out;
    std::vector<float> left (700), right (700);
    auto renderSome = [&] (int n) {
        while (n > 0)
        {
            const int m = std::min (n, 1 + r.nextInt (700));
            engine.render (left.data(), right.data(), m, patch.settings, *patch.routing);
            out.insert (out.end(), left.begin(), left.begin() + m);
            out.insert (out.end(), right.begin(), right.begin() + m);
            n -= m;
        }
    };

    engine.wheel = r.nextFloat();
    engine.bend = within (r, -2.0f, 2.0f);
    const int first = 36 + r.nextInt (48);
    for (int i = 0; i < 1 + r.nextInt (5); ++i)
        engine.noteOn (first + r.nextInt (24), 0.3f + 0.7f * r.nextFloat(), patch.settings, *patch.routing);
    renderSome (4800 * seconds10 / 2);
    for (int n = 0; n < 128; ++n)
        engine.noteOff (n);
    renderSome (4800 * seconds10 / 2 + r.nextInt (100)); // ends anywhere on the control grid
    return out;
}
} // namespace

TEST (EngineReset, a_reset_engine_renders_exactly_as_a_new_one_after_any_patch)
{
    juce::Random r (4711);
    auto engine = std::make_unique<Orb::Engine>(); // large: on the heap
    auto& used = *engine;
    used.prepare (44100.0, 256);
    for (int round = 0; round < 20; ++round)
    {
        // Whatever the engine last played (tails, strings, effects, morph clocks, LFO phases)...
        Patch before;
        randomPatch (r, before);
        for (auto& fx : before.settings.fx)
            fx.type = r.nextInt (Orb::numFxTypes); // every slot busy, so every effect leaves something behind
        used.setSeed (r.nextInt64());
        juce::Random sequence (r.nextInt64());
        playSome (used, before, sequence, 1 + r.nextInt (6));

        // ... after reset() it plays the next patch exactly as a new engine does.
        Patch next;
        randomPatch (r, next);
        const auto seed = r.nextInt64();
        const auto sequenceSeed = r.nextInt64();

        used.reset();
        used.setSeed (seed);
        juce::Random s1 (sequenceSeed);
        const auto got = playSome (used, next, s1, 4);

        auto fresh = std::make_unique<Orb::Engine>();
        fresh->prepare (44100.0, 256);
        fresh->setSeed (seed);
        juce::Random s2 (sequenceSeed);
        const auto expected = playSome (*fresh, next, s2, 4);

        ASSERT_EQ (got.size(), expected.size());
        ASSERT_EQ (firstDifference (got, expected), got.size()) << "round " << round;
        EXPECT_EQ (used.display.activeVoices.load(), fresh->display.activeVoices.load()) << "round " << round;
        EXPECT_EQ (used.display.scopePos.load(), fresh->display.scopePos.load()) << "round " << round;
        EXPECT_EQ (used.nonFiniteCount(), fresh->nonFiniteCount()) << "round " << round;
    }
}
