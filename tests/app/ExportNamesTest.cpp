/*
 * Checks the parts that the exports share: the naming of banks, single files and the export
 * itself, the writing of one file, the clearing of old output and the question asked before
 * replacing. The naming tests are tables of inputs and expected texts. The file tests work in
 * temporary folders and also look for what must not be there, such as leftover files or changed
 * old ones.
 */
#include "app/ExportFiles.h"
#include "app/ExportNames.h"
#include "ExportTestKit.h"
#include "support/OddFiles.h"

#include <gtest/gtest.h>

TEST (ExportNames, BanksAreNumberedOnlyWhenThereAreSeveral)
{
    // i counts from 0 and the name from 1. The number has at least two digits and grows when it
    // needs to, so index 99 gives "B 100".
    struct Case { int i, n; const char* name; };
    for (const auto& c : { Case { 0, 0, "B" }, Case { 0, 1, "B" }, Case { 0, 2, "B 01" }, Case { 1, 2, "B 02" },
                           Case { 9, 12, "B 10" }, Case { 98, 120, "B 99" }, Case { 99, 120, "B 100" } })
        EXPECT_EQ (numbered ("B", c.i, c.n), juce::String (c.name)) << c.i << " of " << c.n;
}

TEST (ExportNames, SingleFilesCarryANumberAndTheLegalVoiceName)
{
    // j counts from 0 and the number is padded to three digits, so 69 gives 070 and 999 gives
    // 1000. Spaces at the ends go but those inside stay.
    struct Case { int j; const char* voice; const char* file; };
    for (const auto& c : { Case { 0, "E.PIANO 1", "001 E.PIANO 1.syx" },
                           Case { 69, "BRASS   1", "070 BRASS   1.syx" },
                           Case { 999, "X", "1000 X.syx" },
                           Case { 4, "", "005 Voice.syx" },
                           // A name the legal-file-name function empties falls back too.
                           Case { 5, "**********", "006 Voice.syx" },
                           Case { 6, " ?* ", "007 Voice.syx" },
                           Case { 7, "A/B:C", "008 ABC.syx" },
                           Case { 8, " PAD ", "009 PAD.syx" } })
        EXPECT_EQ (singleFileName (c.j, c.voice, ".syx"), juce::String (c.file)) << c.voice;
}

TEST (ExportNames, TheBaseNameFallsBackToDXSelection)
{
    struct Case { const char* text; const char* base; };
    // Illegal characters are removed and the ends trimmed, and the default is used if nothing is
    // left: "  My:Bank*2  " gives "MyBank2", five spaces give "DX Selection".
    for (const auto& c : { Case { "DX Selection", "DX Selection" }, Case { "", "DX Selection" },
                           Case { "     ", "DX Selection" }, Case { "\"#@,;:<>*^|?\\/", "DX Selection" },
                           Case { "  My:Bank*2  ", "MyBank2" }, Case { "Brass & Keys", "Brass & Keys" } })
        EXPECT_EQ (exportBase (c.text), juce::String (c.base)) << c.text;
}

TEST (ExportFiles, ASafeWriteReplacesTheWholeFileAndLeavesNoTemporaryFile)
{
    ExportTestKit::TempFolder dir;
    const auto target = dir / "bank.syx";
    // The old text has 8000 bytes against 3 new ones, so a write that didn't replace the whole
    // file would leave an old tail behind.
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("old ", 2000)));

    const char text[] = "new";
    // The length is 3 because the array's closing zero must not get into the file.
    ASSERT_TRUE (writeFileSafely (target, text, 3));
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (ExportTestKit::namesIn (dir.folder), juce::StringArray ("bank.syx"));
}

TEST (ExportFiles, ASafeWriteFailsWhereAFolderStandsOrNoFolderIs)
{
    ExportTestKit::TempFolder dir;
    const auto inTheWay = dir / "bank.syx";
    ASSERT_TRUE (inTheWay.createDirectory());
    ASSERT_TRUE ((inTheWay.getChildFile ("keep.txt")).replaceWithText ("keep"));

    EXPECT_FALSE (writeFileSafely (inTheWay, "x", 1));
    EXPECT_EQ (inTheWay.getChildFile ("keep.txt").loadFileAsString(), "keep");
    // The write doesn't make missing folders, so a caller has to create the output folder first.
    EXPECT_FALSE (writeFileSafely ((dir / "missing").getChildFile ("bank.syx"), "x", 1));
    EXPECT_EQ (ExportTestKit::namesIn (dir.folder), juce::StringArray ("bank.syx"));
}

