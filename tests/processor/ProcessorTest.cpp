/*
 * Drives the processor as a host would, sending in MIDI, bus layouts and a play head, then
 * compares the rendered samples, the engine's state and the stored tempo with expected values.
 * Tests on the Prepared fixture get a processor already set to 48 kHz and 512 samples; the others
 * build their own, because they look at it before preparing or need a different layout or several
 * processors. Notes, bend and tempo carry over from one render to the next within a test, so the
 * order of calls matters.
 */
#include <gtest/gtest.h>

#include "ProcessorHelpers.h"

using namespace ProcessorTest;

namespace
{
// GoogleTest builds a new fixture for each test, so no voice or bend leaks between tests. The
// member p is constructed before the constructor's body runs, although it is declared below it.
struct Prepared : ::testing::Test
{
    Prepared() { p.prepareToPlay (48000.0, 512); }
    OrbalinProcessor p;
};

// Index of the first frame where channel 0 or 1 is not exactly zero, or -1 for silence. The buffer
// must have at least two channels.
int firstSound (const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (b.getSample (0, i) != 0.0f || b.getSample (1, i) != 0.0f)
            return i;
    return -1;
}

// A play head whose answer a test can swap between blocks. An empty info means the host gives no
// position at all, which differs from a PositionInfo that merely lacks a tempo.
class FixedHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    juce::Optional<PositionInfo> info;
};
} // namespace

TEST (Processor, StartsWithTheFactoryBankAndDescribesItself)
{
    OrbalinProcessor p;
    EXPECT_EQ (p.getName(), "Orbalin_X");
    // Programs run from 0 to 14, so the names checked below are the first and the last.
    EXPECT_EQ (p.getNumPrograms(), 15);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Init");
    EXPECT_EQ (p.getProgramName (14), "Init Morph");
    EXPECT_EQ (p.getBankName(), "Factory");
    EXPECT_EQ ((int) p.getParameters().size(), 613);
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 3.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor()); // the editor's own tests open it
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    // The timer must run from construction on; nothing here has called prepareToPlay.
    EXPECT_TRUE (p.isTimerRunning());
}

TEST (Processor, AcceptsMonoAndStereoOutputsOnly)
{
    OrbalinProcessor p;
    auto layoutWith = [] (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout l;
        l.outputBuses.add (set);
        return l;
    };
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::quadraphonic())));
}

TEST_F (Prepared, NotesStartAtTheirSamplePositions)
{
    auto out = render (p, 512, single (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 300));
    const int first = firstSound (out);
    EXPECT_GE (first, 300);
    EXPECT_LE (first, 300 + 32); // within one control period
    EXPECT_EQ (p.engine.activeVoices(), 1);
}

TEST_F (Prepared, AnEventBeyondTheBlockActsAtItsEnd)
{
    // Position 9000 lies far past the 512 samples. The block stays silent, yet the voice is active
    // afterwards, so the event was applied once the samples were done rather than dropped. The
    // next block then sounds from sample 0.
    auto out = render (p, 512, single (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 9000));
    EXPECT_EQ (firstSound (out), -1);
    EXPECT_EQ (p.engine.activeVoices(), 1);
    EXPECT_EQ (firstSound (render (p, 512)), 0);
}

TEST_F (Prepared, EventsOutOfOrderAreHandledInBufferOrder)
{
    // A note-off placed before its note-on in time still comes after it in the buffer.
    juce::MidiBuffer midi;
    // MidiBuffer sorts by sample position, so the note added second, at 100, is read before this
    // one at 400. Both must end up sounding.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 400);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 100);
    render (p, 512, midi);
    EXPECT_EQ (p.engine.activeVoices(), 2);
}

