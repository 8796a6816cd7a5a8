// The top bar without a display: its controls, stepping, the two menus built and chosen
// from in code, the file tasks and the status line.
#include "EditorTestKit.h"

#include "app/ExportTestKit.h"
#include "synth/Factory.h"
#include "synth/Randomise.h"
#include "synth/ui/Look.h"
#include "synth/ui/Theme.h"

using namespace EditorTestKit;
namespace UI = Orb::UI;
using Kind = UI::Selection::Kind;
using Task = UI::TopBar::FileTask;

namespace
{
// Builds a one-character string from a code point, so that the arrows in the tables below don't
// depend on how the source file is encoded.
juce::String chars (juce::juce_wchar c)
{
    return juce::String::charToString (c);
}

// Members are built in this order, so the scoped home is in place before the processor and the
// editor exist and goes after them. The user folder then lies inside it, and tests can write
// patches there.
class TopBar : public ::testing::Test
{
protected:
    ExportTestKit::ScopedHome home { ExportTestKit::Trash::missing };
    OpenEditor open;
    OrbalinProcessor& processor = open.processor;
    UI::TopBar& bar = open.root().topBar;
    std::vector<UI::Selection> selections;

    void SetUp() override
    {
        // Added after the listeners the editor registered itself, so it records a selection once
        // those have run.
        open.state().listeners.push_back ([this] { selections.push_back (open.state().selection); });
    }

    /** Selects a block, as a click on the matrix would, so a later reset to None shows. */
    void selectSomething()
    {
        open.state().select ({ Kind::Inst, 2 });
        // The select call above has just been recorded too. Clearing leaves only what the action
        // under test does.
        selections.clear();
    }

    // True only for exactly one call, to None. No call at all fails, and so does a second one, so
    // each action has to reset the selection once.
    bool reselectedNone() const
    {
        return selections == std::vector<UI::Selection> { UI::Selection {} };
    }

    juce::File userFile (const juce::String& name) const
    {
        return UI::TopBar::userFolder().getChildFile (name);
    }

    std::vector<MenuEntry> randomEntries() const { return entries (bar.randomMenu()); }

    std::vector<MenuEntry> patchEntries()
    {
        // patchMenu fills this list with the user's patch files, which its menu ids index. It is
        // dropped here, so tests that choose a file build the menu themselves and keep the list.
        juce::Array<juce::File> files;
        return entries (bar.patchMenu (files));
    }