TEST (ExportFiles, ASafeWriteIntoAReadOnlyFolderKeepsTheOldFile)
{
#if ! __linux__
    if (ExportTestKit::runningAsRoot())
        GTEST_SKIP() << "a read-only folder is still writable for root";
#endif

    ExportTestKit::TempFolder dir;
    const auto target = dir / "bank.syx";
    ASSERT_TRUE (target.replaceWithText ("old"));
    ASSERT_TRUE (dir.folder.setReadOnly (true));
    TestSupport::openToEveryone (dir.folder);
    {
        const TestSupport::AsOrdinaryUser user; // root would write into the folder all the same
        EXPECT_FALSE (writeFileSafely (target, "new", 3));
    }
    // The folder must be writable again before its contents can be deleted with the temporary
    // folder.
    dir.folder.setReadOnly (false);
    EXPECT_EQ (target.loadFileAsString(), "old");
}

TEST (ExportFiles, WhatCannotGoToTheTrashStopsTheExportWithOneReason)
{
    ExportTestKit::TempFolder dir;
    const auto old = dir / "B voices";
    ASSERT_TRUE (old.createDirectory());

    {
        // Each home lives in its own block, since its end puts back the HOME that was set before
        // it. The same folder is thus tried first without a trash and then with one.
        ExportTestKit::ScopedHome home (ExportTestKit::Trash::blocked);
        const auto why = moveOutOfTheWay (old);
        EXPECT_TRUE (why.startsWith ("Couldn't move " + old.getFullPathName() + " to the trash")) << why;
        EXPECT_TRUE (old.isDirectory());
    }
    {
        ExportTestKit::ScopedHome home (ExportTestKit::Trash::ready);
        // An empty text means success, and anything else is the reason to show.
        EXPECT_EQ (moveOutOfTheWay (old), juce::String());
        EXPECT_FALSE (old.exists());
        EXPECT_EQ (ExportTestKit::namesIn (home.trash()), juce::StringArray ("B voices"));
    }
    // Something that doesn't exist counts as moved, so callers needn't check first.
    EXPECT_EQ (moveOutOfTheWay (dir / "nothing here"), juce::String());
}

TEST (ExportNames, TheReplaceQuestionListsWhatExistsInTargetOrder)
{
    ExportTestKit::TempFolder dir;
    juce::Array<juce::File> targets;
    for (int i = 0; i < 20; ++i)
        targets.add (dir / ("B " + juce::String (i + 1).paddedLeft ('0', 2) + ".syx"));
    targets.add (dir / "B voices");

    // An empty question means that nothing would be replaced, so there is nothing to ask.
    EXPECT_EQ (replaceQuestion (dir.folder, targets), juce::String());

    // Created in the opposite order to the list, to show that the question follows the list of
    // targets and not the time of creation.
    ASSERT_TRUE (targets[20].createDirectory());
    ASSERT_TRUE (targets[3].create());
    EXPECT_EQ (replaceQuestion (dir.folder, targets),
               "These are already in " + dir.folder.getFileName()
                   + ":\nB 04.syx\nB voices\n\nReplace them, or cancel and change the export name.");

    // A long list is cut short so that the box fits on the screen.
    for (auto& t : targets)
        t.create();
    const auto lines = juce::StringArray::fromLines (replaceQuestion (dir.folder, targets));
    // One heading, 12 names, the line for the rest, a blank line and the closing advice make 16
    // lines. There are 20 banks and one folder, so 21 - 12 = 9 are left out.
    ASSERT_EQ (lines.size(), 1 + 12 + 1 + 2);
    EXPECT_EQ (lines[1], "B 01.syx");
    EXPECT_EQ (lines[12], "B 12.syx");
    EXPECT_EQ (lines[13], "... and 9 more");
}
