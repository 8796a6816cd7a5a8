#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <vector>

namespace Orb::UI
{

// Still shapes of one solid colour each, in layers, to be laid over opaque pictures: for
// each pixel, the blends the renderer makes there. Every blend it makes into an opaque
// pixel adds a premultiplied colour to the pixel scaled down, whatever the pixel holds,
// so drawing each layer once over black and once over white finds it.
class SolidOverlay
{
public:
    static constexpr size_t maxLayers = 2;

    // Draws each layer (at most two) over black and over white in RGB pictures of the size, in pixels.
    void measure (juce::Rectangle<int> size, const std::vector<std::function<void (juce::Graphics&)>>& layers);

    juce::Rectangle<int> size() const noexcept { return measured; }

private:
    friend class RadialSteps;

    struct Blend
    {
        std::array<juce::uint8, 3> add {}; // red, green, blue
        juce::uint16 keep = 256;           // out = add + ((in * keep) >> 8)

        bool operator== (const Blend& o) const { return add == o.add && keep == o.keep; }
        bool operator< (const Blend& o) const { return add != o.add ? add < o.add : keep < o.keep; }
    };
    using Kind = std::array<Blend, maxLayers>; // one blend a layer

    static juce::PixelRGB apply (const Kind& kind, juce::PixelRGB in);

    // Kind 0 leaves a pixel as it is; kind 1 is the commonest other.
    std::vector<Kind> kinds;
    std::vector<juce::uint16> kindOf; // per pixel, row by row
    juce::Rectangle<int> measured;
    juce::uint32 generation = 0; // a number of its own for each measure
};

// Where each pixel of an image falls in a two-colour radial gradient's table, kept while
// the gradient's place, the drawing's transform and the image's size stay. With it the
// gradient, blended over one opaque colour, is drawn at the cost of a table lookup a pixel
// instead of a square root, and to the same pixels the framework's renderer gives a fill
// that covers them.
class RadialSteps
{
public:
    // Writes the gradient over the opaque colour under into an area (in pixels) of an
    // RGB or ARGB image, as the renderer fills it through transform (from the gradient's
    // space to the image's pixels); then, into an RGB image, an overlay measured for its
    // size, as the renderer would draw it there.
    void fill (juce::Image& image, juce::Rectangle<int> area, const juce::ColourGradient& gradient,
               const juce::AffineTransform& transform, juce::Colour under, const SolidOverlay* overlay = nullptr);

private:
    void measure (const juce::ColourGradient& gradient, const juce::AffineTransform& t, int lastStep);

    std::vector<juce::uint8> steps; // per pixel of the image, row by row
    juce::Rectangle<int> measured;
    std::array<float, 11> measuredFor {};
    // The steps blended over the colour: as premultiplied pixels, as opaque ones, and with
    // the overlay's commonest kind; and what they were made from.
    std::vector<juce::PixelARGB> blended;
    std::vector<juce::PixelRGB> plain, covered;
    std::vector<juce::uint32> packedTable; // plain then covered, three bytes of each entry used
    std::array<juce::uint32, 17> tablesFor {};
    // For an RGB image: each pixel's entry in the tables, the pixels of rarer overlaid
    // kinds, and the overlay's measure they were found for.
    std::vector<juce::uint16> codes;
    std::vector<juce::uint32> rare;
    juce::uint32 codesFor = ~0u;
};

} // namespace Orb::UI
