// Converted DX7 voices through the processor: 48 kHz, 512-sample blocks, 16 held notes, one core,
// no effects and no levelling. Prints the cost per voice-sample and the multiple of real time.
// Usage: bench_converted [bank.syx] [seconds...] [vN...]; by default the ROM 1A bank's voices 1 and 11,
// held for 20 s and 300 s; vN picks voice N instead.
#include "dx7/DX7.h"
#include "dx7/DX7Convert.h"
#include "synth/PluginProcessor.h"
#include "synth/WaveBank.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int notes = 16;

// Each call builds its own processor, so no notes carry over from one printed row to the next.
// Construction, conversion and prepareToPlay all come before the clock starts.
void run (const DX::Voice& voice, int number, double seconds)
{
    OrbalinProcessor p;
    DX::convert (voice, p, DX::Options {});
    p.prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // Keys 40 to 70 in steps of two, each starting one sample after the last, so all 16 offsets
    // fall inside the first block.
    for (int n = 0; n < notes; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 2 * n, (juce::uint8) 100), n);

    // The cast drops a partial block: 20 s is exactly 1875 blocks, but 1 s is 93.75 and runs 93.
    // The audio length is therefore worked out from the block count, not from seconds.
    const int blocks = (int) (seconds * rate / block);
    double voiceSamples = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b)
    {
        p.processBlock (buffer, midi);
        // Otherwise every block would send the 16 note-ons again.
        midi.clear();
        // Uses the count the engine reports after the block, so if voices end early the divisor
        // shrinks and the cost per voice-sample stays comparable.
        voiceSamples += (double) p.engine.activeVoices() * block;
    }
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const double audio = blocks * (double) block / rate;

    std::printf ("voice %2d %-10s held %4.0f s  %8.1fx real time  %6.2f ns per voice-sample  (%d voices at the end)\n",
                 number, voice.name.toRawUTF8(), seconds, audio / elapsed, elapsed * 1.0e9 / std::max (1.0, voiceSamples),
                 p.engine.activeVoices());
    std::fflush (stdout);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::String path = argc > 1 ? juce::String (argv[1]) : juce::String ("/work/shared/dx7-samples/rom1a-bank.syx");
    std::vector<double> lengths;
    std::vector<int> numbers;
    for (int i = 2; i < argc; ++i)
    {
        if (argv[i][0] == 'v')
            numbers.push_back (std::atoi (argv[i] + 1));
        else
            lengths.push_back (std::max (1.0, std::atof (argv[i])));
    }
    if (lengths.empty())
        lengths = { 20.0, 300.0 };
    if (numbers.empty())
        numbers = { 1, 11 };

    juce::String error;
    const auto voices = DX::read (juce::File (path), error);
    // Every number is checked before the first run, so a bad one ends the program before any long
    // measurement. An empty voice list fails here too, since no number fits it.
    for (const int number : numbers)
    {
        if (number < 1 || number > (int) voices.size())
        {
            std::printf ("%s: %s\n", path.toRawUTF8(), error.isEmpty() ? "no such voice" : error.toRawUTF8());
            return 1;
        }
    }
    Orb::OpWaveBank::get();

    std::printf ("Converted voices at %.0f Hz, %d-sample blocks, %d held notes, one core\n", rate, block, notes);
    for (const double seconds : lengths)
        for (const int number : numbers)
            run (voices[(size_t) (number - 1)], number, seconds);
    return 0;
}
