#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace TestSupport
{

// Draws into a fresh transparent ARGB image of the given size.
inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

inline std::string hex (juce::Colour c)
{
    return c.toDisplayString (true).toStdString();
}

// True when every channel (alpha included) of a and b differs by at most tolerance.
inline bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance
        && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// over drawn at the given alpha on top of an opaque under.
inline juce::Colour over (juce::Colour under, juce::Colour top, float alpha)
{
    return under.interpolatedWith (top.withAlpha (1.0f), alpha).withAlpha (1.0f);
}

inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// The most opaque pixel in the area (the first one found on ties).
inline juce::Colour strongest (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best = juce::Colours::transparentBlack;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}

} // namespace TestSupport

#define EXPECT_COLOUR_NEAR(actual, expected, tolerance) \
    EXPECT_TRUE (TestSupport::near ((actual), (expected), (tolerance))) \
        << "got " << TestSupport::hex (actual) << ", expected " << TestSupport::hex (expected)
