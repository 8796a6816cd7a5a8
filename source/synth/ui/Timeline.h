#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Orb::UI
{

struct EditorState;

// The morph path over time: a track with a tick at each point, the envelope loop
// as a region, and under it whether the path starts or cycles and how long it runs.
// It repaints when one of these changes.
class Timeline : public juce::Component,
                 public juce::Timer
{
public:
    explicit Timeline (EditorState& state);
    ~Timeline() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // How long the path runs: the synced division and feel, a cycle's period or the envelope's length.
    juce::String durationText() const;

private:
    // What the timeline shows; a tick repaints only when it changed.
    juce::String shownKey() const;

    EditorState& state;
    juce::String lastKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Timeline)
};

} // namespace Orb::UI
