// Randomiser figures: generate per character over 20 seeds, vary per amount, and the cost of
// the offline auditions they are made of.

#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Randomise.h"
#include "synth/RandomiseProfile.h"
#include "synth/WaveBank.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
using namespace Orb::Randomise;

double now() { return juce::Time::getMillisecondCounterHiRes(); }

// Keeps each sample, because a median cannot be worked out from running totals.
struct Times
{
    std::vector<double> ms;

    // Sorts a copy, so ms keeps its order. An even count averages the two middle values: with 20
    // samples, those at indexes 9 and 10. Both this and worst() need at least one sample, or they
    // would read outside the vector.
    double median() const
    {
        auto sorted = ms;
        std::sort (sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n % 2 == 1 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
    }

    double worst() const { return *std::max_element (ms.begin(), ms.end()); }
};

constexpr int numSeeds = 20;
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Fetched before the first timing, so that the first generate does not carry the cost of
    // building the bank.
    Orb::OpWaveBank::get();

    OrbalinProcessor p;
    const auto names = characterNames();

    // Counts the offline auditions a call makes, and the time they take.
    int auditions = 0;
    double auditionMs = 0;
    // Passed to generate and vary as their way of listening, so each audition they make is counted
    // and timed on p. The counters are captured by reference and only ever grow here; the loops
    // below set them to zero before each measured call.
    const Listen counted = [&] (const std::vector<int>& notes, double hold, double tail) {
        ++auditions;
        const double a = now();
        const auto r = p.audition (notes, hold, tail);
        auditionMs += now() - a;
        return r;
    };

    std::printf ("generate (parts 31), %d seeds each; target median < 250 ms, worst < 600 ms\n", numSeeds);
    std::printf ("%-8s %10s %10s   %-22s %s\n", "", "median", "worst", "auditions mean / max", "share of time in auditions");

    std::vector<juce::ValueTree> generated;

    for (int c = 0; c < numCharacters; ++c)
    {
        Times gen;
        int totalAuditions = 0, maxAuditions = 0;
        double inAuditions = 0, total = 0;

        for (int seed = 1; seed <= numSeeds; ++seed)
        {
            // Fixed seeds make the random sequence repeatable, and each character gets the same
            // seeds 1 to 20.
            juce::Random random (seed);
            auditions = 0;
            auditionMs = 0;
            const double start = now();
            // Works on p in place. Nothing resets p between seeds, so each call starts from the
            // patch the previous one left.
            generate (p, (Character) c, partEverything, random, counted);
            const double ms = now() - start;
            gen.ms.push_back (ms);
            total += ms;
            inAuditions += auditionMs;
            totalAuditions += auditions;
            maxAuditions = std::max (maxAuditions, auditions);

            // Saved after the clock has stopped. These 20 Keys patches are the input for the vary
            // and single-audition figures below.
            if (c == (int) Character::Keys)
                generated.push_back (p.saveState());
        }

        // The share is total audition time over total time, so slow calls weigh more than they
        // would in a mean of per-call percentages.
        std::printf ("%-8s %7.1f ms %7.1f ms   %5.1f / %-14d %4.1f%%\n", names[c].toRawUTF8(), gen.median(), gen.worst(),
                     (double) totalAuditions / numSeeds, maxAuditions, 100.0 * inAuditions / total);
    }

    std::printf ("\nvary on %d generated Keys patches; target < 200 ms\n", (int) generated.size());

    for (const float amount : { 0.0f, 0.15f, 0.3f, 0.6f })
    {
        Times var, one;
        // The seed restarts at 100 for each amount, so a given patch meets the same seed every
        // time and the rows differ by amount alone.
        int seed = 100, totalAuditions = 0, maxAuditions = 0;
        double inAuditions = 0, total = 0;

        for (const auto& patch : generated)
        {
            // vary changes p, so the generated patch is loaded again first, outside the timed
            // span.
            p.loadState (patch);
            juce::Random random (seed++);
            auditions = 0;
            auditionMs = 0;
            const double start = now();
            vary (p, amount, random, counted);
            const double ms = now() - start;
            var.ms.push_back (ms);
            total += ms;
            inAuditions += auditionMs;
            totalAuditions += auditions;
            maxAuditions = std::max (maxAuditions, auditions);
            // The mean time of one audition within this call. The max() avoids dividing by zero: a
            // call that made no auditions records 0 ms.
            one.ms.push_back (auditionMs / std::max (auditions, 1));
        }

        std::printf ("amount %.2f  median %7.1f ms  worst %7.1f ms   auditions %.1f / %d, %.1f ms each (median), "
                     "%4.1f%% of the time\n",
                     amount, var.median(), var.worst(), (double) totalAuditions / (double) generated.size(), maxAuditions,
                     one.median(), 100.0 * inAuditions / total);
    }

    // What one audition costs before any note sounds: the private engine and the effects.
    Times empty, keys;
    // Both auditions use the same patch, hold and tail, so the gap between the two figures is what
    // the four notes cost.
    for (const auto& patch : generated)
    {
        p.loadState (patch);
        double a = now();
        p.audition ({}, 1.2, 0.8);
        empty.ms.push_back (now() - a);
        a = now();
        p.audition ({ 48, 55, 60, 64 }, 1.2, 0.8);
        keys.ms.push_back (now() - a);
    }
    std::printf ("\none audition of 2 s on the generated Keys patches: no notes %.1f ms, the Keys chord %.1f ms "
                 "(medians; worst %.1f ms)\n",
                 empty.median(), keys.median(), keys.worst());

    return 0;
}
