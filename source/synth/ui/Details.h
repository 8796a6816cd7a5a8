#pragma once

#include "synth/ui/EditorState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Orb::UI
{

class Page;

// The inspector: one page for whatever the editor has selected.
class Details : public juce::Component,
                public juce::ChangeListener
{
public:
    explicit Details (EditorState& state);
    ~Details() override;

    // Replaces the page by a fresh one for the current selection.
    void rebuild();

    // On a tabbed page, remembers tab for its kind of page and shows it.
    void showTab (int tab);

    // Opens the colour selector of output path next to the given component.
    void editColour (int path, juce::Component& near);

    // The remembered tabs of the output pages and of the ring page, which outlive every editor.
    struct Tabs
    {
        int output = 0, ring = 0;
    };
    static Tabs& rememberedTabs();

    // The page shown now, null before the first rebuild.
    Page* page() const { return current.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    class ColourEdit;

    // Whether s names a thing of its kind that can exist; a page is built only for those.
    static bool inRange (Selection s);
    bool isValid (Selection s) const;
    // What decides the page's build for s beyond the values its controls follow.
    juce::String shapeOf (Selection s) const;
    void restyle();

    EditorState& state;
    std::unique_ptr<Page> current;
    juce::String shownShape;
    std::unique_ptr<ColourEdit> colourEdit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Details)
};

} // namespace Orb::UI
