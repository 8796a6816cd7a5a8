/*
 * Draws the output scope and the four power share bars, repainting as little as it can. A timer
 * tick reads the scope ring, compares trace, colours and shares with what was last shown, and asks
 * for repaints of just the areas that differ. paint then draws the trace the tick stored, not
 * newer samples, and records in traceDrawn where it drew, so that the next repaint can erase it.
 * The geometry in traceBand and barArea has to match the drawing in paint, or stale pixels stay
 * behind.
 */
#include "synth/ui/OutputPanel.h"

#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"
#include "synth/ui/EditorState.h"
#include "synth/ui/Theme.h"

#include <algorithm>

namespace Orb::UI
{

namespace
{
    constexpr int ringSize = Orb::Engine::scopeSize;
    // Equals searchLength + tracePoints, 600 + 512. Even a crossing found at the last step, 599,
    // gives a trace ending at 599 + 511 - 1112 = -2, two samples behind the write position, so it
    // does not run into the oldest samples.
    constexpr int traceBehind = 1112;
    constexpr int searchLength = 600;
    constexpr int tracePoints = OutputPanel::tracePoints;
    // A trace whose points moved by less than this, in pixels, looks the same.
    constexpr float unseen = 0.01f;

    // The scope box and the bars, in the panel's own pixels.
    constexpr float scopeX = 12.0f, scopeY = 30.0f, scopeW = 270.0f;
    constexpr float traceX = 18.0f, traceW = 258.0f;
    constexpr int barX = 292, barPitch = 26, barW = 18;
}

OutputPanel::OutputPanel (EditorState& s)
    : state (s),
      master (s.processor, "master", "Master"),
      bend (s.processor, "bend", "Bend range")
{
    addAndMakeVisible (master);
    addAndMakeVisible (bend);
    startTimerHz (40);
}

OutputPanel::~OutputPanel() = default;

juce::Rectangle<int> OutputPanel::traceBand (const Trace& samples) const
{
    // The band between the trace's lowest and highest point, with room for its glow.
    const auto [low, high] = std::minmax_element (samples.begin(), samples.end());
    // Same mapping as in paint: full scale reaches 0.45 of the scope's height either side of its
    // middle. In a panel 242 high, H is 200 and mid 130, so samples of 1 and -1 lie at 40 and 220,
    // and the band adds 5 pixels around them.
    const float H = (float) getHeight() - 42.0f, mid = scopeY + 0.5f * H;
    return juce::Rectangle<float>::leftTopRightBottom (traceX - 5.0f, mid - *high * H * 0.45f - 5.0f, traceX + traceW + 5.0f,
                                                       mid - *low * H * 0.45f + 5.0f)
        .getSmallestIntegerContainer();
}

juce::Rectangle<int> OutputPanel::barArea (int k) const
{
    // The bottom is 34 + height - 64 = height - 30, which is b in paint; the label goes below it.
    return { barX + barPitch * k, 34, barW, getHeight() - 64 };
}

void OutputPanel::timerCallback()
{
    // Where a trace was drawn goes, where it is now comes; a paint notes what it drew.
    Trace trace;
    readTrace (trace);
    const auto colour = state.currentColour();
    // The pixel tolerance turned into sample units: with H = 200, 0.01 / 90 is about 0.00011. The
    // lower bound of 1 keeps a very short panel from dividing by zero or getting a negative
    // tolerance.
    const float tolerance = unseen / ((float) juce::jmax (1, getHeight() - 42) * 0.45f);
    bool moved = colour != shownColour;
    // Compared with the trace last shown, not with the previous tick, so a slow drift adds up
    // until it counts as moved.
    for (int n = 0; n < tracePoints && ! moved; ++n)
        moved = std::abs (trace[(size_t) n] - shownTrace[(size_t) n]) > tolerance;
    if (moved || ! traceTaken)
    {
        shownTrace = trace;
        shownColour = colour;
        traceTaken = true;
        // Covers the old trace, to erase it, and the new one. traceDrawn is emptied afterwards,
        // and the paints that follow fill it again.
        repaint (traceDrawn.getUnion (traceBand (trace)));
        traceDrawn = {};
    }

    const auto shares = powerShares (state.weights());
    std::array<juce::uint32, 4> colours;
    for (size_t k = 0; k < 4; ++k)
        colours[k] = state.processor.layout.colour[k].getARGB();
    // A colour also changes the labels, so the whole block is repainted: from 288, the first
    // label's left edge, 104 pixels on to 392, the last one's right edge. A share changes its bar
    // alone.
    if (colours != shownColours)
        repaint (barX - 4, 30, barPitch * 3 + barW + 8, getHeight() - 30);
    else
        for (int k = 0; k < 4; ++k)
            if (shares[(size_t) k] != shownShares[(size_t) k])
                repaint (barArea (k).expanded (2)); // edges smoothed as in a whole repaint
    shownShares = shares;
    shownColours = colours;
}

void OutputPanel::readTrace (Trace& samples) const
{
    const auto& display = state.processor.engine.display;
    const int start = traceStart (display.scope, display.scopePos.load (std::memory_order_relaxed));
    // Clamping keeps each point within the scope's height. The loads are relaxed, so each sample
    // is read whole but the set is not one instant of the ring, which is enough for a picture.
    for (int n = 0; n < tracePoints; ++n)
        samples[(size_t) n] = juce::jlimit (-1.0f, 1.0f, display.scope[(start + n) % ringSize].load (std::memory_order_relaxed));
}

void OutputPanel::resized()
{
    const int w = getWidth();
    master.setBounds (w - 86, 30, 74, 82);
    bend.setBounds (w - 86, 112, 74, 76);
}

int OutputPanel::traceStart (const std::atomic<float>* scope, int writePosition)
{
    // The added ring lengths keep the dividend from going negative, since % keeps the sign: a
    // write position of 100 would otherwise start at -1012.
    const int s = (writePosition + 2 * ringSize - traceBehind) % ringSize;
    auto sample = [scope] (int j) { return scope[j % ringSize].load (std::memory_order_relaxed); };

    for (int i = 0; i < searchLength; ++i)
    {
        const int j = (s + i) % ringSize;

        // Returns the last sample below zero, so -0.2 followed by 0.1 gives the index of -0.2.
        // Silence has no sample below zero and falls through to s. Starting at a crossing is what
        // holds a steady wave still on screen.
        if (sample (j) < 0.0f && sample (j + 1) >= 0.0f)
            return j;
    }

    return s;
}

void OutputPanel::paint (juce::Graphics& g)
{
    const float h = (float) getHeight();
    drawPanel (g, getLocalBounds().toFloat(), "Output", 10.0f);

    // What the last tick took, so that a paint matches the areas it asked for; fresh
    // samples before the first tick.
    Trace fresh;
    if (! traceTaken)
        readTrace (fresh);
    const auto& samples = traceTaken ? shownTrace : fresh;
    const auto colour = traceTaken ? shownColour : state.currentColour();
    const auto q = powerShares (state.weights());

    // Scope.
    const float H = h - 42.0f;
    g.setColour (Theme::bg.withAlpha (0.7f));
    g.fillRoundedRectangle (scopeX, scopeY, scopeW, H, 8.0f);

    const float mid = scopeY + 0.5f * H;
    g.setColour (Theme::edge);
    g.drawHorizontalLine ((int) mid, traceX, traceX + traceW);

    // Joined, not replaced, because several paints can come between two ticks.
    traceDrawn = traceDrawn.getUnion (traceBand (samples));

    // A trace that stays (silence, or a held note's steady wave) keeps its outlines while
    // the colour moves.
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (samples != strokedTrace || pixelScale != strokedScale || H != strokedHeight || traceStrokes.empty())
    {
        juce::Path trace;
        // Each point takes three floats in a juce::Path, a marker and two coordinates.
        trace.preallocateSpace (tracePoints * 3);

        for (int n = 0; n < tracePoints; ++n)
        {
            const float x = traceX + (float) n * traceW / (float) tracePoints;
            const float y = mid - samples[(size_t) n] * H * 0.45f;

            if (n == 0)
                trace.startNewSubPath (x, y);
            else
                trace.lineTo (x, y);
        }
        traceStrokes = glowStrokes (trace, 1.6f, 2, pixelScale);
        strokedTrace = samples;
        strokedScale = pixelScale;
        strokedHeight = H;
    }
    fillGlow (g, traceStrokes, colour.brighter (0.2f));

    // Power share bars, A to D.
    const float T = h - 64.0f, b = h - 30.0f;
    const auto& colours = state.processor.layout.colour;

    for (int k = 0; k < 4; ++k)
    {
        const float x = (float) (barX + barPitch * k);
        const auto pathColour = colours[(size_t) k];

        g.setColour (Theme::track);
        g.fillRoundedRectangle (barArea (k).toFloat(), 5.0f);

        // The bar grows up from b: in a panel 242 high, a share of 0.25 fills 44.5 of 178 pixels.
        const float t = b - q[(size_t) k] * T;
        g.setGradientFill (juce::ColourGradient (pathColour.brighter (0.3f), x, t, pathColour.darker (0.3f), x, b, false));
        // In a panel under 64 pixels high T is negative and t falls below b, hence the floor at
        // zero.
        g.fillRoundedRectangle (x, t, (float) barW, juce::jmax (b - t, 0.0f), 5.0f);

        g.setColour (pathColour);
        g.setFont (Theme::font (11.5f, true));
        g.drawText (Orb::outName (k), juce::Rectangle<float> (x - 4.0f, b + 4.0f, 26.0f, 14.0f), juce::Justification::centred, true);
    }
}

} // namespace Orb::UI
