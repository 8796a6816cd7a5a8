// Building the wave bank, and reading the settings snapshot from the parameter tree.
#include <juce_audio_processors/juce_audio_processors.h>

#include "synth/Params.h"
#include "synth/Settings.h"
#include "synth/WaveBank.h"

#include <chrono>
#include <cstdio>

namespace
{
using Clock = std::chrono::steady_clock;

// The steady clock never runs backwards, so a change to the system time cannot distort a figure.
// The double-based duration keeps fractions of a millisecond.
double msSince (Clock::time_point start) { return std::chrono::duration<double, std::milli> (Clock::now() - start).count(); }

// The least an AudioProcessor needs to carry a parameter tree: the overrides are stubs, and params
// is what gets measured.
class Processor : public juce::AudioProcessor
{
public:
    // The tree registers its parameters with this processor, which is why main can count them
    // through getParameters(). The nullptr means there is no undo manager.
    Processor() : params (*this, nullptr, "Params", Orb::createParameterLayout()) {}

    const juce::String getName() const override { return "bench"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState params;
};
} // namespace

int main()
{
    // Timed before anything else in main touches the bank, because a later get() could find it
    // already built.
    auto start = Clock::now();
    const auto& bank = Orb::OpWaveBank::get();
    std::printf ("wave bank build, 57 waves x 10 mips: %.2f ms (target < 50 ms)\n", msSince (start));

    // The parameter tree runs a JUCE timer, so the message manager has to exist first. Declared
    // ahead of the processor, it is also destroyed after it.
    juce::ScopedJuceInitialiser_GUI juce;

    start = Clock::now();
    auto processor = std::make_unique<Processor>();
    // Stored now because start is reused for the bind timing before both are printed.
    const double layoutMs = msSince (start);

    start = Clock::now();
    Orb::ParamReader reader;
    reader.bind (processor->params);
    std::printf ("parameter tree of %d parameters: %.2f ms; reader bind: %.3f ms\n",
                 processor->getParameters().size(), layoutMs, msSince (start));

    Orb::Settings settings;
    // An untimed read, so that first-use costs stay out of the loop's average.
    reader.read (settings); // first read
    constexpr int reads = 200000;
    float sink = 0.0f;
    start = Clock::now();
    for (int i = 0; i < reads; ++i)
    {
        // The tempo changes on each pass, cycling through 100 to 163: i = 63 gives 163 and i = 64
        // gives 100 again.
        settings.bpm = 100.0 + (i & 63);
        reader.read (settings);
        // Summing a value from each read and printing the sum keeps the optimiser from dropping
        // the reads. The mask holds the index to 0..15.
        sink += settings.fx[i & 15].seconds;
    }
    const double totalMs = msSince (start);
    // Milliseconds times 1000 over the number of reads: a total of 200 ms would be 1 microsecond
    // per read.
    std::printf ("settings read (613 values): %.3f us per read over %d reads (check %.1f, %.3f)\n",
                 totalMs * 1000.0 / reads, reads, sink, bank.mip (0, 0)[512]);
    return 0;
}
