// The top bar's menus, boxes and choosers shown for real on the display, with a window
// manager, and closing the editor while they are open. These run one at a time.
#include "EditorTestKit.h"

#include "app/ExportTestKit.h"
#include "app/LiveSupport.h"
#include "synth/ui/Theme.h"

using namespace EditorTestKit;
namespace UI = Orb::UI;
using Task = UI::TopBar::FileTask;

namespace
{
// Each test starts with the editor on the desktop under a running window manager and goes through
// the real windows. Menus, boxes and answers arrive through the message loop, so after an action a
// test pumps messages until a condition holds, or for a fixed time where it shows that nothing
// happens.
class TopBarWindow : public ::testing::Test
{
protected:
    // Declared first, so it is in place before the other members are built and is destroyed after
    // them.
    ExportTestKit::ScopedHome home { ExportTestKit::Trash::missing };
    TestSupport::TempFolder files;
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<OpenEditor> open;

    void SetUp() override
    {
        // A skip here leaves out the test body, but TearDown still runs, so TearDown has to work
        // while open and windowManager are null.
        if (! haveDisplay())
            GTEST_SKIP() << "needs a display (tools/test provides one)";
        TestSupport::ignoreXErrorsAsTheProgramDoes();
        windowManager = std::make_unique<WindowManager>();
        // openbox takes a moment before it manages new windows and hands out the focus.
        juce::Thread::sleep (700);
        // Created only after the wait, so the window manager is there to frame this window and
        // give it the focus.
        open = std::make_unique<OpenEditor>();
        open->showOnDesktop();
    }

    void TearDown() override
    {
        // Menus and boxes are windows of their own and can outlive the editor, so they go first.
        // The pump after the editor's end lets calls already queued run, and the window manager
        // stops last, when no window needs it.
        juce::PopupMenu::dismissAllActiveMenus();
        closeBoxes();
        open = nullptr;
        pumpMessages (100);
        windowManager = nullptr;
    }

    UI::TopBar& bar() { return open->root().topBar; }

    /** The editor's window frame, as the window manager draws it. */
    juce::BorderSize<int> frame() const
    {
        // Without a peer, or before the frame's size is known, the frame counts as zero on every
        // side.
        if (auto* peer = open->editor->getPeer())
            if (const auto size = peer->getFrameSizeIfPresent())
                return *size;
        return {};
    }

    /** The user area of the display that shows the editor. */
    juce::Rectangle<int> screenArea() const
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (open->editor->getScreenBounds());
        // With no display the area is empty, and screenHolds then refuses every scale.
        return display != nullptr ? display->userArea : juce::Rectangle<int>();
    }

    /** Whether the editor's window at this scale, frame and all, fits on its screen. */
    bool screenHolds (float scale) const
    {
        const auto area = screenArea();
        // At 1.25 the content is 1600 x 1000, so a user area exactly 1600 wide holds it only if
        // the frame has no left or right border.
        return juce::roundToInt (1280 * scale) + frame().getLeftAndRight() <= area.getWidth()
            && juce::roundToInt (800 * scale) + frame().getTopAndBottom() <= area.getHeight();
    }
    OrbalinProcessor& processor() { return open->processor; }

    static void closeBoxes()
    {
        while (auto* box = findWindow<juce::AlertWindow>())
        {
            // The box is deleted later, from the message loop. Without the pump the next search
            // would find the same box again.
            box->exitModalState (0);
            pumpMessages (50);
        }
    }

    /** The box with this title, once it shows. */
    static juce::AlertWindow* waitForBox (const juce::String& title)
    {
        juce::AlertWindow* box = nullptr;
        // The search assigns box on every try, so after a timeout it is null, and callers assert
        // on it before use.
        pumpUntil ([&] { return (box = findWindow<juce::AlertWindow> (title)) != nullptr; }, 5000);
        return box;
    }

    /** The menu that show opens. A menu closes at once while another program's window has
        the focus, so a menu that does not stay is asked for again. */
    juce::Component* showMenu (const std::function<void()>& show)
    {
        juce::Component* menu = nullptr;
        // A retry follows both when no menu came and when one came but closed again. After three
        // tries the result is null.
        for (int attempt = 0; attempt < 3 && menu == nullptr; ++attempt)
        {
            open->editor->toFront (true);
            show();
            if (pumpUntil ([&] { return (menu = openMenu()) != nullptr; }, 2000))
                pumpMessages (100);
            // Looked up again because the menu may have closed, and been deleted, during the pump.
            // The pointer found earlier could then dangle.
            menu = openMenu();
            if (menu == nullptr)
                pumpMessages (500);
        }
        return menu;
    }
};

