/*
 * Checks how a seeded variation moves a patch's parameters and how levelling then corrects its
 * loudness. The variation tests load or build a patch, snapshot its values and layout, call vary
 * with a seeded generator, and compare the result with the snapshot. A substitute listener often
 * takes the place of the real audition, so a test can decide which attempts are accepted and count
 * the calls. The levelling tests call level directly on small sine patches whose loudness is
 * measured first.
 */
#include "RandomiseTestKit.h"

#include "synth/Vocabulary.h"

using namespace RandomiseTest;
using Orb::ParamId;

namespace
{
/** A generated Keys patch, the same every time. */
juce::ValueTree keysPatch (int seed)
{
    OrbalinProcessor p;
    juce::Random random (seed);
    generate (p, Character::Keys, partEverything, random);
    return p.saveState();
}

// Maps a wave index to one of five families by half-open ranges: 17 falls in 8 to 17 and gives 1,
// while 18 gives 2. An index below 0 or from 57 up gives -1.
int familyOf (int wave)
{
    const int bounds[] = { 0, 8, 18, 28, 39, 57 };
    for (int f = 0; f < 5; ++f)
        if (wave >= bounds[f] && wave < bounds[f + 1])
            return f;
    return -1;
}
} // namespace

TEST (Vary, AmountZeroChangesNothingButTheLevel)
{
    OrbalinProcessor p;
    p.loadState (keysPatch (8));
    const auto before = valuesOf (p);
    const auto layoutBefore = p.layout;

    juce::Random random (1);
    vary (p, 0.0f, random);

    const auto after = valuesOf (p);
    // Levelling still runs at amount zero, so the parameters it may write are left out; the others
    // must match exactly, without a tolerance.
    for (const auto& [id, value] : before)
        if (! touchedByLevel (id, p.layout))
            EXPECT_EQ (after.at (id), value) << id;
    EXPECT_TRUE (samePoints (p.layout, layoutBefore));
    EXPECT_TRUE (sameGraph (p.layout, layoutBefore));
    EXPECT_EQ (p.layout.name, layoutBefore.name);
}

TEST (Vary, TheSameSeedOnTheSamePatchGivesTheSamePatch)
{
    const auto start = keysPatch (9);
    juce::String first;
    for (int run = 0; run < 2; ++run)
    {
        OrbalinProcessor p;
        p.loadState (start);
        // The generator is seeded afresh in each run, because a shared one would carry on from
        // where the first run stopped and give different draws.
        juce::Random random (123);
        vary (p, 0.6f, random);
        const auto text = p.saveState().toXmlString();
        if (run == 0)
            first = text;
        else
            EXPECT_EQ (text, first);
    }
}

TEST (Vary, AttemptsFourToSixUseHalfTheAmount)
{
    // A silent patch fails every attempt, so the sixth stays. With nothing on the grid each
    // attempt jitters the same 88 parameters (17 of each of the five paths, three of the
    // ring) with three draws each, so the sixth attempt's draws can be replayed.
    for (const float amount : { 0.6f, 0.3f })
    {
        OrbalinProcessor p;
        silentPatch (p);
        auto* pan = p.params.getParameter (ParamId::path (0, "pan"));
        auto* cut = p.params.getParameter (ParamId::path (0, "cut"));
        // The middle of the range keeps the jitter away from the clamps: at amount 0.6 the scale
        // is 0.35 * 0.3 = 0.105, so pan moves by at most 0.126.
        pan->setValueNotifyingHost (0.5f);
        const float panBefore = pan->getValue();
        const float cutBefore = cut->getValue();

        juce::Random random (42);
        // An RMS of zero makes the listener report silence whatever the parameters are, which
        // forces all six attempts.
        vary (p, amount, random, fixedEar (0.0f));

        juce::Random replay (42);
        // Skips the five earlier attempts, 1320 draws in all. The expected values build on the
        // starting ones, so the test also requires that attempts do not add up.
        for (int i = 0; i < 5 * 88 * 3; ++i)
            replay.nextFloat();
        // Three uniform draws sum to between 0 and 3, so the offset lies within 1.2 times the
        // scale, with small moves likelier than large ones.
        const auto offset = [&replay] (float scale) {
            const float u1 = replay.nextFloat(), u2 = replay.nextFloat(), u3 = replay.nextFloat();
            return (u1 + u2 + u3 - 1.5f) * 0.8f * scale;
        };
        const float c = amount * 0.5f;
        // Pan must be worked out before cut, since each call to offset uses up the next three
        // draws and these two parameters come first in an attempt.
        const float panExpected = juce::jlimit (0.0f, 1.0f, panBefore + offset (0.35f * c));
        const float cutExpected = juce::jlimit (0.0f, 1.0f, cutBefore + offset (0.35f * c));

        EXPECT_NEAR (pan->getValue(), panExpected, 1e-6f) << amount;
        EXPECT_NEAR (cut->getValue(), cutExpected, 1e-6f) << amount;
        EXPECT_NE (pan->getValue(), panBefore);
    }
}

