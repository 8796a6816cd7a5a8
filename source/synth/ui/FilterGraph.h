#pragma once

#include "synth/ui/Graph.h"

namespace Orb::UI
{

// An output path's filter response, 20 Hz to 20 kHz against +18 to -36 dB.
class FilterGraph : public Graph
{
public:
    // path: 0..3 for A to D, 4 for the ring-modulator path.
    FilterGraph (OrbalinProcessor& processor, int path);

    void draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent) override;
    juce::String key() override;

    // The magnitude the path filter of this type (an Orb::FilterType) gives a tone of hz
    // at cutoff cut and resonance res, as the engine plays it.
    static double response (int type, double hz, double cut, double res);

private:
    int path;
};

} // namespace Orb::UI
