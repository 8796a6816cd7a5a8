// Time of the two exports: 512 voices as Orbalin_X banks, levelled with chorus and reverb, on one
// worker and on one worker per core, with the peak memory; 300 such voices with single patch files
// on 1, 4 and one worker per core; the memory of the largest bank one export may write, 16
// workers, before, at its peak and after it; and 3,750 DX7 banks (120,000 voices) without
// single-voice dumps. Optional argument: rounds of the export on every core (default 3).
#include "app/DX7Export.h"
#include "app/OrbExport.h"
#include "synth/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace juce
{
// One step of the framework's message loop (the build permits no modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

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

/** The resident memory now, from /proc/self/statm. */
double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (auto* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return (double) resident * (double) ::sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

/** Runs the export on a thread of its own as the program does, the message loop turning on this
    one meanwhile (the workers' processors are released there), and samples the resident memory
    every few milliseconds. */
struct SampledExport : juce::Thread
{
    explicit SampledExport (const OrbExportJob& j) : juce::Thread ("export"), job (j) {}

    void run() override
    {
        result = runOrbExport (job, {});
        finished = true;
    }

    void runAndSample()
    {
        startThread();
        while (! finished)
        {
            peak = std::max (peak, residentMegabytes());
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
        }
        stopThread (1000);
        // What the pool sent to the message thread goes now.
        for (const auto end = Clock::now() + std::chrono::milliseconds (200); Clock::now() < end;)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
    }

    const OrbExportJob& job;
    OrbExportResult result;
    std::atomic<bool> finished { false };
    double peak = 0.0;
};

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

    // The memory of the largest bank an export may write, with single patches, on 16 workers: the
    // first export of the program, so that its memory before and after shows what the export keeps.
    // The bank is read back at the very end, as reading it takes memory of its own.
    const auto oneBank = scratchFolder ("voicewell-bench-one-bank");
    {
        OrbExportJob job;
        job.baseName = "Bench";
        job.options = { false, true };
        job.singles = true;
        job.workers = 16;
        for (int n = 0; n < 10000; ++n)
            job.voices.push_back (voice (n));
        job.perBank = (int) job.voices.size();
        std::printf ("Orbalin_X export, all in one bank of %d voices: \"%s\"\n", job.perBank,
                     orbBankSizeRefusal (job).toRawUTF8());

        job.perBank = orbBankCapacity (job);
        job.voices.resize ((size_t) job.perBank);
        job.folder = oneBank;
        // The program's converter, prepared at its start, has built the shared wave bank.
        OrbalinProcessor converter;
        converter.prepareToPlay (48000.0, 512);
        const auto before = residentMegabytes();
        SampledExport exporting (job);
        const auto start = Clock::now();
        exporting.runAndSample();
        const auto seconds = secondsSince (start);
        const auto after = residentMegabytes();
        std::printf ("  all in one bank of %d voices (the most one bank holds), chorus and reverb, single patches, 16 workers: "
                     "%.1f s, bank %.0f MB\n", job.perBank, seconds,
                     (double) job.folder.getChildFile ("Bench.orbbank").getSize() / (1024.0 * 1024.0));
        std::printf ("  resident memory: %.0f MB before, peak %.0f MB, %.0f MB after (%+.0f MB)\n", before, exporting.peak, after,
                     after - before);
    }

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

        // With single patch files: the text of every patch is made on the workers.
        {
            auto singles = job;
            singles.voices.resize (300);
            singles.singles = true;
            std::printf ("Orbalin_X export with single patches, %d voices in banks of %d, levelled, chorus and reverb\n",
                         (int) singles.voices.size(), singles.perBank);
            double oneWorker = 0.0, previous = 1.0e9;
            bool neverSlower = true;
            for (const int workers : { 1, 4, cores })
            {
                singles.workers = workers;
                singles.folder = root.getChildFile ("singles " + juce::String (workers));
                const auto run = timedExport (singles);
                if (workers == 1)
                    oneWorker = run.seconds;
                neverSlower = neverSlower && run.seconds <= previous * 1.05;
                previous = run.seconds;
                std::printf ("  %d worker(s): %.2f s, %.1f voices/s (%.1f times 1 worker); files %s\n", workers, run.seconds,
                             (double) singles.voices.size() / run.seconds, oneWorker / run.seconds,
                             sameFiles (root.getChildFile ("singles 1"), singles.folder) ? "equal to 1 worker's" : "DIFFERENT");
            }
            std::printf ("  more workers %s\n", neverSlower ? "never slower" : "SLOWER somewhere");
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

    juce::String name;
    std::printf ("The all in one bank read back: %zu patches\n",
                 OrbalinProcessor::readBank (oneBank.getChildFile ("Bench.orbbank"), name).size());
    oneBank.deleteRecursively();
    return 0;
}
