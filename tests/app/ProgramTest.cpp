// Runs the built program. Every windowed start takes the program's single-instance lock, which is
// one for the whole machine, so these tests run one at a time: within a test run (see tests.cmake)
// and across test runs of other build folders, through a lock of their own.

#include "Banks.h"
#include "ui/Pixels.h"
#include "app/VoicewellApp.h"

#include <gtest/gtest.h>

using TestSupport::voice;

namespace
{
// What one finished start of the program left for a test to check. The exit code stays -1 when the
// program couldn't be started, which no test here takes for a success or for the expected code 1.
struct Run
{
    int exitCode = -1;
    juce::StringArray errors;  // standard error, without the framework's version line
};

// Starts the program with the arguments, reads its standard error to the end and then takes the
// exit code. Blank lines are dropped, so a test can compare the errors with an exact list of
// lines.
Run run (const juce::StringArray& arguments, bool withDisplay = true)
{
    juce::StringArray command;
    // env removes the variable for the child alone; the test process keeps its display for the
    // tests that need one.
    if (! withDisplay)
        command.addArray ({ "/usr/bin/env", "-u", "DISPLAY" });
    command.add (VOICEWELL_PROGRAM);
    command.addArray (arguments);

    juce::ChildProcess process;
    Run result;
    if (! process.start (command, juce::ChildProcess::wantStdErr))
        return result;
    // Reading comes before waiting: it goes on until the program closes its standard error, and a
    // program with more to say than the pipe holds would otherwise block while this process waits
    // for it.
    for (const auto& line : juce::StringArray::fromLines (process.readAllProcessOutput()))
        if (line.isNotEmpty() && ! line.startsWith ("JUCE v"))
            result.errors.add (line);
    process.waitForProcessToFinish (60000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

/** Waits for the turn of this test among all program tests on the machine, then for any other
    running copy of the program to end. */
class Program : public ::testing::Test
{
protected:
    // Takes the turn first, without a time limit, and keeps it until TearDown, so no other program
    // test starts a copy meanwhile. Then it tries the program's own lock up to 300 times, 100 ms
    // apart, which gives a running copy about 30 seconds to end.
    void SetUp() override
    {
        turn.enter (-1);
        for (int i = 0; i < 300; ++i)
        {
            // A timeout of 0 only tries the lock. Getting it shows that no copy holds it, and it
            // is given back at once because a windowed start in the test body has to find it free.
            if (programLock.enter (0))
            {
                programLock.exit();
                return;
            }
            juce::Thread::sleep (100);
        }
        // A skip in SetUp leaves out the test body but not TearDown, so the turn is still handed
        // on.
        GTEST_SKIP() << "another copy of the program keeps running";
    }

    void TearDown() override { turn.exit(); }

    juce::InterProcessLock turn { "voicewell_program_tests" };
    // The framework names its single-instance lock with this prefix and the application's name.
    // The two have to agree, or the tests would probe a lock that the program never takes.
    juce::InterProcessLock programLock { "juceAppLock_Voicewell" };
};

TEST_F (Program, SnapshotOfAnEmptyLibrarianNeedsNoDisplay)
{
    TestSupport::TempFolder folder;
    const auto png = folder / "empty.png";
    const auto result = run ({ "--snapshot", png.getFullPathName() }, false);
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_TRUE (result.errors.isEmpty()) << result.errors.joinIntoString ("\n");

    const auto image = juce::ImageFileFormat::loadFrom (png);
    // A picture that is missing or can't be decoded loads as a null image of width 0, so the size
    // also shows that the file was written.
    EXPECT_EQ (image.getWidth(), 1180);
    EXPECT_EQ (image.getHeight(), 860);
}

TEST_F (Program, WithoutADisplayAWindowedStartSaysSoInOneLineAndFails)
{
    // The second list ends in --snapshot with no output path behind it, so it counts as a windowed
    // start and needs a display as well.
    for (const auto& arguments : { juce::StringArray(), juce::StringArray ({ "bank.syx", "--snapshot" }) })
    {
        const auto result = run (arguments, false);
        EXPECT_EQ (result.exitCode, 1) << arguments.joinIntoString (" ");
        EXPECT_EQ (result.errors, juce::StringArray ("Voicewell needs a display; --snapshot out.png files... works without one"))
            << result.errors.joinIntoString ("\n");
    }
}

TEST_F (Program, SnapshotOfOneBank)
{
    TestSupport::TempFolder folder;
    const auto bank = TestSupport::writeVoices (folder / "bank.syx", { voice ("ONE", 1), voice ("TWO", 2) });
    const auto png = folder / "bank.png";
    const auto result = run ({ "--snapshot", png.getFullPathName(), bank.getFullPathName() }, false);
    EXPECT_EQ (result.exitCode, 0);

    // The reference picture is drawn in this process from the same bank; an empty result from
    // snapshot means it was written.
    const auto expected = folder / "expected.png";
    ASSERT_EQ (VoicewellApp::snapshot (expected.getFullPathName(), { bank.getFullPathName() }), "");
    EXPECT_TRUE (TestSupport::sameImage (juce::ImageFileFormat::loadFrom (png), juce::ImageFileFormat::loadFrom (expected)));
}

TEST_F (Program, SnapshotOfAFolderAndTwoBanksWithSpacesInTheirPathsLoadsThemInOrder)
{
    TestSupport::TempFolder folder;
    TestSupport::writeVoices (folder / "my folder/inner bank.syx", { voice ("IN FOLDER", 1) });
    const auto first = TestSupport::writeVoices (folder / "first bank.syx", { voice ("FIRST", 2) });
    // FIRST is in both banks, so the load also meets a voice that repeats.
    const auto second = TestSupport::writeVoices (folder / "second bank.syx", { voice ("SECOND", 3), voice ("FIRST", 2) });
    const auto png = folder / "the picture.png";

    // Tokens before "--snapshot" are ignored.
    const auto result = run ({ "ignored", "--snapshot", png.getFullPathName(), second.getFullPathName(),
                               (folder / "my folder").getFullPathName(), first.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0);

    const auto expected = folder / "expected.png";
    ASSERT_EQ (VoicewellApp::snapshot (expected.getFullPathName(),
                                       { second.getFullPathName().quoted(), (folder / "my folder").getFullPathName().quoted(),
                                         first.getFullPathName().quoted() }),
               "");
    const auto image = juce::ImageFileFormat::loadFrom (png);
    // The known width rules out that the comparison below is made between two images that both
    // failed to load.
    EXPECT_EQ (image.getWidth(), 1180);
    EXPECT_TRUE (TestSupport::sameImage (image, juce::ImageFileFormat::loadFrom (expected)));

    // Another order draws another picture.
    const auto reordered = folder / "reordered.png";
    ASSERT_EQ (VoicewellApp::snapshot (reordered.getFullPathName(), { first.getFullPathName(), second.getFullPathName() }), "");
    EXPECT_FALSE (TestSupport::sameImage (image, juce::ImageFileFormat::loadFrom (reordered)));
}

TEST_F (Program, AnExistingPngIsReplaced)
{
    TestSupport::TempFolder folder;
    const auto png = folder / "old.png";
    {
        // The inner scope closes the stream, so the 4 by 4 picture is complete on disk before the
        // program starts. A width of 1180 afterwards can then only come from the new snapshot.
        juce::FileOutputStream out (png);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::RGB, 4, 4, true), out));
    }
    EXPECT_EQ (run ({ "--snapshot", png.getFullPathName() }).exitCode, 0);
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (png).getWidth(), 1180);
}

