// Converting the 32 voices of a bank, with and without levelling, and highlighting each of them
// in the librarian until its live processor holds the new patch.
// Usage: bench_converter [bank.syx]; without a file, 32 voices made up in code.
#include <juce_audio_processors/juce_audio_processors.h>

#include "app/MainComponent.h"
#include "dx7/DX7.h"
#include "dx7/DX7Convert.h"
#include "synth/PluginProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Times DX7 voice conversion, single auditions and row highlighting in the librarian. The voices
// come from a bank or a seeded generator, and one prepared processor takes the direct conversions
// in turn, each replacing the patch before it. The same voices then go through a temporary bank
// file into a live Main, whose rows are selected one after another. The per-voice and per-row
// timings are gathered in a Figures and judged against a target in milliseconds.
double msSince (Clock::time_point start) { return std::chrono::duration<double, std::milli> (Clock::now() - start).count(); }

// The draws happen in a fixed order, as braced lists are evaluated left to right, so a given seed
// always yields the same voices. Adding or moving a draw changes every value after it.
DX::Voice madeUpVoice (juce::Random& r)
{
    DX::Voice v;
    for (auto& o : v.ops)
    {
        o.rates = { 70 + r.nextInt (30), 20 + r.nextInt (60), 20 + r.nextInt (60), 30 + r.nextInt (60) };
        o.levels = { 99, 60 + r.nextInt (40), r.nextInt (90), 0 };
        o.outputLevel = 60 + r.nextInt (40);
        o.coarse = 1 + r.nextInt (6);
        // About one operator in ten gets a fine value from 0 to 99. The second draw happens only
        // then, so operators use up different amounts of randomness.
        o.fine = r.nextInt (10) == 0 ? r.nextInt (100) : 0;
        o.detune = r.nextInt (15);
        o.velSens = r.nextInt (8);
    }
    v.algorithm = 1 + r.nextInt (32);
    v.feedback = r.nextInt (8);
    v.name = "MADE UP " + juce::String (r.nextInt (100));
    return v;
}

// The result is never empty: an unreadable or empty bank falls back to the made-up voices. main
// relies on this when it takes voices.front() and divides by the number of voices.
std::vector<DX::Voice> loadVoices (int argc, char** argv)
{
    if (argc > 1)
    {
        juce::String error;
        auto voices = DX::read (juce::File (juce::String (argv[1])), error);
        if (! voices.empty())
        {
            // A DX7 bank holds 32 voices, and this list is later written back as one bank. A
            // shorter list keeps its length.
            voices.resize (std::min<size_t> (voices.size(), 32));
            std::printf ("%d voices from %s\n", (int) voices.size(), argv[1]);
            return voices;
        }
        std::printf ("%s: %s; using made-up voices\n", argv[1], error.toRawUTF8());
    }

    juce::Random r (1234);
    std::vector<DX::Voice> voices;
    for (int i = 0; i < 32; ++i)
        voices.push_back (madeUpVoice (r));
    std::printf ("32 made-up voices\n");
    return voices;
}

struct Figures
{
    double mean = 0, max = 0, total = 0;
};

// voices must not be empty, since the mean divides by its size. Each call is timed by itself so
// that the slowest voice can be told from the average.
Figures timeEach (const std::vector<DX::Voice>& voices, const std::function<void (const DX::Voice&)>& run)
{
    Figures f;
    for (const auto& v : voices)
    {
        const auto start = Clock::now();
        run (v);
        const double ms = msSince (start);
        f.total += ms;
        f.max = std::max (f.max, ms);
    }
    f.mean = f.total / (double) voices.size();
    return f;
}