TEST_F (TopBarWindow, TheRandomiseMenuShowsInTheEditorsLookAndPicksAnItem)
{
    auto* menu = showMenu ([this] { bar().randomMenuButton.triggerClick(); });
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (drawnWithTheEditorsLook (*menu));
    // Shown under the randomise button, not the small menu button.
    const auto button = bar().randomButton.getScreenBounds();
    EXPECT_NEAR (menu->getScreenX(), button.getX(), 40);

    ASSERT_TRUE (pickMenuItem (*menu, "Medium"));
    // The pick takes effect some time after the click, so the test waits, with a long limit, for
    // the one undo snapshot it leaves. The tick is read only after that.
    ASSERT_TRUE (pumpUntil ([this] { return processor().undoDepth() == 1; }, 60000));
    EXPECT_TRUE (find (entries (bar().randomMenu()), "Medium")->ticked);
    EXPECT_EQ (openMenu(), nullptr);
}

TEST_F (TopBarWindow, ThePatchButtonOpensTheBankMenu)
{
    auto* menu = showMenu ([this] { bar().patchButton.triggerClick(); });
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (drawnWithTheEditorsLook (*menu));
    // Menu items count from one and programs from zero: the item that starts with 3 is program 2.
    ASSERT_TRUE (pickMenuItem (*menu, "3   " + processor().patchName (2)));
    ASSERT_TRUE (pumpUntil ([this] { return processor().getCurrentProgram() == 2; }, 5000));
}

TEST_F (TopBarWindow, APatchMenuOpenedBeforeTheHostChangedProgramDoesNothing)
{
    auto* menu = showMenu ([this] { bar().patchButton.triggerClick(); });
    ASSERT_NE (menu, nullptr);
    // The menu was built while another program was current. If its remove item still acted, it
    // would take out a patch the user did not have in view when opening it.
    processor().setCurrentProgram (4);
    const auto name = processor().layout.name;
    ASSERT_TRUE (pickMenuItem (*menu, "Remove this patch from the bank"));
    // Nothing is expected to happen, so there is no condition to wait for. The pump gives a wrong
    // removal time to show before the bank is checked.
    pumpMessages (300);
    EXPECT_EQ (processor().bankSize(), 15);
    EXPECT_EQ (processor().getCurrentProgram(), 4);
    EXPECT_EQ (processor().layout.name, name);
}

TEST_F (TopBarWindow, AFailedPatchSaveWarnsWithThePathAndKeepsTheName)
{
    // A folder that cannot exist: its parent is a plain file.
    ASSERT_TRUE ((files / "blocked").replaceWithText ("x"));
    processor().layout.name = "Keep Me";
    // The button follows the name with a delay. Waiting here makes sure it shows "Keep Me" before
    // the save, so the last check can tell whether the failure changed it.
    ASSERT_TRUE (pumpUntil ([this] { return bar().patchButton.getButtonText() == "Keep Me"; }, 2000));
    // Called with a path directly, so no chooser is needed. The path has no extension; the message
    // must name the file that would be written, with .orbalin added.
    bar().fileChosen (Task::savePatch, files / "blocked/new");

    auto* box = waitForBox ("Save patch");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (messageOf (*box), "The patch couldn't be saved to " + (files / "blocked/new.orbalin").getFullPathName());
    EXPECT_TRUE (drawnWithTheEditorsLook (*box));
    // A save that works names the patch after its file, as "foo" shows further down. A failed one
    // must not leave it called "new".
    EXPECT_EQ (processor().layout.name, "Keep Me");
    pumpMessages (300);
    EXPECT_EQ (bar().patchButton.getButtonText(), "Keep Me");
}

