#include "EngineTestKit.h"

#include <gtest/gtest.h>

using namespace EngineTest;

namespace
{
/** One sine operator on path A. */
Patch sinePatch()
{
    Patch p;
    p.op (0, 0);
    p.compile();
    return p;
}

// Finds releasing voices too, since active is tested and not gate. Returns -1 if the note is not
// sounding.
int voiceOf (const Orb::Engine& e, int note)
{
    for (int i = 0; i < Orb::Engine::numVoices; ++i)
        if (e.voice (i).active && e.voice (i).note == note)
            return i;
    return -1;
}
} // namespace

TEST (EngineVoices, note_on_starts_a_voice_with_every_envelope_attacking)
{
    auto patch = sinePatch();
    Rig rig;
    rig.play (patch, 69, 0.75f);

    // Read before anything is rendered, so these are the values that noteOn itself leaves.
    const auto& v = rig->voice (0);
    EXPECT_TRUE (v.active);
    EXPECT_TRUE (v.gate);
    EXPECT_EQ (v.note, 69);
    EXPECT_FLOAT_EQ (v.velocity, 0.75f);
    EXPECT_FLOAT_EQ (v.freqHz, 440.0f);
    EXPECT_EQ (v.age, 1u);
    for (const auto& e : v.env)
        EXPECT_EQ (e.stage, Orb::Envelope::Attack);
    // Only path A is fed, yet the envelopes of all paths must start.
    for (const auto& p : v.paths)
    {
        EXPECT_EQ (p.ampEnv.stage, Orb::Envelope::Attack);
        EXPECT_EQ (p.filterEnv.stage, Orb::Envelope::Attack);
    }
    EXPECT_EQ (rig->activeVoices(), 1);

    const auto at = rig.render (patch, 4800);
    EXPECT_GT (rms (rig.left, at + 2400, 2400), 0.01f);
    // Order 12 reads 4096 samples with bins about 11.7 Hz apart, so the 3 Hz tolerance depends on
    // the refinement between bins.
    EXPECT_NEAR (peakFrequency (rig.mono (0, 4800), 0, 12, rig.rate, 100.0), 440.0, 3.0);
}

TEST (EngineVoices, pitch_bend_at_note_on_and_while_sounding)
{
    auto patch = sinePatch();
    Rig rig;
    // The bend counts in semitones: 69 + 2 sounds as 71, and -12 below takes 440 Hz down to 220.
    rig->bend = 2.0f;
    rig.play (patch, 69);
    EXPECT_NEAR (rig->voice (0).freqHz, noteHz (71), 0.01);
    rig->bend = -12.0f;
    rig.render (patch, 64);
    EXPECT_NEAR (rig->voice (0).freqHz, 220.0, 0.01);
}

TEST (EngineVoices, the_same_note_twice_retriggers_one_voice_from_where_it_is)
{
    auto patch = sinePatch();
    patch.def (0).a = 0.5f; // slow attack: the level is part way up at the retrigger
    Rig rig;
    rig.play (patch, 60);
    rig.render (patch, 4800);
    // 4800 samples are 0.1 s of a 0.5 s attack, so the level is well away from both 0 and 1 and a
    // restart from either would show.
    const float levelBefore = rig->voice (0).env[0].level;
    const double phaseBefore = rig->voice (0).phase[0];
    ASSERT_GT (levelBefore, 0.1f);
    ASSERT_LT (levelBefore, 0.5f);

    rig.play (patch, 60);
    EXPECT_EQ (rig->activeVoices(), 1);
    // A retrigger renews the age, so the voice counts as the youngest again when one has to be
    // stolen.
    EXPECT_EQ (rig->voice (0).age, 2u);
    EXPECT_EQ (rig->voice (0).env[0].stage, Orb::Envelope::Attack);
    EXPECT_FLOAT_EQ (rig->voice (0).env[0].level, levelBefore);
    EXPECT_EQ (rig->voice (0).phase[0], phaseBefore); // a sounding operator keeps its phase
    EXPECT_FALSE (rig->voice (1).active);

    // A note still releasing is retriggered in place too.
    rig->noteOff (60);
    rig.render (patch, 64);
    rig.play (patch, 60);
    EXPECT_EQ (rig->activeVoices(), 1);
    EXPECT_TRUE (rig->voice (0).gate);
}