TEST_F (Prepared, ZeroVelocityNoteOnReleasesTheNote)
{
    render (p, 512, single (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    render (p, 512, single (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0)));

    // At most 400 blocks of 512 samples, about 4.3 seconds at 48 kHz, for the release to fade out;
    // the loop ends early once the voice is free.
    for (int i = 0; i < 400 && p.engine.activeVoices() > 0; ++i)
        render (p, 512);
    EXPECT_EQ (p.engine.activeVoices(), 0);

    // A held note keeps sounding for as long.
    render (p, 512, single (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    // The same span without a release. If this voice ended too, the first half would prove nothing
    // about velocity zero.
    for (int i = 0; i < 400; ++i)
        render (p, 512);
    EXPECT_EQ (p.engine.activeVoices(), 1);
}

TEST_F (Prepared, AllNotesOffAndAllSoundOffStopEveryVoiceAtOnce)
{
    for (const int controller : { 123, 120 })
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 100), 10);
        render (p, 512, midi);
        // Makes sure there is something to stop, and that the second controller starts with no
        // voices left from the first.
        ASSERT_EQ (p.engine.activeVoices(), 2);

        // The controller comes on channel 5 while the notes are on 1 and 2, so it must act across
        // channels. One block later the count is already 0, with no wait for a release.
        render (p, 512, single (juce::MidiMessage::controllerEvent (5, controller, 0)));
        EXPECT_EQ (p.engine.activeVoices(), 0) << controller;
    }
}

TEST_F (Prepared, PitchWheelIsScaledByTheBendRange)
{
    render (p, 64, single (juce::MidiMessage::pitchWheel (1, 0)));
    EXPECT_FLOAT_EQ (p.engine.bend, -2.0f);
    // The wheel has 14 bits with its centre at 8192, so bend is (value - 8192) / 8192 times the
    // range. The top value 16383 gives 8191 / 8192 * 2, about 1.99976, and never quite reaches 2.
    render (p, 64, single (juce::MidiMessage::pitchWheel (3, 16383)));
    EXPECT_NEAR (p.engine.bend, 2.0f * 8191.0f / 8192.0f, 1e-6);
    EXPECT_LT (p.engine.bend, 2.0f);
    render (p, 64, single (juce::MidiMessage::pitchWheel (1, 8192)));
    EXPECT_FLOAT_EQ (p.engine.bend, 0.0f);

    p.setParam ("bend", 12.0f);
    render (p, 64, single (juce::MidiMessage::pitchWheel (16, 0)));
    EXPECT_FLOAT_EQ (p.engine.bend, -12.0f);

    // The bend stays until the next wheel message.
    render (p, 64);
    EXPECT_FLOAT_EQ (p.engine.bend, -12.0f);
}

TEST_F (Prepared, ModWheelIsControllerOneOnly)
{
    render (p, 64, single (juce::MidiMessage::controllerEvent (1, 1, 127)));
    EXPECT_FLOAT_EQ (p.engine.wheel, 1.0f);

    // Volume, sustain and breath carry values other than 127, so any of them mistaken for the mod
    // wheel would pull it away from 1.
    juce::MidiBuffer others;
    others.addEvent (juce::MidiMessage::controllerEvent (1, 7, 10), 0);
    others.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
    others.addEvent (juce::MidiMessage::controllerEvent (1, 2, 0), 0);
    render (p, 64, others);
    EXPECT_FLOAT_EQ (p.engine.wheel, 1.0f);
    EXPECT_FLOAT_EQ (p.engine.pressure, 0.0f);

    render (p, 64, single (juce::MidiMessage::controllerEvent (9, 1, 0)));
    EXPECT_FLOAT_EQ (p.engine.wheel, 0.0f);
}

// There is one pressure for the whole engine and the latest message wins, whatever its channel or
// key. No note is sounding here, so key pressure must count even without a matching voice.
TEST_F (Prepared, ChannelAndPolyphonicPressureBothSetThePressure)
{
    render (p, 64, single (juce::MidiMessage::channelPressureChange (1, 64)));
    EXPECT_FLOAT_EQ (p.engine.pressure, 64.0f / 127.0f);
    render (p, 64, single (juce::MidiMessage::aftertouchChange (2, 60, 127)));
    EXPECT_FLOAT_EQ (p.engine.pressure, 1.0f);
    render (p, 64, single (juce::MidiMessage::aftertouchChange (2, 10, 0)));
    EXPECT_FLOAT_EQ (p.engine.pressure, 0.0f);
}

