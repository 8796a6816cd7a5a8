/*
 * Builds the page for one operator definition and, when a block on the grid is selected, the
 * controls of that block. Which controls exist depends on the operator's type and its LFO sync, so
 * a change in either does not alter the page but replaces it: the selection is made again and a
 * new page is built. The build records the type and sync it was made for, and a timer compares
 * them with the live parameters. Actions that end in a new selection are deferred, because that
 * destroys the page and the button that started them. Free functions supply the subtitle, the
 * page's key and the cell for a clone.
 */
#include "synth/ui/OperatorPage.h"

#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"
#include "synth/WaveBank.h"
#include "synth/ui/Choice.h"
#include "synth/ui/EditorState.h"
#include "synth/ui/EnvelopeGraph.h"
#include "synth/ui/Knob.h"
#include "synth/ui/LayoutRow.h"
#include "synth/ui/Tabs.h"
#include "synth/ui/Theme.h"
#include "synth/ui/Toggle.h"
#include "synth/ui/TypeView.h"

namespace Orb::UI
{

namespace
{
    // The wave bank's groups by first wave: a heading goes before each.
    int waveGroup (int w) { return w < 8 ? 0 : w < 18 ? 1 : w < 28 ? 2 : w < 39 ? 3 : 4; }

    // A plain wave also falls through to "Cutoff"; its knob is disabled in buildShared().
    const char* toneName (int type) { return type == 2 ? "Bright" : type == 3 ? "Spread" : "Cutoff"; }
}

// Counts the used slots with the same definition in slot order. With the definition in slots 2, 5
// and 9, slot 5 is met second of three and reads "Instance 2 of 3".
juce::String instanceSubtitle (const OrbalinProcessor& p, int slot)
{
    const auto& layout = p.layout;
    const int def = layout.inst[(size_t) slot].def;
    int count = 0, position = 0;

    for (int i = 0; i < Layout::numInsts; ++i)
        if (layout.inst[(size_t) i].used && layout.inst[(size_t) i].def == def)
        {
            ++count;
            // The running count at this moment is the slot's own place, starting at 1.
            if (i == slot)
                position = count;
        }

    if (count < 2)
        return "Single instance";

    return "Instance " + juce::String (position) + " of " + juce::String (count)
           + (layout.isClone (slot) ? " (clone)" : " (original)") + ". Shared settings change every instance.";
}

// Joins the values that are fixed when a page is built into one string, so a difference between
// two strings shows that the page is out of date. Type 2 with sync off and no slot gives "2/0".
// Something new that is read only during the build belongs in here too.
juce::String operatorShape (const OrbalinProcessor& p, int def, int slot)
{
    juce::String shape;
    shape << juce::roundToInt (p.getParam (ParamId::op (def, "type"))) << "/"
          << (p.getParam (ParamId::op (def, "lsync")) > 0.5f ? 1 : 0);

    if (slot >= 0)
    {
        const auto& layout = p.layout;
        // The last part is the condition that enables the Unlink button in buildInstance(), and
        // the two must stay the same. It can change through other operators, since it depends on
        // how many definitions exist.
        shape << "/" << layout.inst[(size_t) slot].out << "/" << instanceSubtitle (p, slot) << "/"
              << (layout.numDefs < Layout::maxDefs && layout.countDef (def) > 1 ? 1 : 0);
    }

    return shape;
}

juce::Point<int> cellNextTo (const Layout& layout, int c, int r)
{
    auto usable = [&] (int col, int row)
    {
        // The range tests come first, so instAt() is asked only about cells on the grid.
        return col >= 0 && col < Layout::gridSize && row >= 0 && row < Layout::gridSize && layout.instAt (col, row) < 0;
    };

    // Tries six directions at each distance, nearest first: below, right, left, above, then the
    // two lower diagonals. From (3, 2) the first round is (3, 3), (4, 2), (2, 2), (3, 1), (4, 3),
    // (2, 3).
    for (int b = 1; b <= 11; ++b)
    {
        const juce::Point<int> candidates[] = { { c, r + b }, { c + b, r },     { c - b, r },
                                                { c, r - b }, { c + b, r + b }, { c - b, r + b } };
        for (const auto cell : candidates)
            if (usable (cell.x, cell.y))
                return cell;
    }

    return { -1, -1 };
}

//==============================================================================
OperatorPage::OperatorPage (EditorState& s, int definition, int instanceSlot)
    : Page (s), def (definition), slot (instanceSlot)
{
    title = "Operator " + juce::String (def + 1);

    if (slot < 0)
        subtitle = "Drag it onto the grid to place it. Every placement after the first is a linked clone.";
    else
    {
        subtitle = instanceSubtitle (processor, slot);
        const int out = processor.layout.inst[(size_t) slot].out;
        // An output of -1 means the block only modulates, so there is no path to pass on.
        if (out >= 0 && out < Layout::numOuts)
            wear (out, true);
    }

    buildShared();
    if (slot >= 0)
        buildInstance();

    // Has to come after the build, which creates the wave list and records the type and sync that
    // are compared here.
    sync();
    startTimerHz (8);
}

OperatorPage::~OperatorPage()
{
    // No tick may reach sync() while the page is being taken down.
    stopTimer();
}

float OperatorPage::op (const char* name) const
{
    return processor.getParam (ParamId::op (def, name));
}

void OperatorPage::buildShared()
{
    auto& p = processor;
    auto id = [this] (const char* name) { return ParamId::op (def, name); };
    // The value indexes opTypeInfo below, so it is rounded and kept within the table.
    const int type = juce::jlimit (0, numOpTypes - 1, juce::roundToInt (op ("type")));
    shownType = type;

    addHeading ({ 16, 62, 464, 14 }, "Shared by every instance");

    juce::StringArray typeNames;
    // Tabs are added in table order, which makes the tab index the type's value.
    for (const auto& info : opTypeInfo)
        typeNames.add (info.name);
    auto& typeTabs = make<Tabs> (typeNames, type);
    typeTabs.setBounds (16, 78, 464, 24);
    typeTabs.onChange = [this] (int tab)
    {
        processor.setParam (ParamId::op (def, "type"), (float) tab);
        // The other types need different controls. The new page is asked for later, because this
        // handler belongs to a tab strip that goes with the old one.
        rebuildSoon();
    };

    if (type <= 1)
    {
        auto& wave = make<Choice> ("Waveform");
        // Starting at -1 gives the first wave a heading too. A heading is added only where the
        // group changes, as at wave 8, so waves of one group must be neighbours in the bank.
        int group = -1;
        for (int w = 0; w < OpWaveBank::numWaves; ++w)
        {
            if (waveGroup (w) != group)
            {
                group = waveGroup (w);
                wave.box.addSectionHeading (OpWaveBank::group (w));
            }
            // Ids are the wave number plus 1, since a combo box uses 0 for no selection. The
            // handler below and sync() convert in the same way.
            wave.box.addItem (OpWaveBank::name (w), w + 1);
        }
        wave.box.onChange = [this, &wave]
        {
            if (const int item = wave.box.getSelectedId(); item > 0)
                processor.setParam (ParamId::op (def, "wave"), (float) (item - 1));
        };
        wave.setBounds (16, 108, 200, 40);
        // Stays null for the types without a waveform, which sync() checks for.
        waveChoice = &wave;
    }
    else if (type == 3)
        make<Choice> (p, id ("mat"), "Material").setBounds (16, 108, 200, 40);
    else
        makeNote ("A string, struck at each note. Its input moves its pitch, excites it, or both.",
                  { 12, 108, 208, 40 }, 11.5f, juce::Justification::topLeft);

    make<TypeView> (p, def).setBounds (228, 106, 252, 42);

    layoutRow ({ 16, 152, 464, 62 },
               { &make<Knob> (p, id ("ratio"), "Ratio"), &make<Knob> (p, id ("level"), "Level"),
                 &make<Knob> (p, id ("vel"), "Velocity"), &make<Knob> (p, id ("a"), "Attack"),
                 &make<Knob> (p, id ("d"), "Decay"), &make<Knob> (p, id ("s"), "Sustain"),
                 &make<Knob> (p, id ("r"), "Release") },
               2);
    // Uses the same four parameters as the envelope knobs above it.
    make<EnvelopeGraph> (p, juce::StringArray { id ("a"), id ("d"), id ("s"), id ("r") }).setBounds (16, 216, 464, 24);

    addHeading ({ 16, 246, 256, 14 }, type == 0 ? juce::String ("Character") : juce::String (opTypeInfo[type].name));
    addHeading ({ 284, 246, 196, 14 }, "Matrix LFO");

    // A plain wave gets a note in the space of the three character knobs, whose labels the other
    // types take from the table.
    if (type == 0)
    {
        auto& note = makeNote ("A plain wave has no character controls. Choose Wave + filter for its own resonant "
                               "filter, or Pluck for a string.",
                               { 12, 262, 262, 62 }, 11.5f, juce::Justification::centredLeft);
        note.setColour (juce::Label::textColourId, Theme::dim);
    }
    else
    {
        const auto& info = opTypeInfo[type];
        layoutRow ({ 16, 262, 256, 62 },
                   { &make<Knob> (p, id ("c1"), info.label1), &make<Knob> (p, id ("c2"), info.label2),
                     &make<Knob> (p, id ("c3"), info.label3) },
                   2);
    }

    auto& pitchSens = make<Knob> (p, id ("pms"), "Pitch sens");
    pitchSens.setTooltip ("How far the matrix LFO moves this operator's pitch");
    auto& ampSens = make<Knob> (p, id ("ams"), "Amp sens");
    ampSens.setTooltip ("How far the matrix LFO lowers this operator's level. On a modulator it moves the timbre.");

    // A plain wave has no tone to modulate, so its third knob is left out. The row is narrower to
    // match: 130 for two and 196 for three is about 65 pixels each.
    if (type == 0)
        layoutRow ({ 284, 262, 130, 62 }, { &pitchSens, &ampSens }, 2);
    else
    {
        auto& toneSens = make<Knob> (p, id ("cms"), type == 2 ? "Bright sens" : type == 3 ? "Spread sens" : "Cutoff sens");
        toneSens.setTooltip (type == 2   ? "How far the matrix LFO moves the string's brightness"
                             : type == 3 ? "How far the matrix LFO spreads or squeezes the modes"
                                         : "How far the matrix LFO sweeps the cutoff: up to 4 octaves either way");
        layoutRow ({ 284, 262, 196, 62 }, { &pitchSens, &ampSens, &toneSens }, 2);
    }

    addHeading ({ 16, 330, 464, 14 }, "Own LFO");
    make<Choice> (p, id ("lw"), "Shape").setBounds (16, 346, 120, 40);
    make<Toggle> (p, id ("lsync"), "Sync").setBounds (14, 388, 62, 20);
    auto& restart = make<Toggle> (p, id ("lks"), "Restart");
    restart.setBounds (76, 388, 76, 20);
    restart.setTooltip ("On: the LFO starts afresh on each note. Off: notes pick it up where it is, so it drifts freely.");

    // Recorded beside the choice it decides, length list or rate knob, so that sync() can tell
    // when the row no longer fits.
    shownSync = op ("lsync") > 0.5f;

    auto& delay = make<Knob> (p, id ("ld"), "Delay");
    auto& pitch = make<Knob> (p, id ("lp"), "Pitch");
    auto& amp = make<Knob> (p, id ("la"), "Amp");
    amp.setTooltip ("Lowers the level at the bottom of each cycle. On a modulator it moves the timbre.");
    auto& tone = make<Knob> (p, id ("lt"), toneName (type));
    // Unlike the matrix LFO's tone knob, this one stays in place for a plain wave, dimmed and
    // disabled, so the row keeps its number of controls.
    tone.setEnabled (type != 0);
    tone.setAlpha (type != 0 ? 1.0f : 0.4f);
    tone.setTooltip (type != 0 ? "How far this LFO moves the operator's tone" : "Tone needs a Wave + filter or a Pluck");

    const juce::Rectangle<int> row (158, 346, 322, 62);
    if (shownSync)
    {
        // The length takes the room its longest item needs; the four knobs share the rest.
        auto& length = make<Choice> (p, id ("ldiv"), "Length");
        const int w = widthForItems (length);
        length.setBounds (row.getX(), row.getY() + 11, w, 40);
        // A list 90 pixels wide takes 92 with the gap and leaves the knobs 230 of the row's 322.
        layoutRow (row.withTrimmedLeft (w + 2), { &delay, &pitch, &amp, &tone }, 2);
    }
    else
        layoutRow (row, { &make<Knob> (p, id ("lr"), "Rate"), &delay, &pitch, &amp, &tone }, 2);
}

// Needs a valid slot, because the ids and the layout entry are looked up by it. The parameters
// here belong to the slot, not the definition, so each clone has its own values.
void OperatorPage::buildInstance()
{
    auto& p = processor;
    auto id = [this] (const char* name) { return ParamId::inst (slot, name); };

    addHeading ({ 16, 414, 464, 14 }, "This instance only");
    layoutRow ({ 16, 430, 250, 60 },
               { &make<Knob> (p, id ("rmul"), "Ratio " + juce::String::charToString ((juce::juce_wchar) 0x00d7)),
                 &make<Knob> (p, id ("detune"), "Detune"), &make<Knob> (p, id ("trim"), "Level trim") },
               4);

    auto& output = make<Choice> ("Output");
    output.box.addItem ("None (modulator only)", 1);
    for (int path = 0; path < Layout::numOuts; ++path)
        output.box.addItem ("Output " + outName (path), path + 2);
    // The output is part of the layout and not a parameter, so it is selected by hand. Output -1
    // is id 1 and path 0 is id 2. This happens silently, as showing the value is not an edit.
    output.box.setSelectedId (p.layout.inst[(size_t) slot].out + 2, juce::dontSendNotification);
    output.box.onChange = [this, &output]
    {
        // The change message that follows builds the page again, with the new colour.
        processor.layout.inst[(size_t) slot].out = output.box.getSelectedId() - 2;
        processor.layoutChanged();
    };
    output.setBounds (286, 428, 194, 40);
    outputChoice = &output;

    auto& cloneButton = make<juce::TextButton> ("Clone");
    cloneButton.setTooltip ("Place another instance of this operator next to this one");
    // Deferred because cloning selects the new block, which replaces this page and the button
    // still handling its click.
    cloneButton.onClick = [this] { later ([this] { clone(); }); };

    auto& unlink = make<juce::TextButton> ("Unlink");
    unlink.setTooltip ("Turn this instance into its own operator");
    // Unlinking needs room for one more definition and a second block that keeps the old one.
    unlink.setEnabled (p.layout.numDefs < Layout::maxDefs && p.layout.countDef (def) > 1);
    unlink.onClick = [this]
    {
        later ([this]
        {
            // When the processor declines, the layout is not announced as changed and the page
            // stays.
            if (! processor.unlinkInstance (slot))
                return;
            processor.layoutChanged();
            state.select ({ Selection::Kind::Inst, slot });
        });
    };

    auto& remove = make<juce::TextButton> ("Remove");
    remove.onClick = [this]
    {
        later ([this]
        {
            // The layout is changed and announced before the selection is cleared, so whatever is
            // built for the new selection reads the finished state. The select call comes last
            // since it can destroy this page.
            processor.layout.removeInst (slot);
            processor.layoutChanged();
            state.select ({});
        });
    };

    layoutRow ({ 286, 474, 194, 24 }, { &cloneButton, &unlink, &remove }, 4);
}

void OperatorPage::clone()
{
    const auto& in = processor.layout.inst[(size_t) slot];
    const auto cell = cellNextTo (processor.layout, in.col, in.row);
    // With no cell found the click does nothing: no block is placed and the selection stays.
    if (cell.x < 0)
        return;

    const int placed = processor.placeInstance (def, cell.x, cell.y);
    if (placed < 0)
        return;

    processor.layoutChanged();
    // Selects the new block and not the original. Nothing that uses this page may follow.
    state.select ({ Selection::Kind::Inst, placed });
}

void OperatorPage::sync()
{
    // Selecting silently keeps a refresh from writing the wave back to the parameter.
    if (waveChoice != nullptr)
        waveChoice->box.setSelectedId (juce::roundToInt (op ("wave")) + 1, juce::dontSendNotification);

    if (juce::roundToInt (op ("type")) != shownType || (op ("lsync") > 0.5f) != shownSync)
        rebuildSoon();
}

void OperatorPage::rebuildSoon()
{
    // Further ticks would still find the mismatch and ask for the same rebuild again.
    stopTimer();
    // The listeners destroy this page; they run after the click or tick that asked.
    later ([&s = state] { s.select (s.selection); });
}

} // namespace Orb::UI
