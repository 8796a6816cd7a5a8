#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Orb::UI
{

// Places the items left to right across area, equally wide with gap pixels
// between them and the area's full height; a null entry leaves its place free.
void layoutRow (juce::Rectangle<int> area, const std::vector<juce::Component*>& items, int gap);

} // namespace Orb::UI
