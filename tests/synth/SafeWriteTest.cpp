#include "support/OddFiles.h"
#include "support/TempFolder.h"
#include "synth/SafeWrite.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>

namespace
{
using TestSupport::TempFolder;

/** A file with this text, in folders made as needed. */
void put (const juce::File& f, const juce::String& text)
{
    ASSERT_TRUE (f.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (f.replaceWithText (text)) << f.getFullPathName();
}

/** A symbolic link at at, in folders made as needed, holding the path to as written. */
void link (const juce::File& at, const juce::String& to)
{
    ASSERT_TRUE (at.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (juce::File::createSymbolicLink (at, to, false)) << at.getFullPathName();
}

/** Everything under folder: files with their text, empty folders with a "/", and links as
    "name -> target", never followed. */
juce::StringArray tree (const juce::File& folder, const juce::String& prefix = {})
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
    {
        const auto name = prefix + f.getFileName();
        if (f.isSymbolicLink())
            names.add (name + " -> " + f.getNativeLinkedTarget());
        else if (f.isDirectory() && f.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            names.add (name + "/");
        else if (f.isDirectory())
            names.addArray (tree (f, name + "/"));
        else
            names.add (name + " = " + f.loadFileAsString());
    }
    names.sort (false);
    return names;
}

/** Names in folder, hidden ones included, each with "|" after it when it is a pipe; nothing is
    opened, so a pipe cannot block. */
juce::StringArray entries (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& e : std::filesystem::directory_iterator (folder.getFullPathName().toStdString()))
        names.add (juce::String (e.path().filename().string()) + (e.is_fifo() ? "|" : ""));
    names.sort (false);
    return names;
}

/** A named pipe at at, in folders made as needed. */
void pipe (const juce::File& at)
{
    ASSERT_TRUE (at.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (TestSupport::makePipe (at)) << at.getFullPathName();
}

/** Lowers the limit on the size of a file this process writes, for the object's life, with
    SIGXFSZ ignored so that a write past it fails rather than ending the program. The test output
    may go to a file as well: nothing is printed meanwhile. */
struct ScopedFileSizeLimit
{
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ::getrlimit (RLIMIT_FSIZE, &previous);
        auto lowered = previous;
        lowered.rlim_cur = bytes;
        set = ::setrlimit (RLIMIT_FSIZE, &lowered) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
    bool set = false;
};
} // namespace

TEST (SafeWrite, AWriteThroughALinkReplacesTheFileAtTheEndOfTheChainAndKeepsTheLinks)
{
    struct Case
    {
        const char* what;
        std::function<void (const TempFolder&)> setUp;
        const char* writtenThrough;
        juce::StringArray after;
    };
    const std::vector<Case> cases {
        { "an absolute link",
          [] (const TempFolder& d) { put (d / "real/x", "old"); link (d / "x", (d / "real/x").getFullPathName()); },
          "x", { "real/x = new", "x -> @/real/x" } },
        { "a relative link",
          [] (const TempFolder& d) { put (d / "real/x", "old"); link (d / "in/x", "../real/x"); },
          "in/x", { "in/x -> ../real/x", "real/x = new" } },
        { "a chain of links",
          [] (const TempFolder& d) { put (d / "x", "old"); link (d / "b", "x"); link (d / "a", "b"); },
          "a", { "a -> b", "b -> x", "x = new" } },
        // The system reads "../x" from the folder the link really lies in, not from the way in.
        { "a relative link reached through a linked folder",
          [] (const TempFolder& d) { put (d / "deep/x", "old"); link (d / "deep/in/x", "../x");
                                     link (d / "way", "deep/in"); put (d / "x", "other"); },
          "way/x", { "deep/in/x -> ../x", "deep/x = new", "way -> deep/in", "x = other" } },
        { "a link to a file not made yet",
          [] (const TempFolder& d) { (d / "real").createDirectory(); link (d / "x", "real/x"); },
          "x", { "real/x = new", "x -> real/x" } },
    };

    for (const auto& c : cases)
    {
        TempFolder dir;
        c.setUp (dir);
        ASSERT_TRUE (writeFileSafely (dir / c.writtenThrough, "new", 3)) << c.what;
        auto expected = c.after;
        for (auto& line : expected)
            line = line.replace ("@", dir.folder.getFullPathName());
        EXPECT_EQ (tree (dir.folder), expected) << c.what;
    }
}

TEST (SafeWrite, AFolderOrALinkThatLeadsNowhereIsNeverReplaced)
{
    struct Case
    {
        const char* what;
        std::function<void (const TempFolder&)> setUp;
        juce::StringArray after;
    };
    const std::vector<Case> cases {
        { "an empty folder", [] (const TempFolder& d) { (d / "x").createDirectory(); }, { "x/" } },
        { "a link to an empty folder",
          [] (const TempFolder& d) { (d / "f").createDirectory(); link (d / "x", "f"); }, { "f/", "x -> f" } },
        { "a circle of links", [] (const TempFolder& d) { link (d / "x", "y"); link (d / "y", "x"); },
          { "x -> y", "y -> x" } },
        { "a link into a missing folder", [] (const TempFolder& d) { link (d / "x", "gone/x"); }, { "x -> gone/x" } },
    };

    for (const auto& c : cases)
    {
        TempFolder dir;
        c.setUp (dir);
        EXPECT_FALSE (writeFileSafely (dir / "x", "new", 3)) << c.what;
        EXPECT_EQ (tree (dir.folder), c.after) << c.what;
    }
}

TEST (SafeWrite, APipeIsRefusedAndStaysAPipeWhetherNamedOrReachedThroughALink)
{
    struct Case
    {
        const char* what;
        std::function<void (const TempFolder&)> setUp;
        const char* folder; // where the pipe is
    };
    const std::vector<Case> cases {
        { "a pipe", [] (const TempFolder& d) { pipe (d / "x"); }, "" },
        { "a link to a pipe", [] (const TempFolder& d) { pipe (d / "real/p"); link (d / "x", "real/p"); }, "real" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder dir;
        c.setUp (dir);
        const auto before = entries (dir / c.folder);
        EXPECT_EQ (refusedTarget (dir / "x"), "a pipe or a device is there, not a file");
        EXPECT_FALSE (writeFileSafely (dir / "x", "new", 3));
        EXPECT_FALSE (writeTreeSafely (dir / "x", juce::ValueTree ("Orbalin")));
        SafeFileWriter writer (dir / "x");
        EXPECT_EQ (writer.stream(), nullptr);
        EXPECT_FALSE (writer.finish());
        EXPECT_EQ (entries (dir / c.folder), before);
    }

    TempFolder dir;
    put (dir / "plain", "old");
    EXPECT_EQ (refusedTarget (dir / "plain"), "");
    EXPECT_EQ (refusedTarget (dir / "not there yet"), "");
}

TEST (SafeWrite, AWriteCutShortKeepsTheOldFileAndFails)
{
    // The file size limit stops each write at 4096 bytes.
    const juce::String small = juce::String::repeatedString ("s", 8000), large = juce::String::repeatedString ("l", 100000);
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> write;
    };
    const std::vector<Case> cases {
        // Only the size of the closed file tells: the stream took the bytes into its buffer.
        { "bytes that fit the stream's buffer", [&] (const juce::File& f) { return writeFileSafely (f, small.toRawUTF8(), 8000); } },
        { "bytes past the stream's buffer", [&] (const juce::File& f) { return writeFileSafely (f, large.toRawUTF8(), 100000); } },
        { "a stream of small pieces", [&] (const juce::File& f)
          {
              SafeFileWriter writer (f);
              for (int i = 0; i < 100 && writer.stream() != nullptr; ++i)
                  writer.stream()->write (small.toRawUTF8(), 100);
              return writer.finish();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder dir;
        put (dir / "x", "old");
        bool written = true, limited = false;
        {
            ScopedFileSizeLimit limit (4096);
            limited = limit.set;
            written = c.write (dir / "x");
        }
        ASSERT_TRUE (limited);
        EXPECT_FALSE (written);
        EXPECT_TRUE ((dir / "x").loadFileAsString() == "old") << (dir / "x").getSize() << " bytes";
        EXPECT_EQ (entries (dir.folder), juce::StringArray ("x"));
        // Without the limit the same write goes through.
        EXPECT_TRUE (c.write (dir / "x"));
    }
}
