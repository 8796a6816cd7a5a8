/*
 * Runs the export itself without the main view: a job with voices, folder, base name, bank size
 * and options goes into runOrbExport, which leaves bank files and single patches in the folder and
 * returns the log lines, counts, a stop flag and a refusal. Hooks passed with the job report each
 * voice and the progress, and can ask for a stop. Refusals come before any conversion, whereas a
 * stop or a failed write keeps what was finished earlier. The files are read back through
 * OrbalinProcessor, so they are judged by the code that loads them.
 */
#include "app/OrbExport.h"
#include "dx7/Fixtures.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "ExportTestKit.h"
#include "support/Samples.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using ExportTestKit::namesIn;

juce::StringArray list (std::initializer_list<juce::String> items)
{
    juce::StringArray a;
    for (const auto& item : items)
        a.add (item);
    return a;
}

/** The patch names of a bank file read back as the processor reads banks. */
juce::StringArray patchNames (const juce::File& file, juce::String& bankName)
{
    juce::StringArray names;
    // The name sits on the patch's Layout child. A patch without one gives an empty string, so a
    // broken patch shows up as a wrong name and is not skipped.
    for (const auto& patch : OrbalinProcessor::readBank (file, bankName))
        names.add (patch.getChildWithName ("Layout").getProperty ("name").toString());
    return names;
}

// The range takes in from and leaves out to, so the end of one bank is the start of the next.
juce::StringArray voiceNames (const std::vector<DX::Voice>& voices, int from, int to)
{
    juce::StringArray names;
    for (int i = from; i < to; ++i)
        names.add (voices[(size_t) i].name);
    return names;
}

// Gives each test a small job to adjust before running it. The job's folder is a path below the
// temporary one and is not created here, so the export has to make it.
class OrbExportRun : public ::testing::Test
{
protected:
    ExportTestKit::TempFolder dir;
    OrbExportJob job;

    void SetUp() override
    {
        job.folder = dir / "out";
        job.baseName = "B";
        job.perBank = 32;
        job.options = { false, false }; // conversions without auditions keep the tests quick
        job.workers = 3;                // several on any machine: stops and failures must hold for a pool
    }
};

TEST_F (OrbExportRun, SeventyVoicesMakeThreeBanksOfPatchesInVoiceOrder)
{
    job.voices = Fixtures::voices (0, 70);
    job.singles = true;
    const auto result = runOrbExport (job, {});

    EXPECT_EQ (result.lines, list ({ "  B 01.orbbank: 32 patches", "  B 02.orbbank: 32 patches",
                                     "  B 03.orbbank: 6 patches", "  Single patches in B patches" }));
    EXPECT_EQ (result.failed, 0);
    // Three banks and 70 single patches.
    EXPECT_EQ (result.files, 73);
    EXPECT_FALSE (result.stopped);
    EXPECT_EQ (namesIn (job.folder), list ({ "B 01.orbbank", "B 02.orbbank", "B 03.orbbank", "B patches" }));

    // Bank i holds the voices from starts[i] up to starts[i + 1]: 32, 32 and the last 6.
    const int starts[] = { 0, 32, 64, 70 };
    for (int i = 0; i < 3; ++i)
    {
        const auto file = job.folder.getChildFile ("B 0" + juce::String (i + 1) + ".orbbank");
        auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "OrbalinBank");
        EXPECT_EQ (xml->getIntAttribute ("version"), 1);

        juce::String bankName;
        EXPECT_EQ (patchNames (file, bankName), voiceNames (job.voices, starts[i], starts[i + 1]));
        EXPECT_EQ (bankName, "B 0" + juce::String (i + 1));
    }

    const auto singles = namesIn (job.folder.getChildFile ("B patches"));
    ASSERT_EQ (singles.size(), 70);
    // File numbers start at 1 and have three digits here, while the names of these voices count
    // from 0, so number 001 holds VOICE 00.
    EXPECT_EQ (singles[0], "001 VOICE 00.orbalin");
    EXPECT_EQ (singles[69], "070 VOICE 69.orbalin");

    // A single patch file is the same patch as its place in the bank.
    juce::String unused;
    const auto bank = OrbalinProcessor::readBank (job.folder.getChildFile ("B 03.orbbank"), unused);
    const auto single = juce::ValueTree::fromXml (*juce::parseXML (job.folder.getChildFile ("B patches").getChildFile (singles[65])));
    // Voice 65 is the second patch of the third bank, since 65 - 64 = 1, which is why it is
    // compared with bank[1].
    EXPECT_TRUE (single.isEquivalentTo (bank[1]));

    OrbalinProcessor p;
    ASSERT_TRUE (p.loadPatchFile (job.folder.getChildFile ("B patches").getChildFile (singles[65])));
    EXPECT_EQ (p.layout.name, "VOICE 65");
}