    // Removes the current patch until count are left. If a removal is refused the ASSERT leaves
    // this helper, so the loop can't run forever, but the calling test goes on.
    void keepPatches (int count)
    {
        while (processor.bankSize() > count)
            ASSERT_TRUE (processor.removePatchFromBank());
    }
};

TEST_F (TopBar, EveryControlHasItsPlaceTextAndTooltip)
{
    struct Case { juce::Component& control; juce::Rectangle<int> bounds; juce::String text; juce::String tooltip; };
    const Case cases[] = {
        { bar.randomButton, { 196, 10, 100, 28 }, "Randomise",
          "A new random patch that fits its character, played offline and levelled before you hear it. The menu has characters, variations and undo" },
        { bar.randomMenuButton, { 298, 10, 24, 28 }, chars (0x25be), "Randomise options" },
        { bar.prevButton, { 334, 10, 28, 28 }, chars (0x25c0), "" },
        { bar.patchButton, { 366, 10, 210, 28 }, processor.layout.name, "" },
        { bar.nextButton, { 580, 10, 28, 28 }, chars (0x25b6), "" },
        { bar.loadPatchButton, { 618, 10, 80, 28 }, "Load patch", "Load a .orbalin patch in place of this one" },
        { bar.savePatchButton, { 702, 10, 80, 28 }, "Save patch", "Save this patch as a .orbalin file" },
        { bar.loadBankButton, { 792, 10, 80, 28 }, "Load bank", "Load a .orbbank file: its patches replace the ones you step through" },
        { bar.saveBankButton, { 876, 10, 80, 28 }, "Save bank", "Save every patch in the bank, with your edits, as one .orbbank file" },
    };
    for (const auto& c : cases)
    {
        // The table holds plain components. The cast to a reference throws if a control is no
        // button, so a wrong entry can't pass unnoticed.
        auto& button = dynamic_cast<juce::Button&> (c.control);
        EXPECT_EQ (c.control.getBounds(), c.bounds) << c.text;
        EXPECT_TRUE (c.control.isVisible()) << c.text;
        EXPECT_EQ (button.getButtonText(), c.text);
        if (c.tooltip.isNotEmpty())
            EXPECT_EQ (button.getTooltip(), c.tooltip) << c.text;
    }
    EXPECT_EQ (bar.sizeBox.getBounds(), juce::Rectangle<int> (1180, 10, 84, 28));
    EXPECT_EQ (bar.sizeBox.getTooltip(), "Window size (you can also drag the corner)");
}

TEST_F (TopBar, TheTrianglesAreDrawnWhateverTheFontHolds)
{
    const auto image = open.snapshot();
    // Each triangle's middle is filled in the text colour; the button face around it is not.
    for (const auto* button : { &bar.randomMenuButton, &bar.prevButton, &bar.nextButton })
    {
        // The bar sits at the origin of the root, so a button's bounds within the bar are also its
        // place in the picture of the whole editor.
        const auto centre = button->getBounds().getCentre().toFloat();
        EXPECT_COLOUR_NEAR (pixel (image, centre.x, centre.y), UI::Theme::text, 60) << button->getButtonText();
        EXPECT_FALSE (TestSupport::near (pixel (image, centre.x, (float) button->getY() + 4.0f), UI::Theme::text, 60));
    }

    // They are paths, not glyphs: another button font draws the same triangle.
    struct BigFont : UI::Look
    {
        // Any text drawn with the button font would come out far larger under this look, so equal
        // pictures mean that the font was never used.
        juce::Font getTextButtonFont (juce::TextButton&, int) override { return UI::Theme::font (30.0f, false); }
    };
    UI::Look look;
    BigFont big;
    UI::ArrowButton arrow (UI::ArrowButton::Direction::right);
    arrow.setSize (28, 28);
    // Draws the same arrow under a given look. The look is taken off again before returning, so
    // the arrow never holds on to one between the two drawings.
    auto draw = [&arrow] (juce::LookAndFeel& lf)
    {
        arrow.setLookAndFeel (&lf);
        auto picture = arrow.createComponentSnapshot (arrow.getLocalBounds(), true, 1.0f);
        arrow.setLookAndFeel (nullptr);
        return picture;
    };
    EXPECT_TRUE (TestSupport::sameImage (draw (look), draw (big)));
}

TEST_F (TopBar, ThePatchButtonShowsTheNameAndItsTooltipTheBankPlace)
{
    // Programs count from 0 and the tooltip from 1, so program 4 reads as patch 5. Nothing was
    // selected here, so the bar catches up through the message loop and the test waits up to two
    // seconds for it.
    processor.selectPatch (4);
    ASSERT_TRUE (pumpUntil ([this] { return bar.patchButton.getTooltip().isNotEmpty()
                                          && bar.patchButton.getButtonText() == processor.layout.name; }, 2000));
    EXPECT_EQ (bar.patchButton.getTooltip(),
               "Bank: Factory, patch 5 of 15. Click for the bank's patches, your saved patches and bank options");

    // A selection change re-lays the bar out, which takes the name at once.
    processor.layout.name = "Night Drive";
    open.state().select ({});
    EXPECT_EQ (bar.patchButton.getButtonText(), "Night Drive");
}

TEST_F (TopBar, TheSizeBoxScalesTheWindow)
{
    ASSERT_EQ (bar.sizeBox.getNumItems(), 5);
    EXPECT_EQ (bar.sizeBox.getSelectedId(), 2);
    const char* const texts[] = { "75%", "100%", "125%", "150%", "200%" };
    const int widths[] = { 960, 1280, 1600, 1920, 2560 };
    // Item ids start at 1, since a combo box uses 0 for no selection, while item indices start at
    // 0. The synchronous notification resizes the window before the next line reads it.
    for (int id = 1; id <= 5; ++id)
    {
        EXPECT_EQ (bar.sizeBox.getItemText (id - 1), texts[id - 1]);
        bar.sizeBox.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (open.editor->getWidth(), widths[id - 1]) << id;
        // 5 / 8 is 800 / 1280, and it divides each of these widths without a remainder: 960 gives
        // 600.
        EXPECT_EQ (open.editor->getHeight(), widths[id - 1] * 5 / 8) << id;
    }
    EXPECT_FLOAT_EQ (open.root().getTransform().mat00, 2.0f);

    // A corner drag to a size of no item leaves the box showing none, so that any pick, the
    // one it showed before included, applies; a size that meets an item shows that item.
    open.editor->setSize (1440, 900);
    EXPECT_EQ (bar.sizeBox.getSelectedId(), 0);
    EXPECT_EQ (bar.sizeBox.getText(), juce::String());
    // A combo box reports only a change of its id. Going from 0 to 5 is one, but had the box still
    // shown 200% after the corner drag, picking 200% again would have done nothing.
    bar.sizeBox.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (open.editor->getWidth(), 2560);
    EXPECT_EQ (bar.sizeBox.getSelectedId(), 5);
    open.editor->setSize (1600, 1000);
    EXPECT_EQ (bar.sizeBox.getSelectedId(), 3);
    // One pixel off the 125% size is enough to show no item: the size has to meet an item's, not
    // merely come near it.
    open.editor->setSize (1601, 1001);
    EXPECT_EQ (bar.sizeBox.getSelectedId(), 0);
}

TEST_F (TopBar, TheStatusLineShowsTempoVoicesAndLoad)
{
    EXPECT_EQ (bar.statusText(), "120.0 BPM    0 voices    CPU 0%");

    auto& display = processor.engine.display;
    // The status line reads these values afresh on each call, so storing them is enough. The load
    // is rounded, not cut: 0.126 shows as 13%.
    processor.hostBpm.store (133.0);
    display.activeVoices.store (5);
    display.cpu.store (0.126f);
    EXPECT_EQ (bar.statusText(), "133.0 BPM    5 voices    CPU 13%");

    // Playing two notes makes the engine write its own voice count over the 5 stored above. The
    // space before the 2 keeps a count such as 12 from matching.
    open.play ({ 60, 64 }, 4);
    EXPECT_TRUE (bar.statusText().contains (" 2 voices ")) << bar.statusText();

    // Drawn right-aligned, ending before the size box, and not cut.
    display.activeVoices.store (16);
    display.cpu.store (1.0f);
    processor.hostBpm.store (180.5);
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    // This strip ends at x 1168, just before the size box at 1180. Finding the text colour there
    // shows that the line is set against the right. The width check below gives it 202 pixels.
    EXPECT_COLOUR_NEAR (brightest (image, { 1120, 16, 48, 16 }), UI::Theme::muted, 30);
    const auto font = UI::Theme::font (11.5f);
    EXPECT_LE (font.getStringWidthFloat (bar.statusText()), 1280.0f - 1078.0f);
}

TEST_F (TopBar, SteppingWrapsRoundTheBankAndSelectsNone)
{
    processor.selectPatch (14);
    selectSomething();
    // triggerClick only posts the click, so the result has to be waited for. The direct calls to
    // step below act at once.
    bar.nextButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return processor.getCurrentProgram() == 0; }, 2000));
    EXPECT_TRUE (reselectedNone());

    selectSomething();
    bar.step (-1);
    EXPECT_EQ (processor.getCurrentProgram(), 14);
    EXPECT_TRUE (reselectedNone());

    // Steps larger than the bank wrap as well. From 14, -16 gives -2, which is 13 in a bank of 15.
    // C++'s % alone would leave -2, a program that doesn't exist. From 13, +3 gives 16, which is
    // 1.
    bar.step (-16);
    EXPECT_EQ (processor.getCurrentProgram(), 13);
    bar.step (3);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
}

