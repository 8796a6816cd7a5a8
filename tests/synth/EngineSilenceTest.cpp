#include "EngineTestKit.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using namespace EngineTest;

namespace
{
/** A sine modulating a sine on path A, both one definition decaying in a second towards `sustain`. */
Patch decayingPair (float sustain)
{
    Patch p;
    p.def (0).a = 0.01f;
    p.def (0).d = 1.0f;
    p.def (0).s = sustain;
    p.def (0).r = 0.2f;
    p.settings.master = 0.3f;
    const int mod = p.op (0, -1), car = p.op (0, 0);
    p.link (mod, car, 0.5f);
    p.compile();
    return p;
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float d = 0.0f;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        d = std::max (d, std::fabs (a[i] - b[i]));
    return d;
}

/** The first sample at which two renders of the same length differ in any bit of either channel; the length
    where they agree. */
size_t firstDifference (const Rig& a, const Rig& b)
{
    return std::min (EngineTest::firstDifference (a.left, b.left), EngineTest::firstDifference (a.right, b.right));
}

/** The same notes on an engine that takes its shortcuts and on one that does all the work in the literal order. */
struct Twins
{
    Rig fast, literal;

    Twins() { literal->setShortcuts (false); }

    void play (Patch& patch, int note)
    {
        fast.play (patch, note);
        literal.play (patch, note);
    }

    void noteOff (int note)
    {
        fast->noteOff (note);
        literal->noteOff (note);
    }

    void render (Patch& patch, int n, int block)
    {
        fast.render (patch, n, block);
        literal.render (patch, n, block);
    }

    /** Where the two first differ; fast.left.size() when they agree to the bit. */
    size_t firstDifference() const { return ::firstDifference (fast, literal); }
};

/** One sine on path A; paths B to D fed by nothing, with slow releases and moving parts of their own. */
Patch oneFedPath()
{
    Patch p;
    p.op (0, 0);
    p.path (0).ar = 0.05f;
    for (int k = 1; k < 4; ++k)
    {
        p.path (k).ar = 5.0f;
        p.path (k).ad = 0.2f;
        p.path (k).as = 0.3f;
    }
    p.compile();
    return p;
}
} // namespace

TEST (EngineSilence, an_operator_decayed_towards_0_falls_silent_within_1e_5_of_the_plain_envelope)
{
    // A sustain of 1e-20 decays like one of 0 (the levels differ by at most 1e-20) but is never silent.
    Patch silent = decayingPair (0.0f), plain = decayingPair (1.0e-20f);
    silent.settings.master = plain.settings.master = 0.1f; // five voices: the output stays linear
    Rig a, b;
    for (int note : { 48, 60, 67, 72, 84 })
    {
        a.play (silent, note);
        b.play (plain, note);
    }
    a.render (silent, a.samples (6.0));
    b.render (plain, b.samples (6.0));

    EXPECT_LE (largestDifference (a.left, b.left), 1.0e-5f);
    EXPECT_LE (largestDifference (a.right, b.right), 1.0e-5f);
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ (a->voice (0).env[s].stage, Orb::Envelope::Decay);
        EXPECT_EQ (a->voice (0).env[s].level, 0.0f) << "slot " << s;
        EXPECT_GT (b->voice (0).env[s].level, 0.0f) << "slot " << s;
    }
    EXPECT_EQ (a->activeVoices(), 5);
}

TEST (EngineSilence, a_retrigger_after_the_silence_attacks_from_0_in_phase)
{
    Patch silent = decayingPair (0.0f), plain = decayingPair (1.0e-20f);
    Rig a, b, literal;
    literal->setShortcuts (false);
    a.play (silent, 60);
    b.play (plain, 60);
    literal.play (silent, 60);
    a.render (silent, a.samples (6.0) + 77);
    b.render (plain, b.samples (6.0) + 77);
    literal.render (silent, a.samples (6.0) + 77);
    ASSERT_EQ (a->voice (0).env[1].level, 0.0f);

    a.play (silent, 60);
    b.play (plain, 60);
    literal.play (silent, 60);
    const size_t from = a.render (silent, 100);
    b.render (plain, 100);
    literal.render (silent, 100);
    const float attackInc = 1.0f / (0.01f * 48000.0f);
    EXPECT_EQ (a->voice (0).env[1].stage, Orb::Envelope::Attack);
    EXPECT_NEAR (a->voice (0).env[1].level, 100.0f * attackInc, 1.0e-5f);

    // Its phase moved on while it was silent, so the new attack sounds as the plain envelope's does.
    a.render (silent, a.samples (0.5));
    b.render (plain, b.samples (0.5));
    literal.render (silent, a.samples (0.5));
    EXPECT_GT (peak (a.left, from), 0.1f);
    EXPECT_LE (largestDifference (a.left, b.left), 1.0e-5f);
    // Skipping the silent work changes nothing: the engine doing all of it gives the same samples.
    EXPECT_EQ (largestDifference (a.left, literal.left), 0.0f);
}

