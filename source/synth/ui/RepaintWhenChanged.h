#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace Orb::UI
{

// A panel's tick: repaints the panel when what it shows (now) differs from what it
// showed (shown), which then becomes now. True when it repainted.
template <typename Key>
bool repaintWhenChanged (juce::Component& panel, Key& shown, Key now)
{
    if (now == shown)
        return false;
    shown = std::move (now);
    panel.repaint();
    return true;
}

} // namespace Orb::UI