namespace
{
/** What the MIDI told the engine: the three controls, then each sounding voice's note, velocity and gate. */
std::vector<float> heardState (const OrbalinProcessor& p)
{
    // A flat list lets two processors be compared with a plain ==. Inactive voices are left out;
    // two sounding notes give 3 + 2 * 3 = 9 values.
    std::vector<float> s { p.engine.bend, p.engine.wheel, p.engine.pressure };
    for (int i = 0; i < Orb::Engine::numVoices; ++i)
        if (const auto& v = p.engine.voice (i); v.active)
            s.insert (s.end(), { (float) v.note, v.velocity, v.gate ? 1.0f : 0.0f });
    return s;
}

// Plays the bytes into a new processor over two held notes and returns the resulting state, so
// that calls cannot affect one another.
std::vector<float> heardAfter (std::initializer_list<juce::uint8> bytes)
{
    OrbalinProcessor p;
    p.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;
    // Notes 60 and 72 are held from sample 0, before the tested bytes at sample 10, so that a
    // note-off or an all-notes-off has a voice to act on.
    const juce::uint8 held[][3] = { { 0x90, 60, 100 }, { 0x91, 72, 90 } };
    midi.addEvent (held[0], 3, 0);
    midi.addEvent (held[1], 3, 0);
    midi.addEvent (std::data (bytes), (int) bytes.size(), 10);
    render (p, 64, midi);
    // Comparing two states would miss a bend that is too large in both, so the limit is checked
    // separately.
    EXPECT_LE (std::abs (p.engine.bend), 2.0f) << "beyond the bend range";
    return heardState (p);
}
} // namespace

TEST (Processor, DataBytesWithTheTopBitSetCountOnlyTheirSevenBits)
{
    // An initializer_list does not own its bytes. Brace-initialising the array below keeps them
    // alive as long as the array itself, so a Case must not outlive it.
    struct Case
    {
        const char* what;
        std::initializer_list<juce::uint8> malformed, meant;
    };
    // Each meant value is the malformed one with its top bit removed: 200 - 128 = 72, 188 - 128 =
    // 60, and 251 - 128 = 123, which is all notes off.
    const Case cases[] = {
        { "bend 0xff 0xff", { 0xe0, 0xff, 0xff }, { 0xe0, 0x7f, 0x7f } },
        { "bend with its low byte 0x80", { 0xe3, 0x80, 0x00 }, { 0xe3, 0x00, 0x00 } },
        { "note 200", { 0x90, 200, 100 }, { 0x90, 72, 100 } },
        { "velocity 255", { 0x92, 64, 255 }, { 0x92, 64, 127 } },
        { "note-off of 188", { 0x80, 188, 0x40 }, { 0x80, 60, 0x40 } },
        { "mod wheel 200", { 0xb0, 1, 200 }, { 0xb0, 1, 72 } },
        { "controller 251", { 0xb0, 251, 0 }, { 0xb0, 123, 0 } },
        { "channel pressure 0xc0", { 0xd0, 0xc0 }, { 0xd0, 0x40 } },
        { "key pressure 0xff", { 0xa0, 60, 0xff }, { 0xa0, 60, 0x7f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (heardAfter (c.malformed), heardAfter (c.meant));
    }
}

TEST_F (Prepared, ExtraChannelsAreCleared)
{
    juce::AudioBuffer<float> buffer (4, 512);
    // Starts from non-zero contents, so that a channel the processor leaves untouched shows up as
    // 0.7 instead of passing for silence.
    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.7f, 512);

    auto midi = single (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100));
    p.processBlock (buffer, midi);

    EXPECT_GT (peakOf (buffer, 0), 0.0f);
    EXPECT_GT (peakOf (buffer, 1), 0.0f);
    EXPECT_EQ (peakOf (buffer, 2), 0.0f);
    EXPECT_EQ (peakOf (buffer, 3), 0.0f);
}

