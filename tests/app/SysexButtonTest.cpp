/*
 * Runs the sysex export of the main view and checks the files it writes, the log lines and the
 * announced targets. SetUp points `main` at a temporary folder, so it has to run before any export
 * for the files to land in `out`. A test then loads voices, changes ticks or settings, exports,
 * and compares the outcome with `main.entries`.
 */
#include "ExportTestKit.h"
#include "Librarian.h"

using TestSupport::lines;
using TestSupport::voice;

namespace
{
class SysexButton : public TestSupport::Librarian
{
protected:
    ExportTestKit::TempFolder out;

    void SetUp() override { main.setOutputFolder (out.folder); }

    void loadVoices (int count)
    {
        std::vector<DX::Voice> voices;
        for (int i = 0; i < count; ++i)
            voices.push_back (voice ("V " + juce::String (i), i));
        load ({ bank ("many.syx", voices) });
    }

    std::vector<DX::Voice> readBack (const juce::String& name)
    {
        juce::String error;
        // The error text is dropped; callers check the number of voices instead.
        return DX::read (out / name, error);
    }

    // Calls the handler directly, so the export runs at once and the button's enabled state plays
    // no part.
    void click() { main.exportSysexButton.onClick(); }
};

TEST_F (SysexButton, TheTickedVoicesGoOutInListOrderUnderTheExportName)
{
    loadVoices (40);
    // Leaves 37 of 40: one full bank of 32, and 5 voices that need 27 fillers.
    for (int i : { 0, 5, 39 })
        main.entries[(size_t) i].ticked = false;
    main.sortOrderChanged (3, false); // by name, backwards: the list order changes
    main.exportNameField.setText ("  My*Bank ", true);

    const auto before = logLines().size();
    click();

    // Collected after the sort, so it holds the new list order.
    std::vector<DX::Voice> expected;
    for (const auto& e : main.entries)
        if (e.ticked)
            expected.push_back (e.voice);
    ASSERT_EQ (expected.size(), 37u);

    auto log = logLines();
    log.removeRange (0, before);
    EXPECT_EQ (log, lines ({ "Exporting 37 voices as DX7 sysex into " + out.folder.getFullPathName(),
                             "  MyBank 01.syx: 32 voices", "  MyBank 02.syx: 5 voices + 27 INIT VOICE", "Done." }));

    const auto first = readBack ("MyBank 01.syx");
    const auto second = readBack ("MyBank 02.syx");
    ASSERT_EQ (first.size(), 32u);
    ASSERT_EQ (second.size(), 32u);
    // The fillers are not compared: the last index, 36, reads second[4].
    for (size_t i = 0; i < 37; ++i)
        EXPECT_TRUE ((i < 32 ? first[i] : second[i - 32]) == expected[i]) << i;
}

TEST_F (SysexButton, SingleVoicesFollowTheirToggleAndTheChosenFolderIsUsed)
{
    loadVoices (3);
    main.singleVoicesToggle.setToggleState (true, juce::dontSendNotification);
    const auto elsewhere = out / "elsewhere";
    main.setOutputFolder (elsewhere);
    EXPECT_EQ (main.folderLabel.getText(), elsewhere.getFullPathName());

    // Three voices fit one bank, so its file name gets no number.
    EXPECT_EQ (main.sysexTargets(), juce::Array<juce::File> ({ elsewhere.getChildFile ("DX Selection.syx"),
                                                               elsewhere.getChildFile ("DX Selection voices") }));
    click();
    EXPECT_EQ (ExportTestKit::namesIn (elsewhere), lines ({ "DX Selection voices", "DX Selection.syx" }));
    EXPECT_EQ (ExportTestKit::namesIn (elsewhere.getChildFile ("DX Selection voices")),
               lines ({ "001 V 0.syx", "002 V 1.syx", "003 V 2.syx" }));
    // The last line is "Done.", hence the last but one.
    EXPECT_EQ (logLines()[logLines().size() - 2], "  Single voices in DX Selection voices");
}

TEST_F (SysexButton, NothingTickedWritesNothing)
{
    loadVoices (2);
    main.tickShown (false);
    EXPECT_FALSE (main.exportSysexButton.isEnabled());
    EXPECT_TRUE (main.sysexTargets().isEmpty());
    const auto before = logLines();
    // Bypasses the disabled button: the method itself must cope with nothing ticked.
    main.exportSysex();
    EXPECT_EQ (logLines(), before);
    EXPECT_EQ (ExportTestKit::namesIn (out.folder).size(), 0);
}
} // namespace
