#include <gtest/gtest.h>

#include "ProcessorHelpers.h"

using namespace ProcessorTest;

TEST (Audition, ALoneSineMeasuresItsLoudnessAndPitch)
{
    OrbalinProcessor p;
    loneSine (p);

    for (const int note : { 57, 69 })
    {
        const auto r = p.audition ({ note }, 1.0, 0.005);
        const float hz = 440.0f * std::pow (2.0f, (float) (note - 69) / 12.0f);
        ASSERT_TRUE (r.ok);
        EXPECT_GT (r.peak, 0.01f);
        EXPECT_LT (r.peak, 0.89f);
        EXPECT_NEAR (r.rms / r.peak, 0.7071f, 0.02f);
        EXPECT_NEAR (r.brightnessHz, hz, hz * 0.02f);
        EXPECT_LT (r.dc, r.rms * 0.01f);
    }
}

TEST (Audition, LoudnessFollowsTheOperatorLevel)
{
    OrbalinProcessor p;
    loneSine (p, 0.1f);
    const auto quiet = p.audition ({ 69 }, 0.5, 0.05);
    loneSine (p, 0.2f);
    const auto loud = p.audition ({ 69 }, 0.5, 0.05);
    EXPECT_NEAR (loud.rms / quiet.rms, 2.0f, 0.1f);
}

TEST (Audition, NoNotesIsSilence)
{
    OrbalinProcessor p;
    const auto r = p.audition ({}, 1.5, 1.0);
    EXPECT_TRUE (r.ok);
    EXPECT_EQ (r.rms, 0.0f);
    EXPECT_EQ (r.peak, 0.0f);
    EXPECT_EQ (r.dc, 0.0f);
    EXPECT_EQ (r.brightnessHz, 0.0f);
}

TEST (Audition, AZeroHoldReleasesAtOnce)
{
    OrbalinProcessor p;
    loneSine (p);
    const auto held = p.audition ({ 69 }, 0.5, 0.0);
    const auto released = p.audition ({ 69 }, 0.0, 0.5);
    EXPECT_LT (released.rms, held.rms * 0.2f);
}

TEST (Audition, OnlyTheRequestedSamplesAreMeasured)
{
    OrbalinProcessor p;
    loneSine (p);

    // 10 samples: the first block renders 256, of which only 10 count.
    const auto shortOne = p.audition ({ 69 }, 10.0 / 44100.0, 0.0);
    const auto longer = p.audition ({ 69 }, 256.0 / 44100.0, 0.0);
    EXPECT_TRUE (shortOne.ok);
    EXPECT_LT (shortOne.peak, longer.peak);

    // A sine over exactly 100 whole cycles: the mean over the requested samples is tiny.
    const auto exact = p.audition ({ 69 }, 0.25 - 0.0, 0.0); // 11025 samples, 110.25 cycles
    EXPECT_LT (exact.dc, exact.rms * 0.01f);
}

TEST (Audition, ANonFinitePatchGivesFiniteFigures)
{
    OrbalinProcessor p;
    loneSine (p);
    // Raw, past every range: nothing in the editing path would do this.
    p.params.getParameter ("A_level")->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    p.params.getParameter ("op1_ratio")->setValueNotifyingHost (std::numeric_limits<float>::infinity());

    const auto r = p.audition ({ 60, 64 }, 0.5, 0.5);
    for (const float v : { r.rms, r.peak, r.dc, r.brightnessHz })
        EXPECT_TRUE (std::isfinite (v));

    // Should the output stop being finite, only the peak reached so far is kept.
    if (! r.ok)
    {
        EXPECT_EQ (r.rms, 0.0f);
        EXPECT_EQ (r.dc, 0.0f);
        EXPECT_EQ (r.brightnessHz, 0.0f);
    }
}

TEST (Audition, LeavesTheLiveEngineAndRoutingsAlone)
{
    OrbalinProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.timerCallback();
    const auto* live = p.acquireRouting();
    const int before = p.numRoutings();

    const auto r = p.audition ({ 60, 64, 67 }, 0.3, 0.2);
    EXPECT_TRUE (r.ok);
    EXPECT_GT (r.rms, 0.0f);
    EXPECT_EQ (p.engine.activeVoices(), 0);
    EXPECT_EQ (p.numRoutings(), before);
    EXPECT_EQ (p.acquireRouting(), live);
}

TEST (Audition, RepeatsExactlyEvenWithNoise)
{
    OrbalinProcessor p;
    p.selectPatch (Orb::Factory::indexOf ("Plucked Glass"));
    const auto a = p.audition ({ 50, 62 }, 0.4, 0.2);
    const auto b = p.audition ({ 50, 62 }, 0.4, 0.2);
    EXPECT_GT (a.rms, 0.0f);
    EXPECT_EQ (a.rms, b.rms);
    EXPECT_EQ (a.peak, b.peak);
    EXPECT_EQ (a.brightnessHz, b.brightnessHz);
}
