/*
 * Builds the pages for an output path and for the ring modulator, and words the subtitles that say
 * what feeds them. Each constructor places the controls that stay in view above the tabs, while
 * fill() puts the controls of one tab into the holder it is given. The tab numbers fill() receives
 * follow the order of the names passed to TabbedPage, so the two must change together. Filter,
 * envelope, LFO and effect tabs come from shared builders that need only a path number, which is
 * how the ring page reuses them. The subtitles are worked out from the processor's layout and ring
 * parameters when a page is constructed.
 */
#include "synth/ui/PathPages.h"

#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"
#include "synth/ui/Choice.h"
#include "synth/ui/Details.h"
#include "synth/ui/FilterGraph.h"
#include "synth/ui/Knob.h"
#include "synth/ui/LayoutRow.h"
#include "synth/ui/PathTabs.h"
#include "synth/ui/Toggle.h"

namespace Orb::UI
{

juce::String outputSubtitle (const OrbalinProcessor& p, int path)
{
    const auto& layout = p.layout;
    juce::StringArray entries;

    // Counts the used blocks of each definition that go out on this path. With definition 1 on two
    // blocks and definition 3 on one, numbered from 0, the entries are "2 (×2)" and "4", and the
    // text reads "Fed by operators 2 (×2), 4". The plural follows the number of entries, so two
    // blocks of one definition still read "operator".
    for (int j = 0; j < Layout::maxDefs; ++j)
    {
        int n = 0;
        for (const auto& in : layout.inst)
            n += in.used && in.def == j && in.out == path ? 1 : 0;

        if (n > 0)
            entries.add (juce::String (j + 1)
                         + (n > 1 ? " (" + juce::String::charToString ((juce::juce_wchar) 0x00d7) + juce::String (n) + ")"
                                  : juce::String()));
    }

    juce::String text = entries.isEmpty() ? juce::String ("No FM carriers routed here")
                                          : "Fed by operator" + juce::String (entries.size() > 1 ? "s " : " ")
                                                + entries.joinIntoString (", ");

    const int inA = juce::roundToInt (p.getParam (ParamId::ring ("inA")));
    const int inB = juce::roundToInt (p.getParam (ParamId::ring ("inB")));
    // The ring mod is named only when it can sound here: switched on, sent to this path, and given
    // two different inputs that both have carriers. The words are added to either text, so they
    // can also follow "No FM carriers routed here".
    if (p.getParam (ParamId::ring ("on")) > 0.5f && juce::roundToInt (p.getParam (ParamId::ring ("dest"))) == path
        && inA != inB && layout.outUsed (inA) && layout.outUsed (inB))
        text << ", plus the ring mod";

    return text;
}

juce::String ringSubtitle (const OrbalinProcessor& p)
{
    int fed = 0;
    for (int path = 0; path < Layout::numOuts; ++path)
        fed += p.layout.outUsed (path) ? 1 : 0;

    // The count covers all the outputs, whichever two are chosen as inputs, and the ring needs two
    // different ones.
    return fed < 2 ? "Needs at least two outputs with carriers routed to them"
                   : "Multiplies two outputs note by note, then feeds its own path into an output";
}

//==============================================================================
OutputPage::OutputPage (EditorState& s, int p)
    : TabbedPage (s, { "Filter", "Envelopes", "LFO 1", "LFO 2", "Effects" }, Details::rememberedTabs().output, 148),
      path (p)
{
    wear (path, true);
    title = "Output " + outName (path);
    subtitle = outputSubtitle (processor, path);
    // The subtitle wraps left of the colour button.
    textRight = 392;

    auto& colour = make<juce::TextButton> ("Colour");
    colour.setBounds (400, 16, 80, 26);
    colour.onClick = [this, &colour]
    {
        // Looked up at the click, because the page has no parent yet while its constructor runs.
        // Outside a Details the click does nothing.
        if (auto* details = findParentComponentOfClass<Details>())
            details->editColour (path, colour);
    };

    auto id = [this] (const char* name) { return ParamId::path (path, name); };
    layoutRow ({ 16, 62, 230, 78 },
               { &make<Knob> (processor, id ("level"), "Level"), &make<Knob> (processor, id ("pan"), "Pan"),
                 &make<Knob> (processor, id ("drive"), "Drive") },
               4);
    make<FilterGraph> (processor, path).setBounds (260, 66, 220, 70);
}

void OutputPage::fill (Holder& content, int tab)
{
    // Tabs 2 and 3 are the two LFOs, which LfoTab counts from 0, so tab 3 shows LFO 1. Effects,
    // the last tab, takes the default.
    switch (tab)
    {
        case 0: filterTab (content, processor, path); break;
        case 1: envTab (content, processor, path); break;
        case 2:
        case 3: content.make<LfoTab> (processor, path, tab - 2).setBounds (content.getLocalBounds()); break;
        default: fxTab (content, processor, path); break;
    }
}

//==============================================================================
RingPage::RingPage (EditorState& s)
    : TabbedPage (s, { "Inputs", "Filter", "Envelopes", "LFO 1", "LFO 2" }, Details::rememberedTabs().ring, 62)
{
    title = "Ring modulator";
    subtitle = ringSubtitle (processor);
    make<Toggle> (processor, ParamId::ring ("on"), "On").setBounds (416, 18, 64, 24);
}

void RingPage::fill (Holder& content, int tab)
{
    auto& p = processor;
    // The ring's own path comes after the outputs 0 to 3, so the shared tab builders reach its
    // parameters through ParamId::path like those of an output.
    constexpr int ringPath = 4;

    switch (tab)
    {
        case 1: filterTab (content, p, ringPath); return;
        case 2: envTab (content, p, ringPath); return;
        case 3:
        case 4: content.make<LfoTab> (p, ringPath, tab - 3).setBounds (content.getLocalBounds()); return;
        // Only the Inputs tab gets past the switch; its controls are built below, while the other
        // cases return with their tab complete.
        default: break;
    }

    auto id = ParamId::ring;
    content.addHeading ({ 16, 4, 464, 14 }, "Inputs");
    layoutRow ({ 16, 22, 464, 42 },
               { &content.make<Choice> (p, id ("inA"), "Input 1"), &content.make<Choice> (p, id ("tapA"), "Tap"),
                 &content.make<Choice> (p, id ("inB"), "Input 2"), &content.make<Choice> (p, id ("tapB"), "Tap") },
               10);

    content.addHeading ({ 16, 80, 464, 14 }, "Modulator");
    layoutRow ({ 16, 98, 304, 78 },
               { &content.make<Knob> (p, id ("blend"), "Ring / AM"), &content.make<Knob> (p, id ("offset"), "Offset 2"),
                 &content.make<Knob> (p, id ("dry"), "Dry inputs"), &content.make<Knob> (p, id ("gain"), "Gain") },
               6);

    content.addHeading ({ 16, 190, 464, 14 }, "Destination");
    content.make<Choice> (p, id ("dest"), "Into output").setBounds (16, 214, 150, 42);
    auto& mix = content.make<Knob> (p, id ("mix"), "FM / Ring");
    mix.setTooltip ("Balance between the FM outputs and the ring mod. Left: FM only. Centre: both, with the ring mod "
                    "following the morph like its output. Right: only the ring mod, at full level wherever the morph is");
    // Amount and the mix are parameters of the ring itself, but Level and Drive belong to its
    // path, hence the different identifiers within one row.
    layoutRow ({ 176, 206, 304, 78 },
               { &content.make<Knob> (p, id ("amt"), "Amount"), &mix,
                 &content.make<Knob> (p, ParamId::path (ringPath, "level"), "Level"),
                 &content.make<Knob> (p, ParamId::path (ringPath, "drive"), "Drive") },
               6);
}

} // namespace Orb::UI
