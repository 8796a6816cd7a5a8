/*
 * Exports the same voices with one worker and with several and compares the folders byte for byte,
 * then stops an export midway and checks what it left behind. Each run writes to a folder of its
 * own below the fixture's temporary folder, and filesIn reads that folder back into a map. The run
 * with one worker serves as the reference, so it has to finish before the others are compared with
 * it.
 */
#include "app/OrbExport.h"
#include "dx7/Fixtures.h"
#include "ExportTestKit.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Files = std::map<juce::String, juce::MemoryBlock>;

/** Every file below folder, hidden ones included, by its path relative to folder. */
Files filesIn (const juce::File& folder)
{
    // The map sorts by path, so two folders compare alike in whatever order the search finds their
    // files.
    Files files;
    // The index operator makes the entry before the read, so a file that can't be read still shows
    // up by name, with an empty block.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        f.loadFileAsData (files[f.getRelativePathFrom (folder)]);
    return files;
}

juce::StringArray namesOf (const Files& files)
{
    juce::StringArray names;
    for (const auto& [name, bytes] : files)
        names.add (name);
    return names;
}

class OrbExportWorkers : public ::testing::Test
{
protected:
    ExportTestKit::TempFolder dir;

    OrbExportJob job (int voices, int perBank, DX::Options options, const juce::String& folder)
    {
        OrbExportJob j;
        j.voices = Fixtures::voices (0, voices);
        j.folder = dir / folder;
        j.baseName = "B";
        j.perBank = perBank;
        j.options = options;
        // Each voice also gets a file of its own besides the banks; the file counts in both tests
        // build on this.
        j.singles = true;
        return j;
    }
};

TEST_F (OrbExportWorkers, AnyNumberOfWorkersWritesTheFilesOfOneByteForByte)
{
    const struct
    {
        const char* what;
        int voices, perBank;
        DX::Options options;
        std::vector<int> workers;
    } cases[] = {
        { "three banks, plain conversions", 70, 32, { false, false }, { 2, 5, 0 } },
        // Levelling auditions on each worker's processor; more workers than voices.
        { "levelled with chorus and reverb", 7, 3, { true, true }, { 3, 16 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto single = job (c.voices, c.perBank, c.options, juce::String (c.what) + " 1");
        single.workers = 1;
        const auto one = runOrbExport (single, {});
        const auto expected = filesIn (single.folder);
        // One file for each voice plus the banks, rounded up: 70 voices at 32 a bank give 70 + 101
        // / 32 = 73 files, 7 at 3 a bank give 7 + 9 / 3 = 10.
        ASSERT_EQ ((int) expected.size(), c.voices + (c.voices + c.perBank - 1) / c.perBank);

        for (const int workers : c.workers)
        {
            SCOPED_TRACE ("workers " + juce::String (workers));
            auto many = job (c.voices, c.perBank, c.options, juce::String (c.what) + " " + juce::String (workers));
            many.workers = workers;
            juce::StringArray statuses;
            std::vector<double> progress;
            OrbExportHooks hooks;
            // The hooks fill plain containers without a lock, so they depend on calls that don't
            // overlap.
            hooks.status = [&] (const juce::String& name) { statuses.add (name); };
            hooks.progress = [&] (double p) { progress.push_back (p); };

            const auto result = runOrbExport (many, hooks);
            EXPECT_EQ (result.lines, one.lines);
            EXPECT_EQ (result.files, one.files);
            EXPECT_EQ (result.failed, 0);

            const auto files = filesIn (many.folder);
            EXPECT_EQ (namesOf (files), namesOf (expected));
            // count comes first because at() throws for a missing name; this way the missing file
            // is reported and the loop goes on.
            for (const auto& [name, bytes] : expected)
                EXPECT_TRUE (files.count (name) == 1 && files.at (name) == bytes) << name;

            // The hooks hear of the voices one at a time, in list order.
            ASSERT_EQ (statuses.size(), c.voices);
            ASSERT_EQ ((int) progress.size(), c.voices);
            for (int j = 0; j < c.voices; ++j)
            {
                EXPECT_EQ (statuses[j], many.voices[(size_t) j].name);
                EXPECT_DOUBLE_EQ (progress[(size_t) j], (double) (j + 1) / c.voices);
            }
        }
    }
}

TEST_F (OrbExportWorkers, AStopMidwayLeavesOnlyWholeFilesOfTheVoicesBeforeIt)
{
    auto single = job (70, 32, { false, false }, "one");
    single.workers = 1;
    runOrbExport (single, {});
    const auto complete = filesIn (single.folder);

    // The workers are well ahead of the voice being written when the stop comes.
    auto stopped = job (70, 32, { false, false }, "stopped");
    stopped.workers = 6;
    int written = 0;
    OrbExportHooks hooks;
    hooks.status = [&] (const juce::String&) { ++written; };
    // Turns true once the 45th voice has been announced and stays so, as long as no further status
    // call follows.
    hooks.shouldStop = [&] { return written == 45; };
    const auto result = runOrbExport (stopped, hooks);

    EXPECT_TRUE (result.stopped);
    EXPECT_EQ (result.lines, juce::StringArray ("  B 01.orbbank: 32 patches"));

    const auto files = filesIn (stopped.folder);
    // 45 single voices and the one full bank make 46; a second bank would need the voices up to
    // the 64th.
    ASSERT_EQ (files.size(), 46u) << namesOf (files).joinIntoString ("\n");
    EXPECT_EQ (files.count ("B 02.orbbank"), 0u);
    for (const auto& [name, bytes] : files)
    {
        EXPECT_FALSE (name.fromLastOccurrenceOf ("/", false, false).startsWith (".")) << "a temporary file: " << name;
        EXPECT_TRUE (complete.count (name) == 1 && complete.at (name) == bytes) << name;
    }
    // File numbers count from 1 and the voice names from 0, so the last voice written is number 45
    // with the name VOICE 44.
    EXPECT_EQ (files.count ("B patches/045 VOICE 44.orbalin"), 1u);
}
} // namespace
