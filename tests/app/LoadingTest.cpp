/*
 * Loads files and folders into the main view and compares what comes of it: the entries in the
 * list, the lines added to the log and the paths kept in loadedFiles. The tests write their own
 * banks under the fixture's folder, hand the paths to load and then read those results back from
 * main. The log lines returned by newLogLines pile up over a whole test, so a second load is
 * checked against the lines of the first one as well. Messages are compared in full, which means
 * that a change of wording in the loader has to be made here too.
 */
#include "Librarian.h"
#include "support/OddFiles.h"

using TestSupport::lines;
using TestSupport::voice;

namespace
{
using Loading = TestSupport::Librarian;

TEST_F (Loading, FilesLoadInArgumentOrderWithOneLogLineEach)
{
    auto b = bank ("b.syx", { voice ("B ONE", 1), voice ("B TWO", 2), voice ("B THREE", 3) });
    auto a = bank ("a.syx", { voice ("A ONE", 4), voice ("A TWO", 5) });
    auto c = bank ("c.syx", { voice ("C ONE", 6) });
    // The order b, a, c is not alphabetical, so a loader that sorted its arguments would fail the
    // checks on names and log lines.
    load ({ b, a, c });

    EXPECT_EQ (names(), (std::vector<juce::String> { "B ONE", "B TWO", "B THREE", "A ONE", "A TWO", "C ONE" }));
    EXPECT_EQ (serials(), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    // Entry 3 is the first voice of the second file. The bank is the file's name without its
    // extension, and number starts again at 1 in each file while the serials run on.
    EXPECT_EQ (main.entries[3].bank, "a");
    EXPECT_EQ (main.entries[3].number, 1);
    EXPECT_EQ (main.entries[4].number, 2);
    for (const auto& e : main.entries)
    {
        EXPECT_TRUE (e.ticked);
        // A key of -1 together with an invalid tree is the state of a voice that has not been
        // converted: loading alone converts nothing.
        EXPECT_EQ (e.convertedKey, -1);
        EXPECT_FALSE (e.converted.isValid());
    }
    EXPECT_EQ (newLogLines(), lines ({ "b.syx: 3 voices", "a.syx: 2 voices", "c.syx: 1 voice" }));
    EXPECT_EQ (main.loadedFiles, lines ({ b.getFullPathName(), a.getFullPathName(), c.getFullPathName() }));

    // Loading into an empty list highlights the first row.
    EXPECT_EQ (highlightedSerial(), 0);
    EXPECT_EQ (main.nameField.getText(), "B ONE");
    EXPECT_TRUE (main.nameField.isEnabled());
}

TEST_F (Loading, AFileThatFailsIsLoggedWithItsErrorAndCanBeAddedAgain)
{
    auto garbage = files / "garbage.syx";
    garbage.replaceWithText ("not a dump");
    auto missing = files / "missing.syx";
    load ({ garbage, missing });

    EXPECT_TRUE (main.entries.empty());
    // A file that fails must stay out of loadedFiles. If its path were kept, the second load of
    // garbage.syx below would be ignored as a repeat.
    EXPECT_TRUE (main.loadedFiles.isEmpty());
    EXPECT_EQ (newLogLines(),
               lines ({ "garbage.syx: No DX7 voices found (expected a 32-voice bank or a single-voice dump)",
                                    "missing.syx: Couldn't read the file" }));

    TestSupport::writeVoices (garbage, { voice ("NOW GOOD", 1) });
    load ({ garbage });
    ASSERT_EQ (main.entries.size(), 1u);
    // Index 2, because the two failures of the first load are still at the front of the new lines.
    EXPECT_EQ (newLogLines()[2], "garbage.syx: 1 voice");
}

TEST_F (Loading, ALargeFirstFileDoesNotReserveItsShareForEverySmallFileAfterIt)
{
    std::vector<DX::Voice> voices;
    for (int k = 0; k < 32; ++k)
        voices.push_back (voice ("V" + juce::String (k), k));
    const auto dump = DX::writeBank (voices);
    juce::MemoryBlock banks;
    // One dump holds 32 voices, so 64 of them end to end make a single file of 2048 voices.
    for (int b = 0; b < 64; ++b)
        banks.append (dump.getData(), dump.getSize());
    const auto large = files / "large.syx";
    ASSERT_TRUE (large.replaceWithData (banks.getData(), banks.getSize()));

    juce::Array<juce::File> all { large };
    for (int f = 0; f < 40; ++f)
        all.add (bank ("small " + juce::String (f) + ".syx", { voice ("S" + juce::String (f), 100 + f) }));
    main.load (all);

    // 2048 + 40 makes 2088 voices, so the capacity checked below must stay under 4176. Reserving
    // 2048 more for each of the 40 small files would ask for over 80000.
    ASSERT_EQ (main.entries.size(), 64u * 32u + 40u);
    EXPECT_EQ (main.entries.back().voice.name, "S39");
    // Room for what the small files can hold, not 2048 voices more for each of them.
    EXPECT_LT (main.entries.capacity(), 2 * main.entries.size());
}

TEST_F (Loading, ALoadedFileIsIgnoredUntilClearEvenAfterItsVoicesAreRemoved)
{
    auto a = bank ("a.syx", { voice ("ONE", 1), voice ("TWO", 2) });
    load ({ a });
    load ({ a });
    // The repeated load is silent: it adds no voices and no log line either.
    EXPECT_EQ (main.entries.size(), 2u);
    EXPECT_EQ (newLogLines().size(), 1);

    main.table.selectRangeOfRows (0, 1);
    main.removeHighlighted();
    load ({ a });
    // Removing voices leaves the file's path remembered, so loading it still adds nothing. It
    // takes clear to forget the path.
    EXPECT_TRUE (main.entries.empty());

    main.clear();
    load ({ a });
    EXPECT_EQ (main.entries.size(), 2u);
    // Serials 0 and 1 went to the first load and stay spent after clear, so the same two voices
    // come back as 2 and 3.
    EXPECT_EQ (serials(), (std::vector<int> { 2, 3 })) << "serials are never reused";
    EXPECT_EQ (newLogLines(), lines ({ "a.syx: 2 voices", "Took 2 voices out of the list.",
                                                   "Cleared the list.", "a.syx: 2 voices" }));
}

TEST_F (Loading, AFileNamedTwiceOrWithItsFolderListsItsVoicesOnce)
{
    auto a = bank ("set/a.syx", { voice ("A ONE", 1), voice ("A TWO", 2) });
    auto b = bank ("set/b.syx", { voice ("B ONE", 3) });
    // Five arguments reach two files: a is named three times and found once more in its folder,
    // and b is found in the folder before it is named. The first meeting decides a file's place in
    // the list.
    load ({ a, a, files / "set", b, a });

    EXPECT_EQ (names(), (std::vector<juce::String> { "A ONE", "A TWO", "B ONE" }));
    EXPECT_EQ (newLogLines(), lines ({ "a.syx: 2 voices", "b.syx: 1 voice" }));
    EXPECT_EQ (main.loadedFiles, lines ({ a.getFullPathName(), b.getFullPathName() }));
}

TEST_F (Loading, AFolderLoadsItsBanksInPathOrderWithNestedAndHiddenOnes)
{
    bank ("set/b.SYX", { voice ("B", 1) });
    bank ("set/a.syx", { voice ("A", 2) });
    bank ("set/.hidden.syx", { voice ("HIDDEN", 3) });
    bank ("set/deeper/z.syx", { voice ("DEEP", 4) });
    bank ("set/c.Syx", { voice ("MIXED CASE", 5) });
    // This file holds a valid dump, so its extension is the only thing that keeps it out when the
    // folder is walked.
    bank ("set/notes.txt", { voice ("TEXT", 6) });
    (files / "set/empty").createDirectory();

    load ({ files / "set" });

    // The dot of .hidden.syx sorts ahead of the letters, and deeper/z.syx comes after the files
    // beginning with a, b and c because whole paths are compared.
    std::vector<juce::String> expected { "HIDDEN", "A", "B", "DEEP" };
    if (! juce::File::areFileNamesCaseSensitive())
        expected = { "HIDDEN", "A", "B", "MIXED CASE", "DEEP" };
    EXPECT_EQ (names(), expected);
    EXPECT_EQ (newLogLines(), lines ({ ".hidden.syx: 1 voice", "a.syx: 1 voice", "b.SYX: 1 voice",
                                                   "z.syx: 1 voice" }));
}

TEST_F (Loading, AFolderWithoutBanksAddsNothingAndLogsNothing)
{
    (files / "nothing/inside").createDirectory();
    (files / "nothing/readme.txt").replaceWithText ("hello");
    // An empty result is not an error: the folder could be opened, so nothing is logged, unlike a
    // folder that cannot be listed.
    load ({ files / "nothing" });
    EXPECT_TRUE (main.entries.empty());
    EXPECT_TRUE (newLogLines().isEmpty());
}

TEST_F (Loading, AFolderThatCannotBeListedIsLoggedWhereverItIsMet)
{
    bank ("set/a.syx", { voice ("A", 1) });
    bank ("set/b locked/inside.syx", { voice ("INSIDE", 2) });
    bank ("set/c.syx", { voice ("C", 3) });
    auto later = bank ("later.syx", { voice ("LATER", 4) });
    TestSupport::openToEveryone (files.folder);
    // One locked folder is met while its parent is walked, the other is an argument itself. Both
    // objects live until the end of the test, past the checks.
    const TestSupport::LockedFolder walked (files / "set/b locked"), named (files / "named");
    {
        // Permission bits do not hold root back, so the load has to run as an ordinary user for
        // the locks to matter. The inner block ends that before the results are checked.
        const TestSupport::AsOrdinaryUser ordinary;
        load ({ files / "named", files / "set", later });
    }

    EXPECT_EQ (names(), (std::vector<juce::String> { "A", "C", "LATER" }));
    // The line for the locked folder stands between a.syx and c.syx, at its place in the walk, and
    // the walk goes on after it.
    EXPECT_EQ (newLogLines(), lines ({ "named: Couldn't open the folder", "a.syx: 1 voice",
                                       "b locked: Couldn't open the folder", "c.syx: 1 voice", "later.syx: 1 voice" }))
        << newLogLines().joinIntoString ("\n");
}

TEST_F (Loading, SymbolicLinksAreFollowedWithoutLoopingOnCycles)
{
    bank ("lib/one.syx", { voice ("ONE", 1) });
    bank ("elsewhere/two.syx", { voice ("TWO", 2) });
    ASSERT_TRUE ((files / "lib").createSymbolicLink (files / "lib/loop", true));       // lib/loop -> lib
    ASSERT_TRUE ((files / "elsewhere").createSymbolicLink (files / "lib/out", true));  // lib/out -> elsewhere
    ASSERT_TRUE ((files / "lib").createSymbolicLink (files / "elsewhere/back", true)); // and back again

    // The walk can come back to lib in two ways, directly through loop and by way of out and back.
    // Each folder must be entered once, or the walk would not end or would list ONE again.
    load ({ files / "lib" });

    EXPECT_EQ (names(), (std::vector<juce::String> { "ONE", "TWO" }));
    EXPECT_EQ (main.entries[1].bank, "two");
}

TEST_F (Loading, PipesAndDevicesInAFolderArePassedOverSilently)
{
    bank ("set/good.syx", { voice ("GOOD ONE", 1), voice ("GOOD TWO", 2) });
    bank ("elsewhere/linked.syx", { voice ("LINKED", 3) });
    ASSERT_TRUE (TestSupport::makePipe (files / "set/pipe.syx"));
    ASSERT_TRUE (TestSupport::makeSocket (files / "set/socket.syx"));
    // Reading /dev/zero never reaches an end, and opening a pipe that has no writer blocks. The
    // loader therefore has to look at the type of a file, after following links, before it opens
    // it.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (files / "set/zero.syx", true));
    ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (files / "set/null.SYX", true));
    ASSERT_TRUE ((files / "set/pipe.syx").createSymbolicLink (files / "set/to-pipe.syx", true));
    ASSERT_TRUE ((files / "elsewhere/linked.syx").createSymbolicLink (files / "set/link.syx", true));

    load ({ files / "set" });

    EXPECT_EQ (names(), (std::vector<juce::String> { "GOOD ONE", "GOOD TWO", "LINKED" }));
    // A link to a regular file is loaded and logged under the link's own name, link.syx, not that
    // of its target.
    EXPECT_EQ (newLogLines(), lines ({ "good.syx: 2 voices", "link.syx: 1 voice" }));
}

TEST_F (Loading, APipeOrDeviceNamedDirectlyIsLoggedAsNotARegularFile)
{
    auto good = bank ("good.syx", { voice ("GOOD", 1) });
    ASSERT_TRUE (TestSupport::makePipe (files / "pipe.syx"));
    ASSERT_TRUE (TestSupport::makeSocket (files / "socket.syx"));
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (files / "zero.syx", true));

