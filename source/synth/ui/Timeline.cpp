/*
 * Draws the morph path as a bar with its loop region, point ticks and two labels, and polls for
 * changes instead of being told of them. On each timer tick a text key is built from the values
 * paint depends on, and a key that differs from the last one causes a repaint. A value newly used
 * in paint must therefore enter shownKey as well, or its changes won't show.
 */
#include "synth/ui/Timeline.h"

#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"
#include "synth/ui/EditorState.h"
#include "synth/ui/RepaintWhenChanged.h"
#include "synth/ui/Theme.h"

namespace Orb::UI
{

Timeline::Timeline (EditorState& s) : state (s)
{
    startTimerHz (15);
}

Timeline::~Timeline() = default;

void Timeline::timerCallback()
{
    // lastKey starts out empty and a key never is, so the first tick repaints.
    repaintWhenChanged (*this, lastKey, shownKey());
}

juce::String Timeline::shownKey() const
{
    const auto& layout = state.processor.layout;
    juce::String key;
    key << getWidth() << " " << getHeight() << " " << (int) (state.processor.getParam (ParamId::morph ("pmode")) > 0.5f)
        << " " << layout.loopStart << " " << layout.loopEnd << " " << durationText();
    for (const auto& point : layout.points)
        key << " " << point.t;
    return key;
}

juce::String Timeline::durationText() const
{
    auto& p = state.processor;
    const auto morph = [&p] (const char* name) { return p.getParam (ParamId::morph (name)); };

    // At 0.5 or below the path is an envelope with a length of its own; above that it cycles.
    if (morph ("pmode") <= 0.5f)
        return formatSeconds (morph ("len"));

    // An unsynced cycle lasts the inverse of its rate: 0.5 gives 2 seconds.
    if (morph ("sync") <= 0.5f)
        return formatSeconds (1.0f / morph ("rate"));

    // Rounded and clamped because both values index tables. Feel 0 adds no word to the division's
    // name.
    const int division = juce::jlimit (0, numDivisions - 1, juce::roundToInt (morph ("div")));
    const int feel = juce::jlimit (0, numFeels - 1, juce::roundToInt (morph ("feel")));
    juce::String text (divisions[division].name);
    if (feel >= 1)
        text << " " << juce::String (feels[feel].name).toLowerCase();
    return text;
}

void Timeline::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const auto& layout = state.processor.layout;
    const auto& points = layout.points;
    const int n = (int) points.size();
    const bool cycle = state.processor.getParam (ParamId::morph ("pmode")) > 0.5f;

    const float labelHeight = juce::jmin (h, 12.0f);
    // Centres the 10-pixel bar in the space above the labels: a height of 40 gives (40 - 12 - 10)
    // / 2 = 9.
    const float ty = (h - labelHeight - 10.0f) / 2.0f;
    g.setColour (Theme::track);
    g.fillRoundedRectangle (0.0f, ty, w, 10.0f, 4.0f);

    // The checks also guard the indexing below: a loop that is unset, reversed or past the last
    // point isn't drawn.
    if (! cycle && layout.loopStart >= 0 && layout.loopStart < layout.loopEnd && layout.loopEnd < n)
    {
        const float from = points[(size_t) layout.loopStart].t;
        const float to = points[(size_t) layout.loopEnd].t;
        g.setColour (Theme::danger.withAlpha (0.45f));
        g.fillRoundedRectangle (from * w, ty, juce::jmax ((to - from) * w, 0.0f), 10.0f, 4.0f);
    }

    g.setColour (Theme::text);
    // Scaling by w - 2 keeps the two-pixel tick at t = 1 inside the component.
    for (const auto& point : points)
        g.fillRect (point.t * (w - 2.0f), ty - 3.0f, 2.0f, 16.0f);

    const juce::Rectangle<float> labels (0.0f, h - labelHeight, w, labelHeight);
    g.setColour (Theme::muted);
    g.setFont (Theme::font (10.0f, false));
    g.drawText (cycle ? "Cycle" : "Start", labels, juce::Justification::centredLeft, false);
    g.drawText (durationText(), labels, juce::Justification::centredRight, false);
}

} // namespace Orb::UI
