// Editing on the matrix by mouse, wheel, keys and drops: each gesture and the layout,
// routing and selection it leaves.
#include "GridFixture.h"

#include "synth/Routing.h"
#include "synth/ui/Matrix.h"

using namespace EditorTestKit;
using Kind = Orb::UI::Selection::Kind;
using Orb::UI::Selection;

namespace
{
// Port of the block on (col, row), and a point inside its body.
juce::Point<float> port (int col, int row) { return { 20.0f + 76.0f * (float) col + 34.0f, 14.0f + 50.0f * (float) row + 42.0f }; }
// Well inside the block and clear of its port: body (1, 1) is (116, 79), while the port of that
// block is centred on (130, 106), the middle of its bottom edge.
juce::Point<float> body (int col, int row) { return { 20.0f + 76.0f * (float) col + 20.0f, 14.0f + 50.0f * (float) row + 15.0f }; }

// Asks the processor anew on each call, so an expectation reads the routing that the last gesture
// left. The tests keep no reference across an edit.
const Orb::Routing& live (Grid& grid) { return *grid.processor.acquireRouting(); }

// A drag from a port into a block links the port's block to the one it ends in. The layout, the
// amount parameter and the live routing must all agree on the result.
TEST (MatrixEditing, PullingAWireFromAPortOntoABlockLinksThemAndSelectsTheLink)
{
    Grid grid;
    const int a = grid.place (0, 1, 1), b = grid.place (0, 3, 4, 0);
    drag (grid.matrix(), port (1, 1), body (3, 4));

    const int l = grid.layout().findLink (a, b);
    // findLink gives a negative number when there is no such link, so the test stops here before l
    // names a parameter or a selection.
    ASSERT_GE (l, 0);
    EXPECT_EQ (grid.state().selection, (Selection { Kind::Link, l }));
    EXPECT_FLOAT_EQ (grid.processor.getParam (Orb::ParamId::link (l)), 0.4f);
    // Has to hold before the next line, since modSrc[0] only counts when there is a modulator.
    ASSERT_EQ (live (grid).slots[(size_t) b].numMods, 1);
    EXPECT_EQ (live (grid).slots[(size_t) b].modSrc[0], a);

    // Again onto the same block: the link is reused and only selected.
    grid.state().select ({});
    drag (grid.matrix(), port (1, 1), body (3, 4));
    EXPECT_EQ (grid.usedLinks(), 1);
    EXPECT_EQ (grid.state().selection, (Selection { Kind::Link, l }));

    // Out from the port and back onto the block's own body: feedback.
    drag (grid.matrix(), port (1, 1), port (1, 1) + juce::Point<float> (30.0f, 30.0f), 4);
    // The drag before this one lets go at (160, 136), over the empty cell (1, 2); this one lets go
    // at (116, 79), inside the block it came from.
    drag (grid.matrix(), port (1, 1), body (1, 1));
    const int self = grid.layout().findLink (a, a);
    ASSERT_GE (self, 0);
    // Feedback shows in the slot's own selfLink, whereas the link to b was found in b's modSrc
    // list. Its amount starts at 0.25 rather than 0.4.
    EXPECT_EQ (live (grid).slots[(size_t) a].selfLink, self);
    EXPECT_FLOAT_EQ (grid.processor.getParam (Orb::ParamId::link (self)), 0.25f);
}

// The port straddles the block's bottom edge at y = 156. A click at (206, 153) is pressed and
// released inside the block, so without the need to move it would count as a drag onto the block
// itself and make a feedback link.
TEST (MatrixEditing, APortPressedAndLetGoWithoutMovingMakesNoLink)
{
    Grid grid;
    grid.place (0, 2, 2);
    // The upper half of the port lies inside the block.
    click (grid.matrix(), port (2, 2) + juce::Point<float> (0.0f, -3.0f));
    click (grid.matrix(), port (2, 2) + juce::Point<float> (0.0f, 3.0f));
    // A drag that ends outside every block does nothing either.
    drag (grid.matrix(), port (2, 2), { 330.0f, 330.0f });
    // The last drag ended at (330, 330), over the empty cell (4, 6). That is still inside the
    // grid, so it is the lack of a block there that leaves the layout alone.
    EXPECT_EQ (grid.usedLinks(), 0);
    EXPECT_EQ (grid.state().selection, Selection {});
}

// A gesture takes up its block on the press and acts on the release, and the slot may be emptied
// in between. The release must then neither link from that slot nor put it back into use.
TEST (MatrixEditing, ABlockGoneDuringItsDragMakesNoLinkAndMovesNothing)
{
    // As when a patch or program loads while the mouse is held.
    const auto heldThenGone = [] (Grid& grid, int slot, juce::Point<float> from, juce::Point<float> to)
    {
        const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
        auto& m = grid.matrix();
        m.mouseDown (mouseEvent (m, from, held));
        // Half way to the target, so the gesture is already far beyond a click when the block
        // goes. For the wire this is (199, 167.5).
        m.mouseDrag (mouseEvent (m, from + (to - from) * 0.5f, held, 1, from, true));
        // The removal goes through the layout and the processor, not through a gesture, so the
        // matrix is still in the middle of its drag.
        grid.layout().removeInst (slot);
        grid.processor.layoutChanged();
        m.mouseUp (mouseEvent (m, to, {}, 1, from, true));
    };

    Grid wire;
    const int a = wire.place (0, 1, 1);
    wire.place (0, 3, 4, 0);
    heldThenGone (wire, a, port (1, 1), body (3, 4));
    EXPECT_EQ (wire.usedLinks(), 0);

    Grid move;
    const int b = move.place (0, 2, 2);
    heldThenGone (move, b, body (2, 2), body (5, 5));
    // A late move could show in two ways: slot b in use again, or a block standing in the cell of
    // the release.
    EXPECT_FALSE (move.layout().inst[(size_t) b].used);
    EXPECT_EQ (move.layout().instAt (5, 5), -1);
}

TEST (MatrixEditing, WiringOntoAnOutputChipSetsTheBlocksPathButTheRingAndLfoChipsTakeNothing)
{
    Grid grid;
    const int a = grid.place (0, 2, 2);
    // The order matters, as all rows act on the same block. The first sets path 2, which the ring
    // and LFO rows must leave standing, and the last shows that a path already set can be
    // replaced.
    const struct { juce::Point<float> to; int out; } cases[] = {
        { { 380.0f, 436.0f }, 2 },  // chip C
        { { 300.0f, 496.0f }, 2 },  // ring chip: unchanged
        { { 60.0f, 496.0f }, 2 },   // LFO chip: unchanged
        { { 30.0f, 430.0f }, 0 },   // chip A
    };
    for (const auto& c : cases)
    {
        drag (grid.matrix(), port (2, 2), c.to);
        EXPECT_EQ (grid.layout().inst[(size_t) a].out, c.out) << c.to.toString();
        EXPECT_EQ (live (grid).slots[(size_t) a].out, c.out) << c.to.toString();
        EXPECT_EQ (grid.state().selection, (Selection { Kind::Inst, a }));
    }
}

// The matrix tells a click from a move by distance. A click selects the block; a longer drag may
// move it but leaves the selection as it was, even when the block ends up where it began.
TEST (MatrixEditing, ABlockMovesOnlyOntoAnEmptyCellAndAShortMoveIsAClick)
{
    Grid grid;
    const int a = grid.place (0, 1, 1), b = grid.place (0, 4, 4);
    // Reads the cell from the layout each time, so every drag below starts where the block stands
    // at that moment.
    auto at = [&] (int s) { return juce::Point<int> (grid.layout().inst[(size_t) s].col, grid.layout().inst[(size_t) s].row); };

    // A drop counts for the whole pitch cell, not just the block's area in it. The gap point is
    // (546, 159), beyond the block area of (6, 2), which ends at (544, 156), but within its cell,
    // which ends at (548, 160). The row that moves the block comes last, as the others expect it
    // at (1, 1).
    const struct { const char* what; juce::Point<float> to; juce::Point<int> cell; } cases[] = {
        { "onto an occupied cell", body (4, 4), { 1, 1 } },
        { "onto its own cell", body (1, 1) + juce::Point<float> (10.0f, 5.0f), { 1, 1 } },
        { "outside the grid", { 300.0f, 440.0f }, { 1, 1 } },
        { "onto an empty cell's gap", { 20.0f + 76.0f * 6 + 70.0f, 14.0f + 50.0f * 2 + 45.0f }, { 6, 2 } },
    };
    for (const auto& c : cases)
    {
        // A selection that no drag here could produce, so finding it afterwards proves that the
        // drag did not select.
        grid.state().select ({ Kind::Link, 9 });
        drag (grid.matrix(), body (at (a).x, at (a).y), c.to);
        EXPECT_EQ (at (a), c.cell) << c.what;
        EXPECT_EQ (grid.state().selection, (Selection { Kind::Link, 9 })) << c.what;
    }
    EXPECT_EQ (at (b), juce::Point<int> (4, 4));

    // Four pixels or less is a click: it selects the block.
    drag (grid.matrix(), body (6, 2), body (6, 2) + juce::Point<float> (4.0f, 0.0f), 2);
    // The drag onto its own cell above covered about 11 pixels and selected nothing; this one
    // covers exactly 4 and does.
    EXPECT_EQ (at (a), juce::Point<int> (6, 2));
    EXPECT_EQ (grid.state().selection, (Selection { Kind::Inst, a }));
}

TEST (MatrixEditing, PressesSelectChipsWiresAndNothing)
{
    Grid grid;
    const int a = grid.place (0, 0, 0, 1), b = grid.place (0, 3, 3);
    const int l = grid.link (a, b);
    // The middle of the curve is far from the blocks at both ends, so the press can only meet the
    // wire.
    const auto linkMid = grid.matrix().linkPath (a, b).getPointAlongPath (grid.matrix().linkPath (a, b).getLength() * 0.5f);
    const auto out = grid.matrix().outPath (a);
    // Near the chip end, because the output wire and the link leave block a at the same point and
    // have to be told apart.
    const auto outLow = out.getPointAlongPath (out.getLength() * 0.9f);

    const struct { juce::Point<float> at; Selection expected; } cases[] = {
        { { 30.0f, 436.0f }, { Kind::Output, 0 } }, { { 600.0f, 436.0f }, { Kind::Output, 3 } },
        { { 300.0f, 496.0f }, { Kind::Ring, 0 } },  { { 60.0f, 496.0f }, { Kind::MatrixLfo, 0 } },
        { linkMid, { Kind::Link, l } },            { outLow, { Kind::OutWire, a } },
        { { 600.0f, 30.0f }, {} },
    };
    for (const auto& c : cases)
    {
        // No row expects a definition, so each result, the empty selection included, must come
        // from the click itself.
        grid.state().select ({ Kind::Def, 0 });
        click (grid.matrix(), c.at);
        EXPECT_EQ (grid.state().selection, c.expected) << c.at.toString();
    }
}

// Delete and backspace do the same. What they remove depends on the kind selected, and a kind or
// slot with nothing to remove leaves the layout as it is.
TEST (MatrixEditing, DeleteAndBackspaceRemoveWhatIsSelectedIfTheMatrixCan)
{
    Grid grid;
    const int a = grid.place (0, 0, 0, 1), b = grid.place (0, 3, 3, 2);
    const int l = grid.link (a, b);

    // Nothing the matrix removes: the key is still taken, the selection stays.
    for (const auto s : { Selection { Kind::Def, 0 }, Selection { Kind::Output, 1 }, Selection { Kind::Ring, 0 },
                          Selection { Kind::MatrixLfo, 0 }, Selection { Kind::Link, 5 }, Selection { Kind::Inst, 7 } })
    {
        grid.state().select (s);
        // True means the key was taken, so it does not travel on to a parent component.
        EXPECT_TRUE (press (grid.matrix(), juce::KeyPress (juce::KeyPress::deleteKey)));
        EXPECT_EQ (grid.state().selection, s);
    }
    // Checked once after the loop: none of the six selections cost a block or a link. Link 5 and
    // Inst 7 name slots that are not in use.
    EXPECT_EQ (grid.layout().usedInsts(), 2);
    EXPECT_EQ (grid.usedLinks(), 1);

    // An output wire: the block stays and loses only its path.
    grid.state().select ({ Kind::OutWire, a });
    EXPECT_TRUE (press (grid.matrix(), juce::KeyPress (juce::KeyPress::backspaceKey)));
    // -1 stands for no output path, in the layout as in the routing.
    EXPECT_EQ (grid.layout().inst[(size_t) a].out, -1);
    EXPECT_TRUE (grid.layout().inst[(size_t) a].used);
    EXPECT_EQ (live (grid).slots[(size_t) a].out, -1);
    // The wire that was selected no longer exists, so the selection is emptied with it.
    EXPECT_EQ (grid.state().selection, Selection {});

    grid.state().select ({ Kind::Link, l });
    press (grid.matrix(), juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (grid.usedLinks(), 0);
    EXPECT_EQ (live (grid).slots[(size_t) b].numMods, 0);

    // A block goes with every link that touches it; its definition stays.
    grid.link (a, b);
    // With this link b is both a target and a source, so removing it has to clear links at either
    // end.
    grid.link (b, b);
    grid.state().select ({ Kind::Inst, b });
    press (grid.matrix(), juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_FALSE (grid.layout().inst[(size_t) b].used);
    EXPECT_FALSE (live (grid).slots[(size_t) b].used);
    EXPECT_EQ (grid.usedLinks(), 0);
    EXPECT_EQ (grid.layout().numDefs, 1);

    // Held modifiers and other keys are not ours.
    grid.state().select ({ Kind::Inst, a });
    // False lets the key go on to other handlers. Block a is selected, so the key would have
    // removed it had it been taken.
    EXPECT_FALSE (press (grid.matrix(), juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (press (grid.matrix(), juce::KeyPress ('x')));
    EXPECT_TRUE (grid.layout().inst[(size_t) a].used);
}

// Turning the wheel over a link changes its amount by a quarter of deltaY and selects it.
TEST (MatrixEditing, TheWheelOnALinkMovesItsAmountWithinZeroToOne)
{
    Grid grid;
    const int a = grid.place (0, 0, 0), b = grid.place (0, 3, 3);
    const int l = grid.link (a, b, 0.4f);
    const auto path = grid.matrix().linkPath (a, b);
    const auto mid = path.getPointAlongPath (path.getLength() * 0.5f);
    auto wheel = [&] (juce::Point<float> at, float deltaY)
    {
        juce::MouseWheelDetails d {};
        d.deltaY = deltaY;
        grid.matrix().mouseWheelMove (mouseEvent (grid.matrix(), at, {}), d);
        return grid.processor.getParam (Orb::ParamId::link (l));
    };

    // Each step starts from the amount the last one left: 0.4 + 0.25 = 0.65, then 0.9, then 1.15
    // held at 1. From there -2 takes off 0.5, and -4 would reach -0.5 and is held at 0.
    const struct { float delta, amount; } steps[] = { { 1.0f, 0.65f }, { 1.0f, 0.9f }, { 1.0f, 1.0f }, { -2.0f, 0.5f }, { -4.0f, 0.0f } };
    for (const auto& s : steps)
    {
        grid.state().select ({});
        EXPECT_NEAR (wheel (mid, s.delta), s.amount, 1e-4f) << s.delta;
        EXPECT_EQ (grid.state().selection, (Selection { Kind::Link, l }));
    }

    grid.state().select ({});
    // The amount is 0 from the last step, so a turn that still reached the link would show as
    // 0.25.
    EXPECT_NEAR (wheel ({ 600.0f, 30.0f }, 1.0f), 0.0f, 1e-6f) << "away from every link";
    EXPECT_EQ (grid.state().selection, Selection {});
}

TEST (MatrixEditing, TheWireMenuNamesWhatItRemoves)
{
    Grid grid;
    const int a = grid.place (0, 0, 0, 3), b = grid.place (0, 3, 3);
    const int l = grid.link (a, b);
    const auto link = entries (grid.matrix().wireMenu ({ Kind::Link, l }));
    // Guards the access to the first entry below.
    ASSERT_EQ (link.size(), 1u);
    EXPECT_EQ (link[0].text, "Remove connection");
    EXPECT_EQ (link[0].id, 1);
    const auto out = entries (grid.matrix().wireMenu ({ Kind::OutWire, a }));
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].text, "Disconnect from output D");
    // Both menus use id 1, so the id alone does not tell which kind of wire is to go; that depends
    // on the selection the menu was made for.
    EXPECT_EQ (out[0].id, 1);
}

// The cell under the pointer decides what a drop does: an empty one gets a new block, an occupied
// one has its definition exchanged.
TEST (MatrixEditing, ADroppedDefinitionPlacesABlockOrReplacesOne)
{
    Grid grid;
    auto& palette = grid.palette();
    // With the one that is there from the start this makes definitions 0 to 2. Definition 2 is
    // left unplaced for the exchange further down.
    grid.processor.addOperator();
    grid.processor.addOperator();
    const int a = grid.place (0, 2, 2, 1);
    const int b = grid.place (1, 4, 4);
    const int l = grid.link (a, b);

    // An empty cell: a new block, a clone when its definition is placed already.
    ASSERT_TRUE (drop (grid.matrix(), "def:0", &palette, { 20 + 76 * 6 + 10, 14 + 50 * 1 + 10 }));
    const int clone = grid.layout().instAt (6, 1);
    ASSERT_GE (clone, 0);
    EXPECT_EQ (grid.layout().inst[(size_t) clone].def, 0);
    EXPECT_TRUE (grid.layout().isClone (clone));
    EXPECT_TRUE (live (grid).slots[(size_t) clone].used);
    EXPECT_EQ (grid.state().selection, (Selection { Kind::Inst, clone }));

    // An occupied cell: the block takes the definition and keeps its place, path and wires.
    ASSERT_TRUE (drop (grid.matrix(), "def:2", &palette, { 20 + 76 * 2 + 5, 14 + 50 * 2 + 40 }));
    EXPECT_EQ (grid.layout().inst[(size_t) a].def, 2);
    EXPECT_EQ (grid.layout().inst[(size_t) a].out, 1);
    // The same link number as before, so the wire was kept and not removed and made again.
    EXPECT_EQ (grid.layout().findLink (a, b), l);
    EXPECT_EQ (live (grid).slots[(size_t) a].def, 2);
    EXPECT_EQ (grid.state().selection, (Selection { Kind::Inst, a }));

    // The same definition again: nothing changes, the selection stays.
    grid.state().select ({ Kind::Output, 3 });
    drop (grid.matrix(), "def:2", &palette, { 20 + 76 * 2 + 5, 14 + 50 * 2 + 5 });
    // A real exchange selects the block, as seen above, so the untouched selection shows that
    // nothing was done.
    EXPECT_EQ (grid.state().selection, (Selection { Kind::Output, 3 }));
    EXPECT_EQ (grid.layout().usedInsts(), 3);

    // Outside the grid nothing happens.
    drop (grid.matrix(), "def:1", &palette, { 300, 440 });
    EXPECT_EQ (grid.layout().usedInsts(), 3);
}

TEST (MatrixEditing, OnlyThisEditorsPaletteWithADefinitionItHasIsAccepted)
{
    Grid grid;
    Grid other;
    grid.processor.addOperator(); // definitions 0 and 1
    const juce::Point<int> cell { 20 + 10, 14 + 10 };

    // The first five rows come from the right palette with a bad description. The last three carry
    // def:1, which this grid does have, so only their source can be the reason for the refusal.
    const struct { const char* what; juce::var description; juce::Component* source; } refused[] = {
        { "past the definitions", "def:2", &grid.palette() },
        { "far past them", "def:99", &grid.palette() },
        { "negative", "def:-1", &grid.palette() },
        { "no number", "def:", &grid.palette() },
        { "another prefix", "op:1", &grid.palette() },
        { "another editor's palette", "def:1", &other.palette() },
        { "not a palette", "def:1", &grid.matrix() },
        { "no source", "def:1", nullptr },
    };
    for (const auto& c : refused)
    {
        EXPECT_FALSE (drop (grid.matrix(), c.description, c.source, cell)) << c.what;
        // Even dropped regardless, it places nothing.
        juce::DragAndDropTarget::SourceDetails details (c.description, c.source, cell);
        // Calls the drop handler directly, past the question whether the matrix is interested, so
        // the handler has to check for itself.
        grid.matrix().itemDropped (details);
        EXPECT_EQ (grid.layout().usedInsts(), 0) << c.what;
    }
    // The same cell takes a valid drop, so the refusals above were not due to the place.
    EXPECT_TRUE (drop (grid.matrix(), "def:1", &grid.palette(), cell));
    EXPECT_EQ (grid.layout().usedInsts(), 1);
}

TEST (MatrixEditing, AFullLayoutRefusesQuietly)
{
    Grid grid;
    // Fills the first two rows, eight blocks each, and with them every slot.
    for (int s = 0; s < Orb::Layout::numInsts; ++s)
        grid.place (0, s % 8, s / 8);
    grid.state().select ({ Kind::Output, 2 });
    // The point (30, 274) lies in the empty cell (0, 5), so the drop fails for want of a slot and
    // not of room.
    drop (grid.matrix(), "def:0", &grid.palette(), { 20 + 10, 14 + 50 * 5 + 10 });
    EXPECT_EQ (grid.layout().usedInsts(), 16);
    EXPECT_EQ (grid.state().selection, (Selection { Kind::Output, 2 }));
}
} // namespace
