#pragma once

#include "synth/ui/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Orb::UI
{

struct EditorState;

// The output: a scope triggered on a rising zero crossing, the power share of
// each output path as a bar, and the Master and Bend range knobs.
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
    static int traceStart (const float* scope, int writePosition);

    EditorState& state;
    Knob master;
    Knob bend;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputPanel)
};

} // namespace Orb::UI