TEST (EngineVoices, a_seventeenth_note_steals_the_oldest_voice_preferring_released_ones)
{
    auto patch = sinePatch();
    patch.path (0).ar = 5.0f; // released voices keep sounding
    Rig rig;
    for (int n = 0; n < 16; ++n)
        rig.play (patch, 40 + n);
    rig.render (patch, 64);
    ASSERT_EQ (rig->activeVoices(), 16);

    rig.play (patch, 80); // all held: the oldest note (40, voice 0) goes
    EXPECT_EQ (voiceOf (*rig, 80), 0);
    EXPECT_EQ (voiceOf (*rig, 40), -1);

    rig->noteOff (50); // voice 10 releases; voice 1 (note 41) is older but held
    rig.render (patch, 64);
    rig.play (patch, 81);
    EXPECT_EQ (voiceOf (*rig, 81), 10);
    EXPECT_EQ (voiceOf (*rig, 41), 1);
    EXPECT_EQ (rig->activeVoices(), 16);

    // Of two released voices the older goes first, then the other.
    rig->noteOff (43); // voice 3
    rig.render (patch, 64);
    rig->noteOff (47); // voice 7
    rig.render (patch, 64);
    rig.play (patch, 82);
    EXPECT_EQ (voiceOf (*rig, 82), 3);
    EXPECT_EQ (voiceOf (*rig, 47), 7);
    rig.play (patch, 83);
    EXPECT_EQ (voiceOf (*rig, 83), 7);
    EXPECT_EQ (voiceOf (*rig, 42), 2); // held, and older than both
}

TEST (EngineVoices, a_released_voice_ends_when_its_slowest_amp_release_ends)
{
    auto patch = sinePatch();
    patch.path (0).ar = 0.1f;
    patch.path (1).ar = 0.05f;
    patch.path (2).ar = 0.01f;
    patch.path (3).ar = 0.01f;
    patch.def (0).r = 10.0f; // the operator outlives the paths: it does not hold the voice
    Rig rig;
    rig.play (patch, 60);
    rig.render (patch, 9600);
    rig->noteOff (60);

    // From sustain 1 the release falls below 1e-4 after ln(1e-4) / ln(coef) samples.
    const double coef = std::exp (-4.6 / (0.1 * rig.rate));
    // With 0.1 s at 48000 Hz, ln(coef) is -4.6 / 4800, and -9.21 divided by that gives 9611
    // samples. The voice must still sound after 9547 samples and be gone after 9675.
    const int expected = (int) std::ceil (std::log (1.0e-4) / std::log (coef));
    rig.render (patch, expected - 64);
    EXPECT_EQ (rig->activeVoices(), 1);
    EXPECT_EQ (rig->voice (0).env[0].stage, Orb::Envelope::Release);
    rig.render (patch, 128); // the end is noticed at the next control tick
    EXPECT_EQ (rig->activeVoices(), 0);
    EXPECT_EQ (rig->voice (0).note, -1);
}

TEST (EngineVoices, note_off_for_notes_not_held_changes_nothing)
{
    auto patch = sinePatch();
    Rig rig;
    rig.play (patch, 60);
    rig.render (patch, 256);
    rig->noteOff (61);
    EXPECT_TRUE (rig->voice (0).gate);
    // 256 samples are well past the 1 ms attack of 48 samples, so an untouched envelope is in its
    // decay.
    EXPECT_EQ (rig->voice (0).env[0].stage, Orb::Envelope::Decay);

    rig->noteOff (60);
    rig.render (patch, 32);
    // Taken inside the release. Nothing is rendered before the comparison, so a second noteOff
    // that touched the envelope would show as a changed level.
    const float level = rig->voice (0).paths[0].ampEnv.level;
    rig->noteOff (60);
    EXPECT_EQ (rig->voice (0).paths[0].ampEnv.stage, Orb::Envelope::Release);
    EXPECT_EQ (rig->voice (0).paths[0].ampEnv.level, level);
    EXPECT_FALSE (rig->voice (0).gate);
    EXPECT_TRUE (rig->voice (0).active);
}

