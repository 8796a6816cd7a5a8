/*
 * Runs the DX7 sysex export into temporary folders and checks three things together: the log lines
 * it returns, the names left on disk and the voices read back from the files. The tests with
 * single voices put their own home in place first, because an old folder of single voices is moved
 * to the trash before the new one is made. The failing cases block one step each and check what is
 * left untouched.
 */
#include "app/DX7Export.h"
#include "dx7/Fixtures.h"
#include "ExportTestKit.h"
#include "support/OddFiles.h"

#include <gtest/gtest.h>

namespace
{
using ExportTestKit::namesIn;

// The error text is dropped, so a failed read shows only in the voices that come back.
std::vector<DX::Voice> readBack (const juce::File& file)
{
    juce::String error;
    return DX::read (file, error);
}

// Takes literals and built strings side by side, since each item is converted to juce::String
// first.
juce::StringArray list (std::initializer_list<juce::String> items)
{
    juce::StringArray a;
    for (const auto& item : items)
        a.add (item);
    return a;
}

// The heading that an export logs before its files. An export refused at the start returns its
// reason without this line.
juce::String exporting (int n, const juce::File& folder)
{
    return "Exporting " + juce::String (n) + " voices as DX7 sysex into " + folder.getFullPathName();
}
} // namespace

TEST (DX7Export, ThirtyThreeVoicesMakeTwoNumberedBanksReadBackToTheSameVoices)
{
    ExportTestKit::TempFolder dir;
    // Neither "new" nor "exports" exists yet, so the export has to make both levels.
    const auto out = (dir / "new").getChildFile ("exports");
    const auto voices = Fixtures::voices (0, 33);

    const auto lines = exportSysex (voices, out, "B", false);
    EXPECT_EQ (lines, list ({ exporting (33, out), "  B 01.syx: 32 voices",
                                           "  B 02.syx: 1 voices + 31 INIT VOICE", "Done." }));
    EXPECT_EQ (namesIn (out), juce::StringArray ({ "B 01.syx", "B 02.syx" }));
    // A bank dump is 6 header bytes, 4096 data bytes, a checksum and an end byte, 4104 in all.
    EXPECT_EQ (out.getChildFile ("B 01.syx").getSize(), 4104);

    const auto first = readBack (out.getChildFile ("B 01.syx"));
    const auto second = readBack (out.getChildFile ("B 02.syx"));
    ASSERT_EQ (first.size(), 32u);
    ASSERT_EQ (second.size(), 32u);
    for (size_t i = 0; i < 32; ++i)
        EXPECT_TRUE (first[i] == voices[i]) << i;
    // Voice 32 is the first one past the full bank, so it opens the second, and the 31 places
    // after it are filled up with the initial voice.
    EXPECT_TRUE (second[0] == voices[32]);
    for (size_t i = 1; i < 32; ++i)
        EXPECT_TRUE (second[i] == DX::initVoice()) << i;
}

TEST (DX7Export, ExactlyThirtyTwoVoicesMakeOneBankWithoutANumber)
{
    ExportTestKit::TempFolder dir;
    // 32 voices fill one bank exactly: there is no second, padded bank, and a lone bank gets no
    // number.
    EXPECT_EQ (exportSysex (Fixtures::voices (5, 32), dir.folder, "B", false),
               list ({ exporting (32, dir.folder), "  B.syx: 32 voices", "Done." }));
    EXPECT_EQ (namesIn (dir.folder), juce::StringArray ("B.syx"));
    // No voices means no log lines and no files, not even an empty folder for the single voices
    // that were asked for.
    EXPECT_EQ (exportSysex ({}, dir.folder, "C", true), juce::StringArray());
    EXPECT_EQ (namesIn (dir.folder), juce::StringArray ("B.syx"));
}