TEST (Vary, KeepsRatiosOfCarriersLeavesStillLfosAndStaysInBounds)
{
    for (const int seed : { 1, 2 })
    {
        OrbalinProcessor p;
        p.loadState (keysPatch (seed + 20));

        // Give one used definition a still own LFO and another a moving one.
        const int still = p.layout.inst[0].def;
        // With these three at zero, lr is expected to keep its exact value. All four are set
        // before the snapshot so that the later comparison sees them.
        p.setParam (ParamId::op (still, "lp"), 0.0f);
        p.setParam (ParamId::op (still, "la"), 0.0f);
        p.setParam (ParamId::op (still, "lt"), 0.0f);
        p.setParam (ParamId::op (still, "lr"), 2.0f);

        const auto before = valuesOf (p);
        const auto layoutBefore = p.layout;

        // Marks definitions with at least one used instance going to a path. One that serves both
        // as carrier and as modulator counts as a carrier, so its ratio must hold.
        std::vector<bool> feeds (8, false);
        for (const auto& in : p.layout.inst)
            if (in.used && in.out >= 0)
                feeds[(size_t) in.def] = true;

        juce::Random random (seed);
        const float amount = 0.6f;
        // The steady 0.16 is the RMS that levelling aims for, so loudness gives no reason to
        // reject an attempt.
        vary (p, amount, random, fixedEar (0.16f));

        for (int d = 0; d < p.layout.numDefs; ++d)
        {
            if (p.layout.countDef (d) == 0)
                continue;
            const auto id = [d] (const char* n) { return ParamId::op (d, n); };
            // The snapshot holds normalised values, so the old ratio is converted back to its
            // plain index before the two are compared in steps.
            const int ratioBefore = (int) std::lround (p.params.getParameter (id ("ratio"))->convertFrom0to1 (before.at (id ("ratio"))));
            const int ratioAfter = rounded (p, id ("ratio"));
            if (feeds[(size_t) d])
                EXPECT_EQ (ratioAfter, ratioBefore) << "definition " << d;
            else
                EXPECT_LE (std::abs (ratioAfter - ratioBefore), 1);

            const int waveBefore = (int) std::lround (p.params.getParameter (id ("wave"))->convertFrom0to1 (before.at (id ("wave"))));
            // The wave itself may change, but only within its family.
            EXPECT_EQ (familyOf (rounded (p, id ("wave"))), familyOf (waveBefore));

            // An offset never passes 1.2 times its scale.
            EXPECT_LE (std::abs (before.at (id ("level")) - p.params.getParameter (id ("level"))->getValue()),
                       1.2f * 0.5f * amount + 1e-5f);
        }
        EXPECT_EQ (p.params.getParameter (ParamId::op (still, "lr"))->getValue(), before.at (ParamId::op (still, "lr")));

        // Kinds, switches and the graph stay.
        for (const auto& [id, value] : before)
        {
            const bool kind = id.endsWith ("_type") || id.endsWith ("_ft") || id.endsWith ("_shape")
                              || id.endsWith ("_dest") || id.endsWith ("_lw") || id.startsWith ("mo_")
                              || id == ParamId::ring ("on") || id == ParamId::ring ("inA") || id == ParamId::ring ("inB");
            if (kind)
                EXPECT_EQ (p.params.getParameter (id)->getValue(), value) << id;
        }
        EXPECT_TRUE (sameGraph (p.layout, layoutBefore));
        // Stops the test on a mismatch, as the loop below indexes both point lists with one
        // counter.
        ASSERT_EQ (p.layout.points.size(), layoutBefore.points.size());
        for (size_t i = 0; i < p.layout.points.size(); ++i)
        {
            // Points keep their times and may only shift in position; at amount 0.6 x moves by at
            // most 0.09.
            EXPECT_EQ (p.layout.points[i].t, layoutBefore.points[i].t);
            EXPECT_LE (std::abs (p.layout.points[i].x - layoutBefore.points[i].x), 0.15f * amount + 1e-6f);
        }
    }
}

