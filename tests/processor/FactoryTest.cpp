/*
 * Applies patches from the factory bank to a processor and reads the result back through
 * getParam() and the public layout. The patch numbers are positions in the name list of the first
 * test. Nothing is shared between tests, but order counts within one: the tests of patch 0 apply
 * another patch first, so that anything left behind by it would show. The last two tests go
 * through the processor's own bank, comparing what it stored and then playing it.
 */
#include <gtest/gtest.h>

#include "ProcessorHelpers.h"

#include "synth/Vocabulary.h"
#include "synth/WaveBank.h"

using namespace ProcessorTest;

TEST (Factory, NamesInBankOrder)
{
    const char* expected[] = { "Init", "Tine Keys", "Plucked Glass", "Filter Bass", "Vibrato Lead",
                               "LFO Sweep", "Shimmer Pluck", "Slow Drift", "FM Marimba", "Glass Body",
                               "Gong Drift", "Glass Ring", "Vowel Drift", "Pulse Steps", "Init Morph" };
    ASSERT_EQ (Orb::Factory::count(), 15);
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_EQ (Orb::Factory::name (i), expected[i]);
        EXPECT_EQ (Orb::Factory::indexOf (expected[i]), i);
    }
    // One step outside 0..14 at either end gives an empty name, not a clamped one.
    EXPECT_EQ (Orb::Factory::name (15), "");
    EXPECT_EQ (Orb::Factory::name (-1), "");
    EXPECT_EQ (Orb::Factory::indexOf ("Init Morph"), 14);
    // The lookup needs the exact case, and an empty string, which name() returns for a bad index,
    // does not turn back into an index.
    EXPECT_EQ (Orb::Factory::indexOf ("init"), -1);
    EXPECT_EQ (Orb::Factory::indexOf (""), -1);
}

TEST (Factory, InitHasTwoOperatorsAndTheRingModulatorOn)
{
    OrbalinProcessor p;
    Orb::Factory::apply (3, p);
    Orb::Factory::apply (0, p);
    EXPECT_EQ (p.layout.name, "Init");
    EXPECT_EQ (p.layout.usedInsts(), 2);
    int links = 0;
    for (const auto& l : p.layout.link)
        links += l.used ? 1 : 0;
    EXPECT_EQ (links, 1);
    EXPECT_EQ (p.layout.numDefs, 2);
    EXPECT_EQ (p.getParam ("rm_on"), 1.0f);
    EXPECT_TRUE (p.layout.outUsed (0));
    EXPECT_FALSE (p.layout.outUsed (1));
    EXPECT_FALSE (p.layout.outUsed (2));
    EXPECT_EQ (p.getParam ("mo_pon"), 0.0f);
    // An ASSERT, since points[1] is read next and must exist.
    ASSERT_EQ (p.layout.points.size(), 2u);
    EXPECT_FLOAT_EQ (p.layout.points[1].t, 0.5f);
    EXPECT_NEAR (p.getParam ("ln1"), 0.3f, 1e-6f);
}

TEST (Factory, GlassRingHasAnEvenlySpacedPathWithALoop)
{
    OrbalinProcessor p;
    Orb::Factory::apply (11, p);
    EXPECT_EQ (p.layout.loopStart, 2);
    EXPECT_EQ (p.layout.loopEnd, 3);
    ASSERT_EQ (p.layout.points.size(), 5u);
    // Times run i / 4, so 0, 0.25, 0.5, 0.75, 1: the last point lies on the end of the path.
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (p.layout.points[(size_t) i].t, (float) i / 4.0f);
    EXPECT_FLOAT_EQ (p.layout.points[3].x, 0.7f);
    EXPECT_EQ (p.layout.inst[3].out, 2);
    EXPECT_EQ (p.getParam ("in4_detune"), 3.0f);
    EXPECT_EQ (p.getParam ("rm_dest"), 1.0f);
    EXPECT_NEAR (p.getParam ("rm_amt"), 1.2f, 1e-6f);
    // The self link 1 -> 1 came third.
    EXPECT_EQ (p.layout.link[2].from, 0);
    // Link ends are zero-based, so the self link of operator box 1 reads 0 -> 0, and link[2] goes
    // with the parameter "ln3".
    EXPECT_EQ (p.layout.link[2].to, 0);
    EXPECT_NEAR (p.getParam ("ln3"), 0.15f, 1e-6f);
}

