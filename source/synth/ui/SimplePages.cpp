/*
 * Builds the details pages that need little more than a constructor. Each constructor sets the
 * title and subtitle, then makes its child controls at fixed positions within the page. Knobs,
 * choices and toggles are given the processor and a parameter id, while the two wire pages edit
 * the layout itself from a button. Those edits are handed to later(), and each one changes the
 * layout, announces the change and then clears the selection. The LFO page also lists what every
 * operator does with the LFO, as text put together once while the page is built.
 */
#include "synth/ui/SimplePages.h"

#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"
#include "synth/ui/Choice.h"
#include "synth/ui/EditorState.h"
#include "synth/ui/Knob.h"
#include "synth/ui/LayoutRow.h"
#include "synth/ui/LfoUse.h"
#include "synth/ui/MatrixLfoGraph.h"
#include "synth/ui/Theme.h"
#include "synth/ui/Toggle.h"

#include <cmath>

namespace Orb::UI
{

namespace
{
    const juce::String arrow = juce::String::charToString ((juce::juce_wchar) 0x2192);

    // The operator number as the user reads it, counted from 1, so definition 0 is "operator 1".
    // It belongs to the definition and not to the slot: two slots with the same definition give
    // the same number. An out-of-range slot is clamped to the nearest valid one, so the array
    // access stays in bounds.
    int defNumber (const Layout& layout, int slot)
    {
        return layout.inst[(size_t) juce::jlimit (0, Layout::numInsts - 1, slot)].def + 1;
    }

    // Rounds to the nearest whole percent: 0.126 gives 13.
    int percent (float v) { return juce::roundToInt (v * 100.0f); }

