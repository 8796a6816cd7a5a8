// The one place where the processor meets its editor.

#include "synth/PluginProcessor.h"

// The synthesizer's editor does not exist yet: the processor offers none.
juce::AudioProcessorEditor* OrbalinProcessor::createEditor()
{
    return nullptr;
}

bool OrbalinProcessor::hasEditor() const
{
    return false;
}
