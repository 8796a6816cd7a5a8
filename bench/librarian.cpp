// The librarian's list at the size of a large collection: loading a folder of banks with its copy
// marks (read on one core, then on every core), search keystrokes, sorting, removal and logging,
// a snapshot of one bank, and the peak memory of a snapshot of the whole collection.
//
//   bench_librarian [files]    (default 3874 files, 120,954 voices)

#include "app/MainComponent.h"
#include "app/VoicewellApp.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

// Fractional milliseconds since start; the steady clock cannot be set back in the middle of a
// measurement.
double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

/** Processor time of the program, which a busy machine does not stretch as much as the clock. */
double cpuMs()
{
    // std::clock adds up the time of all threads of this process, so the load on every core can
    // show more cpu than elapsed milliseconds. Work in the forked snapshot process is not in it.
    return 1000.0 * (double) std::clock() / CLOCKS_PER_SEC;
}

// Draws each parameter separately; nextInt (n) gives 0 to n - 1, so 100 yields 0 to 99. The number
// and order of the draws are part of the benchmark: one draw more or less shifts the shared
// generator and changes every voice after it, and timings then no longer compare with earlier
// runs.
DX::Voice randomVoice (juce::Random& random)
{
    static const char* words[] = { "BRASS", "STRINGS", "PIANO", "E.PIANO", "BELL", "BASS", "ORGAN", "FLUTE",
                                   "CLAV", "HARP", "SYN-LEAD", "PAD", "CHOIR", "MARIMBA", "GUITAR", "TUBA" };
    DX::Voice v;
    for (auto& op : v.ops)
    {
        for (auto& r : op.rates)
            r = random.nextInt (100);
        for (auto& l : op.levels)
            l = random.nextInt (100);
        op.breakPoint = random.nextInt (100);
        op.leftDepth = random.nextInt (100);
        op.rightDepth = random.nextInt (100);
        op.leftCurve = random.nextInt (4);
        op.rightCurve = random.nextInt (4);
        op.rateScaling = random.nextInt (8);
        op.detune = random.nextInt (15);
        op.ampModSens = random.nextInt (4);
        op.velSens = random.nextInt (8);
        op.outputLevel = random.nextInt (100);
        op.fixedFreq = random.nextInt (10) == 0;
        op.coarse = random.nextInt (32);
        op.fine = random.nextInt (100);
    }
    for (int i = 0; i < 4; ++i)
    {
        v.pitchRates[(size_t) i] = random.nextInt (100);
        // Two levels in three stay at 50, the others are drawn from 0 to 99.
        v.pitchLevels[(size_t) i] = random.nextInt (3) == 0 ? random.nextInt (100) : 50;
    }
    // Algorithms count from 1 here, so the range is 1 to 32, unlike the zero-based fields around
    // it.
    v.algorithm = 1 + random.nextInt (32);
    v.feedback = random.nextInt (8);
    v.oscKeySync = random.nextBool();
    v.lfoSpeed = random.nextInt (100);
    v.lfoDelay = random.nextInt (100);
    v.lfoPmd = random.nextInt (100);
    v.lfoAmd = random.nextInt (100);
    v.lfoWave = random.nextInt (6);
    v.pitchModSens = random.nextInt (8);
    v.lfoSync = random.nextBool();
    v.transpose = random.nextInt (49);
    // Names as collections have them: a word, often with a number or a letter after it.
    const juce::String word (words[random.nextInt (16)]);
    const juce::String suffix = random.nextBool() ? juce::String (random.nextInt (100))
                                                  : juce::String::charToString ((juce::juce_wchar) ('A' + random.nextInt (26)));
    // The word gives way to the suffix so that the name fits in 10 characters: "SYN-LEAD" with
    // "42" keeps 10 - 2 - 1 = 7 letters and becomes "SYN-LEA 42".
    v.name = (word.substring (0, 10 - suffix.length() - 1) + " " + suffix).substring (0, 10);
    // One name in three becomes five characters and a number of up to five digits, again 10 at
    // most: "BRASS 42" can turn into "BRASS70312".
    if (random.nextInt (3) == 0)
        v.name = v.name.substring (0, 5) + juce::String (random.nextInt (100000));
    return v;
}

/** files bank files in folder: 32-voice banks, a few single voices and a few files of two banks,
    about three quarters of the voices repeating an earlier sound (some of them under another
    name). Returns the voice count. */
