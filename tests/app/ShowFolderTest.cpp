// "Show" runs the desktop's folder opener; here a stand-in on PATH plays it.
#include "Librarian.h"
#include "support/MessageLoop.h"

#include <cstdlib>

using TestSupport::lines;

namespace
{
class ShowFolder : public TestSupport::Librarian
{
protected:
    TestSupport::TempFolder bin, out;
    juce::String previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    juce::File record = bin / "shown.txt";

    void SetUp() override
    {
        ::setenv ("PATH", bin.folder.getFullPathName().toRawUTF8(), 1);
        main.setOutputFolder (out / "exports");
    }

    void TearDown() override { ::setenv ("PATH", previousPath.toRawUTF8(), 1); }

    /** An opener that notes the folder it was given and ends with exitCode, after seconds. */
    void openerEndingWith (int exitCode, int seconds = 0)
    {
        const auto opener = bin / "xdg-open";
        ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\necho \"$1\" > '" + record.getFullPathName() + "'\n"
                                             + (seconds > 0 ? "/bin/sleep " + juce::String (seconds) + "\n" : juce::String())
                                             + "exit " + juce::String (exitCode) + "\n", false, false, "\n"));
        ASSERT_TRUE (opener.setExecutePermission (true));
    }

    /** Clicks "Show" and gives the opener time to end; the log lines it added. */
    juce::StringArray show()
    {
        const auto before = logLines().size();
        main.showButton.triggerClick();
        const auto logged = [&] { return logLines().size() > before; };
        TestSupport::pumpUntil ([&] { return logged() || record.exists(); }, 10000);
        TestSupport::pumpUntil (logged, 1000); // the opener's end comes a little later
        TestSupport::pumpMessages (100);
        auto added = logLines();
        added.removeRange (0, before);
        return added;
    }

    juce::String folderPath() const { return main.outputFolder.getFullPathName(); }
};

TEST_F (ShowFolder, AnOpenerThatTakesTheFolderLeavesTheLogAlone)
{
    openerEndingWith (0);
    EXPECT_EQ (show(), juce::StringArray());
    EXPECT_TRUE (main.outputFolder.isDirectory()) << "created first";
    EXPECT_EQ (record.loadFileAsString().trim(), folderPath());
}

TEST_F (ShowFolder, WithoutAFileManagerTheLogSaysSo)
{
    EXPECT_EQ (show(), lines ({ "No file manager could show " + folderPath() })) << "no opener at all";

    openerEndingWith (3); // xdg-open's "no tool for this"
    EXPECT_EQ (show(), lines ({ "No file manager could show " + folderPath() }));
    EXPECT_EQ (record.loadFileAsString().trim(), folderPath());
}

TEST_F (ShowFolder, AnOpenerStillRunningAfterTwoSecondsHasShownTheFolder)
{
    // As xdg-open does when it stays with the file manager it started, which may end badly later.
    openerEndingWith (1, 4);
    EXPECT_EQ (show(), juce::StringArray());
    TestSupport::pumpMessages (5000);
    EXPECT_EQ (logLines().size(), 1) << logLines().joinIntoString ("\n");
}

TEST_F (ShowFolder, AFolderThatCannotBeCreatedIsNotShown)
{
    openerEndingWith (0);
    const auto plain = out / "plain";
    ASSERT_TRUE (plain.replaceWithText ("x"));
    main.setOutputFolder (plain.getChildFile ("exports"));

    EXPECT_EQ (show(), lines ({ "Couldn't create " + folderPath() }));
    EXPECT_FALSE (record.exists());
}
} // namespace
