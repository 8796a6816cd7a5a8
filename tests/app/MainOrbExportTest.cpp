// The synthesizer export and patch saving as far as they run without a window; the progress
// window and the replace boxes are in ExportWindowTest.cpp.
#include "ExportTestKit.h"
#include "Librarian.h"
#include "app/OrbExport.h"
#include "support/OddFiles.h"

#include <filesystem>

using TestSupport::lines;
using TestSupport::voice;

namespace
{
// Drives exports and patch saving from the main view with a temporary output folder, apart from
// the folder the banks are loaded from. The tests set the same controls a user would, call
// startOrb, orbTargets or savePatchAs, and read the outcome from the last log line and the files
// in out. Conversions run without effects and levelling unless a test turns them on.
class MainOrbExport : public TestSupport::Librarian
{
protected:
    ExportTestKit::TempFolder out;

    void SetUp() override
    {
        main.setOutputFolder (out.folder);
        main.effectsToggle.setToggleState (false, juce::dontSendNotification);
        main.levelToggle.setToggleState (false, juce::dontSendNotification);
    }

    // The voices are named "V 0", "V 1" and so on; tests that read a saved patch back expect the
    // first of these names.
    void loadVoices (int count)
    {
        std::vector<DX::Voice> voices;
        for (int i = 0; i < count; ++i)
            voices.push_back (voice ("V " + juce::String (i), i));
        load ({ bank ("many.syx", voices) });
    }

    juce::String lastLine() const { return logLines()[logLines().size() - 1]; }