int writeCollection (const juce::File& folder, int files, juce::Random& random)
{
    // The pool of distinct sounds so far, shared by all files, so that copies turn up across banks
    // and not just within one.
    std::vector<DX::Voice> used;
    int voices = 0;
    for (int f = 0; f < files; ++f)
    {
        // Files 24, 49, 74... hold one voice and files 35, 105, 175... hold 64; no index meets
        // both tests. The default 3874 files give 154 * 1 + 55 * 64 + 3665 * 32 = 120,954 voices.
        const int count = (f % 25 == 24) ? 1 : (f % 70 == 35) ? 64 : 32;
        std::vector<DX::Voice> bank;
        for (int k = 0; k < count; ++k)
        {
            // The empty test comes first because the very first voice has nothing to repeat, and
            // nextInt below needs a range above zero.
            if (used.empty() || random.nextInt (4) == 0)
            {
                used.push_back (randomVoice (random));
                bank.push_back (used.back());
            }
            else
            {
                // Taken by value: the new name below must not reach the pool. The name is no part
                // of the sound key, so a renamed voice still counts as a copy.
                auto v = used[(size_t) random.nextInt ((int) used.size())];
                if (random.nextInt (5) == 0)
                    v.name = "COPY " + juce::String (random.nextInt (1000));
                bank.push_back (v);
            }
        }
        voices += count;

        auto data = count == 1 ? DX::writeSingle (bank[0]) : DX::writeBank (bank);
        // Appends a second dump with voices 32 to 63. The temporary block lives until the end of
        // the statement, so its pointer is valid for the append.
        if (count == 64)
            data.append (DX::writeBank ({ bank.begin() + 32, bank.end() }).getData(), 4104);
        // At most 500 files share a folder: file 1234 goes into "set 2". main creates these
        // folders beforehand.
        folder.getChildFile ("set " + juce::String (f / 500))
            .getChildFile ("bank " + juce::String (f) + ".syx")
            .replaceWithData (data.getData(), data.getSize());
    }
    return voices;
}

// Calls rebuildView directly, so that the work of a keystroke falls inside the caller's timing.
void search (Main& main, const juce::String& text)
{
    main.searchField.setText (text, false);
    main.rebuildView();
}

// Shared by the parent's command line and the test at the top of main, which expects the flag,
// then the image, then the folder.
const char* const snapshotChild = "--snapshot-child";

/** Runs this program again as a snapshot of folder into png alone, so that its peak memory is the
    snapshot's own; prints the peak and the time. */
void snapshotInChild (const juce::File& folder, const juce::File& png)
{
    // Taken before the fork, so the printed time includes starting the program.
    const auto start = Clock::now();
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    // main calls this before it loads the collection itself, so the child does not begin as a copy
    // of a large process. execl returns only when it fails; _exit then ends the child without
    // running the parent's exit handlers or flushing its copied output buffers.
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::execl (self.toRawUTF8(), self.toRawUTF8(), snapshotChild, png.getFullPathName().toRawUTF8(),
                 folder.getFullPathName().toRawUTF8(), (char*) nullptr);
        ::_exit (127);
    }
    int status = 0;
    rusage usage {};
    // A failed fork is tested first, since wait4 with -1 would wait for any child. A failed start
    // (127) and a snapshot that reports an error (1) both end here, and the benchmark goes on
    // without this figure.
    if (child < 0 || ::wait4 (child, &status, 0, &usage) != child || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
    {
        std::printf ("snapshot of the whole collection: failed\n");
        return;
    }
    // Linux gives ru_maxrss in kilobytes, so 524288 prints as 512 MB.
    std::printf ("snapshot of the whole collection (in a process of its own): %.0f ms, peak resident memory %.0f MB\n",
                 msSince (start), (double) usage.ru_maxrss / 1024.0);
}
} // namespace

