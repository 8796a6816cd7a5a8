/*
 * Pins down the layout of the main view, its starting texts and defaults, the columns of the table
 * and the behaviour of the name field. The exact figures hold for the first size of 1180 by 860,
 * and a larger window shows which parts take up the extra space. The overlap helpers then test the
 * rules that must hold at other sizes too. The panels are plain rectangles and not components, so
 * they need a check of their own beside the one for controls.
 */
#include "Librarian.h"

namespace
{
using Layout = TestSupport::Librarian;

// Takes direct children only, so whatever a control holds inside itself is not compared with it.
// Hidden controls are left out because they cover nothing on screen.
std::vector<juce::Component*> visibleControls (Main& main)
{
    std::vector<juce::Component*> result;
    for (auto* c : main.getChildren())
        if (c->isVisible())
            result.push_back (c);
    return result;
}

void expectNoOverlaps (Main& main)
{
    const auto controls = visibleControls (main);
    // Starting j after i compares each pair once and no control with itself. Bounds that merely
    // share an edge do not count as intersecting.
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE (controls[i]->getBounds().intersects (controls[j]->getBounds()))
                << controls[i]->getBounds().toString() << " and " << controls[j]->getBounds().toString()
                << " at " << main.getWidth() << " by " << main.getHeight();

    // A control that touches a panel at all must lie wholly inside it, at least 14 pixels from its
    // edges. Controls clear of the panels pass without a check.
    for (const auto* panel : { &main.voicePanel, &main.exportPanel, &main.banksPanel, &main.sysexPanel })
        for (auto* c : controls)
            if (panel->intersects (c->getBounds()))
                EXPECT_TRUE (panel->reduced (14).contains (c->getBounds())) << c->getBounds().toString();
}

TEST_F (Layout, TheFirstSizeGivesTheFiguresOfTheMainView)
{
    EXPECT_EQ (main.getWidth(), 1180);
    EXPECT_EQ (main.getHeight(), 860);

    EXPECT_EQ (main.audioButton.getBounds(), juce::Rectangle<int> (1026, 27, 130, 30));
    EXPECT_EQ (main.logView.getBounds(), juce::Rectangle<int> (24, 764, 1132, 78));
    EXPECT_EQ (main.exportPanel, juce::Rectangle<int> (24, 604, 330, 150));
    // With margins of 24 the row is 1132 wide. Taking off the 330 of the export panel and two gaps
    // of 10 leaves 782, or 391 for each of the other two panels.
    EXPECT_EQ (main.banksPanel, juce::Rectangle<int> (364, 604, 391, 150));
    EXPECT_EQ (main.sysexPanel, juce::Rectangle<int> (765, 604, 391, 150));
    EXPECT_EQ (main.keyboard.getBounds(), juce::Rectangle<int> (24, 528, 1132, 66));
    EXPECT_FLOAT_EQ (main.keyboard.getKeyWidth(), 1132.0f / 43.0f);
    EXPECT_EQ (main.voicePanel, juce::Rectangle<int> (676, 74, 480, 444));
    EXPECT_EQ (main.addBanksButton.getBounds(), juce::Rectangle<int> (24, 74, 112, 30));
    EXPECT_EQ (main.searchField.getBounds(), juce::Rectangle<int> (434, 74, 230, 30));
    EXPECT_EQ (main.table.getBounds(), juce::Rectangle<int> (24, 112, 640, 370));
    EXPECT_EQ (main.selectAllButton.getBounds(), juce::Rectangle<int> (24, 488, 92, 30));
    EXPECT_EQ (main.nameField.getBounds(), juce::Rectangle<int> (676 + 14 + 46, 74 + 36, 150, 28));
    // The view fills the rest of the voice panel within its padding of 14: 676 + 14 = 690, 480 -
    // 28 = 452, and its bottom at 504 is 14 above the panel's at 518.
    EXPECT_EQ (main.voiceView.getBounds(), juce::Rectangle<int> (690, 148, 452, 356));
}

TEST_F (Layout, NoControlsOverlapAtAnySize)
{
    // The same view is resized from one size to the next, so bounds left over from an earlier size
    // would show up as well.
    for (auto size : { juce::Point<int> (1180, 860), juce::Point<int> (Main::smallestWidth, Main::smallestHeight),
                       juce::Point<int> (1600, 1000),
                       juce::Point<int> (4000, 3000) })
    {
        main.setSize (size.x, size.y);
        expectNoOverlaps (main);
    }
}

/** The characters the label draws, laid out as the framework lays out its text: a text cut
    short loses characters and gains an ellipsis. */
juce::String shownText (juce::Label& label)
{
    auto& look = label.getLookAndFeel();
    const auto font = look.getLabelFont (label);
    const auto area = look.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).toFloat();
    juce::GlyphArrangement glyphs;
    // The line count is how many lines of this font fit the height, but at least one, and the text
    // may be squeezed down to the label's minimum scale before it is cut.
    glyphs.addFittedText (font, label.getText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          label.getJustificationType(), juce::jmax (1, (int) (area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    juce::String shown;
    // White space is skipped, so callers must take the spaces out of the text they compare with.
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        if (! glyphs.getGlyph (i).isWhitespace())
            shown += juce::String::charToString (glyphs.getGlyph (i).getCharacter());
    return shown;
}

TEST_F (Layout, AtTheSmallestSizeTheLongestCountLineStaysWhole)
{
    main.setSize (Main::smallestWidth, Main::smallestHeight);
    for (const auto* count : { "120948 of 120948 ticked", "120948 of 120948 ticked, 120947 shown" })
    {
        main.countLabel.setText (count, juce::dontSendNotification);
        EXPECT_EQ (shownText (main.countLabel), juce::String (count).removeCharacters (" "));
    }
}

TEST_F (Layout, ALargerWindowGrowsTheListTheVoicePanelAndTheTwoExportPanels)
{
    main.setSize (1380, 1060);
    // The window is 200 larger each way. The table takes all of it, 640 to 840 and 370 to 570; the
    // voice panel grows in height only, and the two right-hand export panels share the width, 391
    // + 100 = 491 each.
    EXPECT_EQ (main.table.getWidth(), 840);
    EXPECT_EQ (main.table.getHeight(), 570);
    EXPECT_EQ (main.voicePanel.getHeight(), 644);
    EXPECT_EQ (main.voicePanel.getWidth(), 480);
    EXPECT_EQ (main.exportPanel.getWidth(), 330);
    EXPECT_EQ (main.banksPanel.getWidth(), 491);
    EXPECT_EQ (main.sysexPanel.getWidth(), 491);
    EXPECT_EQ (main.logView.getHeight(), 78);
    EXPECT_EQ (main.keyboard.getHeight(), 66);
    EXPECT_EQ (main.exportPanel.getHeight(), 150);
    EXPECT_EQ (main.audioButton.getY(), 27);
}

TEST_F (Layout, ControlsStartWithTheirTextsAndDefaults)
{
    EXPECT_EQ (main.exportNameField.getText(), "DX Selection");
    EXPECT_EQ (main.bankSizeBox.getSelectedId(), 3);
    EXPECT_EQ (main.bankSizeBox.getNumItems(), 6);
    // Item positions count from 0 while the ids used here count from 1, so position 5 is the sixth
    // and last choice.
    EXPECT_EQ (main.bankSizeBox.getItemText (5), "All in one bank");
    EXPECT_TRUE (main.effectsToggle.getToggleState());
    EXPECT_TRUE (main.levelToggle.getToggleState());
    EXPECT_FALSE (main.singlePatchesToggle.getToggleState());
    EXPECT_FALSE (main.singleVoicesToggle.getToggleState());
    EXPECT_EQ (main.folderLabel.getText(), defaultOutput().getFullPathName());
    EXPECT_TRUE (defaultOutput().getFullPathName().endsWith ("Orbalin_X/DX7 Imports"));
    EXPECT_EQ (main.outputFolder, defaultOutput());
    EXPECT_EQ (main.sysexInfoLabel.getText(),
               "32 voices a bank, as a DX7 loads them. A last bank that isn't full is filled up with INIT VOICE.");
    EXPECT_EQ (main.removeButton.getTooltip(), "Take the highlighted voices out of the list (Delete)");
    EXPECT_EQ (main.searchField.getTextToShowWhenEmpty(), "Search names and banks");
    EXPECT_EQ (main.nameField.getTextToShowWhenEmpty(), "10 characters");

    // Snapshot mode: no audio, and nothing highlighted yet.
    EXPECT_FALSE (main.audioButton.isEnabled());
    EXPECT_FALSE (main.nameField.isEnabled());
    EXPECT_FALSE (main.savePatchButton.isEnabled());
    EXPECT_TRUE (main.clearButton.isEnabled());
    // The first full stop of the introduction is the one in ".syx", which is why the text ends
    // after "DX7 ".
    EXPECT_EQ (main.logView.getText().upToFirstOccurrenceOf (".", false, false), "Add DX7 ");
}

TEST_F (Layout, TheTableHasItsSevenColumns)
{
    auto& header = main.table.getHeader();
    // Must stop the test on a mismatch, because the loop below relies on the column ids 1 to 7.
    ASSERT_EQ (header.getNumColumns (true), 7);
    const char* titles[] = { "", "#", "Name", "Bank", "Voice", "Alg", "Conversion" };
    for (int id = 1; id <= 7; ++id)
        EXPECT_EQ (header.getColumnName (id), titles[id - 1]);
    EXPECT_EQ (header.getColumnWidth (1), 28);
    EXPECT_EQ (main.table.getRowHeight(), 22);
    // Columns wider than the visible content would need a horizontal scroll bar.
    EXPECT_LE (header.getTotalWidth(), main.table.getVisibleContentWidth());
}

TEST_F (Layout, TheNameFieldTakesTenPrintableCharactersAndRenamesTheHighlightedVoice)
{
    load ({ bank ("b.syx", { TestSupport::voice ("OLD", 1) }) });
    // Stands in for a finished conversion, so that the reset to -1 below shows that renaming makes
    // it out of date.
    main.entries[0].convertedKey = 3;
    main.nameField.setText ({}, false);
    // Text inserted at the caret goes through the field's input filter as typing does, and 16
    // letters are cut to the first 10.
    main.nameField.insertTextAtCaret (juce::String::fromUTF8 ("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ (main.nameField.getText(), "ABCDEFGHIJ");
    // The framework posts its text change as a message, which has not been delivered at this
    // point, so the handler is called directly.
    main.nameField.onTextChange();
    EXPECT_EQ (main.entries[0].voice.name, "ABCDEFGHIJ");
    EXPECT_EQ (main.entries[0].convertedKey, -1);

    main.nameField.setText ({}, false);
    // Both characters in front of the x lie outside printable ASCII and are dropped one by one;
    // the rest of the insertion is kept.
    main.nameField.insertTextAtCaret (juce::String::fromUTF8 ("ä€x"));
    EXPECT_EQ (main.nameField.getText(), "x");
}
} // namespace
