#include "synth/ui/Backdrop.h"

#include "synth/ui/Theme.h"

namespace Orb::UI
{
namespace
{
constexpr float designWidth = 1280.0f, designHeight = 800.0f;
// The image is drawn a tile at a time, as the panels over it first need it.
constexpr int tileSize = 40, tilesAcross = 32, tilesDown = 20;

// Whether the clip holds any of the area. The framework's own test looks only at the
// clip's bounds once the drawing is scaled.
bool touches (juce::Graphics& g, juce::Rectangle<int> area)
{
    juce::Graphics::ScopedSaveState save (g);
    return g.reduceClipRegion (area);
}

juce::ColourGradient gradientOf (juce::Colour current)
{
    return juce::ColourGradient (current.withAlpha (0.07f), 440.0f, 320.0f, juce::Colours::transparentBlack, 1280.0f, 800.0f, true);
}
} // namespace

void drawBackdrop (juce::Graphics& g, juce::Colour current)
{
    g.fillAll (Theme::bg);
    g.setGradientFill (gradientOf (current));
    g.fillAll();
}

void BackdropImage::draw (juce::Graphics& g, juce::Colour current, juce::Rectangle<int> hidden)
{
    const float s = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // The gradient's table is made from the premultiplied tint alone, so an equal one
    // gives equal pixels.
    const auto gradient = gradientOf (current);
    const auto key = gradient.getColour (0).getPixelARGB().getNativeARGB();
    const int w = juce::roundToInt (designWidth * s), h = juce::roundToInt (designHeight * s);

    if (image.getWidth() != w || image.getHeight() != h || s != scale || key != tint)
    {
        if (image.getWidth() != w || image.getHeight() != h)
            image = juce::Image (juce::Image::RGB, w, h, false);
        scale = s;
        tint = key;
        drawn.assign ((size_t) (tilesAcross * tilesDown), false);
        ++buildCount;
    }

    // The tiles the clip touches that do not hold the backdrop yet.
    const auto clip = g.getClipBounds().getIntersection ({ 0, 0, (int) designWidth, (int) designHeight });
    for (int ty = clip.getY() / tileSize; ty * tileSize < clip.getBottom(); ++ty)
        for (int tx = clip.getX() / tileSize; tx * tileSize < clip.getRight(); ++tx)
        {
            const juce::Rectangle<int> tile (tx * tileSize, ty * tileSize, tileSize, tileSize);
            auto&& done = drawn[(size_t) (ty * tilesAcross + tx)];
            if (! done && ! hidden.contains (tile) && touches (g, tile))
            {
                steps.fill (image, (tile.toFloat() * s).getSmallestIntegerContainer(), gradient,
                            juce::AffineTransform::scale (s), Theme::bg);
                done = true;
            }
        }

    // Around hidden, a band at a time: cutting it out of a scaled clip would turn the clip
    // into a shape that every later fill has to be intersected with.
    juce::RectangleList<int> shown (juce::Rectangle<int> (0, 0, (int) designWidth, (int) designHeight));
    shown.subtract (hidden);
    for (const auto& band : shown)
    {
        juce::Graphics::ScopedSaveState save (g);
        if (g.reduceClipRegion (band))
        {
            g.setOpacity (1.0f);
            g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / s));
        }
    }
}

} // namespace Orb::UI
