/*
 * Plots two cycles of the wave with one point per pixel column, using parameter values read under
 * the names that id() builds. Each cycle draws its own random values as it begins, and the last
 * cycle's target becomes the next one's start. pathLfoShape turns these and the phase into a
 * height.
 */
#include "synth/ui/LfoGraph.h"

#include "synth/EngineDsp.h"
#include "synth/ParamId.h"
#include "synth/ui/Theme.h"

#include <cmath>

namespace Orb::UI
{

LfoGraph::LfoGraph (OrbalinProcessor& p, int pathIndex, int lfoIndex)
    : Graph (p), path (pathIndex), lfo (lfoIndex)
{
}

juce::String LfoGraph::id (const juce::String& name) const
{
    // The index counts from 0 and the identifier from 1: lfo 0 with "rate" gives "l1_rate".
    return ParamId::path (path, "l" + juce::String (lfo + 1) + "_" + name);
}

juce::String LfoGraph::key()
{
    juce::StringArray values;
    for (auto* name : { "shape", "amt", "sync", "rate", "div" })
        values.add (juce::String (param (id (name))));
    return values.joinIntoString (",");
}

void LfoGraph::draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent)
{
    const int shape = juce::roundToInt (param (id ("shape")));
    const float amount = param (id ("amt"));
    const bool silent = std::fabs (amount) < 0.01f;
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float cy = y + 0.5f * h;

    g.setColour (Theme::edge.withAlpha (0.6f));
    g.drawHorizontalLine ((int) cy, x, x + w);

    // A silent LFO still shows a faint preview of its shape.
    const float k = silent ? 0.15f : juce::jlimit (-1.0f, 1.0f, amount);

    // Seeded afresh on every paint, so the random shapes look the same every time.
    juce::Random random (7);
    float to = 2.0f * random.nextFloat() - 1.0f;
    float from = to, hold = 0.0f;
    // No segment is -1, so the first column already moves to into from and draws a new target.
    int lastSegment = -1;

    juce::Path wave;
    const int n = (int) w;
    for (int i = 0; i <= n; ++i)
    {
        // Runs from 0 to 2: with n = 100, column 75 gives 1.5, which is segment 1 at phi 0.5.
        const float u = n > 0 ? 2.0f * (float) i / (float) n : 0.0f;
        const int segment = (int) u;
        const float phi = u - (float) segment;
        if (segment != lastSegment)
        {
            lastSegment = segment;
            from = to;
            to = 2.0f * random.nextFloat() - 1.0f;
            hold = 2.0f * random.nextFloat() - 1.0f;
        }
        const float value = pathLfoShape (shape < 0 ? 5 : shape, phi, hold, from, to);
        // At full amount a value of 1 stops 5% of the height below the top; a negative amount
        // turns the wave over.
        const float py = cy - 0.45f * h * k * value;
        if (i == 0)
            wave.startNewSubPath (x, py);
        else
            wave.lineTo (x + (float) i, py);
    }

    drawGlow (g, wave, silent ? Theme::dim : accent, 1.8f, 2);
}

} // namespace Orb::UI
