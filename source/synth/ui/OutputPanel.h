#pragma once

#include "synth/ui/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <vector>

namespace Orb::UI
{

struct EditorState;

// The output: a scope triggered on a rising zero crossing, the power share of
// each output path as a bar, and the Master and Bend range knobs. Each tick repaints
// the scope or the bars only when what they show has changed.
class OutputPanel : public juce::Component,
                    private juce::Timer
{
public:
    explicit OutputPanel (EditorState& state);
    ~OutputPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Where the trace starts in the scope ring, given the ring's write position:
    // the first rising zero crossing among 600 samples from 1112 behind it.
    static int traceStart (const std::atomic<float>* scope, int writePosition);

    static constexpr int tracePoints = 512;

    EditorState& state;
    Knob master;
    Knob bend;

private:
    using Trace = std::array<float, tracePoints>;

    // The samples the trace shows, clamped to -1..1.
    void readTrace (Trace& samples) const;
    juce::Rectangle<int> traceBand (const Trace& samples) const;
    juce::Rectangle<int> barArea (int k) const;
    void timerCallback() override;

    // What the scope and the bars showed when they were last repainted, and where the
    // trace has been drawn since.
    Trace shownTrace {};
    bool traceTaken = false; // whether a tick has taken a trace yet
    juce::Rectangle<int> traceDrawn;
    juce::Colour shownColour;
    std::array<float, 4> shownShares {};
    std::array<juce::uint32, 4> shownColours {};

    // The trace's glow outlines, and what they were made for.
    std::vector<juce::Path> traceStrokes;
    Trace strokedTrace {};
    float strokedScale = 0.0f, strokedHeight = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputPanel)
};

} // namespace Orb::UI
