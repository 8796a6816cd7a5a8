#pragma once

#include "synth/ui/Graph.h"

namespace Orb::UI
{

// An envelope's shape: attack, decay, sustain plateau and release, widths growing
// with the square roots of the times.
class EnvelopeGraph : public Graph
{
public:
    // ids: attack time, decay time, sustain level and release time, in that order.
    EnvelopeGraph (OrbalinProcessor& processor, juce::StringArray ids);

    void draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent) override;
    juce::String key() override;

private:
    juce::StringArray ids;
};

} // namespace Orb::UI
