/*
 * Draws a button whose face is an arrow pointing left, right or down. The constructor stores the
 * matching character as the button's text, but painting never reads that text: it takes the
 * background from the look-and-feel and fills a triangle of its own.
 */
#include "synth/ui/ArrowButton.h"

#include "synth/ui/Theme.h"

namespace Orb::UI
{

namespace
{
    juce::String glyphOf (ArrowButton::Direction d)
    {
        switch (d)
        {
            case ArrowButton::Direction::left:  return juce::String::charToString ((juce::juce_wchar) 0x25c0);
            case ArrowButton::Direction::right: return juce::String::charToString ((juce::juce_wchar) 0x25b6);
            case ArrowButton::Direction::down:  break;
        }
        // Down leaves the switch by break and lands here, so every path returns a glyph.
        return juce::String::charToString ((juce::juce_wchar) 0x25be);
    }
}

ArrowButton::ArrowButton (Direction d) : juce::TextButton (glyphOf (d)), direction (d) {}

void ArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, findColour (buttonColourId), highlighted, down);

    const auto c = getLocalBounds().toFloat().getCentre();
    juce::Path triangle;

    // For a centre of (10, 10), down has its base from (6, 8) to (14, 8) and its tip at (10, 13).
    if (direction == Direction::down)
        triangle.addTriangle (c.x - 4.0f, c.y - 2.0f, c.x + 4.0f, c.y - 2.0f, c.x, c.y + 3.0f);
    else if (direction == Direction::left)
        triangle.addTriangle (c.x + 3.5f, c.y - 5.0f, c.x + 3.5f, c.y + 5.0f, c.x - 4.5f, c.y);
    else
        triangle.addTriangle (c.x - 3.5f, c.y - 5.0f, c.x - 3.5f, c.y + 5.0f, c.x + 4.5f, c.y);

    // The toggled state wins over the disabled one: a disabled button that is on still gets a
    // white arrow.
    g.setColour (getToggleState() ? juce::Colours::white : isEnabled() ? Theme::text : Theme::dim);
    g.fillPath (triangle);
}

} // namespace Orb::UI
