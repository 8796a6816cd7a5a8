/*
 * Polls the subclass's key() 20 times a second and paints the plate that the subclass fills in
 * through draw(). A value that draw() reads but key() leaves out can change without causing a
 * repaint. The two free functions help subclasses divide their area and shade under a curve.
 */
#include "synth/ui/Graph.h"

#include "synth/PluginProcessor.h"
#include "synth/ui/Look.h"
#include "synth/ui/RepaintWhenChanged.h"
#include "synth/ui/Theme.h"

namespace Orb::UI
{

Graph::Graph (OrbalinProcessor& p) : processor (p)
{
    startTimerHz (20);
}

Graph::~Graph() = default;

float Graph::param (const juce::String& id) const
{
    return processor.getParam (id);
}

void Graph::timerCallback()
{
    repaintWhenChanged (*this, lastKey, key());
}

void Graph::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

    g.setColour (Theme::bg.withAlpha (0.7f));
    g.fillRoundedRectangle (b, 6.0f);
    g.setColour (Theme::edge);
    g.drawRoundedRectangle ({ x + 0.5f, y + 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f) }, 6.0f, 1.0f);

    // Set after the border is drawn and one pixel inside it, so draw() cannot paint over the
    // frame.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (juce::Rectangle<float> (x + 1.0f, y + 1.0f, std::max (w - 2.0f, 0.0f),
                                                std::max (h - 2.0f, 0.0f)).toNearestInt());
    const auto accent = Look::accentOf (*this);
    draw (g, { x + 6.0f, y + 6.0f, std::max (w - 12.0f, 0.0f), std::max (h - 12.0f, 0.0f) }, accent);
}

LabelledArea splitLabel (juce::Rectangle<float> area)
{
    // A height of 40 gives 12, 2 and a plot of 26; a height of 13 gives 12, 1 and an empty plot.
    const float e = std::min (area.getHeight(), 12.0f);
    const float gap = std::min (area.getHeight() - e, 2.0f);
    return { area.withHeight (e), area.withTrimmedTop (e + gap) };
}

void fillUnder (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area, juce::Colour colour)
{
    // The copy is closed along the bottom edge, which expects a path running from left to right
    // across area.
    juce::Path p (path);
    p.lineTo (area.getRight(), area.getBottom());
    p.lineTo (area.getX(), area.getBottom());
    p.closeSubPath();
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.28f), 0.0f, area.getY(),
                                             colour.withAlpha (0.0f), 0.0f, area.getBottom(), false));
    g.fillPath (p);
}

} // namespace Orb::UI
