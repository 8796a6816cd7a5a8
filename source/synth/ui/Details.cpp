/*
 * Shows one page for the editor's selection and keeps it in step with the processor. A selection
 * change always builds a new page through rebuild. A change message from the processor instead
 * compares shape strings and rebuilds only when the page's structure differs, otherwise it
 * restyles the page. A selection that no longer names anything in use is replaced by the empty
 * one.
 */
#include "synth/ui/Details.h"

#include "synth/PluginProcessor.h"
#include "synth/ui/OperatorPage.h"
#include "synth/ui/PathPages.h"
#include "synth/ui/SimplePages.h"
#include "synth/ui/Theme.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace Orb::UI
{

using Kind = Selection::Kind;

// The colour selector of one output path while its call-out is open. The inspector owns it
// and closes the call-out when it goes, so no change reaches a closed editor.
class Details::ColourEdit : public juce::ChangeListener
{
public:
    // Takes the path's present colour into a selector and launches it in a call-out placed by
    // near's screen bounds, as it gets no parent component.
    ColourEdit (EditorState& s, int p, juce::Component& near) : state (s), path (p)
    {
        auto selector = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showSliders
                                                                    | juce::ColourSelector::showColourspace,
                                                                4, 7);
        selector->setCurrentColour (state.processor.layout.colour[(size_t) path], juce::sendNotification);
        selector->addChangeListener (this);
        selector->setSize (280, 260);
        selector->setColour (juce::ColourSelector::backgroundColourId, Theme::panelHi);
        // The call-out takes ownership of the selector in the next statement, so only a safe
        // pointer is kept here; it turns null when the box is dismissed and its content deleted.
        colours = selector.get();
        box = &juce::CallOutBox::launchAsynchronously (std::move (selector), near.getScreenBounds(), nullptr);
        // A box on the desktop takes the framework's look unless given the editor's.
        box->setLookAndFeel (&near.getLookAndFeel());
    }

    ~ColourEdit() override
    {
        // Either pointer can be null already if the user closed the call-out first.
        if (colours != nullptr)
            colours->removeChangeListener (this);
        if (box != nullptr)
            box->dismiss();
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (colours == nullptr)
            return;
        // The stored colour is forced opaque, whatever alpha the selector reports.
        state.processor.layout.colour[(size_t) path] = colours->getCurrentColour().withAlpha (1.0f);
        state.processor.layoutChanged();
    }

    juce::Component::SafePointer<juce::CallOutBox> box;

private:
    EditorState& state;
    const int path;
    juce::Component::SafePointer<juce::ColourSelector> colours;
};

//==============================================================================
Details::Details (EditorState& s) : state (s)
{
    // No page is built here; the first one comes with the first selection change, change message
    // or direct call of rebuild.
    state.listeners.push_back ([this] { rebuild(); });
    state.processor.addChangeListener (this);
}

Details::~Details()
{
    state.processor.removeChangeListener (this);
    // The call-out closes before the page goes, while state is still there for both.
    colourEdit = nullptr;
    current = nullptr;
}

Details::Tabs& Details::rememberedTabs()
{
    // One static instance serves all inspectors in the process, so a tab choice carries over from
    // one editor to the next.
    static Tabs tabs;
    return tabs;
}

void Details::rebuild()
{
    // The old page is destroyed before its successor is built, so two pages never exist side by
    // side.
    current = nullptr;

    const auto s = state.selection;
    const auto& layout = state.processor.layout;

    // An index outside its fixed range falls back to the empty page, because the cases below use
    // it to index the layout unchecked.
    switch (inRange (s) ? s.kind : Kind::None)
    {
        case Kind::Def:       current = std::make_unique<OperatorPage> (state, s.index, -1); break;
        // An instance page gets both the definition the slot plays and the slot itself; a
        // definition page passes -1 for the slot.
        case Kind::Inst:      current = std::make_unique<OperatorPage> (state, layout.inst[(size_t) s.index].def, s.index); break;
        case Kind::Link:      current = std::make_unique<LinkPage> (state, s.index); break;
        case Kind::Output:    current = std::make_unique<OutputPage> (state, s.index); break;
        case Kind::Ring:      current = std::make_unique<RingPage> (state); break;
        case Kind::OutWire:   current = std::make_unique<OutWirePage> (state, s.index); break;
        case Kind::MatrixLfo: current = std::make_unique<LfoPage> (state); break;
        case Kind::None:
        default:              current = std::make_unique<EmptyPage> (state); break;
    }

    // Recorded at each build, so that later change messages can tell whether this page still fits.
    shownShape = shapeOf (s);
    addAndMakeVisible (*current);
    resized();
    repaint();
}