// With one patch a step wraps round to the same patch. Loading it again from the bank would throw
// away the edit, so the step must leave it alone, yet it still selects None like any other step.
TEST_F (TopBar, SteppingInAOnePatchBankKeepsItsEdits)
{
    keepPatches (1);
    processor.setParam ("master", 0.123f);
    selectSomething();
    bar.step (+1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_NEAR (processor.getParam ("master"), 0.123f, 1.0e-4f);
    EXPECT_TRUE (reselectedNone());
    bar.step (-1);
    EXPECT_NEAR (processor.getParam ("master"), 0.123f, 1.0e-4f);
}

TEST_F (TopBar, ThePatchMenuListsTheBankThenItsOptions)
{
    keepPatches (3);
    processor.selectPatch (1);
    const auto menu = patchEntries();
    // One header, three patches, a separator and three options. The user folder holds no patches
    // here, so there is no section for them.
    ASSERT_EQ (menu.size(), 8u);
    EXPECT_TRUE (menu[0].header);
    EXPECT_EQ (menu[0].text, "Bank: Factory");
    for (int i = 0; i < 3; ++i)
    {
        // A patch's id is its program plus 1, because a popup menu returns 0 when it is dismissed.
        // The options start at 90001, well clear of the patch numbers.
        EXPECT_EQ (menu[(size_t) i + 1].id, i + 1);
        EXPECT_EQ (menu[(size_t) i + 1].text, juce::String (i + 1) + "   " + processor.patchName (i));
        EXPECT_EQ (menu[(size_t) i + 1].ticked, i == 1);
    }
    EXPECT_TRUE (menu[4].separator);
    EXPECT_EQ (menu[5].text, "Add a copy of this patch to the bank");
    EXPECT_EQ (menu[5].id, 90001);
    EXPECT_EQ (menu[6].text, "Remove this patch from the bank");
    EXPECT_TRUE (menu[6].enabled);
    EXPECT_EQ (menu[7].text, "Go back to the factory bank");
    EXPECT_EQ (menu[7].id, 90003);

    keepPatches (1);
    // The bank must keep at least one patch, so the entry is still listed but can't be chosen. The
    // temporary list lives to the end of this statement, which is as long as the found pointer is
    // used.
    EXPECT_FALSE (find (patchEntries(), "Remove this patch from the bank")->enabled);
}

TEST_F (TopBar, ThePatchMenuListsYourPatchesAndLoadsTheOneChosen)
{
    ASSERT_TRUE (UI::TopBar::userFolder().createDirectory());
    processor.layout.name = "Saved Two";
    ASSERT_TRUE (processor.savePatchFile (userFile ("two.orbalin")));
    ASSERT_TRUE (userFile ("notes.txt").replaceWithText ("not a patch"));
    // Leaves another patch in place, so that the load below shows. It also sets program 5, which
    // loading a file must not change.
    processor.selectPatch (5);

    juce::Array<juce::File> files;
    const auto menu = entries (bar.patchMenu (files));
    // Only the patch file is listed; the text file beside it is passed over.
    ASSERT_EQ (files.size(), 1);
    const auto* header = find (menu, "Your patches");
    ASSERT_NE (header, nullptr);
    EXPECT_TRUE (header->header);
    // The entry carries the file's name without its extension, not the name stored in the patch,
    // which is Saved Two.
    const auto* item = find (menu, "two");
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->id, 100000);

    selectSomething();
    // Ids from 100000 are places in the list that was filled along with the menu, so the same list
    // has to be handed back: 100000 is files[0].
    bar.patchMenuChosen (100000, files);
    EXPECT_EQ (processor.layout.name, "Saved Two");
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_TRUE (reselectedNone());

    // A number past the list loads nothing, yet still selects None.
    processor.layout.name = "Kept";
    selectSomething();
    bar.patchMenuChosen (100007, files);
    EXPECT_EQ (processor.layout.name, "Kept");
    EXPECT_TRUE (reselectedNone());

    // Dismissed: nothing at all.
    selectSomething();
    bar.patchMenuChosen (0, files);
    EXPECT_TRUE (selections.empty());
}

