#pragma once

// The inspector's controls found as a user finds them: by their kind and their text.

#include "EditorTestKit.h"

#include "synth/ParamId.h"
#include "synth/Vocabulary.h"
#include "synth/ui/Choice.h"
#include "synth/ui/Details.h"
#include "synth/ui/Knob.h"
#include "synth/ui/PageKit.h"
#include "synth/ui/Tabs.h"
#include "synth/ui/Toggle.h"

#include <vector>

namespace InspectorTestKit
{
/** Every showing component of type T under root, in tree order. */
template <typename T>
std::vector<T*> all (juce::Component& root)
{
    std::vector<T*> found;
    for (auto* child : root.getChildren())
    {
        if (! child->isVisible())
            continue;
        if (auto* t = dynamic_cast<T*> (child))
            found.push_back (t);
        for (auto* inner : all<T> (*child))
            found.push_back (inner);
    }
    return found;
}

inline Orb::UI::Knob* knob (juce::Component& root, const juce::String& label)
{
    for (auto* k : all<Orb::UI::Knob> (root))
        if (k->label == label)
            return k;
    return nullptr;
}

inline Orb::UI::Choice* choice (juce::Component& root, const juce::String& label)
{
    for (auto* c : all<Orb::UI::Choice> (root))
        if (c->label == label)
            return c;
    return nullptr;
}

template <typename T = juce::Button>
T* button (juce::Component& root, const juce::String& text)
{
    for (auto* b : all<T> (root))
        if (b->getButtonText() == text)
            return b;
    return nullptr;
}

inline juce::StringArray knobLabels (juce::Component& root)
{
    juce::StringArray labels;
    for (auto* k : all<Orb::UI::Knob> (root))
        labels.add (k->label);
    return labels;
}

/** The identifier of the parameter a knob is bound to. */
inline juce::String boundTo (const Orb::UI::Knob* k)
{
    auto* p = k != nullptr ? dynamic_cast<const juce::AudioProcessorParameterWithID*> (k->parameter) : nullptr;
    return p != nullptr ? p->paramID : juce::String();
}

/** A patch with something on every page: eight definitions following the matrix LFO with
    their own LFOs, a clone, a modulation link and a feedback link, three outputs fed, and
    delays synced and not among the effects of output A. Slots: 0 and 1 play definition 0
    into A, 2 definition 1 into C, 3 definition 2 into B, 4 a modulator of definition 3. */
inline void richPatch (OrbalinProcessor& p)
{
    using Orb::ParamId;
    p.resetAllParams();
    auto& layout = p.layout;
    layout = Orb::Layout();
    while (p.addOperator() >= 0) {}

    const int cells[][4] = { { 0, 0, 0, 0 }, { 0, 1, 0, 0 }, { 1, 2, 0, 2 }, { 2, 3, 0, 1 }, { 3, 3, 2, -1 } };
    for (const auto& c : cells)
    {
        const int slot = p.placeInstance (c[0], c[1], c[2]);
        layout.inst[(size_t) slot].out = c[3];
    }
    p.connect (4, 0);
    p.connect (2, 2);

    for (int d = 0; d < layout.numDefs; ++d)
    {
        p.setParam (ParamId::op (d, "type"), (float) (d % 4));
        for (const auto* name : { "pms", "ams", "cms", "lt" })
            p.setParam (ParamId::op (d, name), 1.0f);
        p.setParam (ParamId::op (d, "lp"), 1.0f);
    }
    p.setParam (ParamId::mlfo ("pmd"), 0.5f);

    const float fx[4][2] = { { 4, 1 }, { 2, 0 }, { 4, 0 }, { 5, 0 } };
    for (int slot = 0; slot < 4; ++slot)
    {
        p.setParam (ParamId::fx (0, slot, "type"), fx[slot][0]);
        p.setParam (ParamId::fx (0, slot, "sync"), fx[slot][1]);
    }
    // The longest synced delay time, in the first slot.
    const auto& times = Orb::delayTimes();
    for (size_t i = 0; i < times.size(); ++i)
        if (juce::String (times[i].name) == "1 bar triplet")
            p.setParam (ParamId::fx (0, 0, "stime"), (float) i);
    p.layoutChanged();
}

/** A page as it was shown: null once the inspector has built another in its place, which a
    new page at the old one's address cannot hide. */
using ShownPage = juce::Component::SafePointer<Orb::UI::Page>;

/** The editor's inspector with its page. */
struct Inspector
{
    explicit Inspector (EditorTestKit::OpenEditor& e) : open (e) {}

    Orb::UI::Details& details() { return open.root().details; }
    Orb::UI::Page& page() { return *details().page(); }

    void select (Orb::UI::Selection::Kind kind, int index)
    {
        open.state().select ({ kind, index });
    }

    EditorTestKit::OpenEditor& open;
};

/** An open editor on richPatch with its inspector, every remembered tab at its start. */
class InspectorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        richPatch (open.processor);
        EditorTestKit::pumpMessages (5);
        Orb::UI::Details::rememberedTabs() = {};
    }

    void TearDown() override { Orb::UI::Details::rememberedTabs() = {}; }

    Orb::UI::Page& page() { return inspector.page(); }

    EditorTestKit::OpenEditor open;
    Inspector inspector { open };
};
} // namespace InspectorTestKit
