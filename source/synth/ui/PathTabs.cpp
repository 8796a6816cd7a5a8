/*
 * Builds the contents of the filter, envelope, LFO and effect tabs for any path, binding each
 * control to a parameter identifier made from the path number. The filter and envelope tabs are
 * fixed once laid out. LfoTab and FxRow poll the processor on a timer, so they follow a parameter
 * whoever changes it: LfoTab shows or hides controls it already has, while FxRow builds its
 * controls anew. Moving an effect swaps the parameter values of two slots and leaves the rows
 * where they are.
 */
#include "synth/ui/PathTabs.h"

#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"
#include "synth/ui/Choice.h"
#include "synth/ui/EnvelopeGraph.h"
#include "synth/ui/FilterGraph.h"
#include "synth/ui/Knob.h"
#include "synth/ui/LayoutRow.h"
#include "synth/ui/LfoGraph.h"
#include "synth/ui/Look.h"
#include "synth/ui/Theme.h"
#include "synth/ui/Toggle.h"

namespace Orb::UI
{

void filterTab (Holder& content, OrbalinProcessor& p, int path)
{
    auto id = [path] (const char* name) { return ParamId::path (path, name); };

    // The graph leaves room for the note's two lines above the tab's bottom on an output page.
    content.make<Choice> (p, id ("ft"), "Type").setBounds (16, 4, 200, 42);
    content.make<FilterGraph> (p, path).setBounds (16, 54, 464, 122);
    layoutRow ({ 16, 190, 464, 84 },
               { &content.make<Knob> (p, id ("cut"), "Cutoff"), &content.make<Knob> (p, id ("res"), "Resonance"),
                 &content.make<Knob> (p, id ("kt"), "Key track"), &content.make<Knob> (p, id ("fenv"), "Env amount") },
               6);
    content.addHeading ({ 16, 286, 464, 14 }, "Vowel and comb");
    content.makeNote ("Vowel sweeps A-E-I-O-U with the cutoff knob. Comb tunes its delay to the cutoff, and "
                      "Resonance sets its feedback.",
                      { 12, 304, 470, 34 }, 11.5f, juce::Justification::topLeft);
}

void envTab (Holder& content, OrbalinProcessor& p, int path)
{
    // The first row holds the filter envelope and the second the amp envelope, each in the order
    // of the labels. The graph and the knobs share one list of identifiers, so a change of order
    // must be made in both tables.
    static const char* const names[2][4] = { { "fa", "fd", "fs", "fr" }, { "aa", "ad", "as", "ar" } };
    static const char* const labels[4] = { "Attack", "Decay", "Sustain", "Release" };

    // The second envelope repeats the first 166 pixels lower: its heading moves from 2 to 168, its
    // graph from 20 to 186 and its knobs from 78 to 244.
    for (int k = 0; k < 2; ++k)
    {
        juce::StringArray ids;
        for (const auto* name : names[k])
            ids.add (ParamId::path (path, name));

        content.addHeading ({ 16, k == 0 ? 2 : 168, 464, 14 }, k == 0 ? "Filter envelope" : "Amp envelope");
        content.make<EnvelopeGraph> (p, ids).setBounds (16, 20 + 166 * k, 464, 54);

        std::vector<juce::Component*> knobs;
        for (int i = 0; i < 4; ++i)
            knobs.push_back (&content.make<Knob> (p, ids[i], labels[i]));
        layoutRow ({ 16, 78 + 166 * k, 464, 76 }, knobs, 6);
    }
}

void fxTab (Holder& content, OrbalinProcessor& p, int path)
{
    // Each row keeps a copy of this function after fxTab has returned, so it holds the path by
    // value, and the processor it refers to must outlive the rows.
    auto swap = [&p, path] (int a, int b)
    {
        // Refuses a move past either end of the chain, such as slot 0 to slot -1, and a swap of a
        // slot with itself.
        if (a < 0 || b < 0 || a > 3 || b > 3 || a == b)
            return;
        // The names have to cover whatever belongs to a slot; a parameter left out would stay
        // behind when its effect moves.
        for (const auto* name : { "type", "p1", "p2", "p3", "mix", "sync", "time", "stime" })
        {
            const auto ia = ParamId::fx (path, a, name), ib = ParamId::fx (path, b, name);
            // Both values are read before either is written, or the first write would lose one of
            // them.
            const float va = p.getParam (ia), vb = p.getParam (ib);
            p.setParam (ia, vb);
            p.setParam (ib, va);
        }
    };

    for (int slot = 0; slot < 4; ++slot)
        content.make<FxRow> (p, path, slot, swap).setBounds (16, 2 + 84 * slot, 464, 78);
}

juce::String lfoId (int path, int lfo, const juce::String& name)
{
    // Path and LFO both count from 0 here, while the identifier counts LFOs from 1: path 0 and lfo
    // 1 with "rate" give A_l2_rate.
    return ParamId::path (path, "l" + juce::String (lfo + 1) + "_" + name);
}

//==============================================================================
LfoTab::LfoTab (OrbalinProcessor& p, int pathIndex, int lfoIndex)
    : processor (p), path (pathIndex), lfo (lfoIndex)
{
    auto id = [this] (const char* name) { return lfoId (path, lfo, name); };

    make<LfoGraph> (p, path, lfo).setBounds (16, 4, 464, 96);
    layoutRow ({ 16, 112, 464, 42 }, { &make<Choice> (p, id ("shape"), "Shape"), &make<Choice> (p, id ("dest"), "Target") }, 12);

    amount = &make<Knob> (p, id ("amt"), "Amount");
    amount->setBounds (16, 166, 90, 84);
    rate = &make<Knob> (p, id ("rate"), "Rate");
    rate->setBounds (116, 166, 90, 84);
    // Length takes the same place as the rate knob, so only one of the two may be visible at a
    // time; update() sees to that.
    length = &make<Choice> (p, id ("div"), "Length");
    length->setBounds (116, 172, 170, 42);
    feel = &make<Choice> (p, id ("feel"), "Feel");
    feel->setBounds (296, 172, 170, 42);

    tempoSync = &make<Toggle> (p, id ("sync"), "Tempo sync");
    tempoSync->setBounds (16, 270, 140, 24);
    restart = &make<Toggle> (p, id ("ks"), "Restart on note");
    restart->setBounds (176, 270, 160, 24);

    // Settles which controls show before the first tick, so that rate and length don't appear on
    // top of each other.
    update();
    startTimerHz (10);
}

LfoTab::~LfoTab()
{
    stopTimer();
}

void LfoTab::update()
{
    const bool synced = processor.getParam (lfoId (path, lfo, "sync")) > 0.5f;
    rate->setVisible (! synced);
    length->setVisible (synced);
    feel->setVisible (synced);
}

//==============================================================================
FxRow::FxRow (OrbalinProcessor& p, int pathIndex, int slotIndex, std::function<void (int, int)> swapSlots)
    : processor (p), path (pathIndex), slot (slotIndex), swap (std::move (swapSlots))
{
    build();
    startTimerHz (8);
}

FxRow::~FxRow()
{
    stopTimer();
}

float FxRow::fx (const char* name) const
{
    return processor.getParam (ParamId::fx (path, slot, name));
}

void FxRow::build()
{
    // Runs again when the type or the delay's sync changes, so it starts from an empty row. It is
    // called only from the constructor and the timer, not from a control's own callback, so no
    // button is replaced while its onClick is still running.
    clear();

    auto& p = processor;
    auto id = [this] (const char* name) { return ParamId::fx (path, slot, name); };
    // The limit keeps the type a valid index into fxInfo below.
    shownType = juce::jlimit (0, numFxTypes - 1, juce::roundToInt (fx ("type")));
    shownSync = fx ("sync") > 0.5f;
    const bool delay = shownType == FxType::Delay;

    make<Choice> (p, id ("type"), juce::String()).setBounds (26, 6, 118, 28);

    // The arrows leave room beside them for the delay's sync switch.
    auto& up = make<juce::TextButton> (juce::String::charToString ((juce::juce_wchar) 0x25b2));
    up.setBounds (26, 40, 26, 22);
    up.setEnabled (slot > 0);
    up.onClick = [this] { swap (slot, slot - 1); };
    auto& down = make<juce::TextButton> (juce::String::charToString ((juce::juce_wchar) 0x25bc));
    down.setBounds (56, 40, 26, 22);
    down.setEnabled (slot < 3);
    down.onClick = [this] { swap (slot, slot + 1); };

    // An empty slot keeps just its type and its arrows, so it can still be filled or moved.
    if (shownType == FxType::None)
        return;

    const auto& info = fxInfo[shownType];
    constexpr int left = 152, gap = 4, rowWidth = 464;
    int x = left, knobWidth = 64;
    // Places controls from left to right, advancing x past each. A control that isn't made takes
    // no room, so the ones after it close up.
    auto place = [&] (juce::Component& c, bool isChoice, int width)
    {
        if (isChoice)
            c.setBounds (x, 16, width, 42);
        else
            c.setBounds (x, 0, width, 76);
        x += width + gap;
    };

    if (juce::String (info.label1).isNotEmpty())
    {
        if (delay && shownSync)
        {
            // The synced time shows its longest name whole; its three knobs share the rest.
            auto& time = make<Choice> (p, id ("stime"), "Time");
            // Room is 464 - 152 - 12 = 300 pixels for the time and three knobs. The time gets at
            // most 300 - 168 = 132, which leaves the knobs 56 each; a time 100 wide would leave
            // 66, cut to the usual 64.
            const int room = rowWidth - left - 3 * gap;
            const int width = juce::jmin (widthForItems (time), room - 3 * 56);
            knobWidth = juce::jmin (64, (room - width) / 3);
            place (time, true, width);
        }
        else
            place (make<Knob> (p, id (delay ? "time" : "p1"), delay ? juce::String ("Time") : juce::String (info.label1)), false, knobWidth);
    }
    if (juce::String (info.label2).isNotEmpty())
        place (make<Knob> (p, id ("p2"), info.label2), false, knobWidth);
    if (juce::String (info.label3).isNotEmpty())
        place (make<Knob> (p, id ("p3"), info.label3), false, knobWidth);
    place (make<Knob> (p, id ("mix"), "Mix"), false, knobWidth);

    if (delay)
        make<Toggle> (p, id ("sync"), "Sync").setBounds (84, 40, 62, 22);
}

void FxRow::timerCallback()
{
    const int type = juce::roundToInt (fx ("type"));
    // Sync counts only for the delay, the one type whose controls depend on it. After a swap, both
    // rows notice their new types here on their next ticks.
    if (type != shownType || (type == FxType::Delay && (fx ("sync") > 0.5f) != shownSync))
    {
        build();
        repaint();
    }
}

void FxRow::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (Theme::bg.withAlpha (0.5f));
    g.fillRoundedRectangle (b, 8.0f);
    g.setColour (Theme::edge);
    // Half a pixel in, the one-pixel line falls wholly inside the row; the limits keep the size
    // from going negative while the row has no bounds.
    g.drawRoundedRectangle ({ 0.5f, 0.5f, juce::jmax (b.getWidth() - 1.0f, 0.0f), juce::jmax (b.getHeight() - 1.0f, 0.0f) },
                            8.0f, 1.0f);

    g.setColour (shownType != FxType::None ? Look::accentOf (*this) : Theme::dim);
    g.setFont (Theme::font (14.0f, true));
    g.drawText (juce::String (slot + 1), 4, 0, 18, getHeight(), juce::Justification::centred, true);

    // Comes after the background, which would otherwise cover what the base class draws.
    Holder::paint (g);
}

} // namespace Orb::UI
