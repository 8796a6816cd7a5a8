/*
 * Checks the DX7 converter from two sides: one test pins down the initial voice, the other feeds
 * it thousands of random voices and looks only at properties that must hold for each. A random
 * voice is drawn, converted into a processor and auditioned, and the rendered sound must be finite
 * and bounded. Each shard owns one generator and one processor, which carry over from voice to
 * voice.
 */
#include <gtest/gtest.h>

#include "dx7/DX7Convert.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"

#include <cmath>

namespace
{
// Draws each field within its own range. The order of the draws is part of the result: adding or
// moving one changes the later voices of a seed.
DX::Voice randomVoice (juce::Random& r)
{
    DX::Voice v;
    for (auto& o : v.ops)
    {
        for (int i = 0; i < 4; ++i)
        {
            o.rates[(size_t) i] = r.nextInt (100);
            o.levels[(size_t) i] = r.nextInt (100);
        }
        o.breakPoint = r.nextInt (100);
        o.leftDepth = r.nextInt (100);
        o.rightDepth = r.nextInt (100);
        o.leftCurve = r.nextInt (4);
        o.rightCurve = r.nextInt (4);
        o.rateScaling = r.nextInt (8);
        o.detune = r.nextInt (15);
        o.ampModSens = r.nextInt (4);
        o.velSens = r.nextInt (8);
        o.outputLevel = r.nextInt (100);
        o.fixedFreq = r.nextInt (6) == 0;
        o.coarse = r.nextInt (32);
        o.fine = r.nextInt (100);
    }
    for (int i = 0; i < 4; ++i)
    {
        v.pitchRates[(size_t) i] = r.nextInt (100);
        v.pitchLevels[(size_t) i] = r.nextInt (100);
    }
    // Algorithms count from 1, so this gives 1 to 32.
    v.algorithm = 1 + r.nextInt (32);
    v.feedback = r.nextInt (8);
    v.oscKeySync = r.nextBool();
    v.lfoSpeed = r.nextInt (100);
    v.lfoDelay = r.nextInt (100);
    v.lfoPmd = r.nextInt (100);
    v.lfoAmd = r.nextInt (100);
    v.lfoWave = r.nextInt (6);
    v.pitchModSens = r.nextInt (8);
    v.lfoSync = r.nextBool();
    v.transpose = r.nextInt (49);
    for (int i = 0; i < 10; ++i)
        v.name << juce::String::charToString ((juce::juce_wchar) (32 + r.nextInt (95)));
    return v;
}

class ConvertRandom : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST (ConvertInit, TheInitialVoiceConvertsToOneAudibleSine)
{
    OrbalinProcessor p;
    DX::Options o;
    o.level = true;
    DX::convert (DX::initVoice(), p, o);
    EXPECT_EQ (p.layout.name, "INIT VOICE");
    EXPECT_EQ (p.layout.usedInsts(), 6);
    EXPECT_FLOAT_EQ (p.getParam (Orb::ParamId::op (0, "level")), 1.0f);
    const auto r = p.audition ({ 60 }, 0.5, 0.2);
    EXPECT_TRUE (r.ok);
    EXPECT_GT (r.rms, 0.01f);
    EXPECT_NEAR (r.brightnessHz, 261.6f, 15.0f) << "a sine at middle C";
}

// Random valid voices in shards; every one converts to a patch that renders finite sound.
TEST_P (ConvertRandom, RandomVoicesConvertToPatchesThatStayFinite)
{
    const int shard = GetParam();
    const int perShard = 600;
    // A fixed seed per shard lets a reported shard and voice index be reproduced by running the
    // loop up to it.
    juce::Random r (0x5eed0000 + shard);
    OrbalinProcessor p;

    for (int i = 0; i < perShard; ++i)
    {
        const auto v = randomVoice (r);
        DX::Options o;
        o.effects = r.nextBool();
        // True for i = 0, 150, 300 and 450: four voices a shard.
        o.level = i % 150 == 0; // a few with the whole levelling
        const auto report = DX::convert (v, p, o);
        ASSERT_EQ (report.notes(), DX::assess (v).notes());
        ASSERT_EQ (p.layout.usedInsts(), 6);

        const float master = p.getParam ("master");
        ASSERT_TRUE (master >= 0.05f && master <= 1.0f) << i;

        // The first key lies in 36 to 95, so it can coincide with 72.
        const auto a = p.audition ({ 36 + r.nextInt (60), 72 }, 0.08, 0.04);
        ASSERT_TRUE (a.ok) << "shard " << shard << " voice " << i << " algorithm " << v.algorithm;
        ASSERT_TRUE (std::isfinite (a.rms) && std::isfinite (a.peak));
        ASSERT_LE (a.peak, 0.9f);
    }
}

// The end is exclusive: shards 0 to 4, 3000 voices in all.
INSTANTIATE_TEST_SUITE_P (Shards, ConvertRandom, ::testing::Range (0, 5));
