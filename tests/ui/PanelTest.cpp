/*
 * Renders drawPanel into small transparent images and checks single pixels, or compares whole
 * images with and without a title. Since the image starts transparent, alpha 0 marks places the
 * panel left untouched. The sampled rows and columns depend on the panel's layout: outline on the
 * outer pixel, highlight on row 1, title box inset by 12 pixels, and a gradient at most 160 pixels
 * long. Changing that layout means moving the samples too.
 */
#include "synth/ui/Theme.h"
#include "Pixels.h"

#include <gtest/gtest.h>

using namespace Orb::UI;
using TestSupport::render;

namespace
{
    // The panel fills the image from (0, 0), so pixel positions are also positions within the
    // panel.
    juce::Image panel (int w, int h, const juce::String& title, float radius = 8.0f)
    {
        return render (w, h, [&] (juce::Graphics& g) { drawPanel (g, { 0.0f, 0.0f, (float) w, (float) h }, title, radius); });
    }

    // Compares exactly with the pixel at x0; x1 itself is excluded, and an empty range counts as
    // uniform.
    bool rowIsUniform (const juce::Image& image, int y, int x0, int x1)
    {
        for (int x = x0; x < x1; ++x)
            if (image.getPixelAt (x, y) != image.getPixelAt (x0, y))
                return false;
        return true;
    }
}

TEST (Panel, GradientRunsFromPanelHiToFlatPanelBelow160Pixels)
{
    const auto image = panel (200, 300, {});

    // Row 3 is the first sample clear of the outline and highlight, only about 2% into the
    // gradient.
    EXPECT_COLOUR_NEAR (image.getPixelAt (100, 3), Theme::panelHi, 1);
    EXPECT_COLOUR_NEAR (image.getPixelAt (100, 80), Theme::panelHi.interpolatedWith (Theme::panel, 0.5f), 1);
    for (int y : { 161, 200, 290 })
        EXPECT_EQ (image.getPixelAt (100, y), Theme::panel) << "row " << y;
}

TEST (Panel, ShortPanelReachesPanelAtItsBottom)
{
    // The gradient shortens to the panel's 40 pixels, so row 37 is 37.5 / 40, or 94%, of the way.
    // At a fixed length of 160 it would be only 23% along.
    const auto image = panel (200, 40, {});
    EXPECT_COLOUR_NEAR (image.getPixelAt (100, 37), Theme::panel, 1);
    EXPECT_COLOUR_NEAR (image.getPixelAt (100, 3), Theme::panelHi, 1);
}

TEST (Panel, OutlineIsEdgeAndCornersAreRounded)
{
    const auto image = panel (200, 300, {}, 10.0f);

    // Full edge colour on the outermost pixels means the stroke lies inside the bounds; one
    // centred on the border would be half clipped and blend with the fill.
    EXPECT_COLOUR_NEAR (image.getPixelAt (0, 150), Theme::edge, 1);
    EXPECT_COLOUR_NEAR (image.getPixelAt (199, 150), Theme::edge, 1);
    EXPECT_COLOUR_NEAR (image.getPixelAt (100, 299), Theme::edge, 1);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (199, 299).getAlpha(), 0);
    // The centre of pixel (1, 1) is about 12 from the arc's centre at (10, 10), beyond the radius
    // of 10.
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
}

TEST (Panel, TopHighlightLightensTheSecondRow)
{
    const auto image = panel (200, 300, {}, 8.0f);
    const auto row1 = image.getPixelAt (100, 1);
    const auto row2 = image.getPixelAt (100, 2);

    // Row 2 stands in for row 1 without its highlight, as the gradient barely changes over one
    // row.
    EXPECT_COLOUR_NEAR (row1, TestSupport::over (row2, juce::Colours::white, 0.04f), 1);
    EXPECT_GT (row1.getRed(), row2.getRed() + 5);
    // the highlight stops short of the corners, at x + radius
    EXPECT_EQ (image.getPixelAt (100, 1), image.getPixelAt (12, 1));
}