TEST_F (OrbExportRun, OneBankIsNamedWithoutANumberAndCountsItsPatches)
{
    job.baseName = "DX Selection";
    job.voices = Fixtures::voices (3, 1);
    job.perBank = 1;
    EXPECT_EQ (runOrbExport (job, {}).lines, list ({ "  DX Selection.orbbank: 1 patches" }));
    EXPECT_EQ (namesIn (job.folder), list ({ "DX Selection.orbbank" }));

    // A bank that is exactly full does not open a second one, so the name still has no number. The
    // run also writes over the bank of the run before.
    job.voices = Fixtures::voices (0, 40);
    job.perBank = 40;
    EXPECT_EQ (runOrbExport (job, {}).lines, list ({ "  DX Selection.orbbank: 40 patches" }));
}

TEST_F (OrbExportRun, VoicesWithoutALegalNameGiveVoiceFiles)
{
    job.voices = Fixtures::voices (0, 4);
    job.voices[0].name = "";
    job.voices[1].name = "**********";
    job.voices[2].name = "<>:?";
    job.voices[3].name = "E.PIANO 2";
    job.singles = true;
    runOrbExport (job, {});
    // The number in front keeps the files apart when several voices fall back to the same name. A
    // name loses the characters a file name can't hold, and Voice takes over if none are left.
    EXPECT_EQ (namesIn (job.folder.getChildFile ("B patches")),
               list ({ "001 Voice.orbalin", "002 Voice.orbalin", "003 Voice.orbalin", "004 E.PIANO 2.orbalin" }));
}

TEST_F (OrbExportRun, AStopBetweenVoicesDropsTheBankBeingFilled)
{
    job.voices = Fixtures::voices (0, 70);
    job.singles = true;

    int converted = 0;
    juce::StringArray statuses;
    std::vector<double> progress;
    OrbExportHooks hooks;
    // The hooks write to plain containers without a lock, so the export must not call them from
    // several worker threads at once.
    hooks.status = [&] (const juce::String& name) { statuses.add (name); ++converted; };
    hooks.progress = [&] (double p) { progress.push_back (p); };
    hooks.shouldStop = [&] { return converted == 40; };

    const auto result = runOrbExport (job, hooks);
    EXPECT_TRUE (result.stopped);
    // After 40 voices the first bank is complete, and the second, with 8 of its 32 patches, is
    // dropped.
    EXPECT_EQ (result.lines, list ({ "  B 01.orbbank: 32 patches" }));
    EXPECT_EQ (namesIn (job.folder), list ({ "B 01.orbbank", "B patches" }));
    // Single patches are written voice by voice, so those of the 8 voices from the dropped bank
    // are kept.
    EXPECT_EQ (namesIn (job.folder.getChildFile ("B patches")).size(), 40);
    EXPECT_EQ (statuses, voiceNames (job.voices, 0, 40));
    ASSERT_EQ (progress.size(), 40u);
    // Progress is the number of finished voices over all voices of the job, not over those of the
    // current bank.
    EXPECT_DOUBLE_EQ (progress[0], 1.0 / 70.0);
    EXPECT_DOUBLE_EQ (progress[39], 40.0 / 70.0);

    // A stop asked for before anything starts writes nothing.
    job.folder = dir / "none";
    hooks.shouldStop = [] { return true; };
    const auto none = runOrbExport (job, hooks);
    EXPECT_TRUE (none.stopped);
    EXPECT_TRUE (none.lines.isEmpty());
    // The folder for single patches is made before the first question about a stop, so it exists
    // but stays empty.
    EXPECT_EQ (namesIn (job.folder), list ({ "B patches" }));
    EXPECT_EQ (namesIn (job.folder.getChildFile ("B patches")).size(), 0);
}

