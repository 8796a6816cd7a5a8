#include "synth/Settings.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Orb
{
Settings::Settings()
{
    // Placeholders that differ from the parameter defaults; every read overwrites them.
    ring.on = false;
    ring.inB = 1;
    morph.x = 0.5f;
    morph.y = 0.5f;
    morph.pon = false;
    morph.amt = 1.0f;
}

void ParamReader::bind (juce::AudioProcessorValueTreeState&) {}

void ParamReader::bindPath (juce::AudioProcessorValueTreeState&, int, PathRefs&) {}

void ParamReader::read (Settings&) const {}

void ParamReader::readPath (const PathRefs&, PathSettings&) {}
} // namespace Orb
