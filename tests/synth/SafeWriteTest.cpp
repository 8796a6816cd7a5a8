#include "support/TempFolder.h"
#include "synth/SafeWrite.h"

#include <gtest/gtest.h>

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
