// Processor figures: construction, one offline audition, one audio block with 16 notes.

#include "SixOperatorPatch.h"
#include "synth/Factory.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"
#include "synth/WaveBank.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
double now() { return juce::Time::getMillisecondCounterHiRes(); }

// Keeps a running best, sum and count instead of the samples, so it can give a mean but no median.
struct Figures
{
    // Larger than a timing will be, so the first add() replaces it.
    double best = 1e30, total = 0;
    int runs = 0;

    void add (double ms)
    {
        best = std::min (best, ms);
        total += ms;
        ++runs;
    }

    // Needs at least one add() first: with no runs the mean would be 0 / 0 and the best still
    // 1e30.
    void print (const char* what, const char* target) const
    {
        std::printf ("%-58s best %8.3f ms  mean %8.3f ms  (%d runs)  %s\n", what, best, total / runs, runs, target);
    }
};

} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    {
        // Built here so that the first construction timed below does not have to pay for the bank.
        const double start = now();
        Orb::OpWaveBank::get();
        std::printf ("wave bank built once beforehand: %.1f ms\n\n", now() - start);
    }

    Figures construct;
    // Each processor is destroyed at the end of the loop body, after its time is recorded, so the
    // destructor is not part of the figure.
    for (int i = 0; i < 20; ++i)
    {
        const double start = now();
        auto p = std::make_unique<OrbalinProcessor>();
        construct.add (now() - start);
    }
    construct.print ("construct a processor (15 factory patches, routings)", "target < 30 ms");

    OrbalinProcessor p;
    const std::vector<int> chord { 48, 55, 60, 64 };

    Figures six;
    // Applied once, outside the timing: the 20 runs audition the same patch.
    sixOperatorPatch (p);
    for (int i = 0; i < 20; ++i)
    {
        const double start = now();
        const auto r = p.audition (chord, 1.5, 1.0);
        six.add (now() - start);
        // Printed after the time is taken, and for the first run only. The levels show whether the
        // timed call really produced sound.
        if (i == 0)
            std::printf ("six-operator audition: rms %.4f peak %.4f brightness %.0f Hz ok %d\n", r.rms, r.peak, r.brightnessHz, (int) r.ok);
    }
    six.print ("audition, six operators, four notes, 1.5 s + 1 s", "target < 20 ms");

    Figures morph;
    // Reuses p, so the factory patch goes over the six-operator one before the second series
    // starts.
    Orb::Factory::apply (Orb::Factory::indexOf ("Init Morph"), p);
    for (int i = 0; i < 10; ++i)
    {
        const double start = now();
        p.audition (chord, 1.5, 1.0);
        morph.add (now() - start);
    }
    morph.print ("audition of \"Init Morph\" (6 operators, 9 instances)", "for reference");

    // Here 0 stands for the six-operator patch, not for a factory index, so the factory patch at
    // index 0 cannot be measured by this loop.
    for (const int patch : { 0, Orb::Factory::indexOf ("Init Morph") })
    {
        // A new processor for each patch, so no notes or effect tails carry over from the previous
        // one.
        OrbalinProcessor live;
        if (patch == 0)
            sixOperatorPatch (live);
        else
            live.selectPatch (patch);
        live.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // Sixteen notes from 40 to 70 in steps of two, eight samples apart. The last starts at
        // sample 120, well inside the 512-sample block, and no note-off follows, so they stay
        // held.
        for (int n = 0; n < 16; ++n)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + n * 2, (juce::uint8) 100), n * 8);
        live.processBlock (buffer, midi);
        // Without this, later blocks would play the sixteen note-ons again.
        midi.clear();

        // Twenty untimed blocks, about 213 ms of audio, take the notes past their onset before
        // measuring starts.
        for (int i = 0; i < 20; ++i)
            live.processBlock (buffer, midi);

        Figures block;
        for (int i = 0; i < 200; ++i)
        {
            const double start = now();
            live.processBlock (buffer, midi);
            block.add (now() - start);
        }
        const auto title = juce::String ("processBlock 512 samples, 16 held notes, ")
                           + (patch == 0 ? "six operators" : "\"Init Morph\"");
        // 512 samples / 48000 Hz = 10.667 ms, the time in which a block must be finished to keep
        // up with playback.
        block.print (title.toRawUTF8(), "real time is 10.667 ms at 48 kHz");
    }

    return 0;
}
