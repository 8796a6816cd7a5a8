// The matrix's gestures: what each press, drag, release, wheel turn, key and drop
// changes in the layout, the parameters and the selection.

#include "synth/ui/Matrix.h"

#include "synth/Layout.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"
#include "synth/ui/Boxes.h"
#include "synth/ui/Palette.h"

namespace Orb::UI
{
namespace
{
// Turns pointer, wheel, key and drop events into edits of the processor's layout, with the
// selection moved to whatever was touched. A press fixes the drag mode and slot, drag events
// update only what is shown, and the release makes the edit, so mouseDown must have run before
// mouseDrag and mouseUp. Layout edits are followed by commit and then by a new selection. The
// wheel goes through the parameter instead, and the wire menu and the delete keys both end in
// removeSelected, which acts on the current selection.
bool isWire (const Selection& s)
{
    return s.kind == Selection::Kind::Link || s.kind == Selection::Kind::OutWire;
}
} // namespace

// The first hit wins: a block, then a port, then a chip, then a wire. A wire running beneath a
// block or chip therefore never lights while the pointer is over that element.
void Matrix::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    hoverSlot = instAt (p);
    const int port = portAt (p);
    if (hoverSlot < 0)
        hoverSlot = port;

    if (hoverSlot >= 0)
    {
        hoverWire = {};
        // The crosshair announces a wire pull, so its 8 pixel radius has to equal the one
        // mouseDown tests.
        setMouseCursor (portOf (hoverSlot).getDistanceFrom (p) < 8.0f ? juce::MouseCursor::CrosshairCursor
                                                                       : juce::MouseCursor::DraggingHandCursor);
    }
    else if (chipAt (p) >= 0)
    {
        hoverWire = {};
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
    else
    {
        hoverWire = wireAt (p);
        setMouseCursor (isWire (hoverWire) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }
}

void Matrix::mouseExit (const juce::MouseEvent&)
{
    hoverSlot = -1;
    hoverWire = {};
    dropCell = { -1, -1 };
}

// Hit tests run from the smallest target to the largest area, and each returns at once. Only a
// press on a port or a block leaves a dragSlot of 0 or more, which is how mouseUp knows there is
// something to finish.
void Matrix::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (isShowing())
        grabKeyboardFocus();
    dragged = false;
    mousePos = p;
    dragMode = DragMode::None;
    dragSlot = -1;

    const auto& layout = state.processor.layout;
    // Ports are tested before blocks, so where the two overlap a press pulls a wire and does not
    // move the block.
    for (int s = 0; s < Layout::numInsts; ++s)
        if (layout.inst[(size_t) s].used && portOf (s).getDistanceFrom (p) < 8.0f)
        {
            dragMode = DragMode::Wire;
            dragSlot = s;
            return;
        }

    if (const int s = instAt (p); s >= 0)
    {
        dragMode = DragMode::Move;
        dragSlot = s;
        return;
    }

    if (const int chip = chipAt (p); chip >= 0)
    {
        // Chips 0 to 3 are the outputs, 4 is the ring modulator and a higher number is the matrix
        // LFO. The last two exist once, hence index 0.
        if (chip < 4)
            state.select ({ Selection::Kind::Output, chip });
        else
            state.select ({ chip == 4 ? Selection::Kind::Ring : Selection::Kind::MatrixLfo, 0 });
        return;
    }

    if (const auto w = wireAt (p); isWire (w))
    {
        if (e.mods.isPopupMenu())
            showWireMenu (w);
        else
            state.select (w);
        return;
    }

    // A press on empty ground clears the selection.
    state.select ({});
}

void Matrix::mouseDrag (const juce::MouseEvent& e)
{
    mousePos = e.position;
    // Once set, this stays set until the next press, so a drag that wanders back to its start is
    // still a drag and not a click.
    if (e.position.getDistanceFrom (e.mouseDownPosition) > 4.0f)
        dragged = true;

    if (dragMode == DragMode::Move)
        dropCell = cellAt (e.position);
    else
    {
        dropCell = { -1, -1 };
        if (dragMode == DragMode::Wire)
            hoverSlot = instAt (e.position);
    }
}

// The mode is copied and the shared drag state cleared first, so the early returns below leave no
// drop cell lit.
void Matrix::mouseUp (const juce::MouseEvent& e)
{
    const auto mode = dragMode;
    const auto p = e.position;
    dragMode = DragMode::None;
    dropCell = { -1, -1 };
    if (dragSlot < 0)
        return;

    auto& layout = state.processor.layout;
    // A patch loaded during the drag may have emptied the slot.
    if (! layout.inst[(size_t) dragSlot].used)
    {
        dragSlot = -1;
        return;
    }
    if (mode == DragMode::Wire)
    {
        const int slot = dragSlot;
        dragSlot = -1;
        // A press on a port let go where it was pulls no wire.
        if (! dragged && p.getDistanceFrom (e.mouseDownPosition) <= 4.0f)
            return;

        // Only the four output chips accept a wire; a release on the ring or LFO chip goes on to
        // the search for a target block.
        if (const int chip = chipAt (p); chip >= 0 && chip < 4)
        {
            layout.inst[(size_t) slot].out = chip;
            commit();
            state.select ({ Selection::Kind::Inst, slot });
            return;
        }

        int target = instAt (p);
        if (target < 0)
            target = portAt (p);
        if (target >= 0)
        {
            // A result of 0 or more is the index of the link to select; a negative one leaves the
            // selection alone.
            const int l = state.processor.connect (slot, target);
            commit();
            if (l >= 0)
                state.select ({ Selection::Kind::Link, l });
        }
        return;
    }

    if (mode == DragMode::Move)
    {
        if (! dragged)
        {
            state.select ({ Selection::Kind::Inst, dragSlot });
            return;
        }
        const auto cell = cellAt (p);
        // A negative column means the pointer is off the grid. The block's own cell counts as
        // taken, so dropping it where it was changes nothing.
        if (cell.x >= 0 && layout.instAt (cell.x, cell.y) < 0)
        {
            layout.inst[(size_t) dragSlot].col = cell.x;
            layout.inst[(size_t) dragSlot].row = cell.y;
            commit();
        }
        dragSlot = -1;
    }
}

void Matrix::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int l = linkAt (e.position);
    if (l < 0)
        return;

