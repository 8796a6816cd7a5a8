/*
 * These tests cover the Settings snapshot and the ParamReader that fills it from the processor's
 * parameters. The fixture binds one reader to one processor; a test changes parameters, then reads
 * them into a new snapshot and compares members. On the way, choice indices become ratios,
 * multipliers, beats or seconds, while plain values and indices are carried over. The tempo has to
 * be in the snapshot before the read, since synced effect times are worked out from it.
 */
#include <gtest/gtest.h>

#include "ParamsProcessor.h"
#include "synth/Settings.h"
#include "synth/Vocabulary.h"

#include <limits>

// A snapshot that no reader has touched already holds converted values such as a ratio of 1, not
// choice indices. Some of them differ from what a read of untouched parameters gives: link amounts
// are 0 here and 0.4 after a read, effect times 0.3 s here and a third of a second after it.
TEST (Settings, FreshSnapshotHoldsConvertedDefaultsAndHostDefaults)
{
    const Orb::Settings s;
    EXPECT_EQ (s.bpm, 120.0);
    EXPECT_EQ (s.ppq, 0.0);
    EXPECT_FALSE (s.playing);
    for (float amount : s.link)
        EXPECT_EQ (amount, 0.0f);

    for (const auto& d : s.def)
    {
        EXPECT_EQ (d.ratio, 1.0f);
        EXPECT_EQ (d.lw, 4);
        EXPECT_EQ (d.lbeats, 1.0f);
        EXPECT_TRUE (d.lks);
    }
    for (const auto& i : s.inst)
        EXPECT_EQ (i.rmul, 1.0f);
    for (const auto& f : s.fx)
        EXPECT_FLOAT_EQ (f.seconds, 0.3f);

    EXPECT_EQ (s.morph.beats, 8.0f);
    EXPECT_EQ (s.path[2].ft, 1);
    EXPECT_EQ (s.ringPath.cut, 3000.0f);
    EXPECT_EQ (s.master, 0.8f);
    EXPECT_EQ (s.bendRange, 2.0f);

    // The placeholders that differ from the parameters' defaults.
    EXPECT_FALSE (s.ring.on);
    EXPECT_EQ (s.ring.inB, 1);
    EXPECT_EQ (s.morph.x, 0.5f);
    EXPECT_EQ (s.morph.y, 0.5f);
    EXPECT_FALSE (s.morph.pon);
    EXPECT_EQ (s.morph.amt, 1.0f);
}

namespace
{
// GoogleTest constructs the fixture anew for each test, so parameters changed in one test do not
// reach the next. The processor is declared before the reader bound to its parameters, so it is
// built first and destroyed last.
class Reader : public ::testing::Test
{
protected:
    Reader() { reader.bind (processor.params); }

    // Starts from a fresh Settings on each call, so a value from an earlier read cannot hide a
    // member that the reader failed to write. The tempo goes in first because read() uses it.
    Orb::Settings readNow (double bpm = 120.0)
    {
        Orb::Settings s;
        s.bpm = bpm;
        reader.read (s);
        return s;
    }

    // Stores straight into the atomic behind the parameter, which skips the range limits that the
    // parameter itself applies. The id must exist, since JUCE returns a null pointer for an
    // unknown one.
    void raw (const juce::String& id, float value) { processor.params.getRawParameterValue (id)->store (value); }

    TestSupport::ParamsProcessor processor;
    Orb::ParamReader reader;
};
} // namespace