TEST (Vary, APureModulatorAtTheLowestRatioOnlyStepsUp)
{
    int seen[2] = { 0, 0 };
    for (int seed = 1; seed <= 40; ++seed)
    {
        OrbalinProcessor p;
        sinePatch (p, 0.6f);
        p.setParam (ParamId::op (1, "ratio"), 0.0f); // 0.25, on the idle modulator
        // The kit leaves slot 1 feeding nothing; this link makes it a modulator of the carrier,
        // still without a path of its own.
        p.connect (1, 0);

        juce::Random random (seed);
        vary (p, 0.6f, random, fixedEar (0.16f));
        const int r = rounded (p, ParamId::op (1, "ratio"));
        EXPECT_TRUE (r == 0 || r == 1) << r;
        // The clamp keeps the index inside the array even when the expectation above has failed,
        // since EXPECT does not end the test.
        ++seen[juce::jlimit (0, 1, r)];
        EXPECT_EQ (rounded (p, ParamId::op (0, "ratio")), 3); // the carrier's stays at 1
    }
    // Without this the test would also pass if the ratio never moved in any of the 40 seeds.
    EXPECT_GT (seen[1], 0) << "the modulator never stepped";
}

TEST (Vary, ANonFiniteLastAttemptLeavesThePatchAsItWas)
{
    OrbalinProcessor p;
    p.loadState (keysPatch (12));
    const auto before = valuesOf (p);
    const auto layoutBefore = p.layout;

    Ear ear (p);
    ear.spoil = notFinite;
    juce::Random random (3);
    vary (p, 0.3f, random, ear.listen());

    // One audition per attempt and none after the sixth: a non-finite result gets no further
    // levelling passes. Unlike a silent last attempt, which stays, this one is undone.
    EXPECT_EQ (ear.heard.size(), 6u);
    const auto after = valuesOf (p);
    for (const auto& [id, value] : before)
        EXPECT_NEAR (after.at (id), value, 1e-6f) << id;
    EXPECT_TRUE (samePoints (p.layout, layoutBefore));
}

TEST (Vary, ARejectedAttemptIsRetriedAndTheVariationJudgedAtSevenKilohertz)
{
    OrbalinProcessor p;
    p.loadState (keysPatch (13));
    Ear ear (p);
    // Call 0 sits exactly on the limit and is rejected, so the bound is exclusive; call 1 lies
    // just under it and is accepted. Later calls pass through unspoiled.
    ear.spoil = [] (int call, AuditionResult& r) {
        if (call == 0)
            r.brightnessHz = 7000.0f;
        else if (call == 1)
            r.brightnessHz = 6999.0f; // a Keys patch would fail here, a variation passes
    };
    juce::Random random (4);
    vary (p, 0.15f, random, ear.listen());
    EXPECT_EQ (ear.heard.size(), 4u); // two attempts, two further levelling passes
}