int main (int argc, char** argv)
{
    // Must come before the count is read: the flag would parse as 0, become 1 file, and the child
    // would write a collection and start a child of its own, without end.
    if (argc == 4 && juce::String (argv[1]) == snapshotChild)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return VoicewellApp::snapshot (argv[2], { juce::String (argv[3]).quoted() }).isEmpty() ? 0 : 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    // Text that is no number parses as 0 and is raised to 1.
    const int files = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 3874;

    // The fixed seed gives the same voices and names on each run with the same count.
    juce::Random random (1234);
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("voicewell-bench-" + juce::Uuid().toString());
    // The bound is inclusive because the last folder is usually only part full: 3874 files need
    // "set 0" to "set 7".
    for (int s = 0; s <= files / 500; ++s)
        folder.getChildFile ("set " + juce::String (s)).createDirectory();

    auto start = Clock::now();
    const int voices = writeCollection (folder, files, random);
    std::printf ("wrote %d files with %d voices in %.0f ms\n", files, voices, msSince (start));
    snapshotInChild (folder, folder.getChildFile ("collection.png"));

    // The load of the whole collection, first read on one core, then on every core.
    const auto loadAndMark = [&folder] (Main& main, const char* how)
    {
        const auto began = Clock::now();
        const auto cpu = cpuMs();
        main.add (folder);
        main.changed();
        // Both readings are taken before the copies are counted, which keeps the count out of the
        // result.
        const double loadMs = msSince (began), loadCpu = cpuMs() - cpu;
        int copies = 0;
        for (const auto& e : main.entries)
            copies += e.copyOf.isNotEmpty() ? 1 : 0;
        std::printf ("load and mark copies, %s: %.1f ms, cpu %.1f ms (%zu voices, %d copies, %d log lines)\n", how, loadMs,
                     loadCpu, main.entries.size(), copies, juce::StringArray::fromLines (main.logView.getText()).size());
    };
    {
        // Each block has its own Main, so the second load starts from an empty list and not on top
        // of the first.
        Main main (false);
        main.loadThreads = 1;
        loadAndMark (main, "one core");
    }

    {
        Main main (false);
        loadAndMark (main, "every core");
        auto cpu = cpuMs();

        // Keeps a row highlighted while the searches rebuild the view.
        main.table.selectRow (100);
        // The worst elapsed time and the worst cpu time are kept apart and may come from different
        // keystrokes.
        double worst = 0, total = 0, worstCpu = 0;
        // Typing narrows the search letter by letter, deleting widens it again, and the empty text
        // clears it.
        const char* keystrokes[] = { "b", "br", "bra", "bras", "brass", "brass 1", "brass", "b", "", "bank 12", "bank 1" };
        for (const auto* text : keystrokes)
        {
            start = Clock::now();
            cpu = cpuMs();
            search (main, text);
            const double ms = msSince (start);
            worstCpu = juce::jmax (worstCpu, cpuMs() - cpu);
            worst = juce::jmax (worst, ms);
            total += ms;
        }
        std::printf ("search keystroke: %.2f ms on average, %.2f ms at worst, cpu %.2f ms at worst (%d keystrokes)\n",
                     total / (double) std::size (keystrokes), worst, worstCpu, (int) std::size (keystrokes));

        // The last keystroke left "bank 1" in the field; it is cleared so that the next figures
        // cover the whole list.
        search (main, {});
        for (int k = 0; k < 3; ++k)
        {
            start = Clock::now();
            cpu = cpuMs();
            main.changed();
            std::printf ("changed (copy marks, rows, summaries): %.1f ms, cpu %.1f ms\n", msSince (start), cpuMs() - cpu);
        }

        // Indexed by column id. The timed ids run from 2 to 7, hence the two empty places in
        // front.
        const char* columns[] = { "", "", "#", "Name", "Bank", "Voice", "Alg", "Conversion" };
        for (int column = 2; column <= 7; ++column)
        {
            for (bool forwards : { true, false })
            {
                start = Clock::now();
                cpu = cpuMs();
                main.sortOrderChanged (column, forwards);
                std::printf ("sort by %-10s %-9s: %.1f ms, cpu %.1f ms\n", columns[column],
                             forwards ? "forwards" : "backwards", msSince (start), cpuMs() - cpu);
            }
        }

        // Grow the list to 150,000 and remove half of it, in 750 runs of 100 rows.
        search (main, {});
        // A copy, because main.entries grows while the loop reads from it. The index wraps round:
        // with 120,954 entries the first one added repeats entry 0.
        const auto original = main.entries;
        while (main.entries.size() < 150000)
        {
            auto e = original[main.entries.size() % original.size()];
            // Serials must stay unique, so each added entry takes a fresh one.
            e.serial = main.nextSerial++;
            main.entries.push_back (e);
        }
        main.changed();
        juce::SparseSet<int> half;
        // The range end is exclusive: rows 0 to 99, 200 to 299 and so on, 75,000 in all. The gaps
        // keep the removal from being one contiguous block.
        for (int row = 0; row < 150000; row += 200)
            half.addRange ({ row, row + 100 });
        main.table.setSelectedRows (half);
        start = Clock::now();
        cpu = cpuMs();
        main.removeHighlighted();
        std::printf ("remove %d of 150000 highlighted voices: %.1f ms, cpu %.1f ms (%zu left)\n", half.size(),
                     msSince (start), cpuMs() - cpu, main.entries.size());

        start = Clock::now();
        main.log ("one more line");
        // The text is read after the new line went in, so one is taken off the count.
        std::printf ("one log line after %d lines: %.2f ms\n", juce::StringArray::fromLines (main.logView.getText()).size() - 1,
                     msSince (start));
    }

    {
        // 5,000 files dropped at once, each logging one line.
        Main main (false);
        // Created only now, so these files were not part of the folder loads above.
        const auto few = folder.getChildFile ("few");
        few.createDirectory();
        juce::Array<juce::File> dropped;
        for (int f = 0; f < 5000; ++f)
        {
            const auto file = few.getChildFile ("voice " + juce::String (f) + ".syx");
            const auto data = DX::writeSingle (randomVoice (random));
            file.replaceWithData (data.getData(), data.getSize());
            dropped.add (file);
        }
        // The clock starts once all files are written, so only the load is measured.
        start = Clock::now();
        main.load (dropped);
        std::printf ("drop 5000 files, 5000 log lines: %.1f ms\n", msSince (start));
    }

    {
        // File 0 is an ordinary bank of 32 voices.
        const auto bank = folder.getChildFile ("set 0").getChildFile ("bank 0.syx");
        const auto png = folder.getChildFile ("snapshot.png");
        start = Clock::now();
        // An empty error means success, and then nothing follows the time.
        const auto error = VoicewellApp::snapshot (png.getFullPathName(), { bank.getFullPathName() });
        std::printf ("snapshot of one bank (in process, without start-up of the program): %.1f ms %s\n", msSince (start),
                     error.toRawUTF8());
    }

    // Takes the banks, the dropped files and the images with it, so it has to stay after the last
    // stage.
    folder.deleteRecursively();
    return 0;
}