TEST_F (Reader, FreshTreeReadsAsTheParameterDefaults)
{
    const auto s = readNow();

    for (const auto& d : s.def)
    {
        EXPECT_EQ (d.wave, 0);
        EXPECT_EQ (d.ratio, 1.0f);
        EXPECT_FLOAT_EQ (d.level, 0.8f);
        EXPECT_FLOAT_EQ (d.a, 0.005f);
        EXPECT_FLOAT_EQ (d.d, 0.6f);
        EXPECT_EQ (d.type, 0);
        EXPECT_EQ (d.pms, 1.0f);
        EXPECT_EQ (d.lw, 4);
        EXPECT_NEAR (d.lr, 2.0f, 1.0e-5f);
        EXPECT_FALSE (d.lsync);
        EXPECT_EQ (d.lbeats, 1.0f);
        EXPECT_TRUE (d.lks);
        EXPECT_EQ (d.mat, 0);
    }
    for (const auto& i : s.inst)
    {
        EXPECT_EQ (i.rmul, 1.0f);
        EXPECT_EQ (i.detune, 0.0f);
        EXPECT_EQ (i.trim, 1.0f);
    }
    for (float amount : s.link)
        EXPECT_FLOAT_EQ (amount, 0.4f);

    // The first and last path stand for the four, and the ring path is checked against the same
    // defaults.
    for (const auto* p : { &s.path[0], &s.path[3], &s.ringPath })
    {
        EXPECT_FLOAT_EQ (p->level, 0.8f);
        EXPECT_EQ (p->ft, 1);
        EXPECT_FLOAT_EQ (p->cut, 3000.0f);
        EXPECT_FLOAT_EQ (p->res, 0.2f);
        EXPECT_FLOAT_EQ (p->fd, 0.5f);
        EXPECT_FLOAT_EQ (p->ad, 0.6f);
        EXPECT_FLOAT_EQ (p->as, 0.8f);
        for (const auto& l : p->lfo)
        {
            EXPECT_EQ (l.shape, 0);
            EXPECT_FALSE (l.sync);
            EXPECT_FLOAT_EQ (l.rate, 1.0f);
            EXPECT_EQ (l.beats, 1.0f);
            EXPECT_TRUE (l.ks);
            EXPECT_EQ (l.dest, 0);
            EXPECT_EQ (l.amt, 0.0f);
        }
    }

    // Synced by default: 1/4 triplet at 120 BPM.
    for (const auto& f : s.fx)
    {
        EXPECT_EQ (f.type, 0);
        EXPECT_FLOAT_EQ (f.p2, 0.4f);
        EXPECT_FLOAT_EQ (f.mix, 0.35f);
        // Two thirds of a beat at half a second per beat.
        EXPECT_EQ (f.seconds, 0.33333334f);
    }

    EXPECT_TRUE (s.ring.on);
    EXPECT_EQ (s.ring.inA, 0);
    EXPECT_EQ (s.ring.inB, 2);
    EXPECT_FALSE (s.ring.tapA);
    EXPECT_FALSE (s.ring.tapB);
    EXPECT_EQ (s.ring.dest, 3);
    EXPECT_FLOAT_EQ (s.ring.mix, 0.5f);

    EXPECT_EQ (s.morph.mode, 0);
    EXPECT_FLOAT_EQ (s.morph.x, 0.2f);
    EXPECT_FLOAT_EQ (s.morph.y, 0.2f);
    EXPECT_TRUE (s.morph.pon);
    EXPECT_EQ (s.morph.pmode, 1);
    EXPECT_FLOAT_EQ (s.morph.len, 4.0f);
    EXPECT_TRUE (s.morph.sync);
    EXPECT_EQ (s.morph.beats, 8.0f);
    EXPECT_FALSE (s.morph.ks);
    EXPECT_TRUE (s.morph.voice);
    EXPECT_FLOAT_EQ (s.morph.amt, 0.85f);

    EXPECT_EQ (s.mlfo.wave, 0);
    EXPECT_FLOAT_EQ (s.mlfo.rate, 5.0f);
    EXPECT_EQ (s.mlfo.beats, 1.0f);
    EXPECT_TRUE (s.mlfo.ks);

    EXPECT_FLOAT_EQ (s.master, 0.8f);
    EXPECT_EQ (s.bendRange, 2.0f);
    EXPECT_EQ (s.bpm, 120.0);
    // The play position and the playing flag keep their fresh values through the read.
    EXPECT_EQ (s.ppq, 0.0);
    EXPECT_FALSE (s.playing);
}