//==============================================================================
TEST (Level, AQuietPatchMovesTheRestIntoTrimsAndPathLevels)
{
    // Tune a sine so that it measures an RMS of about 0.08 at master 0.8.
    OrbalinProcessor p;
    float opLevel = 0.3f;
    for (int i = 0; i < 6; ++i)
    {
        sinePatch (p, opLevel);
        const float rms = p.audition (keysChord, 1.2, 0.8).rms;
        // Scales the level by wanted over measured RMS: if 0.3 measured 0.12, the next try would
        // be 0.2. Repeating it absorbs any departure from strict proportion.
        opLevel = juce::jlimit (0.01f, 1.0f, opLevel * 0.08f / rms);
    }
    // The loop ends by computing a new level, so the patch is rebuilt with it before the real
    // measurement.
    sinePatch (p, opLevel);
    p.setParam (ParamId::ring ("amt"), 1.0f);
    const float rms0 = p.audition (keysChord, 1.2, 0.8).rms;
    ASSERT_NEAR (rms0, 0.08f, 0.004f);

    level (p, Character::Keys);

    // The master this patch would need. It exceeds 1, so the factor goes into the other gains: at
    // 1.6, trim and path level each rise from 0.5 to 0.8, and the ring amount would reach 1.6 but
    // for its cap.
    const float m = 0.8f * 0.16f / rms0; // about 1.6
    EXPECT_NEAR (plain (p, ParamId::inst (0, "trim")), 0.5f * m, 1e-3f);
    EXPECT_NEAR (plain (p, ParamId::path (0, "level")), 0.5f * m, 1e-3f);
    EXPECT_NEAR (plain (p, ParamId::ring ("amt")), 1.5f, 1e-4f); // capped
    EXPECT_NEAR (plain (p, ParamId::inst (1, "trim")), 0.7f, 1e-4f); // a modulator's trim stays
    // These paths keep their reset level of 0.8, which times 1.6 would be 1.28, so they stop at 1.
    for (int path = 1; path < 4; ++path)
        EXPECT_NEAR (plain (p, ParamId::path (path, "level")), std::min (0.8f * m, 1.0f), 1e-3f);

    // The two gentler passes bring master back down towards the target.
    const float master = plain (p, "master");
    EXPECT_LT (master, 1.0f);
    EXPECT_GT (master, 0.15f);
    EXPECT_NEAR (p.audition (keysChord, 1.2, 0.8).rms, 0.16f, 0.02f);
}

TEST (Level, ALoudPatchNeverTakesMasterBelowItsFloor)
{
    OrbalinProcessor p;
    sinePatch (p, 1.0f, 1.5f, 1.0f);
    Orb::Builder b (p);
    // Sends the same carrier into the other three paths as well, so the patch is still too loud
    // with master at its floor.
    for (int path = 1; path < 4; ++path)
    {
        b.inst (0, path * 2, 6, path, 0.0f, 1.5f);
        b.filt (path, Orb::Off, 3000, 0.2f, 0.5f, 0, 0.005f, 0.5f, 0.5f, 0.5f);
        b.amp (path, 0.001f, 1.0f, 1.0f, 0.05f);
    }
    p.setParam ("master", 0.15f);
    p.layoutChanged();
    // Guards the premise: were the patch at or below the target, levelling would have no reason to
    // lower master and the test would prove nothing.
    ASSERT_GT (p.audition (keysChord, 1.2, 0.8).rms, 0.16f);

    level (p, Character::Keys);
    EXPECT_NEAR (plain (p, "master"), 0.15f, 1e-4f);
    // The excess is not taken out of the trims either; the patch simply stays loud.
    EXPECT_NEAR (plain (p, ParamId::inst (0, "trim")), 1.5f, 1e-4f);
}

TEST (Level, ASilentPatchIsLeftAlone)
{
    OrbalinProcessor p;
    silentPatch (p);
    p.setParam ("master", 0.33f);
    const auto before = valuesOf (p);
    level (p, Character::Bell);
    // An RMS of zero gives no usable correction factor, so nothing may be written, master
    // included.
    EXPECT_EQ (valuesOf (p), before);
}
