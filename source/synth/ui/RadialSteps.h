#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace Orb::UI
{

// Where each pixel of an image falls in a two-colour radial gradient's table, kept while
// the gradient's place, the drawing's transform and the image's size stay. With it the
// gradient, blended over one opaque colour, is drawn at the cost of a table lookup a pixel
// instead of a square root, and to the same pixels the framework's renderer gives a fill
// that covers them.
class RadialSteps
{
public:
    // Writes the gradient over the opaque colour under into an area (in pixels) of an
    // ARGB image, as the renderer fills it through transform (from the gradient's space
    // to the image's pixels).
    void fill (juce::Image& image, juce::Rectangle<int> area, const juce::ColourGradient& gradient,
               const juce::AffineTransform& transform, juce::Colour under);

private:
    void measure (const juce::ColourGradient& gradient, const juce::AffineTransform& t, int lastStep);

    std::vector<juce::uint8> steps; // per pixel of the image, row by row
    juce::Rectangle<int> measured;
    std::array<float, 11> measuredFor {};
};

} // namespace Orb::UI