void print (const char* what, const Figures& f, double target)
{
    std::printf ("%-44s mean %7.2f ms, max %7.2f ms, all %8.1f ms  (target < %g ms) %s\n", what, f.mean, f.max,
                 f.total, target, f.max < target ? "ok" : "MISSED");
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto voices = loadVoices (argc, argv);

    auto start = Clock::now();
    OrbalinProcessor converter;
    converter.prepareToPlay (48000.0, 512);
    std::printf ("converter processor built and prepared: %.1f ms\n", msSince (start));

    DX::Options plain, effects, levelled, both;
    effects.effects = true;
    levelled.level = true;
    both.effects = both.level = true;

    // Both options are on, so the first use of effects and of levelling falls outside the timed
    // loops.
    DX::convert (voices.front(), converter, both); // warm up

    print ("convert, no levelling, no effects:", timeEach (voices, [&] (const DX::Voice& v) { DX::convert (v, converter, plain); }), 2);
    print ("convert, no levelling, chorus and reverb:", timeEach (voices, [&] (const DX::Voice& v) { DX::convert (v, converter, effects); }), 2);
    print ("convert, levelling (three auditions):", timeEach (voices, [&] (const DX::Voice& v) { DX::convert (v, converter, levelled); }), 60);
    print ("convert, levelling, chorus and reverb:", timeEach (voices, [&] (const DX::Voice& v) { DX::convert (v, converter, both); }), 60);

    // Where a levelled conversion's time goes: its three auditions.
    const auto auditionMs = [&] (const DX::Options& o, std::vector<int> notes, double hold, double tail)
    {
        // The conversion only puts the wanted patch into the processor; the clock starts after it.
        DX::convert (voices.front(), converter, o);
        const auto t0 = Clock::now();
        converter.audition (notes, hold, tail);
        return msSince (t0);
    };
    // The compiler may evaluate these calls in any order. That does no harm, because each converts
    // its own patch before it measures.
    std::printf ("one audition of the first voice: 2.5 s of the chord %.1f ms, with chorus and reverb %.1f ms; "
                 "the private engine alone (1 ms of silence) %.1f ms\n",
                 auditionMs (plain, { 48, 55, 60, 64 }, 1.5, 1.0), auditionMs (effects, { 48, 55, 60, 64 }, 1.5, 1.0),
                 auditionMs (plain, {}, 0.0005, 0.0005));

    // The librarian in live mode (no device on a machine without one: the processors are the same).
    auto bank = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("bench-bank", ".syx");
    // Main takes its voices from files, so they are written out first. Once they are in its
    // entries the file can go.
    auto dump = DX::writeBank (voices);
    bank.replaceWithData (dump.getData(), dump.getSize());

    Main main (true);
    main.add (bank);
    main.changed();
    bank.deleteFile();

    const auto highlightAll = [&] (const char* what, double target)
    {
        Figures f;
        for (int row = 0; row < (int) voices.size(); ++row)
        {
            // The name is compared right after selectRow returns, so the conversion has to finish
            // inside that call. The clock has stopped by then, and the check does not count. Row
            // numbers are used as indices into main.entries, which needs the list in its loaded
            // order.
            const auto t0 = Clock::now();
            main.table.selectRow (row);
            const double ms = msSince (t0);
            if (main.live->layout.name != main.entries[(size_t) row].voice.name)
                std::printf ("row %d: the live processor does not hold it\n", row);
            f.total += ms;
            f.max = std::max (f.max, ms);
        }
        f.mean = f.total / (double) voices.size();
        print (what, f, target);
    };

    std::printf ("highlighting, with \"%s\" and \"%s\" on:\n", main.effectsToggle.getButtonText().toRawUTF8(),
                 main.levelToggle.getButtonText().toRawUTF8());
    // The order matters: the first pass fills the cache that the second one measures.
    highlightAll ("  highlight a new voice (converts):", 80);
    highlightAll ("  highlight it again (cached):", 80);
    // Changing the toggle without a notification keeps its callback from doing work outside the
    // timed loop. Resetting convertedKey then discards the cached conversions, so the last pass
    // has to convert again.
    main.levelToggle.setToggleState (false, juce::dontSendNotification);
    for (auto& e : main.entries)
        e.convertedKey = -1;
    highlightAll ("  highlight a new voice, no levelling:", 80);
    return 0;
}