// The values set here are mostly indices into tables, so 22 selects a ratio of 16 and 0 selects
// 0.25. Numbers in the ids start at one and the arrays at zero: in5 is inst[4], ln32 is link[31],
// and C_l2 is path[2].lfo[1].
TEST_F (Reader, ChoicesBecomeTableValuesAndBeats)
{
    processor.set ("op1_ratio", 22.0f);
    processor.set ("op2_ratio", 0.0f);
    processor.set ("in1_rmul", 0.0f);
    processor.set ("in5_rmul", 4.0f);
    processor.set ("rm_tapB", 1.0f);
    processor.set ("mo_div", 7.0f);
    processor.set ("mo_feel", 2.0f);
    processor.set ("op1_ldiv", 6.0f);
    processor.set ("A_l1_feel", 1.0f); // no feel reaches the own LFO
    processor.set ("ml_div", 2.0f);
    processor.set ("ml_feel", 1.0f);
    processor.set ("C_l2_div", 8.0f);
    processor.set ("C_l2_sync", 1.0f);
    processor.set ("op4_wave", 56.0f);
    processor.set ("op4_type", 3.0f);
    processor.set ("D_ft", 6.0f);
    processor.set ("ln32", 0.9f);
    processor.set ("rp_cut", 440.0f);
    processor.set ("bend", 12.0f);

    const auto s = readNow();
    EXPECT_EQ (s.def[0].ratio, 16.0f);
    EXPECT_EQ (s.def[1].ratio, 0.25f);
    EXPECT_EQ (s.inst[0].rmul, 0.5f);
    EXPECT_EQ (s.inst[4].rmul, 4.0f);
    EXPECT_TRUE (s.ring.tapB);
    EXPECT_FALSE (s.ring.tapA);
    // Beats are the division times the feel. Division 7 is 8 beats and feel 2 is a triplet, which
    // gives about 5.33.
    EXPECT_EQ (s.morph.beats, 8.0f * (2.0f / 3.0f));
    // Sync is still off for this LFO, yet its division is converted, so the beats are ready
    // whichever way the switch stands.
    EXPECT_EQ (s.def[0].lbeats, 4.0f);
    // Division 2 is a quarter of a beat and feel 1 is dotted, which gives 0.375.
    EXPECT_EQ (s.mlfo.beats, 0.25f * 1.5f);
    EXPECT_EQ (s.path[2].lfo[1].beats, 16.0f);
    EXPECT_TRUE (s.path[2].lfo[1].sync);
    EXPECT_EQ (s.def[3].wave, 56);
    EXPECT_EQ (s.def[3].type, Orb::Modal);
    EXPECT_EQ (s.path[3].ft, Orb::Vowel);
    EXPECT_FLOAT_EQ (s.link[31], 0.9f);
    EXPECT_NEAR (s.ringPath.cut, 440.0f, 1.0e-3f);
    EXPECT_EQ (s.bendRange, 12.0f);
}