    // A read-only text box that scrolls when its text needs more lines than it has.
    void makeScrollingNote (Holder& holder, const juce::String& text, juce::Rectangle<int> r, float size)
    {
        auto& box = holder.make<juce::TextEditor>();
        box.setMultiLine (true, true);
        box.setReadOnly (true);
        box.setCaretVisible (false);
        box.setScrollbarsShown (true);
        box.setPopupMenuEnabled (false);
        box.setMouseCursor (juce::MouseCursor::NormalCursor);
        box.setIndents (0, 0);
        box.setBorder ({ 2, 4, 2, 4 });
        for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                         juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
            box.setColour (id, juce::Colours::transparentBlack);
        box.setColour (juce::TextEditor::textColourId, Theme::muted);
        box.setColour (juce::ScrollBar::thumbColourId, Theme::edgeHi);
        box.setFont (Theme::font (size, false));
        // The editor gives text the font and colour in force when it is inserted, so both are set
        // before this. The false keeps the insertion from sending a text-change message.
        box.setText (text, false);
        box.setBounds (r);
    }
}

//==============================================================================
LinkPage::LinkPage (EditorState& s, int k) : Page (s)
{
    const auto& layout = processor.layout;
    const auto& link = layout.link[(size_t) k];
    // A link from a slot to itself is feedback. It is stored and removed like any other link, so
    // only the wording on this page depends on this flag.
    const bool feedback = link.from == link.to;

    title = feedback ? "Feedback on operator " + juce::String (defNumber (layout, link.from))
                     : "Operator " + juce::String (defNumber (layout, link.from)) + " " + arrow + " operator "
                           + juce::String (defNumber (layout, link.to));
    subtitle = feedback ? "The operator modulates itself: from bright to noisy."
                        : "Phase modulation: the index sets how far the modulator pushes the carrier.";

    // Both kinds of link are driven by the same parameter, ParamId::link (k); just the label
    // differs.
    make<Knob> (processor, ParamId::link (k), feedback ? "Feedback" : "Mod index").setBounds (168, 80, 160, 170);
    makeNote ("Tip: scroll on a wire to change its amount. Right-click a wire, or press Delete, to remove it.",
              { 16, 256, 464, 36 }, 12.0f, juce::Justification::centred);

    auto& remove = make<juce::TextButton> ("Remove connection");
    remove.setBounds (178, 300, 140, 30);
    remove.onClick = [this, k]
    {
        // The deferred step captures the editor state and the link number but not the page, so it
        // doesn't depend on the page still being there when it runs.
        later ([&st = state, k]
        {
            // The order matters: the link has to be gone before layoutChanged() announces the new
            // layout, and the selection is cleared last because the wire this page was about no
            // longer exists.
            st.processor.layout.removeLink (k);
            st.processor.layoutChanged();
            st.select ({});
        });
    };
}

//==============================================================================
OutWirePage::OutWirePage (EditorState& s, int slot) : Page (s)
{
    const auto& layout = processor.layout;
    // A slot without an output holds -1, the value the button below writes. Raising it to 0 keeps
    // the output index valid even if the page is built for such a slot.
    const int o = juce::jmax (0, layout.inst[(size_t) slot].out);
    const auto letter = outName (o);

    wear (o, false);
    title = "Operator " + juce::String (defNumber (layout, slot)) + " " + arrow + " output " + letter;
    subtitle = "This block is a carrier: what it plays is heard through output " + letter + "'s path.";

    makeNote ("Disconnecting keeps the block and its modulation wires; it just stops being heard. "
              "To move it to another output, drag from the block's dot onto that output.\n\n"
              "Tip: right-click a wire, or press Delete, to remove it.",
              { 12, 80, 470, 90 }, 12.5f, juce::Justification::topLeft);

    auto& disconnect = make<juce::TextButton> ("Disconnect from output " + letter);
    disconnect.setBounds (158, 190, 180, 30);
    disconnect.onClick = [this, slot]
    {
        later ([&st = state, slot]
        {
            // -1 stands for no output. Nothing else in the slot is touched, which is why the block
            // and its modulation wires stay, as the note above promises.
            st.processor.layout.inst[(size_t) slot].out = -1;
            st.processor.layoutChanged();
            st.select ({});
        });
    };
}

//==============================================================================
juce::String matrixLfoSummary (const OrbalinProcessor& p)
{
    juce::String text;

    // Goes through definitions rather than slots, so an operator placed on the grid several times
    // is listed once.
    for (int j = 0; j < p.layout.numDefs; ++j)
    {
        // Reads the current value of one of definition j's parameters by its short name.
        auto op = [&] (const char* name) { return p.getParam (ParamId::op (j, name)); };

        text << "Op " << (j + 1) << ": pitch " << percent (op ("pms")) << "%, amp " << percent (op ("ams")) << "%";

        // Parameter values are floats, so the type is rounded before it is compared. Type 0 gets
        // no third figure; 2 reads "bright", 3 reads "spread" and any other type reads "cutoff".
        const int type = juce::roundToInt (op ("type"));
        if (type != 0)
            text << ", " << (type == 2 ? "bright " : type == 3 ? "spread " : "cutoff ") << percent (op ("cms")) << "%";

        if (hasOwnLfo (p, j))
            text << " + own";

        // Puts two operators on a line: number 0 is followed by spaces, number 1 by a line break.
        // The trim below removes whichever separator comes last.
        text << ((j % 2) == 1 ? "\n" : "      ");
    }

    return text.trim() + "\n\nClick a block to change its sensitivities or give it its own LFO (\"+ own\").";
}

LfoPage::LfoPage (EditorState& s) : Page (s)
{
    // Used like a function: id ("rate") gives the full id of the matrix LFO's rate parameter.
    const auto id = ParamId::mlfo;
    auto& p = processor;

    title = "Matrix LFO";
    subtitle = "One per note, inside the matrix. Each operator follows it by its sensitivities.";

    make<MatrixLfoGraph> (p).setBounds (16, 66, 464, 56);

    // A braced list is evaluated from left to right, so the controls are made in the order they
    // are listed.
    layoutRow ({ 16, 132, 464, 42 },
               { &make<Choice> (p, id ("wave"), "Shape"), &make<Choice> (p, id ("div"), "Length (sync)"),
                 &make<Choice> (p, id ("feel"), "Feel") },
               10);

    make<Toggle> (p, id ("sync"), "Tempo sync").setBounds (16, 180, 130, 24);
    auto& restart = make<Toggle> (p, id ("ks"), "Restart on note");
    restart.setBounds (156, 180, 160, 24);
    restart.setTooltip ("On: each note's LFO starts at the top of its wave. Off: notes pick it up where it is.");

    addHeading ({ 16, 212, 464, 14 }, "Rate and depth");
    // Made ahead of its row because it needs a tooltip. It is therefore created before the Rate
    // knob, although it stands second in the row.
    auto& delay = make<Knob> (p, id ("delay"), "Delay");
    delay.setTooltip ("Time to fade in: silent for the first half, then rising over the second");
    layoutRow ({ 16, 230, 464, 74 },
               { &make<Knob> (p, id ("rate"), "Rate"), &delay, &make<Knob> (p, id ("pmd"), "Pitch depth"),
                 &make<Knob> (p, id ("amd"), "Amp depth") },
               6);

    addHeading ({ 16, 312, 464, 14 }, "Mod wheel and pressure add depth");
    layoutRow ({ 16, 330, 464, 74 },
               { &make<Knob> (p, id ("wpmd"), "Wheel pitch"), &make<Knob> (p, id ("wamd"), "Wheel amp"),
                 &make<Knob> (p, id ("apmd"), "Press pitch"), &make<Knob> (p, id ("aamd"), "Press amp") },
               6);

    addHeading ({ 16, 412, 464, 14 }, "Operators");
    // The box holds the text as it was when the page was built; a sensitivity changed later
    // doesn't alter it by itself.
    makeScrollingNote (*this, matrixLfoSummary (p), { 12, 430, 470, 90 }, 11.5f);
}

//==============================================================================
EmptyPage::EmptyPage (EditorState& s) : Page (s)
{
    title = "Orbalin_X";
    subtitle = "Matrix FM with four output paths";

    // Nothing ties this text to the code that handles the gestures, so a change to one of them has
    // to be made here by hand as well.
    makeNote ("Drag an operator from the left onto the grid. Drag the same one again for a linked clone: it shares "
              "the sound, but runs as its own oscillator. Drop a different one onto a block to swap it in, keeping "
              "the block's wires.\n\n"
              "Drag from a block's dot onto another block to modulate it, onto itself for feedback, or onto an "
              "output A-D to hear it.\n\n"
              "Click a block, a wire, an output or the ring mod to edit it here. Scroll on a wire to change its "
              "amount. Right-click a wire, or press Delete, to remove it.\n\n"
              "The matrix LFO (the chip at the bottom left) moves every operator's pitch and level, each by its own "
              "sensitivity, as on the DX synths.\n\n"
              "The pad below mixes the four outputs. It can also blend between them over time along a stored path, "
              "as an envelope on each note or a cycle synced to the tempo.",
              { 12, 70, 470, 300 }, 13.0f, juce::Justification::topLeft);
}

} // namespace Orb::UI
