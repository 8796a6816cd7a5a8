#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class OrbalinProcessor;

namespace Orb::UI
{

// A labelled rotary control bound to one parameter: the knob face on top, the
// value text and the label in a strip under it. Its tooltip covers the whole
// control, face and texts alike.
class Knob : public juce::Component,
             public juce::SettableTooltipClient
{
public:
    Knob (OrbalinProcessor& processor, const juce::String& parameterId, const juce::String& label);
    ~Knob() override;

    // Sets the tooltip of the knob and of its face.
    void setTooltip (const juce::String& text) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Slider slider;
    juce::RangedAudioParameter* const parameter;
    juce::String label;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    // A drag of the face is under way: its gesture is open on the parameter.
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace Orb::UI
