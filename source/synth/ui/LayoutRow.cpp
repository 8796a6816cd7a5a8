/*
 * Splits a row into cells of equal whole-pixel width.
 */
#include "synth/ui/LayoutRow.h"

namespace Orb::UI
{

void layoutRow (juce::Rectangle<int> area, const std::vector<juce::Component*>& items, int gap)
{
    const int n = (int) items.size();
    if (n == 0)
        return;

    // Rounds down: 100 pixels, 3 items and a gap of 4 give 30 each, leaving 2 free on the right.
    const int w = (area.getWidth() - (n - 1) * gap) / n;
    int x = area.getX();

    for (auto* item : items)
    {
        if (item != nullptr)
            item->setBounds (x, area.getY(), w, area.getHeight());
        x += w + gap;
    }
}

} // namespace Orb::UI