TEST_F (TopBar, ThePatchMenuEntriesSelectCopyRemoveAndRestoreTheBank)
{
    const juce::Array<juce::File> none;
    selectSomething();
    bar.patchMenuChosen (3, none);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_TRUE (reselectedNone());

    // The copy goes in right after the current patch and becomes current: program 2 turns into 3
    // and the bank grows from 15 to 16.
    bar.patchMenuChosen (90001, none);
    EXPECT_EQ (processor.bankSize(), 16);
    EXPECT_EQ (processor.getCurrentProgram(), 3);

    selectSomething();
    bar.patchMenuChosen (90002, none);
    EXPECT_EQ (processor.bankSize(), 15);
    EXPECT_TRUE (reselectedNone());

    keepPatches (2);
    bar.patchMenuChosen (90003, none);
    EXPECT_EQ (processor.bankSize(), Orb::Factory::count());
    EXPECT_EQ (processor.getBankName(), "Factory");

    // Choosing the ticked patch keeps its edits.
    processor.setParam ("master", 0.321f);
    // The id is the current program plus 1, that is, the entry with the tick. Selecting that
    // program again would load the bank's stored patch over the edit.
    bar.patchMenuChosen (processor.getCurrentProgram() + 1, none);
    EXPECT_NEAR (processor.getParam ("master"), 0.321f, 1.0e-4f);
}

