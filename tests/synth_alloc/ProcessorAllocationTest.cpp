// The processor's audio callback must not allocate either. The replaced operator new of this
// program forwards to malloc; the address sanitizer's allocation hook sees every malloc, and
// counts those made on this thread while a block is processed.

#include <gtest/gtest.h>

#include "synth/Factory.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"

#include <atomic>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  // The test for the feature is nested because a compiler without __has_feature could not parse it
  // as part of the outer condition.
  #define VOICEWELL_ALLOC_HOOKS 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__)
 // GCC announces the sanitizer with this macro. Where both branches apply, the repeated identical
 // definition is allowed.
 #define VOICEWELL_ALLOC_HOOKS 1
#endif

#if VOICEWELL_ALLOC_HOOKS
// From the sanitizer runtime's allocator interface.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, size_t),
                                                          void (*freeHook) (const volatile void*));
#endif

namespace
{
// The hook sees mallocs from all threads. The thread-local flag narrows the count to the thread
// that is inside processBlock.
std::atomic<long> blockAllocations { 0 };
thread_local bool inBlock = false;

#if VOICEWELL_ALLOC_HOOKS
// This runs inside the allocator itself, so it must not allocate: that would call the hook again
// from within the hook.
void onMalloc (const volatile void*, size_t)
{
    if (inBlock)
        ++blockAllocations;
}

void onFree (const volatile void*) {}

bool installHooks()
{
    // The static makes the installation happen once, however often this is called; later calls
    // repeat the first result. Zero from the runtime means the hooks were not taken.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree) != 0;
    return installed;
}
#else
// Without the sanitizer nothing could be counted and a zero would prove nothing, so the test is
// skipped instead.
bool installHooks() { return false; }
#endif

struct InBlock
{
    InBlock() { inBlock = true; }
    ~InBlock() { inBlock = false; }
};

class MovingHead : public juce::AudioPlayHead
{
public:
    // Reports a playing transport at a fixed tempo. The test moves ppq by hand between blocks.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (97.0);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        return info;
    }

    double ppq = 0.0;
};

/** Every kind of message the processor acts on, and some it ignores, spread over one block. */
juce::MidiBuffer busyMidi (int block, int n)
{
    juce::MidiBuffer midi;
    const int base = 30 + (block * 5) % 40;

    // Six notes on channels 1 to 6 rise in steps of 4 with velocities 40 to 90. The remainder
    // keeps each position inside the block, even when n is 1 and all of them fall on sample 0.
    for (int k = 0; k < 6; ++k)
        midi.addEvent (juce::MidiMessage::noteOn (1 + k, base + k * 4, (juce::uint8) (40 + k * 10)), (k * 37) % n);

    midi.addEvent (juce::MidiMessage::noteOff (1, base + 4), n / 2);
    // In MIDI a note-on with velocity 0 stands for a note-off.
    midi.addEvent (juce::MidiMessage::noteOn (2, base + 8, (juce::uint8) 0), n / 2 + 1);
    // The remainder keeps the wheel within its 14 bits. The fixed positions from here on can lie
    // past the end of a short block, as in block 0, where n is 1.
    midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 1234) % 16384), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 5);
    // Controller 64 is the sustain pedal, here held down.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 6);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, block % 128), 7);
    midi.addEvent (juce::MidiMessage::aftertouchChange (1, base, 90), 8);
    midi.addEvent (juce::MidiMessage::programChange (1, 3), 9);

    // A long system-exclusive message: a juce::MidiMessage of it would allocate.
    juce::uint8 sysex[64] {};
    // Data bytes of a system-exclusive message must stay below 0x80.
    for (int i = 0; i < 64; ++i)
        sysex[i] = (juce::uint8) (i & 0x7f);
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, 64), n / 3);

    if (block % 7 == 6)
        midi.addEvent (juce::MidiMessage::allNotesOff (1), n - 1);
    if (block % 11 == 10)
        midi.addEvent (juce::MidiMessage::allSoundOff (1), 0);

    midi.addEvent (juce::MidiMessage::noteOn (1, 100, (juce::uint8) 100), n + 500); // past the end
    return midi;
}
} // namespace

TEST (ProcessorAllocation, processing_blocks_with_midi_allocates_nothing)
{
    if (! installHooks())
        GTEST_SKIP() << "needs the address sanitizer's allocation hooks";

    // Mono changes the bus layout. The run with 4 channels keeps the default layout and just
    // passes a wider buffer.
    for (const int channels : { 2, 1, 4 })
    {
        OrbalinProcessor p;
        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            // The layout has to be settled before prepareToPlay, which prepares the processor for
            // it.
            ASSERT_TRUE (p.setBusesLayout (mono));
        }
        MovingHead head;
        p.setPlayHead (&head);
        p.prepareToPlay (48000.0, 256);

        juce::AudioBuffer<float> buffer (channels, 256);

        for (const int patch : { 1, 2, 8, 11, 13, 14 })
        {
            p.selectPatch (patch);
            p.setParam (Orb::ParamId::fx (0, 0, "sync"), 1.0f);

            for (int block = 0; block < 60; ++block)
            {
                // Lengths vary between 1 and the prepared maximum of 256: block 1 gives 54, block
                // 5 gives 10.
                const int n = 1 + (block * 53) % 256;
                auto midi = busyMidi (block, n);
                // The last argument keeps the memory already held, which is enough for 256
                // samples. This and the building of the MIDI buffer happen before the flag is set.
                buffer.setSize (channels, n, false, false, true);

                blockAllocations = 0;
                {
                    const InBlock counting;
                    p.processBlock (buffer, midi);
                }
                // Resetting the count for each block lets a failure name the patch, block and
                // channel count it came from.
                ASSERT_EQ (blockAllocations.load(), 0) << "patch " << patch << ", block " << block << ", "
                                                       << channels << " channels";
                head.ppq += 0.25;
            }

            // A new routing taken up between blocks.
            p.layout.inst[0].out = (p.layout.inst[0].out + 1) % 4;
            p.layoutChanged();
        }

        // The head is declared after the processor and so is destroyed before it. Detaching it
        // keeps the processor from holding a dangling pointer.
        p.setPlayHead (nullptr);
    }

    // The hook itself counts.
    blockAllocations = 0;
    {
        const InBlock counting;
        auto* probe = new std::vector<float> (16);
        delete probe;
    }
    EXPECT_GE (blockAllocations.load(), 1);
}