    const auto id = ParamId::link (l);
    auto* parameter = state.processor.params.getParameter (id);
    // The begin and end calls bracket the change so that a host can record it as one gesture; they
    // must stay paired.
    if (parameter != nullptr)
        parameter->beginChangeGesture();
    // A deltaY of 0.2 adds 0.05 to the amount. From 0.98 that would give 1.03, which is held at 1.
    state.processor.setParam (id, juce::jlimit (0.0f, 1.0f, state.processor.getParam (id) + wheel.deltaY * 0.25f));
    if (parameter != nullptr)
        parameter->endChangeGesture();
    state.select ({ Selection::Kind::Link, l });
}

// Returning false passes the key on, so shortcuts that combine delete with a modifier still reach
// other components.
bool Matrix::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        && ! key.getModifiers().isAnyModifierKeyDown())
    {
        removeSelected();
        return true;
    }
    return false;
}

// Returns before commit when the selection names nothing removable, so an idle key press makes no
// layout change.
void Matrix::removeSelected()
{
    auto& layout = state.processor.layout;
    const auto sel = state.selection;
    // The index is a slot only for some kinds, and the range tests must come before the array
    // access.
    const bool slotUsed = sel.index >= 0 && sel.index < Layout::numInsts && layout.inst[(size_t) sel.index].used;

    switch (sel.kind)
    {
        case Selection::Kind::OutWire:
            if (! slotUsed)
                return;
            // Only the block's route to its output goes; the block and its links stay.
            layout.inst[(size_t) sel.index].out = -1;
            break;
        case Selection::Kind::Link:
            if (sel.index < 0 || sel.index >= Layout::numLinks || ! layout.link[(size_t) sel.index].used)
                return;
            layout.removeLink (sel.index);
            break;
        case Selection::Kind::Inst:
            if (! slotUsed)
                return;
            layout.removeInst (sel.index);
            break;
        default:
            return;
    }
    commit();
    // The index no longer names what was selected, so it is dropped.
    state.select ({});
}