void Details::showTab (int tab)
{
    if (auto* tabbed = dynamic_cast<TabbedPage*> (current.get()))
        tabbed->choose (tab);
}

void Details::editColour (int path, juce::Component& near)
{
    // Cleared first so that the open call-out is dismissed before the next one launches; assigning
    // alone would construct the new one while the old still exists.
    colourEdit = nullptr;
    colourEdit = std::make_unique<ColourEdit> (state, path, near);
}

// Tests against the layout's fixed capacities only, whereas isValid asks what is in use. With
// three definitions, index 5 passes here if the capacity allows it but fails there.
bool Details::inRange (Selection s)
{
    auto within = [&s] (int count) { return s.index >= 0 && s.index < count; };

    switch (s.kind)
    {
        case Kind::Def:     return within (Layout::maxDefs);
        case Kind::Inst:
        case Kind::OutWire: return within (Layout::numInsts);
        case Kind::Link:    return within (Layout::numLinks);
        case Kind::Output:  return within (Layout::numOuts);
        case Kind::None:
        case Kind::Ring:
        case Kind::MatrixLfo:
        default:            return true;
    }
}

bool Details::isValid (Selection s) const
{
    const auto& layout = state.processor.layout;
    auto usedSlot = [&] (int i) { return i >= 0 && i < Layout::numInsts && layout.inst[(size_t) i].used; };

    switch (s.kind)
    {
        case Kind::Def:     return s.index >= 0 && s.index < layout.numDefs;
        case Kind::Inst:    return usedSlot (s.index);
        case Kind::Link:    return s.index >= 0 && s.index < Layout::numLinks && layout.link[(size_t) s.index].used;
        // A wire needs a used slot that also has an output; a negative out means there is none.
        case Kind::OutWire: return usedSlot (s.index) && layout.inst[(size_t) s.index].out >= 0;
        case Kind::None:
        case Kind::Output:
        case Kind::Ring:
        case Kind::MatrixLfo:
        default:            return true;
    }
}

// Builds a string of kind, index and whatever the page's structure depends on. Output wire 4 of an
// instance with definition 2 and output 1 gives "6:4:2/1"; moving it to output 3 gives "6:4:2/3",
// which forces a rebuild.
juce::String Details::shapeOf (Selection s) const
{
    const auto& p = state.processor;
    const auto& layout = p.layout;
    juce::String shape;
    shape << (int) s.kind << ":" << s.index;
    if (! inRange (s))
        return shape;

    auto ofSlot = [&] (int slot)
    {
        // The clamp keeps the read inside the array even for a link end that holds no valid slot:
        // -1 reads slot 0.
        const auto& in = layout.inst[(size_t) juce::jlimit (0, Layout::numInsts - 1, slot)];
        return juce::String (in.def) + "/" + juce::String (in.out);
    };

    switch (s.kind)
    {
        case Kind::Def:
            shape << ":" << operatorShape (p, s.index, -1);
            break;
        case Kind::Inst:
            shape << ":" << operatorShape (p, layout.inst[(size_t) s.index].def, s.index);
            break;
        case Kind::Link:
        {
            const auto& link = layout.link[(size_t) s.index];
            shape << ":" << ofSlot (link.from) << ":" << ofSlot (link.to);
            break;
        }
        case Kind::OutWire:   shape << ":" << ofSlot (s.index); break;
        case Kind::Output:    shape << ":" << outputSubtitle (p, s.index); break;
        case Kind::Ring:      shape << ":" << ringSubtitle (p); break;
        case Kind::MatrixLfo: shape << ":" << matrixLfoSummary (p); break;
        case Kind::None:
        default:              break;
    }

    return shape;
}

void Details::restyle()
{
    if (current != nullptr)
        current->restyle();
}

void Details::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (! isValid (state.selection))
    {
        // Selecting nothing runs the listeners, and the one added in the constructor rebuilds the
        // page, so there is nothing left to do here.
        state.select ({});
        return;
    }

    // Controls follow their parameters by themselves; only a page built for something else
    // is built again. A colour change only recolours it.
    if (current == nullptr || shapeOf (state.selection) != shownShape)
        rebuild();
    else
        restyle();
}

void Details::paint (juce::Graphics& g)
{
    drawPanel (g, getLocalBounds().toFloat(), {}, 10.0f);
}

void Details::resized()
{
    if (current != nullptr)
        current->setBounds (getLocalBounds());
}

} // namespace Orb::UI
