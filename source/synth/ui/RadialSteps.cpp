#include "synth/ui/RadialSteps.h"

#include <cmath>

namespace Orb::UI
{

// The renderer's own steps for a radial fill, as its gradient iterators take them: a pixel's
// distance from the centre, through the inverse transform when the transform scales, in the
// same precision, rounded to a step of the table.
void RadialSteps::measure (const juce::ColourGradient& g, const juce::AffineTransform& t, int lastStep)
{
    const auto area = measured;
    steps.resize ((size_t) area.getWidth() * (size_t) area.getHeight());

    const double gx1 = g.point1.x, gy1 = g.point1.y;
    const auto diff = g.point1 - g.point2;
    const double maxDist = diff.x * diff.x + diff.y * diff.y;
    const double invScale = lastStep / std::sqrt (maxDist);
    const bool plain = t.isIdentity();
    const auto inverse = t.inverted();
    const double tM10 = inverse.mat10, tM00 = inverse.mat00;

    auto* out = steps.data();
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        double dy = y - gy1;
        dy *= dy;
        const auto floatY = (float) y;
        const double lineYM01 = inverse.mat01 * floatY + inverse.mat02 - gx1;
        const double lineYM11 = inverse.mat11 * floatY + inverse.mat12 - gy1;

        for (int px = area.getX(); px < area.getRight(); ++px)
        {
            double d;
            if (plain)
            {
                const double x = px - gx1;
                d = x * x + dy;
            }
            else
            {
                double x = px;
                const auto yy = tM10 * x + lineYM11;
                x = tM00 * x + lineYM01;
                d = x * x + yy * yy;
            }
            *out++ = (juce::uint8) (d >= maxDist ? lastStep : juce::jmin (lastStep, juce::roundToInt (std::sqrt (d) * invScale)));
        }
    }
}

void RadialSteps::fill (juce::Image& image, juce::Rectangle<int> area, const juce::ColourGradient& gradient,
                        const juce::AffineTransform& transform, juce::Colour under)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty() || image.getFormat() != juce::Image::ARGB)
        return;

    // As the renderer sets a gradient fill up: pixel centres, and a transform that only
    // moves the gradient applied to its points instead.
    auto g = gradient;
    auto t = transform.translated (-0.5f, -0.5f);
    if (t.isOnlyTranslation())
    {
        g.point1.applyTransform (t);
        g.point2.applyTransform (t);
        t = {};
    }

    juce::HeapBlock<juce::PixelARGB> table;
    // Two colours give at most 256 steps.
    const int lastStep = juce::jmin (255, g.createLookupTable (t, table) - 1);

    const std::array<float, 11> key { g.point1.x, g.point1.y, g.point2.x, g.point2.y, t.mat00, t.mat01, t.mat02,
                                      t.mat10, t.mat11, t.mat12, (float) lastStep };
    if (key != measuredFor || image.getBounds() != measured)
    {
        measured = image.getBounds();
        measure (g, t, lastStep);
        measuredFor = key;
    }

    // Each step blended over the colour once, then looked up.
    std::vector<juce::PixelARGB> blended ((size_t) lastStep + 1);
    for (int i = 0; i <= lastStep; ++i)
    {
        blended[(size_t) i] = under.getPixelARGB();
        blended[(size_t) i].blend (table[i]);
    }

    const juce::Image::BitmapData data (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                        juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
    {
        auto* line = data.getLinePointer (y);
        const auto* step = steps.data() + (size_t) (area.getY() + y) * (size_t) measured.getWidth() + (size_t) area.getX();
        for (int x = 0; x < area.getWidth(); ++x)
            *(juce::PixelARGB*) (line + x * data.pixelStride) = blended[step[x]];
    }
}

} // namespace Orb::UI
