#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class OrbalinProcessor;

namespace Orb::UI
{

// A combo box with an optional label above it, bound to a choice parameter or
// left for its owner to fill and handle.
class Choice : public juce::Component
{
public:
    // Bound: the items are the parameter's choices, identifiers from 1.
    Choice (OrbalinProcessor& processor, const juce::String& parameterId, const juce::String& label);
    // Unbound: the owner fills the box and sets its onChange.
    explicit Choice (const juce::String& label);
    ~Choice() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ComboBox box;
    juce::String label;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Choice)
};

} // namespace Orb::UI
