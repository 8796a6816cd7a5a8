// One offline audition, case by case, for profiling; and every figure of a set of auditions in exact form,
// to compare two builds bit for bit.
// Usage: bench_audition [six|six-fx|six-chorus|six-reverb|silent|morph|alg<1..32> [runs]]   or   bench_audition figures [bank.syx]
#include "dx7/DX7.h"
#include "dx7/DX7Convert.h"
#include "SixOperatorPatch.h"
#include "synth/Factory.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Randomise.h"
#include "synth/Vocabulary.h"
#include "synth/WaveBank.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Runs offline auditions through OrbalinProcessor in one of two modes chosen by main. figures
// walks one processor through a fixed series of patches and prints each result as hexadecimal
// floats, so the output of two builds can be compared as text, and the order of the series is part
// of what is compared. The other mode sets up a single patch, times p.audition on it repeatedly
// and prints the last result through the same printExact.
double msSince (Clock::time_point start) { return std::chrono::duration<double, std::milli> (Clock::now() - start).count(); }

/** A DX7 voice of the given algorithm (4 and 6 convert to routings with a cycle), through the converter. */
void dxPatch (OrbalinProcessor& p, int algorithm)
{
    DX::Voice v;
    int i = 0;
    for (auto& o : v.ops)
    {
        // i is the operator's index, so the operators differ but stay in DX7 ranges. The last, i =
        // 5, gets rates 85, 65, 65, 65, levels 99, 65, 80, 0, output level 95, coarse 3, detune 9
        // and velSens 1.
        o.rates = { 80 + i, 40 + 5 * i, 30 + 7 * i, 50 + 3 * i };
        o.levels = { 99, 80 - 3 * i, 60 + 4 * i, 0 };
        o.outputLevel = 70 + 5 * i;
        o.coarse = 1 + i % 3;
        o.detune = 7 + i - 3;
        o.velSens = i % 4;
        ++i;
    }
    v.algorithm = algorithm;
    v.feedback = 6;
    v.name = "ALG " + juce::String (algorithm);
    DX::convert (v, p, DX::Options {});
}

// %a writes a value's exact bits in hexadecimal, so equal text means equal values; a rounded
// decimal could hide a difference in the last bit.
void printExact (const char* what, const AuditionResult& r)
{
    std::printf ("%-28s rms %a peak %a dc %a bright %a ok %d\n", what, (double) r.rms, (double) r.peak, (double) r.dc,
                 (double) r.brightnessHz, (int) r.ok);
}

int figures (const char* bankPath)
{
    OrbalinProcessor p;
    const std::vector<int> chord { 48, 55, 60, 64 };

    sixOperatorPatch (p, false, false);
    printExact ("six", p.audition (chord, 1.5, 1.0));
    for (int algorithm : { 4, 6 })
    {
        dxPatch (p, algorithm);
        printExact (algorithm == 4 ? "alg4" : "alg6", p.audition (chord, 1.5, 1.0));
        printExact ("  short, one note", p.audition ({ 60 }, 0.1, 0.3));
    }
    sixOperatorPatch (p, true, true);
    printExact ("six-fx", p.audition (chord, 1.5, 1.0));
    // Nothing is set between these two calls, so a difference between their lines comes from state
    // that one audition leaves for the next.
    printExact ("six-fx again", p.audition (chord, 1.5, 1.0));
    printExact ("six-fx no notes", p.audition ({}, 1.0, 1.0));

    for (int i = 0; i < Orb::Factory::count(); ++i)
    {
        p.selectPatch (i);
        printExact (Orb::Factory::name (i).toRawUTF8(), p.audition (chord, 1.5, 1.0));
        printExact ("  short, one note", p.audition ({ 60 }, 0.1, 0.3));
    }

    if (bankPath != nullptr)
    {
        juce::String error;
        const auto voices = DX::read (juce::File (juce::String (bankPath)), error);
        // Each voice is converted twice, and the suffix marks the pass with effects on. The master
        // parameter is printed as well, so a change in what the conversion leaves there is visible
        // by itself.
        for (const auto& v : voices)
            for (const auto options : { DX::Options { false, true }, DX::Options { true, true } })
            {
                DX::convert (v, p, options);
                const auto r = p.audition (chord, 1.5, 1.0);
                printExact ((v.name + (options.effects ? " fx" : "")).toRawUTF8(), r);
                std::printf ("  master %a\n", (double) p.getParam ("master"));
            }
    }

    for (int c = 0; c < Orb::Randomise::numCharacters; ++c)
        for (int seed = 1; seed <= 3; ++seed)
        {
            // A fresh generator for each seed keeps a case independent of how many numbers the
            // cases before it drew.
            juce::Random random (seed);
            Orb::Randomise::generate (p, (Orb::Randomise::Character) c, Orb::Randomise::partEverything, random);
            // The printed draw shows whether two builds consumed the same amount of randomness. It
            // also advances the generator, so removing it would change what vary produces below.
            std::printf ("generated %d/%d %s next %d\n", c, seed, p.layout.name.toRawUTF8(), random.nextInt());
            printExact ("  audition", p.audition (chord, 1.5, 1.0));
            Orb::Randomise::vary (p, 0.3f, random);
            std::printf ("  varied next %d\n", random.nextInt());
            printExact ("  audition", p.audition (chord, 1.5, 1.0));
        }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Fetched before any timing, so the cost of a first call stays out of the first measured run.
    Orb::OpWaveBank::get();

    const char* what = argc > 1 ? argv[1] : "six";
    if (std::strcmp (what, "figures") == 0)
        return figures (argc > 2 ? argv[2] : nullptr);

    // Text that is not a number becomes 0 and then 1, which keeps the mean below from dividing by
    // zero.
    const int runs = argc > 2 ? std::max (1, std::atoi (argv[2])) : 20;
    OrbalinProcessor p;
    std::vector<int> chord { 48, 55, 60, 64 };

    // "alg12" is read from its fourth character as 12; "alg" alone gives 1 and "alg40" gives 32.
    // Any other word, "silent" included, gets the six-operator patch.
    if (std::strcmp (what, "morph") == 0)
        p.selectPatch (Orb::Factory::indexOf ("Init Morph"));
    else if (std::strncmp (what, "alg", 3) == 0)
        dxPatch (p, juce::jlimit (1, 32, std::atoi (what + 3)));
    else
        sixOperatorPatch (p, std::strcmp (what, "six-fx") == 0 || std::strcmp (what, "six-chorus") == 0,
                          std::strcmp (what, "six-fx") == 0 || std::strcmp (what, "six-reverb") == 0);
    if (std::strcmp (what, "silent") == 0)
        chord.clear();

    // The patch is set up once, so only the audition is timed. The best run is the one least
    // disturbed by other programs.
    double best = 1e30, total = 0;
    AuditionResult r;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = Clock::now();
        r = p.audition (chord, 1.5, 1.0);
        const double ms = msSince (start);
        best = std::min (best, ms);
        total += ms;
    }
    std::printf ("audition %s, 1.5 s + 1 s: best %.3f ms, mean %.3f ms (%d runs)\n", what, best, total / runs, runs);
    printExact (what, r);
    return 0;
}