TEST_F (OrbExportRun, ABankThatCannotBeWrittenEndsTheExportWithItsLine)
{
    job.voices = Fixtures::voices (0, 70);
    job.singles = true;
    // A folder stands where the second bank must go.
    ASSERT_TRUE (job.folder.getChildFile ("B 02.orbbank").getChildFile ("keep").create());

    int conversions = 0;
    OrbExportHooks hooks;
    hooks.status = [&] (const juce::String&) { ++conversions; };
    const auto result = runOrbExport (job, hooks);
    // The line about single patches still comes at the end, because the 32 made for the first bank
    // are on disk.
    EXPECT_EQ (result.lines, list ({ "  B 01.orbbank: 32 patches",
                                     "  Couldn't write " + job.folder.getChildFile ("B 02.orbbank").getFullPathName(),
                                     "  Single patches in B patches" }));
    EXPECT_EQ (conversions, 32) << "a bank that cannot even begin is not converted, nor any after it";
    EXPECT_EQ (result.failed, 1);
    // 32 single patches, the first bank and the second one, which counts although its write
    // failed.
    EXPECT_EQ (result.files, 34);
    EXPECT_FALSE (result.stopped);
    EXPECT_FALSE (job.folder.getChildFile ("B 03.orbbank").exists());
}

TEST_F (OrbExportRun, AFolderThatCannotBeWrittenStopsTheExportBeforeAnyConversion)
{
    job.voices = Fixtures::voices (0, 40);
    job.singles = true;
    const auto plain = dir / "plain";
    ASSERT_TRUE (plain.replaceWithText ("x"));

    // The folder itself a plain file, or below one (which root cannot write through either).
    const struct
    {
        juce::File folder;
        juce::String why;
    } cases[] = {
        { plain, "it is a file" },
        { plain.getChildFile ("out"), plain.getFullPathName() + " is a file" },
        { plain.getChildFile ("deeper/out"), plain.getFullPathName() + " is a file" },
    };

    // The reason in the message depends on where the obstacle is: the folder itself is simply "a
    // file", while for a path below one the file in the way is named in full, however deep the
    // folder would have been.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.folder.getFullPathName());
        job.folder = c.folder;
        int conversions = 0;
        OrbExportHooks hooks;
        hooks.status = [&] (const juce::String&) { ++conversions; };
        const auto result = runOrbExport (job, hooks);

        EXPECT_EQ (result.refusal, "Couldn't write into " + c.folder.getFullPathName() + " (" + c.why
                                       + "), so nothing was exported. Choose another output folder.");
        EXPECT_TRUE (result.lines.isEmpty()) << result.lines.joinIntoString ("\n");
        EXPECT_EQ (conversions, 0);
        EXPECT_EQ (result.files, 0);
        // The test write must not have touched the file that stands in the way.
        EXPECT_EQ (plain.loadFileAsString(), "x");
    }

    // A folder that takes files gets the export, and keeps nothing of the test write.
    job.folder = dir / "fine/out";
    const auto result = runOrbExport (job, {});
    EXPECT_TRUE (result.refusal.isEmpty());
    EXPECT_EQ (namesIn (job.folder), list ({ "B 01.orbbank", "B 02.orbbank", "B patches" }));
}