TEST_F (Program, ASnapshotOverABankRefusesWithOneLineAndAnErrorCode)
{
    TestSupport::TempFolder folder;
    const auto bank = TestSupport::writeVoices (folder / "bank.syx", { voice ("PRECIOUS", 1) });
    const auto other = TestSupport::writeVoices (folder / "other.syx", { voice ("OTHER", 2) });
    const auto sizeBefore = bank.getSize();

    // The bank stands where the output path belongs, as it would if someone forgot to name the
    // picture, and the other bank becomes the input.
    const auto result = run ({ "--snapshot", bank.getFullPathName(), other.getFullPathName() });
    EXPECT_NE (result.exitCode, 0);
    EXPECT_EQ (result.errors, juce::StringArray ("Won't replace " + bank.getFullPathName() + ": it isn't a PNG image"));
    EXPECT_EQ (bank.getSize(), sizeBefore);
    // The size alone wouldn't show changed bytes, so the voice is read back too. The string is a
    // throwaway that read() needs as an argument; it lives until the end of this statement.
    EXPECT_EQ (DX::read (bank, *std::make_unique<juce::String>())[0].name, "PRECIOUS");
}

TEST_F (Program, AFailedWriteSaysSoWithAnErrorCode)
{
    TestSupport::TempFolder folder;
    // The parent folder doesn't exist, and the expected message shows that the program doesn't
    // create it.
    const auto png = folder / "no such folder/out.png";
    const auto result = run ({ "--snapshot", png.getFullPathName() });
    EXPECT_NE (result.exitCode, 0);
    EXPECT_EQ (result.errors, juce::StringArray ("Couldn't write " + png.getFullPathName()));
}

