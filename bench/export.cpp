// Time of the two exports: 32 voices as one Orbalin_X bank, with levelling and without; and
// 3,750 DX7 banks (120,000 voices) without single-voice dumps.
#include "app/DX7Export.h"
#include "app/OrbExport.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Times the Orbalin_X export and the DX7 export on generated voices, each for three rounds into a
// scratch folder that is deleted afterwards. The first export is repeated for three sets of
// options, and its stop hook doubles as a stopwatch between checks. The voices depend only on
// their number, so each run of the program exports the same data.
double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// The remainders keep each value in its DX7 range, and fields not set here stay as initVoice left
// them. For n = 33 the algorithm is 2 and the feedback 1; its operator k = 2 gets output level 57,
// coarse 3 and fine 1.
DX::Voice voice (int n)
{
    auto v = DX::initVoice();
    v.algorithm = n % 32 + 1;
    v.feedback = n % 8;
    for (int k = 0; k < 6; ++k)
    {
        auto& op = v.ops[(size_t) k];
        op.outputLevel = (n * 7 + k * 13) % 100;
        op.coarse = (n + k) % 32;
        op.fine = (n * 3 + k) % 100;
        for (int i = 0; i < 4; ++i)
        {
            op.rates[(size_t) i] = (n + 11 * i + k) % 100;
            op.levels[(size_t) i] = (n * 5 + 17 * i + k) % 100;
        }
    }
    // Four digits at most, so that "VOICE 9999" just fits the ten characters of a DX7 name. Names
    // repeat after 10,000 voices.
    v.name = "VOICE " + juce::String (n % 10000);
    return v;
}

// Picks a name not yet in use, so the recursive deletion at the end removes only what this run
// wrote.
juce::File scratchFolder (const char* name)
{
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, {}, false);
    f.createDirectory();
    return f;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    {
        OrbExportJob job;
        for (int n = 0; n < 32; ++n)
            job.voices.push_back (voice (n));
        job.folder = scratchFolder ("voicewell-bench-orbalin");
        job.baseName = "Bench";
        job.perBank = 32;
        std::printf ("Orbalin_X export, 32 voices as one bank\n");
        for (const auto options : { DX::Options { true, true }, DX::Options { false, true }, DX::Options { true, false } })
        {
            job.options = options;
            const bool level = options.level;
            for (int round = 0; round < 3; ++round)
            {
                double slowest = 0.0;
                auto last = Clock::now();
                OrbExportHooks hooks;
                // Never asks to stop; it only records the longest gap between two checks, which is
                // how long a request to stop could have to wait. The time after the last check is
                // not included.
                hooks.shouldStop = [&]
                {
                    slowest = std::max (slowest, secondsSince (last));
                    last = Clock::now();
                    return false;
                };
                const auto start = Clock::now();
                const auto result = runOrbExport (job, hooks);
                std::printf ("  levelling %s, chorus and reverb %s, round %d: %.3f s (slowest step between stop checks %.1f ms), %s\n",
                             level ? "on " : "off", options.effects ? "on " : "off", round + 1, secondsSince (start), slowest * 1000.0,
                             result.lines[0].trim().toRawUTF8());
            }
        }
        job.folder.deleteRecursively();
    }

    std::vector<DX::Voice> voices;
    // The voices are built before the clock starts, so only the export is timed.
    for (int n = 0; n < 120000; ++n)
        voices.push_back (voice (n));

    const auto folder = scratchFolder ("voicewell-bench-sysex");
    // Adding 31 rounds up to whole banks; 120,000 voices make 3750.
    std::printf ("DX7 export, %zu voices (%zu banks), no single-voice dumps, into %s\n", voices.size(),
                 (voices.size() + 31) / 32, folder.getFullPathName().toRawUTF8());
    for (int round = 0; round < 3; ++round)
    {
        const auto start = Clock::now();
        const auto lines = exportSysex (voices, folder, "Bench", false);
        std::printf ("  round %d: %.3f s, last line \"%s\"\n", round + 1, secondsSince (start),
                     lines[lines.size() - 1].toRawUTF8());
    }
    folder.deleteRecursively();
    return 0;
}