TEST (EngineSilence, a_decay_towards_a_sustain_above_0_is_never_cut)
{
    Patch p = decayingPair (1.0e-6f);
    Rig rig;
    rig.play (p, 60);
    rig.render (p, rig.samples (6.0));
    EXPECT_GT (rig->voice (0).env[1].level, 0.0f);
    EXPECT_LT (rig->voice (0).env[1].level, 1.0e-5f);
}

TEST (EngineSilence, paths_nothing_feeds_do_not_run_and_change_nothing_of_the_fed_path)
{
    Patch plain = oneFedPath(), busy = oneFedPath();
    for (int k = 1; k < 4; ++k)
    {
        auto& path = busy.path (k);
        path.ft = k == 1 ? Orb::Comb : (k == 2 ? Orb::Vowel : Orb::LowPass);
        path.drive = 3.0f;
        path.fenv = 24.0f;
        path.lfo[0].amt = 0.8f;
        path.lfo[0].rate = 30.0f;
        path.lfo[0].shape = 4; // sample and hold: draws from the noise source as it goes
    }
    Rig a, b;
    a.play (plain, 60);
    b.play (busy, 60);
    a.render (plain, 20000, 300);
    b.render (busy, 20000, 300);
    a->noteOff (60);
    b->noteOff (60);
    a.render (plain, 4000, 300);
    b.render (busy, 4000, 300);

    ASSERT_EQ (a.left.size(), b.left.size());
    for (size_t i = 0; i < a.left.size(); ++i)
        ASSERT_EQ (a.left[i], b.left[i]) << "sample " << i;
    for (int k = 1; k < 4; ++k)
    {
        // Untouched since the note started: attacking from 0.
        const auto& path = b->voice (0).paths[k];
        EXPECT_EQ (path.ampEnv.level, 0.0f) << "path " << k;
        EXPECT_EQ (path.filterEnv.level, 0.0f) << "path " << k;
        EXPECT_TRUE (path.quiet) << "path " << k;
    }
}

TEST (EngineSilence, a_released_voice_ends_with_its_fed_paths)
{
    Patch p = oneFedPath();
    Rig rig;
    rig.play (p, 60);
    rig.play (p, 64);
    rig.render (p, 4800);
    rig->noteOff (60);
    rig.render (p, rig.samples (0.2)); // path A's release falls below 1e-4 within 0.1 s
    EXPECT_EQ (rig->activeVoices(), 1);
    EXPECT_EQ (rig->voice (0).note, -1);

    // A path that comes to be fed mid-note starts from the envelopes it held, and then holds the voice.
    p.path (1).ar = 1.0f;
    p.layout.inst[0].out = 1;
    p.compile();
    rig.render (p, rig.samples (0.1));
    EXPECT_GT (rig->voice (1).paths[1].ampEnv.level, 0.3f);
    rig->noteOff (64);
    rig.render (p, rig.samples (0.5));
    EXPECT_EQ (rig->activeVoices(), 1);
    rig.render (p, rig.samples (2.0));
    EXPECT_EQ (rig->activeVoices(), 0);
}

TEST (EngineSilence, an_operator_of_each_type_silent_and_then_retriggered_plays_as_in_the_literal_order)
{
    // A wave operator falls silent once its decay towards 0 is inaudible; the other types only once their
    // envelope has ended, since their filter, string or body rings on without amplitude. The two operators
    // under test, one sounding and one only modulating, also modulate a wave carrier that sounds on. Five voices
    // in two groups, two of them retriggered after the silence and released one after the other: lanes that
    // run beside lanes that do not.
    const char* const typeNames[] = { "wave", "wave with filter", "plucked string", "modal body" };
    static_assert (std::size (typeNames) == Orb::numOpTypes, "a name for each operator type");
    const int notes[] = { 48, 55, 60, 64, 67 };
    for (int type = 0; type < Orb::numOpTypes; ++type)
    {
        for (const bool released : { false, true })
        {
            for (const bool cycle : { false, true })
            {
                const std::string name = std::string (typeNames[type]) + (released ? ", released" : ", decayed to 0")
                                         + (cycle ? ", in a cycle" : "");
                Patch patch;
                auto& d = patch.def (0);
                d.type = type;
                d.a = 0.005f;
                d.d = 0.05f;
                d.s = released ? 0.6f : 0.0f;
                d.r = 0.03f;
                d.c1 = 0.7f;
                d.c2 = 0.8f;
                d.c3 = 0.3f;
                d.mat = 3;
                patch.def (1).s = 0.5f;
                patch.def (1).r = 1.0f;
                patch.path (0).ar = 2.0f; // a released voice outlives its operators
                patch.settings.master = 0.1f;
                const int a = patch.op (0, 0), b = patch.op (0, -1), carrier = patch.op (1, 0);
                patch.link (a, a, 1.0f);
                patch.link (a, b, 0.4f);
                patch.link (a, carrier, 0.3f);
                patch.link (b, carrier, 0.3f);
                if (cycle)
                    patch.link (b, a, 0.2f);
                patch.compile();

                Twins twins;
                for (int note : notes)
                {
                    twins.play (patch, note);
                    twins.render (patch, 960, 300);
                }
                if (released)
                    for (int note : notes)
                        twins.noteOff (note);
                // Sample by sample while the operators fall silent: the engine decides on silence at every sample.
                twins.render (patch, 7200, 1);
                for (int i = 0; i < 5; ++i)
                {
                    // Silent, each operator holds the outputs (but for the sign of a zero) and the phase that doing
                    // all the work gives it.
                    const auto &v = twins.fast->voice (i), &w = twins.literal->voice (i);
                    ASSERT_TRUE (v.active) << name;
                    for (int s : { a, b })
                    {
                        ASSERT_EQ (v.env[s].level, 0.0f) << name << ": voice " << i << " still sounds";
                        ASSERT_EQ (v.env[s].idle(), released) << name;
                        EXPECT_TRUE (v.out[s] == w.out[s] && v.y1[s] == w.y1[s] && v.y2[s] == w.y2[s])
                            << name << ": voice " << i << " slot " << s;
                        EXPECT_EQ (v.phase[s], w.phase[s]) << name << ": voice " << i << " slot " << s;
                    }
                }

                const size_t again = twins.fast.left.size();
                twins.play (patch, 60);
                twins.render (patch, 960, 300);
                twins.play (patch, 48);
                twins.render (patch, 2400, 300);
                twins.noteOff (60);
                twins.render (patch, 960, 300);
                twins.noteOff (48);
                twins.render (patch, 9600, 300);
                EXPECT_GT (peak (twins.fast.left, again), 1.0e-3f) << name;
                EXPECT_EQ (twins.firstDifference(), twins.fast.left.size()) << name;
            }
        }
    }
}