// The item id is 1 because showWireMenu tests for it, and a menu closed without a pick returns 0.
juce::PopupMenu Matrix::wireMenu (Selection wire) const
{
    juce::PopupMenu menu;
    if (wire.kind == Selection::Kind::Link)
        menu.addItem (1, "Remove connection");
    else if (wire.kind == Selection::Kind::OutWire && wire.index >= 0 && wire.index < Layout::numInsts)
        menu.addItem (1, "Disconnect from output " + outName (state.processor.layout.inst[(size_t) wire.index].out & 3));
    return menu;
}

// The wire is selected first because removeSelected takes no argument and works on the selection.
void Matrix::showWireMenu (Selection wire)
{
    state.select (wire);
    // A layout changed while the menu was open (another patch, an undo) may number its wires
    // otherwise, so a pick acts only on the layout the menu was opened on.
    const int layoutShown = state.processor.layoutChanges();
    showMenuThen (*this, wireMenu (wire), juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                  [this, wire, layoutShown] (int result)
                  {
                      if (result == 1 && state.selection == wire && state.processor.layoutChanges() == layoutShown)
                          removeSelected();
                  });
}

//==============================================================================
int Matrix::defFrom (const SourceDetails& details) const
{
    // Only this editor's own palette, and only a definition the layout has.
    auto* palette = dynamic_cast<Palette*> (details.sourceComponent.get());
    if (palette == nullptr || ! palette->sharesState (state))
        return -1;
    const auto text = details.description.toString();
    if (! text.startsWith ("def:"))
        return -1;
    const auto number = text.fromFirstOccurrenceOf (":", false, false);
    // Allowing digits only also shuts out a minus sign: "def:2" gives 2, while "def:-1" and "def:"
    // give -1.
    if (number.isEmpty() || ! number.containsOnly ("0123456789"))
        return -1;
    const int def = number.getIntValue();
    return def < state.processor.layout.numDefs ? def : -1;
}

bool Matrix::isInterestedInDragSource (const SourceDetails& details)
{
    return defFrom (details) >= 0;
}

// drawCells and drawGesture read these two to light a free cell or offer a replacement.
void Matrix::itemDragMove (const SourceDetails& details)
{
    dropCell = cellAt (details.localPosition.toFloat());
    dropDef = defFrom (details);
}

void Matrix::itemDragExit (const SourceDetails&)
{
    dropCell = { -1, -1 };
    dropDef = -1;
}

void Matrix::itemDropped (const SourceDetails& details)
{
    dropCell = { -1, -1 };
    dropDef = -1;
    // The definition is worked out again from the drag itself, since the hover state has just been
    // cleared.
    const int def = defFrom (details);
    const auto cell = cellAt (details.localPosition.toFloat());
    if (def < 0 || cell.x < 0)
        return;

    auto& processor = state.processor;
    const int occupant = processor.layout.instAt (cell.x, cell.y);
    if (occupant < 0)
    {
        const int s = processor.placeInstance (def, cell.x, cell.y);
        if (s >= 0)
        {
            commit();
            state.select ({ Selection::Kind::Inst, s });
        }
    }
    else if (processor.replaceInstance (occupant, def))
    {
        // The new definition goes into the same slot, so the occupant's index is still the one to
        // select.
        commit();
        state.select ({ Selection::Kind::Inst, occupant });
    }
}

} // namespace Orb::UI
