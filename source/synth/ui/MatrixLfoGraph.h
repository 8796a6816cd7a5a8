#pragma once

#include "synth/ui/Graph.h"

namespace Orb::UI
{

// Two seconds of the matrix LFO as a held note hears it; synced rates are drawn
// as at 120 BPM.
class MatrixLfoGraph : public Graph
{
public:
    explicit MatrixLfoGraph (OrbalinProcessor& processor);

    void draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent) override;
    juce::String key() override;
};

} // namespace Orb::UI
