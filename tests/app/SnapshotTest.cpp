/*
 * Draws the librarian's window to a PNG through VoicewellApp::snapshot and checks both the text it
 * returns and what is left on disk. An empty string means the picture was written; any other text
 * says why it wasn't. Each test works in a temporary folder of its own, so counting the children
 * there also shows up stray files. Pictures are read back from disk, and their size tells a fresh
 * drawing from what stood there before.
 */
#include "Banks.h"
#include "support/OddFiles.h"
#include "support/Samples.h"
#include "app/VoicewellApp.h"

#include <gtest/gtest.h>

using TestSupport::voice;

namespace
{
// A file that is missing or can't be decoded gives a null image, whose width and height are 0, so
// the size checks fail rather than crash.
juce::Image readImage (const juce::File& file)
{
    return juce::ImageFileFormat::loadFrom (file);
}

TEST (Snapshot, AnEmptyLibrarianIsDrawnAt1180By860)
{
    TestSupport::TempFolder folder;
    const auto png = folder / "empty.png";
    EXPECT_EQ (VoicewellApp::snapshot (png.getFullPathName(), {}), "");

    const auto image = readImage (png);
    EXPECT_EQ (image.getWidth(), 1180);
    EXPECT_EQ (image.getHeight(), 860);
    // The first count leaves hidden files out and the second takes them in. A leftover with a dot
    // in front of its name would make only the second one 2.
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file is left";
}

TEST (Snapshot, QuotedPathsWithSpacesAreUsedWhole)
{
    TestSupport::TempFolder folder;
    const auto bankFile = TestSupport::writeVoices (folder / "my banks/first bank.syx", { voice ("ONE", 1) });
    const auto png = folder / "out folder/a picture.png";
    // The picture's folder has to exist beforehand, as snapshot reports a missing one instead of
    // making it.
    png.getParentDirectory().createDirectory();

    // The quotes are part of the strings, so snapshot has to take them off both the output path
    // and the bank's.
    EXPECT_EQ (VoicewellApp::snapshot (png.getFullPathName().quoted(), { bankFile.getFullPathName().quoted() }), "");
    EXPECT_EQ (readImage (png).getWidth(), 1180);
}

TEST (Snapshot, TheFirstRowIsHighlighted)
{
    TestSupport::TempFolder folder;
    const auto bankFile = TestSupport::writeVoices (folder / "b.syx", { voice ("ONE", 1), voice ("TWO", 2), voice ("THREE", 3) });
    const auto png = folder / "b.png";
    ASSERT_EQ (VoicewellApp::snapshot (png.getFullPathName(), { bankFile.getFullPathName() }), "");
    const auto image = readImage (png);

    // Table rows start below the header at y 112 + 1 + 28; look at the empty right end of the Name cell.
    const auto rowPixel = [&] (int row) { return image.getPixelAt (200, 112 + 1 + 28 + 22 * row + 11); };
    // With rows 22 high the sampled points are at y 152, 174 and 196. Rows 0 and 2 would look
    // alike under alternating row colours, so a difference between them has to come from the
    // highlight.
    EXPECT_NE (rowPixel (0), rowPixel (2));
    EXPECT_NE (rowPixel (0), rowPixel (1));
}

TEST (Snapshot, AnExistingPngIsReplaced)
{
    TestSupport::TempFolder folder;
    const auto png = folder / "out.png";
    juce::Image small (juce::Image::RGB, 10, 10, true);
    {
        // The stream closes at the end of this block, so the whole small picture is on disk before
        // snapshot looks at it.
        juce::FileOutputStream out (png);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (small, out));
    }
    EXPECT_EQ (VoicewellApp::snapshot (png.getFullPathName(), {}), "");
    EXPECT_EQ (readImage (png).getWidth(), 1180);
}

TEST (Snapshot, APngReachedThroughALinkIsReplacedAndTheLinkKept)
{
    TestSupport::TempFolder folder;
    const auto png = folder / "pictures/out.png", link = folder / "out.png";
    ASSERT_TRUE (png.getParentDirectory().createDirectory());
    {
        juce::FileOutputStream out (png);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::RGB, 10, 10, true), out));
    }
    ASSERT_TRUE (juce::File::createSymbolicLink (link, "pictures/out.png", false));

    EXPECT_EQ (VoicewellApp::snapshot (link.getFullPathName(), {}), "");
    // The target is compared as stored, relative to the link's folder. Renaming a new file onto
    // the link would leave a plain file here, with no target to read.
    EXPECT_EQ (link.getNativeLinkedTarget(), "pictures/out.png");
    EXPECT_EQ (readImage (png).getWidth(), 1180);
}

TEST (Snapshot, AFileThatIsNotAPngImageIsNeverReplaced)
{
    TestSupport::TempFolder folder;
    const auto bankFile = TestSupport::writeVoices (folder / "bank.syx", { voice ("KEEP ME", 1) });
    juce::MemoryBlock before;
    bankFile.loadFileAsData (before);

    // other.syx is never created, yet the answer is about the output path, which holds a bank.
    const auto error = VoicewellApp::snapshot (bankFile.getFullPathName(), { (folder / "other.syx").getFullPathName() });
    EXPECT_EQ (error, "Won't replace " + bankFile.getFullPathName() + ": it isn't a PNG image");

    juce::MemoryBlock after;
    bankFile.loadFileAsData (after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (Snapshot, FailuresSayWhyAndWriteNothing)
{
    TestSupport::TempFolder folder;
    (folder / "a folder.png").createDirectory();
    (folder / "empty.png").create();
    ASSERT_TRUE (TestSupport::makePipe (folder / "pipe.png"));
    ASSERT_TRUE (TestSupport::makeSocket (folder / "socket.png"));

    struct Case { juce::File png; juce::String error; };
    const Case cases[] = {
        { folder / "missing/out.png", "Couldn't write " + (folder / "missing/out.png").getFullPathName() },
        { folder / "a folder.png", "Won't replace " + (folder / "a folder.png").getFullPathName() + ": it is a folder" },
        { folder / "empty.png", "Won't replace " + (folder / "empty.png").getFullPathName() + ": it isn't a PNG image" },
        // Opening a pipe to look at its first bytes would wait for a writer for ever.
        { folder / "pipe.png", "Won't replace " + (folder / "pipe.png").getFullPathName() + ": it isn't a PNG image" },
        { folder / "socket.png", "Won't replace " + (folder / "socket.png").getFullPathName() + ": it isn't a PNG image" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VoicewellApp::snapshot (c.png.getFullPathName(), {}), c.error);

    EXPECT_FALSE ((folder / "missing").exists());
    EXPECT_TRUE ((folder / "a folder.png").isDirectory());
    EXPECT_EQ ((folder / "empty.png").getSize(), 0);
    // The four made above: the folder, the empty file, the pipe and the socket.
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 4);
}

TEST (Snapshot, TheRomBankIsDrawnWithItsVoices)
{
    VOICEWELL_NEED_SAMPLES ("rom1a-bank.syx");
    const auto rom = TestSupport::samplesFolder().getChildFile ("rom1a-bank.syx");

    TestSupport::TempFolder folder;
    const auto png = folder / "rom.png";
    ASSERT_EQ (VoicewellApp::snapshot (png.getFullPathName(), { rom.getFullPathName() }), "");
    EXPECT_EQ (readImage (png).getHeight(), 860);
}
} // namespace