TEST (EngineVoices, buffers_are_sized_for_the_rate_and_block)
{
    struct Case
    {
        double rate;
        int block, busLength, stringLength;
    };
    // The bus holds at least 512 samples and follows larger blocks. The string grows with the
    // rate: 384000 Hz is eight times 48000, and 32768 is eight times 4096.
    for (const auto& c : { Case { 44100.0, 64, 512, 4096 }, Case { 48000.0, 512, 512, 4096 },
                           Case { 96000.0, 2048, 2048, 8192 }, Case { 384000.0, 128, 512, 32768 } })
    {
        Rig rig (c.rate, c.block);
        EXPECT_EQ (rig->getBusLength(), c.busLength) << c.rate;
        EXPECT_EQ (rig->getStringLength(), c.stringLength) << c.rate;
    }

    // A call longer than the buses is rendered in chunks, with the same result as short calls.
    auto patch = sinePatch();
    // Calls of 1000 samples exceed the 512 sample bus; calls of 37 end with one of 3. Equality
    // shows that the sound does not depend on how the calls are cut.
    Rig longCalls (44100.0, 64), shortCalls (44100.0, 64);
    longCalls.play (patch, 64);
    shortCalls.play (patch, 64);
    longCalls.render (patch, 3000, 1000);
    shortCalls.render (patch, 3000, 37);
    ASSERT_EQ (longCalls.left.size(), shortCalls.left.size());
    for (size_t i = 0; i < longCalls.left.size(); ++i)
        ASSERT_EQ (longCalls.left[i], shortCalls.left[i]) << i;
}

TEST (EngineVoices, a_low_string_at_a_high_rate_is_plucked_with_the_longest_burst)
{
    auto patch = sinePatch();
    patch.def (0).type = Orb::Pluck;
    Rig rig (384000.0, 512);
    rig.play (patch, 23); // about 30.9 Hz: a period of about 12400 samples
    EXPECT_NEAR (rig->voice (0).period[0], 384000.0 / noteHz (23), 1.0);
    const float* string = rig->voice (0).string;
    int touched = 0;
    for (int i = 0; i < rig->getStringLength(); ++i)
        touched += string[i] != 0.0f ? 1 : 0;
    EXPECT_EQ (touched, 8192);
    // The burst lies in the 8192 samples behind the write position; the read tap is a period behind.
    rig.render (patch, 4096);
    // The tap starts about 12440 samples back and the burst reaches only 8192 back, so about 4248
    // samples pass before the tap meets it. The first 4096 are therefore exactly zero.
    EXPECT_EQ (rms (rig.left), 0.0f);
    rig.render (patch, 8192);
    EXPECT_GT (rms (rig.left), 0.001f);
}

TEST (EngineVoices, an_engine_that_was_never_prepared_ignores_notes_and_renders_silence)
{
    auto patch = sinePatch();
    auto engine = std::make_unique<Orb::Engine>();
    engine->noteOn (60, 1.0f, patch.settings, *patch.routing);
    EXPECT_EQ (engine->activeVoices(), 0);
    // Filled with ones, so the zeros checked below prove that render clears the buffers and does
    // not merely return.
    std::vector<float> left (256, 1.0f), right (256, 1.0f);
    engine->render (left.data(), right.data(), 256, patch.settings, *patch.routing);
    engine->noteOff (60);
    engine->allNotesOff();
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE (left[i] == 0.0f && right[i] == 0.0f);
}
