#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Orb::UI
{

// The editor's background in the root's design space: the theme's background lit
// faintly by the current colour. Opaque panels draw it in their own corners.
void drawBackdrop (juce::Graphics& g, juce::Colour current);

} // namespace Orb::UI
