#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Orb
{
constexpr int numParams = 613;

/** Every parameter of the synthesizer, in index order. Called once per processor. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace Orb
