#pragma once

#include "synth/ui/Graph.h"

#include <vector>

namespace Orb::UI
{

// One picture per operator type: the wave, its harmonics under the filter, a
// simulated plucked string, or the modes of a material.
class TypeView : public Graph
{
public:
    TypeView (OrbalinProcessor& processor, int def);

    void draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent) override;
    juce::String key() override;

    // The texts of the label strip: the right-hand one, then, for a pluck, the
    // simulated length shown at the left.
    juce::StringArray labels() const;

    // How often the plucked string has been simulated; the result is kept until its
    // brightness, decay or the picture's width change.
    int pluckSimulations() const noexcept { return simulations; }

private:
    float op (const char* name) const;

    void drawWave (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent);
    void drawFilter (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent);
    void drawPluck (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent);
    void drawModal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent);

    // The pluck simulation's column levels (0..1) and the inputs they were made from.
    struct PluckLevels
    {
        float brightness = -1.0f, decay = -1.0f;
        int columns = 0;
        std::vector<float> body, edge;
    };

    int def;
    PluckLevels pluck;
    int simulations = 0;
};

} // namespace Orb::UI
