#include "synth/ui/Backdrop.h"

#include "synth/ui/Theme.h"

namespace Orb::UI
{

void drawBackdrop (juce::Graphics& g, juce::Colour current)
{
    g.fillAll (Theme::bg);
    g.setGradientFill (juce::ColourGradient (current.withAlpha (0.07f), 440.0f, 320.0f,
                                             juce::Colours::transparentBlack, 1280.0f, 800.0f, true));
    g.fillAll();
}

} // namespace Orb::UI
