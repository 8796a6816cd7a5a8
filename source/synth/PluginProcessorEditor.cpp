// The one place where the processor meets its editor.

#include "synth/PluginProcessor.h"
#include "synth/ui/OrbalinEditor.h"

juce::AudioProcessorEditor* OrbalinProcessor::createEditor()
{
    return new OrbalinEditor (*this);
}

bool OrbalinProcessor::hasEditor() const
{
    return true;
}
