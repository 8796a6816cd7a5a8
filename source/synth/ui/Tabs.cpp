/*
 * Draws a strip of equally wide tabs and turns a mouse press into a change of selection. Painting
 * and hit testing both divide the full width by the number of labels, so they must keep the same
 * split. Setting selected from outside neither repaints the strip nor calls onChange.
 */
#include "synth/ui/Tabs.h"

#include "synth/ui/Look.h"
#include "synth/ui/Theme.h"

#include <cmath>

namespace Orb::UI
{

Tabs::Tabs (const juce::StringArray& tabLabels, int initiallySelected)
    : selected (initiallySelected), labels (tabLabels)
{
}

void Tabs::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const auto accent = Look::accentOf (*this);

    g.setColour (Theme::bg.withAlpha (0.6f));
    g.fillRoundedRectangle (b, 7.0f);

    const int n = labels.size();
    if (n == 0)
        return;

    const float tw = b.getWidth() / (float) n;

    for (int i = 0; i < n; ++i)
    {
        const juce::Rectangle<float> tab (b.getX() + (float) i * tw + 2.0f, b.getY() + 2.0f,
                                          juce::jmax (tw - 4.0f, 0.0f), juce::jmax (b.getHeight() - 4.0f, 0.0f));
        const bool on = i == selected;

        if (on)
        {
            g.setColour (accent.withAlpha (0.22f));
            g.fillRoundedRectangle (tab, 5.0f);
            g.setColour (accent.withAlpha (0.8f));
            g.drawRoundedRectangle (tab, 5.0f, 1.0f);
        }

        g.setColour (on ? Theme::text : Theme::muted);
        g.setFont (Theme::font (12.0f, on));
        g.drawText (labels[i], tab, juce::Justification::centred, true);
    }
}

void Tabs::mouseDown (const juce::MouseEvent& e)
{
    const int n = labels.size();
    if (n == 0 || getWidth() <= 0)
        return;

    // With 4 tabs across 200 pixels, a press at x = 120 gives 4 * 0.6 = 2.4, so tab 2. The clamp
    // keeps x = 200, which would give 4, on the last tab.
    const int index = juce::jlimit (0, n - 1, (int) std::trunc ((double) n * ((double) e.x / (double) getWidth())));

    if (index == selected)
        return;

    // Stored before the callback, so onChange already sees the new selection.
    selected = index;
    repaint();

    if (onChange)
        onChange (index);
}

} // namespace Orb::UI
