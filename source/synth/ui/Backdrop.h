#pragma once

#include "synth/ui/RadialSteps.h"

#include <juce_graphics/juce_graphics.h>


namespace Orb::UI
{

// The editor's background in the root's design space: the theme's background lit
// faintly by the current colour. Opaque panels draw it in their own corners.
void drawBackdrop (juce::Graphics& g, juce::Colour current);

// The backdrop kept as an image at the pixel size it is shown at, so that a panel
// repainting over it costs a copy rather than a radial gradient. Each part is drawn
// into the image, from a table of the gradient's steps, when it is first shown, and
// again after a change of scale, or of the current colour by one step of the 8-bit tint
// that the gradient starts from.
class BackdropImage
{
public:
    // Draws the backdrop within g's clip where it shows, the areas the panels over it leave
    // uncovered; g is in the root's design space.
    void draw (juce::Graphics& g, juce::Colour current, const juce::RectangleList<int>& shows);

    // What of the current colour the image is made from: equal tints, equal pixels.
    static juce::uint32 tintOf (juce::Colour current);

    // How often the image was started afresh.
    int builds() const noexcept { return buildCount; }

private:
    juce::Image image;
    float scale = 0.0f;
    juce::uint32 tint = 0;
    juce::RectangleList<int> drawn; // where the image holds the backdrop, in the design space
    RadialSteps steps;
    int buildCount = 0;
};

} // namespace Orb::UI
