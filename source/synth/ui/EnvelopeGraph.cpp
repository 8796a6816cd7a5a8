/*
 * Draws an envelope as a filled, glowing curve with dots at its corners, from four parameters read
 * in the order attack, decay, sustain, release. Stage widths share the area in proportion to the
 * square roots of the times.
 */
#include "synth/ui/EnvelopeGraph.h"

#include "synth/ui/Theme.h"

#include <cmath>

namespace Orb::UI
{

EnvelopeGraph::EnvelopeGraph (OrbalinProcessor& p, juce::StringArray envelopeIds)
    : Graph (p), ids (std::move (envelopeIds))
{
}

juce::String EnvelopeGraph::key()
{
    juce::String k;
    for (int i = 0; i < 4; ++i)
        k << juce::String (param (ids[i])) << ",";
    return k;
}

void EnvelopeGraph::draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent)
{
    // The root keeps short stages visible beside long ones: 0.01 becomes 0.1 while 4 becomes 2.
    // Negative values are raised to 0 first.
    const float a = std::sqrt (std::max (param (ids[0]), 0.0f));
    const float d = std::sqrt (std::max (param (ids[1]), 0.0f));
    const float s = param (ids[2]);
    const float r = std::sqrt (std::max (param (ids[3]), 0.0f));
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // The sustain stage keeps a fixed share of 0.6 units.
    const float u = w / (a + d + 0.6f + r);
    const float top = y + 4.0f, bottom = y + h;
    const float ys = bottom - (bottom - top) * s;
    // Roots of 0.1, 0.5 and 0.4 total 1.6 with the sustain, so a width of 160 puts the corners at
    // 10, 60 and 120.
    const float x1 = x + a * u, x2 = x1 + d * u, x3 = x2 + 0.6f * u;

    // Controls on the target level make decay and release drop fast first, then flatten.
    juce::Path path;
    path.startNewSubPath (x, bottom);
    path.lineTo (x1, top);
    path.quadraticTo (x1 + 0.2f * d * u, ys, x2, ys);
    path.lineTo (x3, ys);
    path.quadraticTo (x3 + 0.2f * r * u, bottom, x + w, bottom);

    fillUnder (g, path, area, accent);
    drawGlow (g, path, accent, 1.6f, 2);

    g.setColour (juce::Colours::white);
    for (auto p : { juce::Point<float> (x1, top), { x2, ys }, { x3, ys } })
        g.fillEllipse (p.x - 2.5f, p.y - 2.5f, 5.0f, 5.0f);
}

} // namespace Orb::UI