TEST (EngineSilence, a_path_that_stops_being_fed_mid_note_rings_on)
{
    // Whether its operator falls silent or its wire is moved away, a filter holding a tail runs on. The reference
    // does all the work in the literal order and, for a moved wire, turns the operator down to 0 instead.
    struct Case
    {
        const char* name;
        int filter;
        bool moveWire;
    };
    const Case cases[] = {
        { "comb, operator falls silent", Orb::Comb, false },
        { "comb, wire moved away", Orb::Comb, true },
        { "resonant low-pass, operator falls silent", Orb::LowPass, false },
        { "resonant low-pass, wire moved away", Orb::LowPass, true },
        { "vowel, operator falls silent", Orb::Vowel, false },
        { "vowel, wire moved away", Orb::Vowel, true },
    };
    for (const auto& c : cases)
    {
        Patch patch;
        patch.def (0).d = 0.05f;
        patch.def (0).s = c.moveWire ? 1.0f : 0.0f;
        patch.op (0, 0);
        auto& path = patch.path (0);
        path.ft = c.filter;
        path.cut = 200.0f; // the comb's delay is 240 samples
        path.res = 0.97f;
        patch.settings.master = 0.3f;
        patch.compile();
        auto reference = patch;

        Rig fast, literal;
        literal->setShortcuts (false);
        fast.play (patch, 60);
        literal.play (reference, 60);
        fast.render (patch, 4800); // a whole number of control periods: the change lands on a tick
        literal.render (reference, 4800);
        if (c.moveWire)
        {
            patch.layout.inst[0].out = -1;
            patch.compile();
            reference.def (0).level = 0.0f;
        }
        const auto from = fast.render (patch, 24000);
        literal.render (reference, 24000);

        EXPECT_EQ (firstDifference (fast, literal), fast.left.size()) << c.name;
        if (c.filter == Orb::Comb && c.moveWire) // 40 round trips at 0.97 later
            EXPECT_GT (rms (fast.left, from + 9600, 2400), 0.1f * rms (fast.left, 2400, 2400)) << c.name;
    }
}

TEST (EngineSilence, a_ring_input_that_falls_silent_and_unfed_still_gives_the_ring_its_taps)
{
    // Path B's operator decays to silence: the path is empty and nothing feeds it, but the ring still reads
    // it (0, plus the offset). Voice 0 is retriggered, so in the first group of voices path B sounds while
    // voice 4 in the second reads its own silent path B.
    for (const bool afterFilter : { false, true })
    {
        Patch patch;
        patch.def (1).ratio = 1.5f;
        patch.def (1).d = 0.05f;
        patch.def (1).s = 0.0f;
        patch.op (0, 0);
        patch.op (1, 1);
        auto& ring = patch.settings.ring;
        ring.on = true;
        ring.inA = 0;
        ring.inB = 1;
        ring.tapA = false;
        ring.tapB = afterFilter;
        ring.blend = 0.0f;
        ring.dry = 0.0f;
        ring.offset = 0.5f;
        ring.gain = 1.0f;
        ring.dest = 2;
        ring.amt = 1.0f;
        ring.mix = 0.75f;
        patch.settings.master = 0.1f;
        patch.compile();

        Twins twins;
        for (int note : { 48, 52, 55, 60, 64 })
            twins.play (patch, note);
        twins.render (patch, 14400, 300);
        twins.play (patch, 48);
        twins.render (patch, 4800, 300);
        EXPECT_EQ (twins.firstDifference(), twins.fast.left.size()) << (afterFilter ? "after" : "before") << " the filter";
    }
}