// The time is beats times 60 divided by the tempo, and a tempo below 20 counts as 20. At 10 BPM,
// two thirds of a beat therefore lasts 2 s and not 4 s. The same limit covers zero and negative
// tempos, which would otherwise give an infinite or negative time.
TEST_F (Reader, SyncedEffectTimesFollowTheHostTempo)
{
    const struct { double bpm; float seconds; } cases[] = {
        { 120.0, 0.33333334f }, { 60.0, 0.6666667f }, { 10.0, 2.0f }, { 20.0, 2.0f },
        { 0.0, 2.0f },          { -50.0, 2.0f },
        // A tempo that is not a number counts as 120.
        { std::numeric_limits<double>::quiet_NaN(), 0.33333334f },
        { std::numeric_limits<double>::infinity(), 0.33333334f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (readNow (c.bpm).fx[0].seconds, c.seconds) << c.bpm;
    }

    processor.set ("D_fx4_stime", 17.0f); // 1 bar dotted: 6 beats
    // Effects are numbered four to a path, so the fourth on D is 3 * 4 + 3 = 15. The result of 3 s
    // also shows that the 2 s above come from the tempo limit and not from a cap on the time.
    EXPECT_EQ (readNow (120.0).fx[15].seconds, 3.0f);

    // With sync off the time parameter is used as it is, whatever the tempo. The second effect on
    // the path has its own switch and stays synced.
    processor.set ("A_fx1_sync", 0.0f);
    processor.set ("A_fx1_time", 0.75f);
    for (double bpm : { 120.0, 10.0, 300.0 })
        EXPECT_FLOAT_EQ (readNow (bpm).fx[0].seconds, 0.75f) << bpm;
    EXPECT_EQ (readNow (120.0).fx[1].seconds, 0.33333334f);
}

// An index that selects a table entry is held to the first or last entry, which keeps the lookup
// inside the table. An index that is passed on as a number is only rounded, so code that uses the
// wave number has to limit it itself.
TEST_F (Reader, TableIndicesAreClampedAndPlainIndicesAreNot)
{
    raw ("op1_ratio", 40.0f);
    raw ("op2_ratio", -3.0f);
    raw ("in1_rmul", 9.0f);
    raw ("A_fx1_stime", 30.0f);
    raw ("B_fx2_stime", -1.0f);
    raw ("mo_div", 99.0f);
    raw ("op1_wave", 70.0f);
    raw ("op2_wave", 2.5f); // halves to even
    raw ("op3_wave", 3.5f);

    const auto s = readNow();
    EXPECT_EQ (s.def[0].ratio, 16.0f);
    EXPECT_EQ (s.def[1].ratio, 0.25f);
    EXPECT_EQ (s.inst[0].rmul, 4.0f);
    EXPECT_EQ (s.fx[0].seconds, 3.0f);                 // the longest time, 6 beats
    // An eighth of a beat times two thirds, at half a second per beat. B is path 1, so its second
    // effect is 1 * 4 + 1 = 5.
    EXPECT_EQ (s.fx[5].seconds, 0.0416666679f);        // the shortest, a 1/32 triplet
    EXPECT_EQ (s.morph.beats, 64.0f);
    EXPECT_EQ (s.def[0].wave, 70);
    EXPECT_EQ (s.def[1].wave, 2);
    EXPECT_EQ (s.def[2].wave, 4);
}

TEST_F (Reader, ARawValueThatIsNotAFiniteNumberReadsAsTheParametersDefault)
{
    // A host may write anything into a parameter; whatever the member's conversion, it gets the default.
    // The parameters are first moved away from their defaults, so a reader that kept the last value fails.
    struct Case
    {
        const char* id;
        float moved;
        // Reads the member that the parameter ends up in, cast to float so that switches and
        // indices fit the same table. Some parameters show only through a derived value: the sync
        // switch through the seconds, the feel through the beats.
        float (*member) (const Orb::Settings&);
    };
    const Case cases[] = {
        { "B_cut", 500.0f, [] (const Orb::Settings& s) { return s.path[1].cut; } },
        { "op1_wave", 9.0f, [] (const Orb::Settings& s) { return (float) s.def[0].wave; } },
        { "op2_ratio", 12.0f, [] (const Orb::Settings& s) { return s.def[1].ratio; } },
        { "in3_rmul", 4.0f, [] (const Orb::Settings& s) { return s.inst[2].rmul; } },
        { "ln5", 0.9f, [] (const Orb::Settings& s) { return s.link[4]; } },
        { "A_fx1_stime", 2.0f, [] (const Orb::Settings& s) { return s.fx[0].seconds; } },
        { "B_fx1_sync", 0.0f, [] (const Orb::Settings& s) { return s.fx[4].seconds; } },
        { "C_l2_rate", 7.0f, [] (const Orb::Settings& s) { return s.path[2].lfo[1].rate; } },
        { "rp_ft", 4.0f, [] (const Orb::Settings& s) { return (float) s.ringPath.ft; } },
        { "rm_on", 0.0f, [] (const Orb::Settings& s) { return (float) s.ring.on; } },
        { "rm_tapA", 1.0f, [] (const Orb::Settings& s) { return (float) s.ring.tapA; } },
        { "mo_x", 0.9f, [] (const Orb::Settings& s) { return s.morph.x; } },
        { "mo_div", 2.0f, [] (const Orb::Settings& s) { return s.morph.beats; } },
        { "ml_feel", 2.0f, [] (const Orb::Settings& s) { return s.mlfo.beats; } },
        { "master", 0.2f, [] (const Orb::Settings& s) { return s.master; } },
    };
    const auto defaults = readNow();

    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        for (const auto& c : cases)
            processor.set (c.id, c.moved);
        const auto moved = readNow();
        for (const auto& c : cases)
        {
            // If moving the parameter did not change the member, the comparison after the bad
            // value would pass without proving anything. It also confirms that the bad value of
            // the previous round has been replaced.
            ASSERT_NE (c.member (moved), c.member (defaults)) << c.id;
            raw (c.id, bad);
        }
        const auto s = readNow();
        for (const auto& c : cases)
            EXPECT_EQ (c.member (s), c.member (defaults)) << c.id << " = " << bad;
    }
}

// This needs a suite name of its own, because the Reader fixture binds in its constructor and
// GoogleTest does not allow TEST and TEST_F to share a suite. The two members are set to values
// that are neither fresh nor default, so a write of either kind would show.
TEST (ReaderUnbound, ReadLeavesTheSnapshotAlone)
{
    const Orb::ParamReader reader;
    Orb::Settings s;
    s.def[2].wave = 7;
    s.fx[3].seconds = 1.25f;
    reader.read (s);
    EXPECT_EQ (s.def[2].wave, 7);
    EXPECT_EQ (s.fx[3].seconds, 1.25f);
    // A bound reader would have turned this on.
    EXPECT_FALSE (s.ring.on);
}
