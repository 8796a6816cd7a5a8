#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class OrbalinProcessor;

namespace Orb::UI
{

// A switch bound to a boolean parameter, its text to the right of the pill.
class Toggle : public juce::ToggleButton
{
public:
    Toggle (OrbalinProcessor& processor, const juce::String& parameterId, const juce::String& text);
    ~Toggle() override;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};

} // namespace Orb::UI
