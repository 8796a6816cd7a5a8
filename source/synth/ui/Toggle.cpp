/*
 * Makes a toggle button that an attachment keeps in step with its parameter; an id without a
 * parameter leaves it unattached.
 */
#include "synth/ui/Toggle.h"

#include "synth/PluginProcessor.h"

namespace Orb::UI
{

Toggle::Toggle (OrbalinProcessor& processor, const juce::String& parameterId, const juce::String& text)
{
    setButtonText (text);

    if (processor.params.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.params, parameterId, *this);
}

Toggle::~Toggle() = default;

} // namespace Orb::UI
