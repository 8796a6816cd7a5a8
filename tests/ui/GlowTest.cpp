/*
 * Draws one horizontal stroke with drawGlow into a transparent image and reads pixels across it to
 * find how far each layer reaches and how opaque it is. The stroke runs through the centre of
 * pixel row 50, so a layer of width w reaches w / 2 to either side of y = 50.5, and the rows
 * sampled follow from that.
 */
#include "synth/ui/Theme.h"
#include "Pixels.h"

#include <gtest/gtest.h>

using namespace Orb::UI;
using TestSupport::render;

namespace
{
    // A horizontal stroke centred on pixel row 50, from x = 40 to 160.
    juce::Image glowLine (juce::Colour colour, float width, int layers)
    {
        juce::Path p;
        p.startNewSubPath (40.0f, 50.5f);
        p.lineTo (160.0f, 50.5f);
        return render (200, 100, [&] (juce::Graphics& g) { drawGlow (g, p, colour, width, layers); });
    }

    int alphaAt (const juce::Image& image, int row) { return image.getPixelAt (100, row).getAlpha(); }
}

TEST (Glow, HalosAreStackedTenthsUnderAFullCore)
{
    // width 3, 2 layers: halos of 10.2 and 6.6, then the core of 3
    const auto image = glowLine (juce::Colours::red, 3.0f, 2);
    // Stacking 0.1 over 0.1 gives 0.1 + 0.9 * 0.1 = 0.19, which is 48 of 255.
    const int tenth = 26, twoTenths = 48;  // 0.1, and 0.1 over 0.1

    EXPECT_EQ (image.getPixelAt (100, 50), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (100, 49), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (100, 51), juce::Colours::red);
    // Row 48 lies 1.5 to 2.5 from the centre: outside the core's 1.5 but inside both halos, which
    // reach 3.3 and 5.1. Row 46, at 3.5 to 4.5, is in the outer halo alone.
    for (int row : { 48, 52 })
        EXPECT_NEAR (alphaAt (image, row), twoTenths, 2) << "row " << row;
    for (int row : { 46, 54 })
        EXPECT_NEAR (alphaAt (image, row), tenth, 2) << "row " << row;
    EXPECT_EQ (alphaAt (image, 44), 0);
    EXPECT_EQ (alphaAt (image, 57), 0);

    EXPECT_EQ (image.getPixelAt (100, 46).withAlpha (1.0f), juce::Colours::red);
}

TEST (Glow, HaloAlphaFollowsTheColoursAlpha)
{
    const auto image = glowLine (juce::Colours::blue.withAlpha (0.5f), 3.0f, 1);
    // 0.5 + 0.5 * 0.05 = 0.525, and 0.525 * 255 is about 134.
    EXPECT_NEAR (alphaAt (image, 50), 134, 3);  // core 0.5 over a 0.05 halo
    EXPECT_NEAR (alphaAt (image, 48), 13, 2);   // the 6.6 wide halo alone, 0.05
    EXPECT_EQ (alphaAt (image, 45), 0);
}

TEST (Glow, NoLayersDrawsTheCoreAlone)
{
    // A negative count must behave like zero.
    for (int layers : { 0, -4 })
    {
        const auto image = glowLine (juce::Colours::red, 3.0f, layers);
        EXPECT_EQ (image.getPixelAt (100, 50), juce::Colours::red);
        EXPECT_EQ (alphaAt (image, 47), 0) << layers;
        EXPECT_EQ (alphaAt (image, 53), 0) << layers;
    }
}

TEST (Glow, EndsAreRounded)
{
    const auto image = glowLine (juce::Colours::red, 3.0f, 0);
    EXPECT_GT (image.getPixelAt (39, 50).getAlpha(), 240);  // the cap reaches 1.5 past the end
    EXPECT_EQ (image.getPixelAt (37, 50).getAlpha(), 0);
    EXPECT_LT (image.getPixelAt (38, 49).getAlpha(), 80);   // a square cap would half cover it
}
