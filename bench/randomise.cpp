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

struct Times
{
    std::vector<double> ms;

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
    Orb::OpWaveBank::get();

    OrbalinProcessor p;
    const auto names = characterNames();

    std::printf ("generate (parts 31), %d seeds each; target median < 250 ms, worst < 600 ms\n", numSeeds);
    std::printf ("%-8s %10s %10s   %s\n", "", "median", "worst", "one audition of the character's chord (median)");

    std::vector<juce::ValueTree> generated;

    for (int c = 0; c < numCharacters; ++c)
    {
        Times gen, aud;

        for (int seed = 1; seed <= numSeeds; ++seed)
        {
            juce::Random random (seed);
            const double start = now();
            generate (p, (Character) c, partEverything, random);
            gen.ms.push_back (now() - start);

            if (c == (int) Character::Keys)
                generated.push_back (p.saveState());

            if (c > 0)
            {
                const auto& profile = profiles()[(size_t) c - 1];
                const double a = now();
                p.audition (profile.notes, profile.hold, profile.tail);
                aud.ms.push_back (now() - a);
            }
        }

        if (c > 0)
            std::printf ("%-8s %7.1f ms %7.1f ms   %6.1f ms\n", names[c].toRawUTF8(), gen.median(), gen.worst(), aud.median());
        else
            std::printf ("%-8s %7.1f ms %7.1f ms\n", names[c].toRawUTF8(), gen.median(), gen.worst());
    }

    std::printf ("\nvary on %d generated Keys patches; target < 200 ms\n", (int) generated.size());
    const auto variation = variationProfile();

    for (const float amount : { 0.0f, 0.15f, 0.3f, 0.6f })
    {
        Times var, aud;
        int seed = 100;

        for (const auto& patch : generated)
        {
            p.loadState (patch);
            juce::Random random (seed++);
            const double start = now();
            vary (p, amount, random);
            var.ms.push_back (now() - start);

            const double a = now();
            p.audition (variation.notes, variation.hold, variation.tail);
            aud.ms.push_back (now() - a);
        }

        std::printf ("amount %.2f  median %7.1f ms  worst %7.1f ms   one audition (median) %6.1f ms\n", amount,
                     var.median(), var.worst(), aud.median());
    }

    return 0;
}
