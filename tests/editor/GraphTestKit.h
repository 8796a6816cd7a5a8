#pragma once

// Small fixtures for the editor's graphs: a processor to read, pictures of a graph at
// its design size, and the row a curve of a given colour passes through.

#include "synth/PluginProcessor.h"
#include "synth/ui/Graph.h"
#include "ui/Pixels.h"

#include <cmath>
#include <limits>

namespace GraphTest
{
/** A processor prepared as a host would, with every parameter at its default. */
struct Rig
{
    OrbalinProcessor processor;

    Rig() { processor.prepareToPlay (48000.0, 512); }
    ~Rig() { processor.releaseResources(); }

    void set (const juce::String& id, float plainValue) { processor.setParam (id, plainValue); }
};

/** The graph painted whole at width by height. */
inline juce::Image picture (Orb::UI::Graph& graph, int width, int height)
{
    graph.setBounds (0, 0, width, height);
    return TestSupport::render (width, height, [&] (juce::Graphics& g) { graph.paintEntireComponent (g, false); });
}

inline int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
         + std::abs (a.getBlue() - b.getBlue()) + std::abs (a.getAlpha() - b.getAlpha());
}

/** The mean row, in pixel centres, of the pixels of column x nearest to colour (within
    tolerance of the best); NaN when no pixel comes within limit. */
inline double curveRow (const juce::Image& image, int x, juce::Colour colour, int limit = 200, int tolerance = 12)
{
    int best = std::numeric_limits<int>::max();
    for (int y = 0; y < image.getHeight(); ++y)
        best = std::min (best, distance (image.getPixelAt (x, y), colour));
    if (best > limit)
        return std::numeric_limits<double>::quiet_NaN();
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        if (distance (image.getPixelAt (x, y), colour) <= best + tolerance)
        {
            sum += y + 0.5;
            ++count;
        }
    return sum / count;
}

/** True when some pixel of the area comes within limit of colour. */
inline bool shows (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int limit = 60)
{
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (distance (image.getPixelAt (x, y), colour) <= limit)
                return true;
    return false;
}
} // namespace GraphTest
