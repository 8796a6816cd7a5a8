/*
 * Plots two seconds of the matrix LFO from its current parameters: a centre line, a dashed marker
 * where the delay ends, the faded-in wave and a caption. Nothing is kept between calls; draw reads
 * the parameters afresh, and key joins their values into one string, so a changed setting gives a
 * changed key.
 */
#include "synth/ui/MatrixLfoGraph.h"

#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"
#include "synth/ui/LfoUse.h"
#include "synth/ui/Theme.h"

#include <cmath>

namespace Orb::UI
{

MatrixLfoGraph::MatrixLfoGraph (OrbalinProcessor& p) : Graph (p)
{
}

juce::String MatrixLfoGraph::key()
{
    juce::String k;
    // The last six names are not read by draw itself, yet they belong in the key. A parameter
    // newly used in draw needs its name here too.
    for (auto* name : { "wave", "rate", "sync", "div", "feel", "delay", "pmd", "amd", "wpmd", "wamd", "apmd", "aamd" })
        k << juce::String (param (ParamId::mlfo (name))) << " ";
    return k;
}

void MatrixLfoGraph::draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent)
{
    const auto ml = [this] (const char* name) { return param (ParamId::mlfo (name)); };
    const int shape = juce::roundToInt (ml ("wave"));

    // Two beats a second; anything faster than 15 Hz is drawn at 15 Hz.
    float hz;
    if (ml ("sync") > 0.5f)
    {
        const float beats = divisions[juce::jlimit (0, numDivisions - 1, juce::roundToInt (ml ("div")))].beats;
        const float factor = feels[juce::jlimit (0, numFeels - 1, juce::roundToInt (ml ("feel")))].beats;
        // At two beats a second, a length of 0.5 beats gives 4 Hz, and 0.125 beats would give 16
        // Hz and is held at 15. The 0.01 floor keeps the division finite.
        hz = std::min (2.0f / std::max (beats * factor, 0.01f), 15.0f);
    }
    else
        hz = std::min (ml ("rate"), 15.0f);

    const float delay = ml ("delay");
    const bool inUse = matrixLfoInUse (processor);

    const auto [strip, plot] = splitLabel (area);
    const float x = plot.getX(), w = plot.getWidth(), yp = plot.getY(), hp = plot.getHeight();
    const float cy = yp + 0.5f * hp;

    g.setColour (Theme::edge.withAlpha (0.6f));
    g.drawHorizontalLine ((int) cy, x, x + w);

    // The plot spans 2 s, so a delay of 0.5 s lands a quarter of the way across, and one of 2 s or
    // more has no place in it.
    if (delay > 0.001f && delay < 2.0f)
    {
        juce::Path marker, dashed;
        marker.startNewSubPath (x + w * delay / 2.0f, yp);
        marker.lineTo (x + w * delay / 2.0f, yp + hp);
        const float dashes[] = { 3.0f, 3.0f };
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, marker, dashes, 2);
        g.setColour (Theme::dim);
        g.fillPath (dashed);
    }

    // The fixed seed gives the same random steps on each redraw, so the held levels do not jump
    // while other settings change.
    juce::Random random (7);
    float hold = 2.0f * random.nextFloat() - 1.0f;
    juce::Path curve;
    const int n = (int) w;
    int lastCycle = 0;
    for (int i = 0; i <= n; ++i)
    {
        // One vertex per pixel column, both ends included; a plot narrower than one pixel has n =
        // 0 and must not divide by it.
        const float t = n > 0 ? 2.0f * (float) i / (float) n : 0.0f;
        const float p = hz * t;
        const int cycle = (int) p;
        if (cycle != lastCycle)
        {
            lastCycle = cycle;
            hold = 2.0f * random.nextFloat() - 1.0f;
        }
        // Shapes 0 to 4 are computed from the phase within the cycle; any other number shows the
        // random level held since the last cycle began.
        float value = shape >= 0 && shape <= 4 ? matrixLfoShape (shape, p - std::floor (p)) : hold;
        // Silent for the first half of the delay, fading in over the second.
        if (delay > 0.001f)
            value *= juce::jlimit (0.0f, 1.0f, (t - delay / 2.0f) / (delay / 2.0f));
        const juce::Point<float> point (x + (float) i, cy - 0.44f * hp * value);
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    drawGlow (g, curve, inUse ? accent : Theme::dim, 1.6f, 2);

    g.setColour (Theme::dim);
    g.setFont (Theme::font (9.5f));
    g.drawText (inUse ? "2 s of a held note" : "No depth set: the LFO does nothing yet",
                strip, juce::Justification::topRight, false);
}

} // namespace Orb::UI
