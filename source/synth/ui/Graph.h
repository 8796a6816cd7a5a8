#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OrbalinProcessor;

namespace Orb::UI
{

// A small live picture of a few parameters on a framed dark plate. It polls a
// text key of the values it shows and repaints only when the key changes.
class Graph : public juce::Component, public juce::Timer
{
public:
    explicit Graph (OrbalinProcessor& processor);
    ~Graph() override;

    // Draws the picture into the plate's inner area.
    virtual void draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent) = 0;

    // The values the picture shows, as text.
    virtual juce::String key() = 0;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

protected:
    // The plain value of a parameter, 0 for an identifier that names none.
    float param (const juce::String& id) const;

    OrbalinProcessor& processor;

private:
    juce::String lastKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Graph)
};

// A picture's label strip (up to 12 high) along the top of its area, and the plot
// below it after a gap of up to 2.
struct LabelledArea
{
    juce::Rectangle<float> label, plot;
};

LabelledArea splitLabel (juce::Rectangle<float> area);

// Fills the area between path and the bottom of area with the colour fading downwards.
void fillUnder (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area, juce::Colour colour);

} // namespace Orb::UI