TEST_F (Program, ASnapshotRunsWhileAnotherProcessHoldsTheSingleInstanceLockAndAWindowedStartDoesNot)
{
    // SetUp left the lock free; from here this process plays the part of the running copy.
    ASSERT_TRUE (programLock.enter (0));

    TestSupport::TempFolder folder;
    const auto png = folder / "out.png";
    const auto result = run ({ "--snapshot", png.getFullPathName() }, false);
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_TRUE (result.errors.isEmpty()) << result.errors.joinIntoString ("\n");
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (png).getWidth(), 1180);

    // A windowed start hands over to the copy that holds the lock and ends at once, display or not.
    for (const auto& arguments : { juce::StringArray(), juce::StringArray ({ "--snapshot" }) })
    {
        // run() would read standard error for as long as the program stays open. Here no output is
        // captured and the wait is limited to 30 seconds, so a start that fails to hand over shows
        // up as a failed test instead of a hang.
        juce::StringArray command ({ "/usr/bin/env", "-u", "DISPLAY", VOICEWELL_PROGRAM });
        command.addArray (arguments);
        juce::ChildProcess windowed;
        ASSERT_TRUE (windowed.start (command, 0));
        const bool ended = windowed.waitForProcessToFinish (30000);
        // A copy left running could take the lock later and hold up the tests that follow.
        if (! ended)
            windowed.kill();
        EXPECT_TRUE (ended) << arguments.joinIntoString (" ");
        EXPECT_EQ (windowed.getExitCode(), 0u);
    }

    programLock.exit();
}

TEST_F (Program, ASnapshotWhileTheProgramIsOpenIsWritten)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "the open program needs a display";

    juce::ChildProcess open;
    ASSERT_TRUE (open.start (juce::StringArray { VOICEWELL_PROGRAM }, 0));

    // Wait until the open program holds the single-instance lock.
    bool held = false;
    // Tries for up to 600 times 100 ms, about a minute, and gives up early when the program has
    // ended by itself.
    for (int i = 0; i < 600 && ! held && open.isRunning(); ++i)
    {
        juce::Thread::sleep (100);
        // Here failing to get the lock is the good outcome: the open program has it. A lock that
        // was obtained is released again before the next try, or the program could never take it.
        held = ! programLock.enter (0);
        if (! held)
            programLock.exit();
    }
    ASSERT_TRUE (held);

    TestSupport::TempFolder folder;
    const auto bank = TestSupport::writeVoices (folder / "bank.syx", { voice ("ONE", 1) });
    const auto png = folder / "out.png";
    const auto result = run ({ "--snapshot", png.getFullPathName(), bank.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_TRUE (result.errors.isEmpty()) << result.errors.joinIntoString ("\n");

    const auto expected = folder / "expected.png";
    ASSERT_EQ (VoicewellApp::snapshot (expected.getFullPathName(), { bank.getFullPathName() }), "");
    EXPECT_TRUE (TestSupport::sameImage (juce::ImageFileFormat::loadFrom (png), juce::ImageFileFormat::loadFrom (expected)));
    // The snapshot must neither close the open program nor take its place.
    EXPECT_TRUE (open.isRunning());

    // Waiting after the kill lets the process really end, so the next test's SetUp finds the lock
    // free.
    open.kill();
    open.waitForProcessToFinish (10000);
}
} // namespace