TEST_F (TopBarWindow, AFailedBankSaveWarnsWithThePathWritten)
{
    ASSERT_TRUE ((files / "blocked").replaceWithText ("x"));
    bar().fileChosen (Task::saveBank, files / "blocked/set");
    auto* box = waitForBox ("Save bank");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (messageOf (*box), "The bank couldn't be saved to " + (files / "blocked/set.orbbank").getFullPathName());
    EXPECT_TRUE (drawnWithTheEditorsLook (*box));
    // The bank keeps its old name too, and does not become "set".
    EXPECT_EQ (processor().getBankName(), "Factory");
}

TEST_F (TopBarWindow, ABankFileWithoutPatchesIsRefused)
{
    // Well-formed XML with a version but no patches, so the refusal cannot be put down to a parse
    // error.
    ASSERT_TRUE ((files / "junk.orbbank").replaceWithText ("<OrbalinBank version=\"1\"/>"));
    bar().fileChosen (Task::loadBank, files / "junk.orbbank");
    auto* box = waitForBox ("Load bank");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (messageOf (*box), "junk.orbbank isn't a Orbalin_X bank");
    EXPECT_TRUE (drawnWithTheEditorsLook (*box));
    // The bank in use is still whole: a refused file must not empty it first.
    EXPECT_EQ (processor().bankSize(), 15);
}

TEST_F (TopBarWindow, ReplacingAFileIsAskedAboutOnceItsExtensionIsAdded)
{
    const auto existing = files / "foo.orbalin";
    ASSERT_TRUE (existing.replaceWithText ("old"));

    // The chosen path "foo" does not exist; "foo.orbalin" does. Checking the path before adding
    // the extension would overwrite the old file without asking.
    bar().fileChosen (Task::savePatch, files / "foo");
    auto* box = waitForBox ("File already exists");
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (messageOf (*box).contains (existing.getFullPathName())) << messageOf (*box);
    EXPECT_TRUE (drawnWithTheEditorsLook (*box));
    EXPECT_EQ (existing.loadFileAsString(), "old");
    box->triggerButtonClick ("Cancel");
    ASSERT_TRUE (pumpUntil ([] { return findWindow<juce::AlertWindow>() == nullptr; }, 5000));
    // The box can be gone before its answer has been handled, so a little more pumping comes
    // before the file is read.
    pumpMessages (50);
    EXPECT_EQ (existing.loadFileAsString(), "old");

    // The same choice asks again: an earlier Cancel must not count as an answer for the next save.
    bar().fileChosen (Task::savePatch, files / "foo");
    box = waitForBox ("File already exists");
    ASSERT_NE (box, nullptr);
    box->triggerButtonClick ("Overwrite");
    ASSERT_TRUE (pumpUntil ([&] { return existing.loadFileAsString() != "old"; }, 5000));
    EXPECT_EQ (processor().layout.name, "foo");
    // Changed content alone could be a broken file, so a second processor has to load it.
    OrbalinProcessor reader;
    EXPECT_TRUE (reader.loadPatchFile (existing));
}

TEST_F (TopBarWindow, ClosingTheEditorWithAMenuOpenIsSafe)
{
    ASSERT_NE (showMenu ([this] { bar().showPatchMenu(); }), nullptr);
    // Only the editor goes; the processor in open lives on. From here bar() must not be called, as
    // the top bar went with the editor.
    open->editor = nullptr;
    ASSERT_TRUE (pumpUntil ([] { return openMenu() == nullptr; }, 5000));
    // Time for the closed menu's result to arrive when there is no top bar left to receive it.
    pumpMessages (100);
}

TEST_F (TopBarWindow, ClosingTheEditorWithABoxOpenIsSafe)
{
    const auto existing = files / "foo.orbalin";
    ASSERT_TRUE (existing.replaceWithText ("old"));
    bar().fileChosen (Task::savePatch, files / "foo");
    auto* box = waitForBox ("File already exists");
    ASSERT_NE (box, nullptr);
    // The box deletes itself once answered, so a plain pointer would dangle below. This one turns
    // null, which is also how the test sees that the box has gone.
    juce::Component::SafePointer<juce::AlertWindow> safe (box);

    open->editor = nullptr;
    pumpMessages (100);
    ASSERT_NE (safe.getComponent(), nullptr); // the box stays, with the framework's look
    EXPECT_FALSE (drawnWithTheEditorsLook (*safe));

    // Its answer finds no editor to save from.
    safe->triggerButtonClick ("Overwrite");
    ASSERT_TRUE (pumpUntil ([&] { return safe == nullptr; }, 5000));
    // A late write would happen in this time and would replace "old".
    pumpMessages (100);
    EXPECT_EQ (existing.loadFileAsString(), "old");
}