    /** One voice loaded and highlighted, and its patch as "Save patch..." takes it. */
    juce::ValueTree onePatch()
    {
        // A voice has to be loaded and its row selected before convertedCurrent has anything to
        // convert. The callers assert that the tree is valid before they save it.
        loadVoices (1);
        main.table.selectRow (0);
        return main.convertedCurrent();
    }
};

TEST_F (MainOrbExport, TargetsFollowTheBankSizeAndTheSinglesToggle)
{
    loadVoices (70);
    // The notification is synchronous, so the change has been handled before orbTargets is asked.
    // 70 voices in banks of 32 make three files, the last with 6 patches.
    main.bankSizeBox.setSelectedId (1, juce::sendNotificationSync); // 32
    main.exportNameField.setText ("B", true);
    EXPECT_EQ (main.orbTargets(), juce::Array<juce::File> ({ out / "B 01.orbbank", out / "B 02.orbbank", out / "B 03.orbbank" }));

    main.singlePatchesToggle.setToggleState (true, juce::dontSendNotification);
    main.bankSizeBox.setSelectedId (6, juce::sendNotificationSync); // all in one bank
    EXPECT_EQ (main.orbTargets(), juce::Array<juce::File> ({ out / "B.orbbank", out / "B patches" }));

    main.tickShown (false);
    // With no voice ticked there is no bank to write, yet the folder of single patches remains a
    // target as long as its toggle is on.
    EXPECT_EQ (main.orbTargets(), juce::Array<juce::File> ({ out / "B patches" }));
}

TEST_F (MainOrbExport, AnOldFolderOfSinglePatchesThatCannotGoToTheTrashStopsTheExport)
{
    ExportTestKit::ScopedHome home (ExportTestKit::Trash::blocked);
    loadVoices (3);
    main.singlePatchesToggle.setToggleState (true, juce::dontSendNotification);

    // The old item is first a folder with a patch in it, then a plain file of the same name.
    // Either one must be moved away before the export may use the name.
    for (bool plainFile : { false, true })
    {
        const auto old = out / "DX Selection patches";
        old.deleteRecursively();
        ASSERT_TRUE (plainFile ? old.replaceWithText ("in the way") : old.getChildFile ("001 OLD.orbalin").create());

        const auto before = logLines().size();
        main.startOrb();
        EXPECT_FALSE (main.exportRunning());
        EXPECT_TRUE (main.exportBanksButton.isEnabled());
        ASSERT_EQ (logLines().size(), before + 1);
        EXPECT_TRUE (lastLine().startsWith ("Couldn't move " + old.getFullPathName() + " to the trash")) << lastLine();
        // The old item is still alone in the folder: no bank was written before the export
        // stopped.
        EXPECT_EQ (ExportTestKit::namesIn (out.folder), lines ({ "DX Selection patches" }));
    }
}

TEST_F (MainOrbExport, AnOutputFolderThatCannotBeWrittenIsRefusedBeforeTheExportStarts)
{
    loadVoices (3);
    main.singlePatchesToggle.setToggleState (true, juce::dontSendNotification);
    const auto blocked = out / "blocked";
    ASSERT_TRUE (blocked.replaceWithText ("x"));

    // The first path is a plain file itself; the second lies below that file, so it can't be
    // created as a folder.
    for (const auto& folder : { blocked, blocked.getChildFile ("out") })
    {
        main.setOutputFolder (folder);
        // Counted after the folder is set, so the one new line is certain to come from startOrb.
        const auto before = logLines().size();
        main.startOrb();
        EXPECT_FALSE (main.exportRunning());
        EXPECT_TRUE (main.exportBanksButton.isEnabled());
        ASSERT_EQ (logLines().size(), before + 1);
        EXPECT_TRUE (lastLine().startsWith ("Couldn't write into " + folder.getFullPathName() + " (")) << lastLine();
    }
    EXPECT_EQ (blocked.loadFileAsString(), "x");
}

TEST_F (MainOrbExport, AllInOneBankTooLargeToReadBackIsRefusedBeforeAnythingIsTrashedOrWritten)
{
    ExportTestKit::ScopedHome home (ExportTestKit::Trash::ready);
    // The capacity is asked for a job with the view's own base name, so that the number matches
    // the one in the message.
    OrbExportJob like;
    like.baseName = "DX Selection";
    const int capacity = orbBankCapacity (like);
    // One voice more than fits is the smallest export that has to be refused.
    loadVoices (capacity + 1);
    main.bankSizeBox.setSelectedId (6, juce::sendNotificationSync); // all in one bank
    main.singlePatchesToggle.setToggleState (true, juce::dontSendNotification);
    ASSERT_TRUE ((out / "DX Selection.orbbank").replaceWithText ("the old bank"));
    ASSERT_TRUE ((out / "DX Selection patches/001 OLD.orbalin").create());

    const auto before = logLines().size();
    main.startOrb();
    EXPECT_FALSE (main.exportRunning());
    EXPECT_TRUE (main.exportBanksButton.isEnabled());
    ASSERT_EQ (logLines().size(), before + 1);
    EXPECT_EQ (lastLine(), "DX Selection.orbbank would hold " + juce::String (capacity + 1) + " patches, more than the "
                               + juce::String (capacity) + " one bank can hold, so nothing was exported. "
                               "Choose a smaller bank size.");
    EXPECT_EQ ((out / "DX Selection.orbbank").loadFileAsString(), "the old bank");
    EXPECT_EQ (ExportTestKit::namesIn (out / "DX Selection patches"), lines ({ "001 OLD.orbalin" }));
    // An empty trash shows that the size is checked before the old bank and the old patches are
    // moved out of the way.
    EXPECT_EQ (ExportTestKit::namesIn (home.trash()).size(), 0);
}

TEST_F (MainOrbExport, WithoutAnExportAQuitGoesAheadAtOnce)
{
    bool quit = false;
    // The callback has to run before this call returns, as the flag is checked straight after it
    // without running the message loop.
    main.finishExportThen ([&] { quit = true; });
    EXPECT_TRUE (quit);
}

TEST_F (MainOrbExport, SavePatchSuggestsTheVoiceNameInTheOrbalinFolder)
{
    // Has to come before the documents folder is looked up, which then lies inside the temporary
    // home.
    ExportTestKit::ScopedHome home (ExportTestKit::Trash::missing);
    load ({ bank ("b.syx", { voice ("", 1), voice (" E.PIANO 1 ", 2), voice ("**********", 3) }) });
    // Set to another place to show that the suggestion does not follow the output folder of the
    // exports.
    main.setOutputFolder (out / "elsewhere");

    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Orbalin_X");
    EXPECT_TRUE (folder.isAChildOf (home.home.folder));
    // Spaces around a name are trimmed. An empty name, or one of asterisks only, which file names
    // may not hold, leaves nothing and falls back to "DX7 voice".
    const char* expected[] = { "DX7 voice.orbalin", "E.PIANO 1.orbalin", "DX7 voice.orbalin" };
    for (int row = 0; row < 3; ++row)
    {
        main.table.selectRow (row);
        EXPECT_EQ (main.suggestedPatchFile(), folder.getChildFile (expected[row])) << row;
    }
}

TEST_F (MainOrbExport, ASavedPatchGetsItsExtensionAddedNotSwappedIn)
{
    const auto patch = onePatch();
    ASSERT_TRUE (patch.isValid());

    struct Case { const char* chosen; const char* written; };
    // The extension is recognized in any case and then left as it is. Another one, such as .syx,
    // counts as part of the name and gets .orbalin added behind it.
    for (const auto& c : { Case { "E.PIANO 2", "E.PIANO 2.orbalin" }, Case { "pad.orbalin", "pad.orbalin" },
                           Case { "PAD.ORBALIN", "PAD.ORBALIN" }, Case { "bass.syx", "bass.syx.orbalin" } })
    {
        main.savePatchAs (out / c.chosen, patch);
        const auto file = out / c.written;
        EXPECT_EQ (lastLine(), "Saved " + file.getFullPathName() + ". In Orbalin_X, click Load patch and choose it.");
        OrbalinProcessor p;
        EXPECT_TRUE (p.loadPatchFile (file)) << c.written;
        EXPECT_EQ (p.layout.name, "V 0");
    }
    EXPECT_EQ (ExportTestKit::namesIn (out.folder),
               lines ({ "E.PIANO 2.orbalin", "PAD.ORBALIN", "bass.syx.orbalin", "pad.orbalin" }));

    // The chooser already asked about the name it returned: that file is replaced.
    ASSERT_TRUE ((out / "old.orbalin").replaceWithText ("old"));
    main.savePatchAs (out / "old.orbalin", patch);
    EXPECT_NE ((out / "old.orbalin").loadFileAsString(), "old");

    // The parent folder does not exist, and saving a patch does not create it: the failure is
    // logged.
    const auto missing = (out / "missing").getChildFile ("x.orbalin");
    main.savePatchAs (missing, patch);
    EXPECT_EQ (lastLine(), "Couldn't write " + missing.getFullPathName());
}

TEST_F (MainOrbExport, APatchSavedThroughALinkReplacesTheFileItPointsToAndKeepsTheLink)
{
    const auto patch = onePatch();
    ASSERT_TRUE (patch.isValid());
    const auto real = out / "kept/pad.orbalin", link = out / "pad.orbalin";
    ASSERT_TRUE (real.getParentDirectory().createDirectory());
    ASSERT_TRUE (real.replaceWithText ("old"));
    // The link holds a relative path, which the check on its target below expects to find
    // unchanged.
    ASSERT_TRUE (juce::File::createSymbolicLink (link, "kept/pad.orbalin", false));

    main.savePatchAs (link, patch);
    EXPECT_EQ (lastLine(), "Saved " + link.getFullPathName() + ". In Orbalin_X, click Load patch and choose it.");
    EXPECT_EQ (link.getNativeLinkedTarget(), "kept/pad.orbalin");
    OrbalinProcessor p;
    // Loading the real file and not the link proves that the patch was written to the target.
    EXPECT_TRUE (p.loadPatchFile (real));
    EXPECT_EQ (p.layout.name, "V 0");
}

TEST_F (MainOrbExport, APatchSavedOntoAPipeIsRefusedWithTheReasonAndThePipeStays)
{
    const auto patch = onePatch();
    ASSERT_TRUE (patch.isValid());
    const auto pipe = out / "pad.orbalin", link = out / "link.orbalin";
    ASSERT_TRUE (TestSupport::makePipe (pipe));
    ASSERT_TRUE (juce::File::createSymbolicLink (link, "pad.orbalin", false));

    // Once directly and once through a link. The message names the path that was chosen, not the
    // one the link leads to.
    for (const auto& target : { pipe, link })
    {
        main.savePatchAs (target, patch);
        EXPECT_EQ (lastLine(), "Couldn't write " + target.getFullPathName() + " (a pipe or a device is there, not a file)");
    }
    // The names alone would not tell a pipe from a file put in its place, so the type is checked
    // too.
    EXPECT_TRUE (std::filesystem::is_fifo (pipe.getFullPathName().toStdString()));
    EXPECT_EQ (ExportTestKit::namesIn (out.folder), lines ({ "link.orbalin", "pad.orbalin" }));
}
} // namespace