    // The same kinds of file that a folder walk passes over are reported when they are arguments,
    // and the bank after them still loads.
    load ({ files / "pipe.syx", files / "socket.syx", files / "zero.syx", juce::File ("/dev/null"), good });

    EXPECT_EQ (names(), (std::vector<juce::String> { "GOOD" }));
    EXPECT_EQ (main.loadedFiles, lines ({ good.getFullPathName() }));
    EXPECT_EQ (newLogLines(), lines ({ "pipe.syx: not a regular file", "socket.syx: not a regular file",
                                       "zero.syx: not a regular file", "null: not a regular file",
                                       "good.syx: 1 voice" }))
        << newLogLines().joinIntoString ("\n");
}

TEST_F (Loading, AFileOverSixteenMegabytesIsRefusedBeforeItIsRead)
{
    constexpr juce::int64 megabyte = 1024 * 1024;
    struct Case { juce::int64 size; const char* line; };
    // The limit is inclusive. 16 MB exactly is read and found to hold no voices; one byte more is
    // refused, and its size is rounded up, which gives 17 MB in the message.
    const Case cases[] = {
        { 16 * megabyte, "No DX7 voices found (expected a 32-voice bank or a single-voice dump)" },
        { 16 * megabyte + 1, "too large for a DX7 file (17 MB)" },
        { 1024 * megabyte, "too large for a DX7 file (1024 MB)" },
    };
    for (const auto& c : cases)
    {
        const auto big = files / (juce::String (c.size) + ".syx");
        ASSERT_TRUE (TestSupport::makeSparse (big, c.size));
        load ({ big });
        // Earlier cases have left their lines in the log, so just the last one belongs to this
        // file.
        EXPECT_EQ (newLogLines().strings.getLast(), big.getFileName() + ": " + c.line);
    }
    EXPECT_TRUE (main.entries.empty());
}

TEST_F (Loading, ASingleFileIsReadWhateverItsExtension)
{
    // The extension matters when a folder is walked, not for a file named directly: its contents
    // decide.
    auto dump = bank ("voice.bin", { voice ("ANY NAME", 7) });
    load ({ dump });
    ASSERT_EQ (main.entries.size(), 1u);
    EXPECT_EQ (main.entries[0].bank, "voice");
    EXPECT_EQ (newLogLines(), lines ({ "voice.bin: 1 voice" }));
}

TEST_F (Loading, TheLogStartsWithTheIntroductionAndPutsEachLaterLineOnItsOwnLine)
{
    const auto intro = juce::String ("Add DX7 .syx banks, or drop files and folders on the window. Choose a voice and "
                                     "play the keyboard (or a MIDI keyboard) to hear it as Orbalin_X; tick the ones you "
                                     "want and export them as Orbalin_X banks or DX7 sysex.");
    EXPECT_EQ (main.logView.getText(), intro);

    main.log ("one");
    main.log ("two");
    // The line break goes in front of each new line, so the text never ends in an empty line.
    EXPECT_EQ (main.logView.getText(), intro + "\none\ntwo");
}
} // namespace