TEST_F (OrbExportRun, BanksAndSinglePatchesAreTheFrameworksTextOfTheirTreesByteForByte)
{
    VOICEWELL_NEED_SAMPLES ("rom1a-bank.syx", "32-banks-in-one.syx");
    for (const auto* name : { "rom1a-bank.syx", "32-banks-in-one.syx" })
    {
        juce::String error;
        const auto voices = DX::read (TestSupport::samplesFolder().getChildFile (name), error);
        // At most 96 voices are taken from each file. The number of files expected below, 130, is
        // 128 single patches and two banks of 64.
        job.voices.insert (job.voices.end(), voices.begin(), voices.begin() + std::min<size_t> (voices.size(), 96));
    }
    // These characters have to be escaped in XML, so the name checks that the export escapes them
    // as the framework does.
    job.voices[5].name = "<&\"'>";
    job.options = { true, false };
    job.perBank = 64;
    job.singles = true;
    ASSERT_EQ (runOrbExport (job, {}).failed, 0);

    // Read back, a file's tree holds its values as text, which the framework writes unchanged.
    const auto frameworkText = [] (const juce::File& f)
    {
        // Parsing a file and writing its tree again gives the framework's own text for the same
        // content.
        const auto tree = juce::ValueTree::fromXml (*juce::parseXML (f));
        juce::MemoryOutputStream out;
        tree.createXml()->writeTo (out);
        return out.getMemoryBlock();
    };
    auto files = job.folder.getChildFile ("B patches").findChildFiles (juce::File::findFiles, false);
    files.add (job.folder.getChildFile ("B 01.orbbank"));
    files.add (job.folder.getChildFile ("B 02.orbbank"));
    ASSERT_EQ (files.size(), 130);
    for (const auto& f : files)
    {
        juce::MemoryBlock written;
        ASSERT_TRUE (f.loadFileAsData (written));
        // Bytes are compared, not trees, so the order of attributes, the spacing and the escapes
        // must all agree.
        EXPECT_TRUE (written == frameworkText (f)) << f.getFileName();
    }
}

TEST_F (OrbExportRun, ABankTooLargeToReadBackIsRefusedBeforeAnything)
{
    const int capacity = orbBankCapacity (job);
    job.voices = Fixtures::voices (0, capacity + 1);
    // The bank size is raised along with the number of voices, so that they all fall into one bank
    // that is one patch too large.
    job.perBank = capacity + 1;
    job.singles = true;

    int conversions = 0;
    OrbExportHooks hooks;
    hooks.status = [&] (const juce::String&) { ++conversions; };
    const auto result = runOrbExport (job, hooks);
    EXPECT_EQ (result.refusal, "B.orbbank would hold " + juce::String (capacity + 1) + " patches, more than the "
                                   + juce::String (capacity) + " one bank can hold, so nothing was exported. "
                                   "Choose a smaller bank size.");
    EXPECT_EQ (conversions, 0);
    EXPECT_EQ (result.files, 0);
    // Not even the output folder is made, so the size is checked ahead of the test write.
    EXPECT_FALSE (job.folder.exists());

    // Banks of that many, or the first of several banks, hold the largest patches a conversion
    // makes with room to spare.
    job.perBank = capacity;
    // Exactly the capacity is allowed. The one voice left over goes into a second bank.
    EXPECT_TRUE (orbBankSizeRefusal (job).isEmpty());
    job.perBank = capacity + 1;
    // Twice capacity + 1 voices fill two banks that are both too large, and the refusal names the
    // first, now with its number.
    job.voices.resize (2 * (size_t) capacity + 2);
    EXPECT_TRUE (orbBankSizeRefusal (job).startsWith ("B 01.orbbank would hold " + juce::String (capacity + 1) + " patches"));
}