// Ids fall into ranges: 1 to 8 for the characters, 100 to 102 for the amounts of variation, 200
// plus a part's flag for new parts, and 300 for undo. Dismissing gives 0. New entries must keep
// clear of these.
TEST_F (TopBar, TheRandomiseMenuStartsWithAnyAndNothingToUndo)
{
    const auto menu = randomEntries();
    const auto names = Orb::Randomise::characterNames();
    ASSERT_EQ (menu.size(), 16u);
    EXPECT_TRUE (menu[0].header);
    EXPECT_EQ (menu[0].text, "New patch");
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (menu[(size_t) i + 1].text, names[i]);
        EXPECT_EQ (menu[(size_t) i + 1].id, i + 1);
        EXPECT_EQ (menu[(size_t) i + 1].ticked, i == 0);
    }
    EXPECT_TRUE (menu[9].header);
    EXPECT_EQ (menu[9].text, "Vary this patch");
    const char* const amounts[] = { "Subtle", "Medium", "Wild" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (menu[(size_t) i + 10].text, amounts[i]);
        EXPECT_EQ (menu[(size_t) i + 10].id, 100 + i);
        EXPECT_FALSE (menu[(size_t) i + 10].ticked);
    }
    EXPECT_EQ (menu[13].text, "New any parts only");
    // The parts are single-bit flags, so their ids are not consecutive: 200 + 16 = 216 is the
    // last.
    const int flags[] = { 1, 2, 4, 8, 16 };
    ASSERT_EQ (menu[13].sub.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (menu[13].sub[(size_t) i].text, Orb::Randomise::partName (flags[i]));
        EXPECT_EQ (menu[13].sub[(size_t) i].id, 200 + flags[i]);
        EXPECT_FALSE (menu[13].sub[(size_t) i].ticked);
    }
    EXPECT_TRUE (menu[14].separator);
    EXPECT_EQ (menu[15].text, "Undo");
    EXPECT_EQ (menu[15].id, 300);
    EXPECT_FALSE (menu[15].enabled);
}

// A choice both runs at once and becomes what the Randomise button does next. The menu is rebuilt
// after each choice, since its ticks and titles are fixed when it is built.
TEST_F (TopBar, MenuChoicesStoreTheirSettingAndRunItAtOnce)
{
    selectSomething();
    bar.randomMenuChosen (3);
    EXPECT_EQ (processor.undoDepth(), 1);
    EXPECT_TRUE (reselectedNone());
    auto menu = randomEntries();
    EXPECT_TRUE (find (menu, "Pad")->ticked);
    EXPECT_FALSE (find (menu, "Any")->ticked);
    ASSERT_NE (find (menu, "New pad parts only"), nullptr);

    // 204 is 200 plus flag 4. The tick moves from the character to the part, but the character
    // itself is kept, as the submenu's title still says pad.
    bar.randomMenuChosen (204);
    EXPECT_EQ (processor.undoDepth(), 2);
    menu = randomEntries();
    EXPECT_FALSE (find (menu, "Pad")->ticked);
    EXPECT_TRUE (find (menu, Orb::Randomise::partName (4))->ticked);
    ASSERT_NE (find (menu, "New pad parts only"), nullptr);

    // Varying keeps the patch's name; the button goes on varying at the same amount.
    bar.randomMenuChosen (102);
    const auto name = processor.layout.name;
    EXPECT_EQ (processor.undoDepth(), 3);
    EXPECT_TRUE (find (randomEntries(), "Wild")->ticked);
    bar.randomButton.triggerClick();
    // The click arrives through the message loop and the new patch is played offline before it is
    // used, hence the long limit. The wait ends as soon as the fourth undo step appears.
    ASSERT_TRUE (pumpUntil ([this] { return processor.undoDepth() == 4; }, 60000));
    EXPECT_EQ (processor.layout.name, name);
    menu = randomEntries();
    EXPECT_TRUE (find (menu, "Wild")->ticked);
    EXPECT_FALSE (find (menu, Orb::Randomise::partName (4))->ticked);
    ASSERT_NE (find (menu, "Undo (4)"), nullptr);
    // The depth is part of the entry's text but not of its id, so choosing undo is always 300.
    EXPECT_EQ (find (menu, "Undo (4)")->id, 300);
}

