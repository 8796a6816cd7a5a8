#include "synth/ui/Backdrop.h"

#include "synth/ui/Root.h"
#include "synth/ui/Theme.h"

namespace Orb::UI
{
namespace
{
constexpr float designWidth = (float) Root::designWidth, designHeight = (float) Root::designHeight;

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

juce::uint32 BackdropImage::tintOf (juce::Colour current)
{
    // The gradient's table is made from the premultiplied tint alone.
    return gradientOf (current).getColour (0).getPixelARGB().getNativeARGB();
}

void BackdropImage::draw (juce::Graphics& g, juce::Colour current, const juce::RectangleList<int>& shows)
{
    const float s = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto gradient = gradientOf (current);
    const auto key = tintOf (current);
    const int w = juce::roundToInt (designWidth * s), h = juce::roundToInt (designHeight * s);

    if (image.getWidth() != w || image.getHeight() != h || s != scale || key != tint)
    {
        if (image.getWidth() != w || image.getHeight() != h)
            image = juce::Image (juce::Image::RGB, w, h, false);
        scale = s;
        tint = key;
        drawn.clear();
        ++buildCount;
    }

    // An area at a time: within one, the clip's bounds are close to the clip itself (a
    // scaled drawing's clip is known only by its bounds), so only what it needs is drawn.
    const auto bounds = g.getClipBounds();
    for (const auto& area : shows)
    {
        if (! area.intersects (bounds))
            continue;
        juce::Graphics::ScopedSaveState save (g);
        if (! g.reduceClipRegion (area))
            continue;
        juce::RectangleList<int> needed (g.getClipBounds().getIntersection ({ 0, 0, (int) designWidth, (int) designHeight }));
        needed.subtract (drawn);
        for (const auto& part : needed)
            steps.fill (image, (part.toFloat() * s).getSmallestIntegerContainer(), gradient, juce::AffineTransform::scale (s), Theme::bg);
        drawn.add (needed);
        g.setOpacity (1.0f);
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / s));
    }
}

} // namespace Orb::UI