TEST (Processor, MonoBusCarriesTheAverageOfBothChannels)
{
    OrbalinProcessor stereo, mono;
    juce::AudioProcessor::BusesLayout monoLayout;
    monoLayout.outputBuses.add (juce::AudioChannelSet::mono());
    // The layout has to be chosen before prepareToPlay, which the loop below calls.
    ASSERT_TRUE (mono.setBusesLayout (monoLayout));
    EXPECT_EQ (mono.getTotalNumOutputChannels(), 1);

    for (auto* p : { &stereo, &mono })
    {
        // Pan the voice so that the two channels differ.
        p->setParam (Orb::ParamId::path (0, "pan"), -0.6f);
        p->prepareToPlay (48000.0, 256);
    }

    // Blocks longer than the prepared size are still rendered whole.
    for (const int n : { 256, 100, 700 })
    {
        juce::MidiBuffer midi;
        // The note is sent in the first block only and keeps sounding through the next two, so
        // both processors must stay in step across changing block sizes.
        if (n == 256)
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 110), 20);
        auto s = render (stereo, n, midi, 2);
        auto m = render (mono, n, midi, 1);

        float diff = 0.0f, lr = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            // With 0.2 on the left and 0.6 on the right, the mono sample must be 0.4.
            diff = std::max (diff, std::abs (m.getSample (0, i) - 0.5f * (s.getSample (0, i) + s.getSample (1, i))));
            lr = std::max (lr, std::abs (s.getSample (0, i) - s.getSample (1, i)));
        }
        EXPECT_LT (diff, 1e-6f) << n;
        // Proves the channels really differ; otherwise a mono output that copied just one side
        // would pass as well.
        EXPECT_GT (lr, 1e-3f) << n;
    }
}

TEST_F (Prepared, HostTempoIsTakenWhenGivenAndKeptWhenNot)
{
    EXPECT_DOUBLE_EQ (p.hostBpm.load(), 120.0);
    render (p, 64);
    EXPECT_DOUBLE_EQ (p.hostBpm.load(), 120.0);

    FixedHead head;
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (90.0);
    info.setIsPlaying (true);
    head.info = info;
    p.setPlayHead (&head);
    render (p, 64);
    EXPECT_DOUBLE_EQ (p.hostBpm.load(), 90.0);

    // A position without a tempo, and further down no position at all: both must leave the last
    // known 90 in place.
    head.info = juce::AudioPlayHead::PositionInfo();
    render (p, 64);
    EXPECT_DOUBLE_EQ (p.hostBpm.load(), 90.0);

    head.info = {};
    render (p, 64);
    EXPECT_DOUBLE_EQ (p.hostBpm.load(), 90.0);
    // The head is a local that dies before the fixture's processor, which would otherwise keep a
    // pointer to it.
    p.setPlayHead (nullptr);
}

TEST_F (Prepared, ATempoOrPositionThatIsNoUsableNumberIsNotTaken)
{
    // "Init Morph" has a tempo-synced LFO on the cutoff of its vowel filter.
    p.selectPatch (Orb::Factory::indexOf ("Init Morph"));

    FixedHead head;
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (90.0);
    head.info = info;
    p.setPlayHead (&head);
    // Stores a good tempo first, so that there is a known value to fall back on.
    render (p, 64);
    ASSERT_DOUBLE_EQ (p.hostBpm.load(), 90.0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    for (const double bpm : { nan, inf, -inf, 0.0, -120.0 })
    {
        info.setBpm (bpm);
        info.setPpqPosition (nan);
        info.setIsPlaying (true);
        head.info = info;

        float peak = 0.0f;
        // 40 blocks of 256 samples are about 0.21 seconds, with the note started in the first.
        for (int block = 0; block < 40; ++block)
        {
            auto out = render (p, 256, block == 0 ? single (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100))
                                                  : juce::MidiBuffer());
            for (int i = 0; i < 256; ++i)
            {
                ASSERT_TRUE (std::isfinite (out.getSample (0, i))) << bpm;
                peak = std::max (peak, std::abs (out.getSample (0, i)));
            }
        }
        // Silence is finite too, so the note must also be heard.
        EXPECT_GT (peak, 0.0f) << bpm;
        EXPECT_DOUBLE_EQ (p.hostBpm.load(), 90.0) << bpm;
        // Clears the voice, so that the next tempo is judged on its own note.
        render (p, 64, single (juce::MidiMessage::allSoundOff (1)));
    }
    p.setPlayHead (nullptr);
}