TEST_F (TopBar, UndoShowsItsDepthAndRestoresTheNewestSnapshot)
{
    processor.layout.name = "Before";
    // One more push than is kept: the depth stops at 30. The snapshots all hold the name Before,
    // so it doesn't matter here which one is dropped.
    for (int i = 0; i < 31; ++i)
        processor.pushUndo();
    const auto menu = randomEntries();
    auto* undo = find (menu, "Undo (30)");
    ASSERT_NE (undo, nullptr);
    EXPECT_TRUE (undo->enabled);

    processor.layout.name = "After";
    selectSomething();
    bar.randomMenuChosen (300);
    EXPECT_EQ (processor.layout.name, "Before");
    EXPECT_EQ (processor.undoDepth(), 29);
    EXPECT_TRUE (reselectedNone());

    // undo returns false once nothing is left, which ends the loop. Choosing undo after that must
    // not even touch the selection.
    while (processor.undo()) {}
    selectSomething();
    bar.randomMenuChosen (300);
    EXPECT_TRUE (selections.empty());
    bar.randomMenuChosen (0);
    EXPECT_EQ (processor.undoDepth(), 0);
}

// A snapshot belongs to the patch it was taken from. If it outlived a step to another program,
// undo would write the first patch over the second, so changing program empties the history.
TEST_F (TopBar, UndoNeverRestoresIntoAnotherPatch)
{
    processor.selectPatch (1);
    const auto secondBefore = processor.saveState().toXmlString();
    processor.selectPatch (0);
    bar.randomMenuChosen (1);
    const auto randomName = processor.layout.name;
    ASSERT_EQ (processor.undoDepth(), 1);

    bar.step (+1);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_EQ (processor.undoDepth(), 0);
    const auto menu = randomEntries();
    EXPECT_NE (find (menu, "Undo"), nullptr);
    bar.randomMenuChosen (300);
    // Stepping away and back stores patch 1 in the bank and loads it again, so a wrong undo would
    // show in the live state and in the bank. The random patch must also have stayed in slot 0
    // without being saved by hand.
    bar.step (-1);
    bar.step (+1);
    EXPECT_EQ (processor.saveState().toXmlString(), secondBefore);
    EXPECT_EQ (processor.bankPatch (1).toXmlString(), secondBefore);
    EXPECT_EQ (processor.patchName (0), randomName);
}

// The set-up is asked for as data, without opening a chooser. Saving proposes a file named after
// the patch, while loading starts at the folder itself.
TEST_F (TopBar, TheFourChoosersStartInTheUserFolderWithTheirPattern)
{
    const auto folder = UI::TopBar::userFolder();
    EXPECT_EQ (folder, home.home / "Documents/Orbalin_X");

    processor.layout.name = "Glass Bells";
    struct Case { Task task; const char* title; juce::File start; const char* pattern; bool saving; };
    const Case cases[] = {
        { Task::savePatch, "Save patch", folder.getChildFile ("Glass Bells.orbalin"), "*.orbalin", true },
        { Task::loadPatch, "Load patch", folder, "*.orbalin", false },
        { Task::saveBank, "Save bank", folder.getChildFile ("My bank.orbbank"), "*.orbbank", true },
        { Task::loadBank, "Load bank", folder, "*.orbbank", false },
    };
    for (const auto& c : cases)
    {
        const auto setup = bar.chooserSetup (c.task);
        EXPECT_EQ (setup.title, c.title);
        EXPECT_EQ (setup.start, c.start) << c.title;
        EXPECT_EQ (setup.pattern, c.pattern) << c.title;
        EXPECT_EQ (setup.saving, c.saving) << c.title;
    }

    ASSERT_TRUE (folder.createDirectory());
    // Saving names the bank after the file, and the next save proposes that name in place of the
    // default.
    bar.fileChosen (Task::saveBank, folder.getChildFile ("Live set"));
    EXPECT_EQ (processor.getBankName(), "Live set");
    EXPECT_EQ (bar.chooserSetup (Task::saveBank).start, folder.getChildFile ("Live set.orbbank"));
}