TEST (DX7Export, SingleVoicesGoToAFreshFolderNumberedInExportOrder)
{
    ExportTestKit::ScopedHome home (ExportTestKit::Trash::ready);
    ExportTestKit::TempFolder dir;
    const auto old = dir / "B voices";
    // Creating the file makes "B voices" as well, so the export finds an old folder in its way.
    ASSERT_TRUE (old.getChildFile ("099 OLD.syx").create());

    auto voices = Fixtures::voices (0, 33);
    // Three names that can't be used as file names as they are: an empty one, one with nothing but
    // illegal characters, and one with a slash in the middle.
    voices[3].name = "";
    voices[4].name = "**********";
    voices[5].name = "A/B";

    const auto lines = exportSysex (voices, dir.folder, "B", true);
    EXPECT_EQ (lines, list ({ exporting (33, dir.folder), "  B 01.syx: 32 voices",
                                           "  B 02.syx: 1 voices + 31 INIT VOICE", "  Single voices in B voices",
                                           "Done." }));

    // The old folder went to the trash whole; the new one holds only this export.
    EXPECT_EQ (namesIn (home.trash()), juce::StringArray ("B voices"));
    // The names come back sorted, and with three-digit numbers that is the export order, so
    // names[j] belongs to voices[j].
    const auto names = namesIn (old);
    ASSERT_EQ (names.size(), 33);
    EXPECT_EQ (names[0], "001 VOICE 00.syx");
    EXPECT_EQ (names[3], "004 Voice.syx");
    EXPECT_EQ (names[4], "005 Voice.syx");
    EXPECT_EQ (names[5], "006 AB.syx");
    EXPECT_EQ (names[32], "033 VOICE 32.syx");

    for (int j : { 0, 3, 32 })
    {
        const auto file = old.getChildFile (names[j]);
        // A single-voice dump has 6 header bytes, 155 data bytes, a checksum and an end byte: 163.
        EXPECT_EQ (file.getSize(), 163);
        const auto back = readBack (file);
        ASSERT_EQ (back.size(), 1u);
        EXPECT_TRUE (back[0] == voices[(size_t) j]) << j;
    }
}

TEST (DX7Export, AnOldFolderThatCannotGoToTheTrashStopsTheExportBeforeAnythingIsWritten)
{
    ExportTestKit::ScopedHome home (ExportTestKit::Trash::blocked); // no trash, and none can be made
    ExportTestKit::TempFolder dir;

    for (bool plainFile : { false, true })
    {
        const auto old = dir / "B voices";
        // Clears what the pass before left, because the second pass needs a plain file where the
        // first had a folder.
        old.deleteRecursively();
        ASSERT_TRUE (plainFile ? old.replaceWithText ("in the way") : old.getChildFile ("001 OLD.syx").create());

        const auto lines = exportSysex (Fixtures::voices (0, 3), dir.folder, "B", true);
        // One line means that the heading is missing too: the old folder is dealt with before the
        // export logs or writes anything.
        ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].startsWith ("Couldn't move " + old.getFullPathName() + " to the trash")) << lines[0];
        EXPECT_EQ (namesIn (dir.folder), juce::StringArray ("B voices")) << "no bank was written";
        if (plainFile)
            EXPECT_EQ (old.loadFileAsString(), "in the way");
        else
            EXPECT_EQ (namesIn (old), juce::StringArray ("001 OLD.syx"));
    }

    // Without single voices the folder is left alone and the banks are written.
    const auto lines = exportSysex (Fixtures::voices (0, 3), dir.folder, "B", false);
    EXPECT_EQ (lines[lines.size() - 1], "Done.");
}

TEST (DX7Export, AFileOfTheFolderNameGoesToTheTrashWhenThereIsOne)
{
    ExportTestKit::ScopedHome home (ExportTestKit::Trash::ready);
    ExportTestKit::TempFolder dir;
    // A plain file under the folder's name is moved away just like an old folder. If it stayed,
    // the folder of single voices couldn't be made.
    ASSERT_TRUE ((dir / "B voices").replaceWithText ("in the way"));

    const auto lines = exportSysex (Fixtures::voices (0, 2), dir.folder, "B", true);
    EXPECT_EQ (lines[lines.size() - 1], "Done.");
    EXPECT_TRUE ((dir / "B voices").isDirectory());
    EXPECT_EQ (namesIn (dir / "B voices").size(), 2);
}

TEST (DX7Export, BanksThatCannotBeWrittenAreCountedInTheLastLine)
{
    ExportTestKit::TempFolder dir;
    // A folder stands where the second bank must go.
    ASSERT_TRUE ((dir / "B 02.syx").getChildFile ("keep").create());

    // 40 voices need two banks, of 32 and 8. The first is written and stays although the second
    // fails, and the last line counts files, not voices.
    const auto lines = exportSysex (Fixtures::voices (0, 40), dir.folder, "B", false);
    EXPECT_EQ (lines, list ({ exporting (40, dir.folder), "  B 01.syx: 32 voices",
                                           "  B 02.syx: couldn't write it",
                                           "1 of 2 files couldn't be written." }));
    EXPECT_EQ (namesIn (dir.folder), juce::StringArray ({ "B 01.syx", "B 02.syx" }));

}

