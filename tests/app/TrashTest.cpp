/*
 * Runs moveOutOfTheWay on real files and checks the trash it leaves, laid out as Linux file
 * managers know it: the item under files and a matching .trashinfo under info. An empty string
 * means the item has left its place; any other text says why it couldn't. The trash is found
 * through HOME and XDG_DATA_HOME, so the environment has to be set before the first move. It
 * belongs to the whole process, so these tests can't run side by side in one.
 */
#include "app/ExportFiles.h"
#include "ExportTestKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace
{
using ExportTestKit::namesIn;
using ExportTestKit::ScopedHome;
using ExportTestKit::ScopedVariable;
using ExportTestKit::TempFolder;
using ExportTestKit::Trash;

// Local time to the second, 19 characters long, in the form DeletionDate uses.
juce::String now()
{
    return juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S");
}

/** Checks the info file that lets a file manager put an item back, written at a time between
    the two given. */
void expectInfo (const juce::File& info, const juce::String& encodedPath, const juce::String& from,
                 const juce::String& to)
{
    // trimEnd drops the final line break, which would otherwise count as an empty fourth line.
    const auto lines = juce::StringArray::fromLines (info.loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 3) << info.getFullPathName();
    EXPECT_EQ (lines[0], "[Trash Info]");
    EXPECT_EQ (lines[1], "Path=" + encodedPath);
    const auto date = lines[2].fromFirstOccurrenceOf ("DeletionDate=", false, false);
    // The format sorts as text in time order.
    EXPECT_TRUE (lines[2].startsWith ("DeletionDate=") && date.length() == 19 && date >= from && date <= to) << lines[2];
}

// Compares the device numbers that stat gives. If either path can't be read the answer is false,
// the same as for two filesystems.
bool onOneFilesystem (const juce::File& a, const juce::File& b)
{
    struct stat sa {}, sb {};
    return ::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0
        && sa.st_dev == sb.st_dev;
}
} // namespace