TEST (Panel, TitleIsMutedUpperCaseInsideItsBox)
{
    const auto titled = panel (200, 100, "mix bus");
    const auto plain = panel (200, 100, {});

    EXPECT_TRUE (TestSupport::sameImage (titled, panel (200, 100, "MIX BUS")));
    // Without this check the comparison above would also pass if no text were drawn at all.
    EXPECT_FALSE (TestSupport::sameImage (titled, plain));

    // text only inside (12, 8, w - 24, 14)
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (! juce::Rectangle<int> (12, 8, 176, 14).contains (x, y))
                ASSERT_EQ (titled.getPixelAt (x, y), plain.getPixelAt (x, y)) << x << "," << y;

    // the fullest text pixel is close to muted
    juce::Colour brightest = plain.getPixelAt (20, 14);
    // Searching for the brightest pixel works because the text is lighter than the panel. The wide
    // tolerance of 12 allows for antialiased strokes that never fully cover a pixel.
    for (int y = 8; y < 22; ++y)
        for (int x = 12; x < 188; ++x)
            if (titled.getPixelAt (x, y).getBrightness() > brightest.getBrightness())
                brightest = titled.getPixelAt (x, y);
    EXPECT_COLOUR_NEAR (brightest, Theme::muted, 12);
}

TEST (Panel, EmptyTitleOrNarrowPanelDrawsNoText)
{
    // The gradient is vertical, so a row without text has one colour across the box.
    const auto image = panel (200, 100, {});
    for (int y = 8; y < 22; ++y)
        EXPECT_TRUE (rowIsUniform (image, y, 12, 188)) << "row " << y;

    // The title box is w - 24 wide: -4 for a width of 20, and exactly 0 for 24.
    EXPECT_TRUE (TestSupport::sameImage (panel (20, 60, "Output"), panel (20, 60, {})));
    EXPECT_TRUE (TestSupport::sameImage (panel (24, 60, "Output"), panel (24, 60, {})));
}

TEST (Panel, LongTitleIsCutWithinItsBox)
{
    const auto titled = panel (80, 60, "a very long panel title indeed");
    const auto plain = panel (80, 60, {});
    EXPECT_FALSE (TestSupport::sameImage (titled, plain));
    // The box ends at 80 - 12 = 68, so the columns from there on must match the untitled panel.
    for (int y = 0; y < 60; ++y)
        for (int x = 68; x < 80; ++x)
            ASSERT_EQ (titled.getPixelAt (x, y), plain.getPixelAt (x, y)) << x << "," << y;
}

TEST (Panel, OffsetPanelDrawsAtItsOwnPlace)
{
    const auto image = render (300, 300, [] (juce::Graphics& g) { drawPanel (g, { 50.0f, 40.0f, 200.0f, 220.0f }, "x", 6.0f); });
    EXPECT_EQ (image.getPixelAt (30, 100).getAlpha(), 0);
    EXPECT_COLOUR_NEAR (image.getPixelAt (50, 150), Theme::edge, 1);
    // The gradient starts at the panel's top, y = 40, so row 44 is still near panelHi. Row 220 is
    // 180 below the top, past the gradient's end.
    EXPECT_COLOUR_NEAR (image.getPixelAt (150, 44), Theme::panelHi, 1);
    EXPECT_EQ (image.getPixelAt (150, 220), Theme::panel);
}

TEST (Panel, DegenerateSizesDrawSafely)
{
    // No pixels are checked; the calls only have to return. The 3 x 3 case has a radius of 8, far
    // more than half its size.
    for (auto r : { juce::Rectangle<float> (10, 10, 0, 0), juce::Rectangle<float> (10, 10, 0.5f, 30),
                    juce::Rectangle<float> (10, 10, 30, 0), juce::Rectangle<float> (10, 10, 3, 3) })
        render (50, 50, [&] (juce::Graphics& g) { drawPanel (g, r, "Title", 8.0f); });
}