TEST (DX7Export, AFolderThatCannotBeWrittenSaysWhyOnceAndWritesNothing)
{
    ExportTestKit::TempFolder dir;
    const auto plain = dir / "plain";
    ASSERT_TRUE (plain.replaceWithText ("x"));

    // The output folder is first a file itself, then a path below that file, which can't be made
    // either. The reason names the file in the way only in the second case, where it isn't the
    // chosen folder.
    for (const auto& folder : { plain, plain.getChildFile ("out") })
    {
        const auto why = folder == plain ? juce::String ("it is a file") : plain.getFullPathName() + " is a file";
        EXPECT_EQ (exportSysex (Fixtures::voices (0, 33), folder, "B", true),
                   list ({ "Couldn't write into " + folder.getFullPathName() + " (" + why
                           + "), so nothing was exported. Choose another output folder." }));
    }
    EXPECT_EQ (plain.loadFileAsString(), "x");
}

TEST (DX7Export, AReadOnlyFolderKeepsItsOldBank)
{
#if ! __linux__
    if (ExportTestKit::runningAsRoot())
        GTEST_SKIP() << "a read-only folder is still writable for root";
#endif

    ExportTestKit::TempFolder dir;
    const auto bank = dir / "B.syx";
    // The old bank has to be written before the folder is made read-only. It starts with voice
    // 100, so it can be told from the new export, which starts with voice 0.
    ASSERT_TRUE (bank.replaceWithData (DX::writeBank (Fixtures::voices (100, 32)).getData(), 4104));
    ASSERT_TRUE (dir.folder.setReadOnly (true));
    TestSupport::openToEveryone (dir.folder);

    // Declared outside the block so that the checks run after the ordinary user's rights are given
    // back.
    juce::StringArray lines;
    {
        const TestSupport::AsOrdinaryUser user; // root would write into the folder all the same
        lines = exportSysex (Fixtures::voices (0, 32), dir.folder, "B", false);
    }
    // Entries of a read-only folder can't be deleted, so it is made writable again before the
    // temporary folder goes.
    dir.folder.setReadOnly (false);
    // The folder is refused before anything is trashed or written, with the system's reason.
    ASSERT_EQ (lines.size(), 1);
    EXPECT_TRUE (lines[0].startsWith ("Couldn't write into " + dir.folder.getFullPathName() + " (")) << lines[0];
    EXPECT_TRUE (lines[0].endsWith ("), so nothing was exported. Choose another output folder.")) << lines[0];
    EXPECT_TRUE (readBack (bank)[0] == Fixtures::voice (100));
}

TEST (DX7Export, ABankWrittenThroughALinkReplacesTheFileItPointsToAndKeepsTheLink)
{
    ExportTestKit::TempFolder dir;
    const auto real = dir / "kept/B.syx";
    ASSERT_TRUE (real.getParentDirectory().createDirectory());
    ASSERT_TRUE (real.replaceWithText ("old"));
    ASSERT_TRUE ((dir / "out").createDirectory());
    // The link's target is relative to the folder the link is in, so from "out" it leads to
    // kept/B.syx.
    ASSERT_TRUE (juce::File::createSymbolicLink (dir / "out/B.syx", "../kept/B.syx", false));

    const auto lines = exportSysex (Fixtures::voices (0, 32), dir / "out", "B", false);
    EXPECT_EQ (lines[lines.size() - 1], "Done.");
    // Renaming a finished file over the link itself would turn the link into a plain file and
    // leave "old" in kept/B.syx. This check and the read of the real file below rule that out.
    EXPECT_EQ ((dir / "out/B.syx").getNativeLinkedTarget(), "../kept/B.syx");
    EXPECT_EQ (namesIn (dir / "out"), juce::StringArray ("B.syx"));
    const auto back = readBack (real);
    ASSERT_EQ (back.size(), 32u);
    EXPECT_TRUE (back[31] == Fixtures::voice (31));
}

TEST (DX7Export, TargetsAreTheBanksAndTheFolderOfSingleVoices)
{
    const juce::File out ("/tmp/out");
    // The paths are worked out from the count and the names alone, so /tmp/out need not exist.
    // Banks come first and the folder of single voices last.
    EXPECT_EQ (sysexTargets (33, out, "B", true),
               juce::Array<juce::File> ({ out.getChildFile ("B 01.syx"), out.getChildFile ("B 02.syx"),
                                          out.getChildFile ("B voices") }));
    EXPECT_EQ (sysexTargets (32, out, "B", false), juce::Array<juce::File> ({ out.getChildFile ("B.syx") }));
    // With no voices there is no bank, but the folder is still listed when single voices are asked
    // for.
    EXPECT_EQ (sysexTargets (0, out, "B", true), juce::Array<juce::File> ({ out.getChildFile ("B voices") }));
}
