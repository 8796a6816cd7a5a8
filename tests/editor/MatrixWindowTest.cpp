// The matrix's wire menu and the palette's drag shown for real on the display, with a
// window manager. These run one at a time.
#include "GridFixture.h"

#include "app/LiveSupport.h"
#include "synth/ui/Matrix.h"

using namespace EditorTestKit;
using Kind = Orb::UI::Selection::Kind;
using Orb::UI::Selection;

namespace
{
class MatrixWindow : public ::testing::Test
{
protected:
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<Grid> grid;

    void SetUp() override
    {
        if (! haveDisplay())
            GTEST_SKIP() << "needs a display (tools/test provides one)";
        TestSupport::ignoreXErrorsAsTheProgramDoes();
        windowManager = std::make_unique<WindowManager>();
        grid = std::make_unique<Grid>();
        grid->showOnDesktop();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        // A drag image fades out on the desktop's animator; it must go while the display is open.
        pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 3000);
        grid = nullptr;
        pumpMessages (100);
        windowManager = nullptr;
    }

    /** Opens the wire's menu, asking again when it closes at once for want of focus. */
    juce::Component* menuOf (Selection wire)
    {
        juce::Component* menu = nullptr;
        for (int attempt = 0; attempt < 5 && menu == nullptr; ++attempt)
        {
            grid->editor->toFront (true);
            pumpUntil ([this] { auto* peer = grid->editor->getPeer(); return peer != nullptr && peer->isFocused(); }, 2000);
            grid->matrix().showWireMenu (wire);
            if (pumpUntil ([&] { return (menu = openMenu()) != nullptr; }, 2000))
                pumpMessages (100);
            menu = openMenu();
        }
        return menu;
    }
};

TEST_F (MatrixWindow, RemoveConnectionRemovesTheLinkTheMenuWasOpenedFor)
{
    const int a = grid->place (0, 0, 0), b = grid->place (0, 3, 3);
    const int l = grid->link (a, b);
    auto* menu = menuOf ({ Kind::Link, l });
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (drawnWithTheEditorsLook (*menu));
    keepPictures ({ { "matrix_wire_menu", menu->createComponentSnapshot (menu->getLocalBounds()) } });
    EXPECT_EQ (grid->state().selection, (Selection { Kind::Link, l }));
    ASSERT_TRUE (pickMenuItem (*menu, "Remove connection"));
    ASSERT_TRUE (pumpUntil ([this] { return grid->usedLinks() == 0; }, 3000));
    EXPECT_EQ (grid->state().selection, Selection {});
    EXPECT_EQ (grid->processor.acquireRouting()->slots[(size_t) b].numMods, 0);
}

TEST_F (MatrixWindow, AMenuWhoseWireIsNoLongerSelectedRemovesNothing)
{
    const int a = grid->place (0, 0, 0, 2), b = grid->place (0, 3, 3);
    grid->link (a, b);
    auto* menu = menuOf ({ Kind::OutWire, a });
    ASSERT_NE (menu, nullptr);
    grid->state().select ({ Kind::Inst, b });
    ASSERT_TRUE (pickMenuItem (*menu, "Disconnect from output C"));
    pumpMessages (300);
    EXPECT_EQ (grid->layout().inst[(size_t) a].out, 2);
    EXPECT_EQ (grid->state().selection, (Selection { Kind::Inst, b }));
}

TEST_F (MatrixWindow, AMenuOpenedOnAnotherPatchRemovesNothing)
{
    const int a = grid->place (0, 0, 0), b = grid->place (0, 3, 3);
    const int l = grid->link (a, b);
    auto* menu = menuOf ({ Kind::Link, l });
    ASSERT_NE (menu, nullptr);

    // The host switches to a patch whose link of the same number is in use. (Its change
    // message is not handled yet: the selection still names the link.)
    grid->processor.setCurrentProgram (1);
    ASSERT_TRUE (grid->layout().link[(size_t) l].used);
    ASSERT_EQ (grid->state().selection, (Selection { Kind::Link, l }));
    const int links = grid->usedLinks();
    ASSERT_TRUE (pickMenuItem (*menu, "Remove connection"));
    pumpMessages (300);
    EXPECT_EQ (grid->usedLinks(), links);
    EXPECT_TRUE (grid->layout().link[(size_t) l].used);
}

TEST_F (MatrixWindow, APaletteTileDraggedOntoTheGridPlacesItsDefinition)
{
    auto& palette = grid->palette();
    grid->processor.addOperator();
    auto* peer = grid->editor->getPeer();
    ASSERT_NE (peer, nullptr);
    // Mouse input as the window receives it, in the editor's coordinates (the root at scale 1).
    // The whole gesture runs without pumping the message loop: the framework's timers compare
    // the button with the real pointer, which no one presses.
    auto mouse = [&] (juce::Point<float> at, bool down)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    };
    const auto tile = palette.tile (1).getCentre() + palette.getPosition().toFloat();
    const auto cell = Orb::UI::Matrix::cellRect (5, 2).getCentre() + grid->matrix().getPosition().toFloat();

    mouse (tile, false);
    mouse (tile, true);
    EXPECT_EQ (grid->state().selection, (Selection { Kind::Def, 1 }));
    mouse (tile + juce::Point<float> (3.6f, 0.0f), true);
    EXPECT_FALSE (grid->root().isDragAndDropActive()) << "under 4 pixels";
    mouse (tile + juce::Point<float> (6.0f, 0.0f), true);
    ASSERT_TRUE (grid->root().isDragAndDropActive());
    EXPECT_EQ (grid->root().getCurrentDragDescription().toString(), "def:1");

    for (int i = 1; i <= 6; ++i)
        mouse (tile + (cell - tile) * ((float) i / 6.0f), true);
    mouse (cell, false);
    ASSERT_TRUE (pumpUntil ([this] { return grid->layout().instAt (5, 2) >= 0; }, 2000));
    EXPECT_EQ (grid->layout().inst[(size_t) grid->layout().instAt (5, 2)].def, 1);
    EXPECT_EQ (grid->state().selection, (Selection { Kind::Inst, grid->layout().instAt (5, 2) }));
}

TEST_F (MatrixWindow, TheAddTileAddsADefinitionAndItsDragStartsNothing)
{
    auto& palette = grid->palette();
    grid->processor.addOperator();
    grid->processor.addOperator(); // three definitions
    const auto add = palette.tile (3).getCentre();
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);

    palette.mouseDown (mouseEvent (palette, add, held));
    EXPECT_EQ (grid->layout().numDefs, 4);
    EXPECT_EQ (grid->state().selection, (Selection { Kind::Def, 3 }));
    palette.mouseDrag (mouseEvent (palette, add + juce::Point<float> (20.0f, 0.0f), held, 1, add, true));
    EXPECT_FALSE (grid->root().isDragAndDropActive());
}
} // namespace
