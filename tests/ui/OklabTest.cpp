#include "synth/ui/Theme.h"

#include <gtest/gtest.h>

using namespace Orb::UI;

TEST (Oklab, BlackAndWhiteMeetAtTheOklabMidpoint)
{
    const juce::Colour colours[] { juce::Colours::black, juce::Colours::white };
    const float weights[] { 0.5f, 0.5f };
    EXPECT_EQ (blendOklab (colours, weights, 2).getARGB(), 0xff636363u);
}