TEST_F (TopBar, SavingAddsTheExtensionWhenMissingAndRenamesThePatch)
{
    const auto folder = UI::TopBar::userFolder();
    ASSERT_TRUE (folder.createDirectory());

    struct Case { const char* typed; const char* written; const char* name; };
    const Case cases[] = {
        { "foo", "foo.orbalin", "foo" },
        { "Pad 1.5", "Pad 1.5.orbalin", "Pad 1.5" },
        { "bar.orbalin", "bar.orbalin", "bar" },
    };
    for (const auto& c : cases)
    {
        bar.fileChosen (Task::savePatch, folder.getChildFile (c.typed));
        const auto written = folder.getChildFile (c.written);
        EXPECT_TRUE (written.existsAsFile()) << c.typed;
        EXPECT_EQ (processor.layout.name, c.name);
        EXPECT_EQ (bar.patchButton.getButtonText(), c.name);
        // A fresh processor reads the file back, which shows that the patch was renamed before it
        // was written and not only on the button.
        OrbalinProcessor reader;
        ASSERT_TRUE (reader.loadPatchFile (written));
        EXPECT_EQ (reader.layout.name, c.name) << "the file holds the new name";
    }
    EXPECT_FALSE (folder.getChildFile ("foo").exists());

    bar.fileChosen (Task::saveBank, folder.getChildFile ("Set"));
    juce::String bankName;
    EXPECT_EQ (OrbalinProcessor::readBank (folder.getChildFile ("Set.orbbank"), bankName).size(), 15u);
    EXPECT_EQ (bankName, "Set");
}

TEST_F (TopBar, LoadingAPatchReplacesItButAFileThatIsNoneChangesNothing)
{
    TestSupport::TempFolder files;
    processor.layout.name = "On Disk";
    ASSERT_TRUE (processor.savePatchFile (files / "disk.orbalin"));
    processor.layout.name = "Here";
    processor.pushUndo();

    selectSomething();
    bar.fileChosen (Task::loadPatch, files / "disk.orbalin");
    EXPECT_EQ (processor.layout.name, "On Disk");
    EXPECT_TRUE (reselectedNone());
    // Loading a patch keeps the undo history, unlike changing program or loading a bank.
    EXPECT_EQ (processor.undoDepth(), 1);

    // Well-formed XML with the wrong root, so the file is refused for what it holds, not for
    // failing to parse.
    ASSERT_TRUE ((files / "junk.orbalin").replaceWithText ("<nothing/>"));
    selectSomething();
    bar.fileChosen (Task::loadPatch, files / "junk.orbalin");
    bar.fileChosen (Task::loadPatch, files / "missing.orbalin");
    // An empty file is what a chooser returns when it is cancelled. Like the two failed loads
    // before it, it must leave both patch and selection alone.
    bar.fileChosen (Task::loadPatch, juce::File());
    EXPECT_EQ (processor.layout.name, "On Disk");
    EXPECT_TRUE (selections.empty());
}

TEST_F (TopBar, LoadingABankReplacesItsPatchesAndStartsAtTheFirst)
{
    TestSupport::TempFolder files;
    keepPatches (3);
    ASSERT_TRUE (processor.saveBankFile (files / "three.orbbank"));
    processor.loadFactoryBank();
    // Program 6 lies past the end of the three-patch bank loaded below, so keeping the old number
    // would point at nothing. The load has to go to program 0.
    processor.selectPatch (6);
    processor.pushUndo();

    selectSomething();
    bar.fileChosen (Task::loadBank, files / "three.orbbank");
    EXPECT_EQ (processor.bankSize(), 3);
    EXPECT_EQ (processor.getBankName(), "three");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // The snapshot pushed above came from a patch of the bank that was replaced, so it has to go
    // with it.
    EXPECT_EQ (processor.undoDepth(), 0);
    EXPECT_TRUE (reselectedNone());
}
} // namespace