TEST_F (OrbExportRun, TheBankCapacityBoundsTheTextOfRealPatches)
{
    // The widest patch of a conversion: levelled, with effects, every operator in use.
    job.voices = Fixtures::voices (0, 32);
    // In XML each ampersand becomes the five characters of &amp;, so a name of 10 characters takes
    // up 50 in the file.
    for (auto& v : job.voices)
        v.name = "&&&&&&&&&&";
    job.options = { true, true };
    job.perBank = 32;
    job.singles = false;
    ASSERT_EQ (runOrbExport (job, {}).failed, 0);

    const auto bank = job.folder.getChildFile ("B.orbbank");
    // Asked with the options the bank was written with, so the bound and the measured file
    // describe the same kind of patch.
    const int capacity = orbBankCapacity (job);
    // Each patch's average share of the file, rounded up, times the capacity stays within the
    // readers' limit; and the bound is not so loose that "All in one bank" loses its use.
    const auto perPatch = bank.getSize() / 32 + 1;
    EXPECT_LE (perPatch * capacity, OrbalinProcessor::maxFileBytes);
    EXPECT_GT (capacity, 4000);
}

TEST_F (OrbExportRun, TargetsAreTheBanksAndTheFolderOfSinglePatches)
{
    const auto f = job.folder;
    EXPECT_EQ (orbExportTargets (70, 32, f, "B", true),
               juce::Array<juce::File> ({ f.getChildFile ("B 01.orbbank"), f.getChildFile ("B 02.orbbank"),
                                          f.getChildFile ("B 03.orbbank"), f.getChildFile ("B patches") }));
    // 64 voices in banks of 64 fill one bank, which gets no number, and without single patches
    // there is no folder for them.
    EXPECT_EQ (orbExportTargets (64, 64, f, "B", false), juce::Array<juce::File> ({ f.getChildFile ("B.orbbank") }));
    // No voices and no single patches leave nothing to write, so there are no targets at all.
    EXPECT_TRUE (orbExportTargets (0, 32, f, "B", false).isEmpty());
}

TEST_F (OrbExportRun, OnAThreadOfItsOwnWithLevellingTheProcessorGoesOnTheMessageThread)
{
    job.voices = Fixtures::voices (10, 3);
    job.options = { true, true };
    job.singles = true;

    // Holds a reference to the job, which must therefore outlive the thread and stay unchanged
    // while it runs.
    struct Worker : juce::Thread
    {
        explicit Worker (const OrbExportJob& j) : juce::Thread ("export test"), job (j) {}
        void run() override
        {
            // The first hook is the question about a stop, so stopThread can end the export early;
            // the two empty hooks show that they are optional.
            result = runOrbExport (job, { [this] { return threadShouldExit(); }, {}, {} });
            // Set last, after the result is stored, so whoever sees true in this atomic flag can
            // read the result.
            finished = true;
        }
        const OrbExportJob& job;
        OrbExportResult result;
        std::atomic<bool> finished { false };
    } worker (job);

    worker.startThread();
    // The message loop runs meanwhile, as in the program: the processor's timers fire on it.
    ASSERT_TRUE (ExportTestKit::pumpUntil ([&] { return worker.finished.load(); }, 300000));
    // The thread has to be over before the result is read and the worker is destroyed at the end
    // of the test.
    worker.stopThread (1000);
    ExportTestKit::pumpUntil ([] { return false; }, 100); // the processor is released here

    EXPECT_EQ (worker.result.lines, list ({ "  B.orbbank: 3 patches", "  Single patches in B patches" }));
    juce::String name;
    const auto bank = OrbalinProcessor::readBank (job.folder.getChildFile ("B.orbbank"), name);
    ASSERT_EQ (bank.size(), 3u);
    // Chorus and reverb went in on path A's first two slots.
    OrbalinProcessor p;
    p.loadState (bank[0]);
    // A type other than 0 means that the slot holds an effect, so the option for effects reached
    // the patch in the bank.
    EXPECT_NE (p.getParam (Orb::ParamId::fx (0, 0, "type")), 0.0f);
}
} // namespace
