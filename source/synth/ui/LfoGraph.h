#pragma once

#include "synth/ui/Graph.h"

namespace Orb::UI
{

// Two cycles of an output path's LFO wave, scaled by its amount.
class LfoGraph : public Graph
{
public:
    // path: 0..3 for A to D, 4 for the ring-modulator path; lfo: 0 or 1.
    LfoGraph (OrbalinProcessor& processor, int path, int lfo);

    void draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent) override;
    juce::String key() override;

    // The identifier of one of this LFO's parameters, such as "shape".
    juce::String id (const juce::String& name) const;

private:
    int path, lfo;
};

} // namespace Orb::UI
