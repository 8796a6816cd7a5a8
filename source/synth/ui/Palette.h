#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Orb::UI
{

struct EditorState;

// The column of operator definitions: a tile for each, showing its wave and how
// many blocks use it, and an add tile while fewer than 8 exist. Tiles drag onto
// the matrix as "def:" and the definition's index.
class Palette : public juce::Component,
                private juce::Timer
{
public:
    explicit Palette (EditorState& state);
    ~Palette() override;

    juce::Rectangle<float> tile (int i) const;
    // The tile under p (the add tile included), or -1; the gaps between tiles belong to none.
    int tileAt (juce::Point<float> p) const;

    // True when this palette belongs to the editor whose state this is.
    bool sharesState (const EditorState& other) const noexcept { return &other == &state; }

    // The wave picture of definition def on a tile whose top is top.
    juce::Path preview (int def, float top) const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void timerCallback() override;
    // What the tiles show; a tick repaints only when it changed.
    std::vector<float> shownKey() const;

    EditorState& state;
    int pressed = -1;
    std::vector<float> lastKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Palette)
};

} // namespace Orb::UI