TEST (Trash, MissingTrashFoldersAreMadeAndEachItemGetsAnInfoFileToBeRestoredFrom)
{
    ScopedHome home (Trash::missing);
    TempFolder dir;
    const auto trash = home.home / ".local/share/Trash";
    ASSERT_FALSE (trash.exists());

    // Two exports' folders of one name, and a file that stood where the folder must go.
    const auto old = dir / juce::String::fromUTF8 ("\xc3\x9c voices #1");
    // The two UTF-8 bytes of the first letter become %C3%9C, the space %20 and the # %23, while
    // slashes stay. The temporary folder's path is put in unencoded, so the next line makes sure
    // it has no character that would need encoding.
    const auto encoded = dir.folder.getFullPathName() + "/%C3%9C%20voices%20%231";
    ASSERT_TRUE (dir.folder.getFullPathName().containsOnly ("/-_.abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));

    for (int round = 0; round < 3; ++round)
    {
        if (round < 2)
            ASSERT_TRUE (old.createDirectory() && old.getChildFile ("00" + juce::String (round) + ".syx").create());
        else
            ASSERT_TRUE (old.replaceWithText ("in the way"));
        const auto from = now();
        EXPECT_EQ (moveOutOfTheWay (old), juce::String()) << round;
        const auto to = now();
        EXPECT_FALSE (old.exists());

        // Rounds 0, 1 and 2 end up under the plain name, then with " (2)" and " (3)" added. The
        // Path inside is the original one each time, as the number belongs only to the name in the
        // trash.
        const auto name = old.getFileName() + (round == 0 ? "" : " (" + juce::String (round + 1) + ")");
        expectInfo (trash.getChildFile ("info/" + name + ".trashinfo"), encoded, from, to);
    }

    const auto base = old.getFileName();
    EXPECT_EQ (namesIn (trash), juce::StringArray ({ "files", "info" }));
    EXPECT_EQ (namesIn (trash.getChildFile ("files")), juce::StringArray (base, base + " (2)", base + " (3)"));
    // Each folder still holds just its own file, so the second was not merged into the first.
    EXPECT_EQ (namesIn (trash.getChildFile ("files/" + base)), juce::StringArray ("000.syx"));
    EXPECT_EQ (namesIn (trash.getChildFile ("files/" + base + " (2)")), juce::StringArray ("001.syx"));
    EXPECT_EQ (trash.getChildFile ("files/" + base + " (3)").loadFileAsString(), "in the way");

    // What is thrown away may be private: the trash is its owner's alone.
    for (const auto& folder : { trash, trash.getChildFile ("files"), trash.getChildFile ("info") })
        EXPECT_EQ (std::filesystem::status (folder.getFullPathName().toStdString()).permissions(),
                   std::filesystem::perms::owner_all)
            << folder.getFullPathName();
}

TEST (Trash, TheTrashIsUnderXdgDataHomeWhenThatIsAnAbsolutePath)
{
    // The trash column is relative to the temporary folder, whose path replaces the @. A relative
    // or empty XDG_DATA_HOME is passed over, and the trash falls back to the one under HOME.
    struct Case { const char* dataHome; const char* trash; };
    for (const auto& c : { Case { "@/data", "data/Trash" }, Case { "relative/data", "home/.local/share/Trash" },
                           Case { "", "home/.local/share/Trash" } })
    {
        TempFolder dir;
        ScopedVariable home ("HOME", (dir / "home").getFullPathName().toRawUTF8());
        ScopedVariable dataHome ("XDG_DATA_HOME", juce::String (c.dataHome).replace ("@", dir.folder.getFullPathName()).toRawUTF8());
        const auto old = dir / "B voices";
        ASSERT_TRUE (old.createDirectory());

        EXPECT_EQ (moveOutOfTheWay (old), juce::String()) << c.dataHome;
        EXPECT_EQ (namesIn ((dir / c.trash).getChildFile ("files")), juce::StringArray ("B voices")) << c.dataHome;
        EXPECT_TRUE ((dir / c.trash).getChildFile ("info/B voices.trashinfo").existsAsFile()) << c.dataHome;
    }
}

TEST (Trash, AMoveThatFailsLeavesTheItemAndNoInfoFile)
{
    TempFolder dir;
    const auto old = dir / "B voices";
    ASSERT_TRUE (old.createDirectory() && old.getChildFile ("001 OLD.syx").replaceWithText ("voice"));

    // A folder cannot move into itself.
    const auto data = old.getChildFile ("data");
    ScopedVariable dataHome ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8());
    const auto why = moveOutOfTheWay (old);
    EXPECT_TRUE (why.startsWith ("Couldn't move " + old.getFullPathName() + " to the trash")) << why;
    EXPECT_EQ (old.getChildFile ("001 OLD.syx").loadFileAsString(), "voice");
    // The trash folders were made inside the item before the move failed, and they stay. The info
    // file must not: it would offer to restore something that never left.
    EXPECT_TRUE (data.getChildFile ("Trash/info").isDirectory());
    EXPECT_EQ (namesIn (data.getChildFile ("Trash/info")), juce::StringArray());
    EXPECT_EQ (namesIn (data.getChildFile ("Trash/files")), juce::StringArray());
}

TEST (Trash, ATrashOnAnotherFilesystemTakesACopyAndTheItemGoes)
{
    TempFolder dir;
    const juce::File shm ("/dev/shm");
    // A rename can't cross filesystems, which is what forces the copy. With both places on one, a
    // plain rename would do and the copy would go untested.
    if (! shm.isDirectory() || onOneFilesystem (shm, dir.folder))
        GTEST_SKIP() << "no memory filesystem to cross to";

    const auto data = shm.getChildFile ("voicewell-test-" + juce::Uuid().toString());
    ScopedVariable dataHome ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8());

    // A folder has to be copied with its contents, a file by itself, so both are tried.
    const auto folder = dir / "B voices", file = dir / "B.orbbank";
    ASSERT_TRUE (folder.createDirectory() && folder.getChildFile ("001 OLD.syx").replaceWithText ("voice"));
    ASSERT_TRUE (file.replaceWithText ("bank"));

    EXPECT_EQ (moveOutOfTheWay (folder), "");
    EXPECT_EQ (moveOutOfTheWay (file), "");
    EXPECT_FALSE (folder.exists());
    EXPECT_FALSE (file.exists());

    const auto files = data.getChildFile ("Trash/files");
    EXPECT_EQ (files.getChildFile ("B voices/001 OLD.syx").loadFileAsString(), "voice");
    EXPECT_EQ (files.getChildFile ("B.orbbank").loadFileAsString(), "bank");
    EXPECT_EQ (namesIn (data.getChildFile ("Trash/info")), juce::StringArray ({ "B voices.trashinfo", "B.orbbank.trashinfo" }));
    // This folder lies outside dir, so the test removes it itself.
    data.deleteRecursively();
}
