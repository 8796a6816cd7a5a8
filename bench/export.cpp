// Time of the two exports: 512 voices as Orbalin_X banks, levelled with chorus and reverb, on one
// worker and on one worker per core, with the peak memory; and 3,750 DX7 banks (120,000 voices)
// without single-voice dumps. Optional argument: rounds of the export on every core (default 3).
#include "app/DX7Export.h"
#include "app/OrbExport.h"

#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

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
    v.name = "VOICE " + juce::String (n % 10000);
    return v;
}

juce::File scratchFolder (const char* name)
{
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, {}, false);
    f.createDirectory();
    return f;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0;
}

/** True when both folders hold the same files, byte for byte, single patches included. */
bool sameFiles (const juce::File& a, const juce::File& b)
{
    const auto files = a.findChildFiles (juce::File::findFiles, true);
    if (files.isEmpty() || files.size() != b.findChildFiles (juce::File::findFiles, true).size())
        return false;
    for (const auto& f : files)
    {
        juce::MemoryBlock x, y;
        const auto other = b.getChildFile (f.getRelativePathFrom (a));
        if (! f.loadFileAsData (x) || ! other.loadFileAsData (y) || x != y)
            return false;
    }
    return true;
}

struct Run
{
    double seconds = 0.0;
    double slowestCheck = 0.0; // longest gap between two stop checks
    double firstVoice = 0.0;   // until the first voice was ready
    OrbExportResult result;
};

Run timedExport (const OrbExportJob& job)
{
    Run run;
    auto last = Clock::now();
    OrbExportHooks hooks;
    hooks.shouldStop = [&]
    {
        run.slowestCheck = std::max (run.slowestCheck, secondsSince (last));
        last = Clock::now();
        return false;
    };
    const auto start = Clock::now();
    hooks.progress = [&] (double)
    {
        if (run.firstVoice == 0.0)
            run.firstVoice = secondsSince (start);
    };
    run.result = runOrbExport (job, hooks);
    run.seconds = secondsSince (start);
    return run;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int rounds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;
    const int cores = (int) std::max (1u, std::thread::hardware_concurrency());

    {
        OrbExportJob job;
        for (int n = 0; n < 512; ++n)
            job.voices.push_back (voice (n));
        job.baseName = "Bench";
        job.perBank = 32;
        job.options = { true, true };
        const auto root = scratchFolder ("voicewell-bench-orbalin");
        const auto voices = (double) job.voices.size();

        std::printf ("Orbalin_X export, %d voices in banks of %d, levelled, chorus and reverb\n", (int) voices, job.perBank);
        job.workers = 1;
        job.folder = root.getChildFile ("one");
        const auto one = timedExport (job);
        std::printf ("  1 worker: %.2f s, %.1f voices/s (first voice after %.0f ms; slowest step between stop checks %.1f ms), peak RSS %.0f MB\n",
                     one.seconds, voices / one.seconds, one.firstVoice * 1000.0, one.slowestCheck * 1000.0, peakMegabytes());

        for (const int workers : { cores, 16 })
        {
            job.workers = workers;
            std::vector<double> perSecond;
            double slowestCheck = 0.0, firstVoice = 0.0;
            bool same = true;
            for (int round = 0; round < (workers == cores ? rounds : 1); ++round)
            {
                job.folder = root.getChildFile ("many");
                job.folder.deleteRecursively();
                const auto run = timedExport (job);
                perSecond.push_back (voices / run.seconds);
                slowestCheck = std::max (slowestCheck, run.slowestCheck);
                firstVoice = std::max (firstVoice, run.firstVoice);
                same = same && sameFiles (root.getChildFile ("one"), job.folder);
            }
            const auto [low, high] = std::minmax_element (perSecond.begin(), perSecond.end());
            std::printf ("  %d workers, %d round(s): best %.1f voices/s (%.1f times 1 worker), worst %.1f; "
                         "first voice after at most %.0f ms; slowest step between stop checks %.1f ms; files %s; peak RSS %.0f MB\n",
                         workers, (int) perSecond.size(), *high, *high * one.seconds / voices, *low,
                         firstVoice * 1000.0, slowestCheck * 1000.0, same ? "equal to 1 worker's" : "DIFFERENT", peakMegabytes());
        }

        // How long an export takes to return once a stop is asked for, midway through.
        job.singles = true;
        for (const int workers : { 1, cores })
        {
            job.workers = workers;
            job.folder = root.getChildFile ("stopped " + juce::String (workers));
            int seen = 0;
            Clock::time_point asked;
            OrbExportHooks hooks;
            hooks.status = [&] (const juce::String&) { ++seen; };
            hooks.shouldStop = [&]
            {
                if (seen == 100 && asked == Clock::time_point())
                    asked = Clock::now();
                return seen >= 100;
            };
            const auto stopped = runOrbExport (job, hooks);
            std::printf ("  %d worker(s) with single patches, stopped after 100 voices: returned %.1f ms after the stop, %d bank lines\n",
                         workers, secondsSince (asked) * 1000.0, stopped.lines.size());
        }
        root.deleteRecursively();
    }

    std::vector<DX::Voice> voices;
    for (int n = 0; n < 120000; ++n)
        voices.push_back (voice (n));

    const auto folder = scratchFolder ("voicewell-bench-sysex");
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