TEST_F (TopBarWindow, ClosingTheEditorWithAChooserOpenIsSafe)
{
    bar().savePatchButton.triggerClick();
    pumpMessages (500);
    EXPECT_TRUE (UI::TopBar::userFolder().isDirectory());
    open->editor = nullptr;
    // Lets anything the chooser still had queued run after the editor is gone.
    pumpMessages (300);
}

TEST_F (TopBarWindow, TheEditorWindowScalesAndIsDrawnAtEverySizeTheScreenHolds)
{
    juce::String leftOut;
    // The ids stand for 75%, 125% and 100%, or widths of 960, 1600 and 1280. With 2 last, 100% is
    // reached by shrinking from a larger size where the screen holds one.
    for (const int id : { 1, 3, 2 })
    {
        const float scale = id == 1 ? 0.75f : id == 3 ? 1.25f : 1.0f;
        if (! screenHolds (scale))
        {
            leftOut << " " << juce::roundToInt (scale * 100) << "%";
            continue;
        }
        // The synchronous notification runs the box's handler inside this call, so the resize has
        // been asked for before the pump.
        bar().sizeBox.setSelectedId (id, juce::sendNotificationSync);
        pumpMessages (100);
        EXPECT_EQ (open->editor->getWidth(), juce::roundToInt (1280 * scale));
        const auto image = windowImage (*open->editor);
        EXPECT_EQ (image.getWidth(), juce::roundToInt (1280 * scale));
        // The top bar's bottom edge line lands where the design space puts it.
        EXPECT_COLOUR_NEAR (pixel (image, 640, 47.5f, scale), Orb::UI::Theme::edge, 12) << id;
    }
    // The skip comes last so that the sizes that do fit are still checked. A failure among them
    // still fails the test.
    if (leftOut.isNotEmpty())
        GTEST_SKIP() << "this screen (" << screenArea().toString() << ") cannot hold" << leftOut;
}

TEST_F (TopBarWindow, TwoHundredPercentOnASmallerScreenIsTheLargestSizeItHolds)
{
    auto& editor = *open->editor;
    const auto area = screenArea();
    ASSERT_FALSE (area.isEmpty());
    if (screenHolds (2.0f))
        GTEST_SKIP() << "this screen (" << area.toString() << ") holds 200% whole";
    // Needs this-> because the new variable's name already hides the method in its own
    // initialiser.
    const auto frame = this->frame();

    bar().sizeBox.setSelectedId (5, juce::sendNotificationSync);
    pumpMessages (100);
    const int w = editor.getWidth(), h = editor.getHeight();
    EXPECT_LE (w + frame.getLeftAndRight(), area.getWidth());
    EXPECT_LE (h + frame.getTopAndBottom(), area.getHeight());
    // At least one side must fill the area, with a pixel left for rounding. Without a frame, a
    // 1920 x 1080 area is limited by its height: 1080 / 800 gives 1.35, so the editor is 1728 x
    // 1080.
    EXPECT_TRUE (w + frame.getLeftAndRight() >= area.getWidth() - 1 || h + frame.getTopAndBottom() >= area.getHeight() - 1)
        << w << " x " << h << " in " << area.toString();
    EXPECT_NEAR ((double) w / (double) h, 1.6, 0.002);
    // No item is that size, so the box shows none and 200% can be asked for again.
    EXPECT_EQ (bar().sizeBox.getSelectedId(), 0);

    // The scale is worked out from the width actually reached, since it matches no item: 1728 /
    // 1280 is 1.35.
    const float scale = (float) w / 1280.0f;
    const auto image = windowImage (editor);
    EXPECT_COLOUR_NEAR (pixel (image, 640, 47.5f, scale), Orb::UI::Theme::edge, 12);
    keepPictures ({ { "editor_largest_on_screen", image } });

    // 100% fits, and is what it says.
    bar().sizeBox.setSelectedId (2, juce::sendNotificationSync);
    // Read without pumping: the synchronous notification has already resized the editor.
    EXPECT_EQ (editor.getWidth(), 1280);
    EXPECT_EQ (editor.getHeight(), 800);
}
} // namespace