TEST (Factory, VowelDriftHasSixteenPointsInAFigureOfEight)
{
    OrbalinProcessor p;
    Orb::Factory::apply (12, p);
    ASSERT_EQ (p.layout.points.size(), 16u);
    EXPECT_FLOAT_EQ (p.layout.points[0].x, 0.5f);
    EXPECT_FLOAT_EQ (p.layout.points[4].x, 0.92f);
    EXPECT_NEAR (p.layout.points[2].y, 0.9f, 1e-6f);
    // Here the step is 1/16, not 1/15, so the last point stops at 0.9375.
    EXPECT_FLOAT_EQ (p.layout.points[15].t, 15.0f / 16.0f);
    EXPECT_EQ (p.getParam ("in5_rmul"), 0.0f);
    EXPECT_EQ (p.getParam ("rm_on"), 0.0f);
}

TEST (Factory, WavesAreFoundByName)
{
    OrbalinProcessor p;
    Orb::Factory::apply (3, p);
    // The parameter holds an index into the wave bank as a float. Comparing names keeps the check
    // valid if the bank is reordered.
    EXPECT_EQ (Orb::OpWaveBank::name ((int) p.getParam ("op1_wave")), "All 1/n");
    EXPECT_EQ (p.getParam ("op1_type"), (float) Orb::WaveFilter);
    Orb::Factory::apply (13, p);
    EXPECT_EQ (Orb::OpWaveBank::name ((int) p.getParam ("op2_wave")), "HV Soft Ramp");
    EXPECT_EQ (Orb::OpWaveBank::name ((int) p.getParam ("op4_wave")), "HV Triangle");
    EXPECT_EQ (p.getParam ("in4_rmul"), 3.0f);
    Orb::Factory::apply (14, p);
    EXPECT_EQ (Orb::OpWaveBank::name ((int) p.getParam ("op5_wave")), "Vowel A");
}

TEST (Factory, InitMorphUsesSixOperatorsOnFourPaths)
{
    OrbalinProcessor p;
    Orb::Factory::apply (14, p);
    EXPECT_EQ (p.layout.numDefs, 6);
    EXPECT_EQ (p.layout.usedInsts(), 9);
    for (int path = 0; path < 4; ++path)
        EXPECT_TRUE (p.layout.outUsed (path)) << path;
    EXPECT_EQ (p.getParam ("C_level"), 1.0f);
    EXPECT_EQ (p.getParam ("A_l1_dest"), 3.0f);
    EXPECT_EQ (p.getParam ("B_l1_sync"), 1.0f);
    EXPECT_EQ (p.getParam ("D_fx2_stime"), 9.0f);
    EXPECT_FLOAT_EQ (p.getParam ("in9_trim"), 0.5f);
    EXPECT_EQ (p.layout.points.size(), 4u);
}

TEST (Factory, ApplyResetsWhatThePreviousPatchSet)
{
    OrbalinProcessor p;
    Orb::Factory::apply (14, p);
    Orb::Factory::apply (0, p);
    EXPECT_EQ (p.getParam ("D_fx1_type"), 0.0f);
    EXPECT_EQ (p.getParam ("op6_wave"), 0.0f);
    EXPECT_EQ (p.layout.loopStart, -1);

    // Indices outside the bank are ignored, so the name below is still that of patch 0.
    Orb::Factory::apply (15, p); // nothing
    Orb::Factory::apply (-1, p);
    EXPECT_EQ (p.layout.name, "Init");
}

TEST (Factory, TheBankStoresEachPatchAsApplied)
{
    OrbalinProcessor p, q;
    for (int i = 0; i < 15; ++i)
    {
        // q is reused without a reset, so a match also needs apply() to clear what the previous
        // patch set.
        Orb::Factory::apply (i, q);
        EXPECT_TRUE (p.bankPatch (i).isEquivalentTo (q.saveState())) << i;
    }
}

TEST (Factory, EveryPatchSoundsAndStaysFinite)
{
    OrbalinProcessor p;
    for (int i = 0; i < Orb::Factory::count(); ++i)
    {
        p.selectPatch (i);
        const auto r = p.audition ({ 48, 60, 67 }, 1.0, 0.5);
        EXPECT_TRUE (r.ok) << Orb::Factory::name (i);
        // A NaN fails both comparisons, so these bounds cover finiteness as well as silence and
        // level.
        EXPECT_GT (r.rms, 0.01f) << Orb::Factory::name (i);
        EXPECT_LE (r.peak, 0.9f) << Orb::Factory::name (i);
    }
}
