#include <gtest/gtest.h>

#include "ProcessorHelpers.h"

#include <limits>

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

TEST (Audition, AParameterAHostSetToNaNPlaysAsItsDefault)
{
    // "Init Morph" turns path B's cutoff into a vowel position: a NaN there once read outside the vowel table.
    // (Choices and switches cannot hold a NaN: the framework stores a whole index.)
    const int patch = Orb::Factory::indexOf ("Init Morph");
    OrbalinProcessor poisoned, reference;
    for (auto* p : { &poisoned, &reference })
        p->selectPatch (patch);
    for (const char* id : { "B_cut", "A_level", "op2_a", "in1_trim", "mo_x", "ln3", "A_fx1_p1", "rp_res" })
    {
        auto* bad = poisoned.params.getParameter (id);
        bad->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        auto* good = reference.params.getParameter (id);
        good->setValueNotifyingHost (good->getDefaultValue());
    }

    const auto a = poisoned.audition ({ 48, 60, 64 }, 0.5, 0.3);
    const auto b = reference.audition ({ 48, 60, 64 }, 0.5, 0.3);
    EXPECT_TRUE (a.ok);
    EXPECT_GT (a.rms, 0.0f);
    EXPECT_EQ (a.rms, b.rms);
    EXPECT_EQ (a.peak, b.peak);
    EXPECT_EQ (a.brightnessHz, b.brightnessHz);

    poisoned.prepareToPlay (48000.0, 512);
    poisoned.timerCallback();
    auto out = render (poisoned, 512, single (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    for (int i = 0; i < 40; ++i)
        out = render (poisoned, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (c, i)));
    EXPECT_GT (peakOf (out, 0), 0.0f);
}

TEST (Audition, APatchThatGoesNonFiniteInsideIsReportedNotHidden)
{
    // Morph points are written into the layout directly (as the editor does); a NaN one sends the
    // voices' morph weights to NaN. The engine cuts those voices rather than letting the value out.
    OrbalinProcessor p;
    loneSine (p);
    const auto before = p.audition ({ 60 }, 0.2, 0.1);
    ASSERT_TRUE (before.ok);

    p.setParam (Orb::ParamId::morph ("pon"), 1.0f);
    p.setParam (Orb::ParamId::morph ("pmode"), 1.0f);
    p.layout.points = { { 0.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f }, { 0.5f, 0.5f, 0.5f } };
    const auto r = p.audition ({ 60, 64 }, 0.5, 0.5);
    EXPECT_FALSE (r.ok);
    EXPECT_EQ (r.rms, 0.0f);
    EXPECT_EQ (r.dc, 0.0f);
    EXPECT_EQ (r.brightnessHz, 0.0f);
    EXPECT_TRUE (std::isfinite (r.peak));
    EXPECT_LE (r.peak, 0.89f);

    // The next audition of a sound patch starts clean.
    p.layout.points.clear();
    const auto after = p.audition ({ 60 }, 0.2, 0.1);
    EXPECT_TRUE (after.ok);
    EXPECT_EQ (after.rms, before.rms);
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

TEST (Audition, AnAuditionAfterOthersGivesExactlyTheFiguresOfTheFirst)
{
    // The private engine is kept and reset between auditions; each must still measure exactly what an
    // audition on a new processor (a new engine) measures, after patches that leave tails, strings and
    // effect state behind, and twice in a row.
    OrbalinProcessor reused;
    const std::vector<int> chord { 48, 55, 60, 64 };
    for (int i = 0; i < Orb::Factory::count(); ++i)
    {
        OrbalinProcessor fresh;
        fresh.selectPatch (i);
        const auto expected = fresh.audition (chord, 0.3, 0.2);

        reused.selectPatch (i);
        for (int round = 0; round < 2; ++round)
        {
            const auto r = reused.audition (chord, 0.3, 0.2);
            EXPECT_EQ (r.ok, expected.ok) << Orb::Factory::name (i);
            EXPECT_EQ (r.rms, expected.rms) << Orb::Factory::name (i) << ", round " << round;
            EXPECT_EQ (r.peak, expected.peak) << Orb::Factory::name (i);
            EXPECT_EQ (r.dc, expected.dc) << Orb::Factory::name (i);
            EXPECT_EQ (r.brightnessHz, expected.brightnessHz) << Orb::Factory::name (i);
        }
        reused.audition ({ 30, 42, 85, 97, 100, 104 }, 0.05, 0.1); // cut short: tails everywhere
    }
}
