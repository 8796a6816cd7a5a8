/*
 * Checks blendOklab, which mixes a list of weighted colours, and mixOklab, which moves from one
 * colour to another by a position. Results are compared exactly where a known value exists, and
 * within one step per channel where conversion rounding may show. The two treat alpha differently:
 * blendOklab gives an opaque result whatever alpha goes in, while mixOklab interpolates alpha
 * apart from the colour. A weight list without a usable sum must give Theme::muted.
 */
#include "synth/ui/Theme.h"
#include "Pixels.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace Orb::UI;

namespace
{
    juce::Colour blend (std::vector<juce::Colour> colours, std::vector<float> weights)
    {
        return blendOklab (colours.data(), weights.data(), (int) colours.size());
    }
}

TEST (Oklab, KnownMixturesMatchTheOklabValues)
{
    struct Case { juce::Colour a, b; float wa, wb; juce::uint32 expected; };
    // Black and white at equal weight average to lightness 0.5, which cubes to 0.125 in linear
    // light and encodes to about 99, or 0x63. Averaging the sRGB bytes would give about 0x80
    // instead.
    const Case cases[] {
        { juce::Colours::black, juce::Colours::white, 0.5f, 0.5f, 0xff636363 },
        { juce::Colour (0xffff0000), juce::Colour (0xff0000ff), 0.5f, 0.5f, 0xff8c53a2 },
        // weights need not sum to 1
        { juce::Colours::black, juce::Colours::white, 2.0f, 2.0f, 0xff636363 },
        { juce::Colour (0xffff0000), juce::Colour (0xff0000ff), 7.0f, 7.0f, 0xff8c53a2 },
        // all weight on one side
        { juce::Colour (0xffff0000), juce::Colour (0xff0000ff), 0.0f, 3.0f, 0xff0000ff },
    };

    for (const auto& c : cases)
        EXPECT_EQ (blend ({ c.a, c.b }, { c.wa, c.wb }).getARGB(), c.expected)
            << TestSupport::hex (c.a) << " x" << c.wa << " + " << TestSupport::hex (c.b) << " x" << c.wb;
}

TEST (Oklab, NothingToBlendGivesMuted)
{
    const juce::Colour colours[] { juce::Colours::red, juce::Colours::white };
    const float zero[] { 0.0f, 0.0f };
    const float smallNegative[] { 0.25f, -0.2501f };
    // The sum is positive here, 2.0e-7, yet still counts as nothing, so a plain test for zero or
    // below would not be enough.
    const float tiny[] { 1.0e-7f, 1.0e-7f };
    // A NaN sum compares false with everything, so a check written as "sum <= limit" would let it
    // through.
    const float nan[] { std::numeric_limits<float>::quiet_NaN(), 1.0f };

    EXPECT_EQ (blendOklab (colours, zero, 0), Theme::muted);
    EXPECT_EQ (blendOklab (colours, zero, -3), Theme::muted);
    // With a count of 0 the arrays must not be read, so null pointers are allowed.
    EXPECT_EQ (blendOklab (nullptr, nullptr, 0), Theme::muted);
    EXPECT_EQ (blendOklab (colours, zero, 2), Theme::muted);
    EXPECT_EQ (blendOklab (colours, smallNegative, 2), Theme::muted);
    EXPECT_EQ (blendOklab (colours, tiny, 2), Theme::muted);
    EXPECT_EQ (blendOklab (colours, nan, 2), Theme::muted);
    EXPECT_EQ (Theme::muted.getARGB(), 0xff8a90a8u);
}

TEST (Oklab, OneColourComesBackOpaqueAndUnchanged)
{
    // 0xff0a0b0c straddles the bend of the sRGB curve at about 0.04045: 10/255 is 0.0392, on the
    // linear part, and 11/255 is 0.0431, on the power part.
    std::vector<juce::Colour> colours {
        Theme::bg, Theme::panel, Theme::panelHi, Theme::edge, Theme::edgeHi, Theme::track, Theme::text,
        Theme::muted, Theme::dim, Theme::accent, Theme::modBlock, Theme::wire, Theme::danger,
        juce::Colours::black, juce::Colours::white, juce::Colour (0xff00ff00), juce::Colour (0xff010203),
        juce::Colour (0xfffefdfc), juce::Colour (0xff0a0b0c) };

    for (auto c : colours)
    {
        const float one = 1.0f;
        EXPECT_COLOUR_NEAR (blendOklab (&c, &one, 1), c, 1);
        const float five = 5.0f;
        // The weight of 5 must divide out and the alpha of 40 must not reach the result.
        const auto translucent = c.withAlpha ((juce::uint8) 40);
        const auto result = blendOklab (&translucent, &five, 1);
        EXPECT_EQ (result.getAlpha(), 255);
        EXPECT_COLOUR_NEAR (result, c, 1);
    }
}

TEST (Oklab, NegativeWeightsExtrapolateAndClampToValidColours)
{
    // 1.5 grey - 0.5 black lies beyond grey, away from black
    const auto grey = juce::Colour (0xff606060);
    // Lightness grows 1.5 times, so linear light grows 3.375 times and 0x60 (96) becomes about
    // 169, well short of the clamp. A neutral input must stay neutral.
    const auto lighter = blend ({ grey, juce::Colours::black }, { 1.5f, -0.5f });
    EXPECT_GT (lighter.getRed(), grey.getRed());
    EXPECT_EQ (lighter.getRed(), lighter.getGreen());
    EXPECT_EQ (lighter.getGreen(), lighter.getBlue());

    // far beyond white the channels stop at 255
    EXPECT_EQ (blend ({ juce::Colours::white, juce::Colours::black }, { 4.0f, -3.0f }).getARGB(), 0xffffffffu);

    // weights whose sum overflows still give a defined, opaque colour
    const auto big = blend ({ juce::Colours::red, juce::Colours::blue }, { 3.0e38f, 3.0e38f });
    EXPECT_EQ (big.getAlpha(), 255);
}

TEST (Oklab, MixEndsGiveTheEndColoursWithTheirAlpha)
{
    const auto a = juce::Colour (0x80ff4d7a);
    const auto b = juce::Colour (0xff8b6cff);

    EXPECT_COLOUR_NEAR (mixOklab (a, b, 0.0f), a, 1);
    EXPECT_EQ (mixOklab (a, b, 0.0f).getAlpha(), a.getAlpha());
    EXPECT_COLOUR_NEAR (mixOklab (a, b, 1.0f), b, 1);
    // The ends are swapped so that the translucent colour is also tested at position 1.
    EXPECT_EQ (mixOklab (b, a, 1.0f).getAlpha(), a.getAlpha());
}

TEST (Oklab, MixMidpointBlendsInOklabAndAlphaLinearly)
{
    // Alpha does not weight the colour: the midpoint is still 0x63 grey, while alpha goes halfway
    // from 0.2 to 0.6, giving 0.4.
    const auto mid = mixOklab (juce::Colours::black.withAlpha (0.2f), juce::Colours::white.withAlpha (0.6f), 0.5f);
    EXPECT_EQ (mid.withAlpha (1.0f).getARGB(), 0xff636363u);
    EXPECT_NEAR (mid.getFloatAlpha(), 0.4f, 1.0f / 255.0f);

    const auto quarter = mixOklab (juce::Colours::transparentBlack, juce::Colours::white, 0.25f);
    EXPECT_NEAR (quarter.getFloatAlpha(), 0.25f, 1.0f / 255.0f);
}

TEST (Oklab, MixBeyondTheEndsKeepsAlphaInRange)
{
    const auto a = juce::Colours::black.withAlpha (0.5f);
    const auto b = juce::Colours::white;

    // Alpha runs on past the ends before it is clamped: 0.5 + 2 * 0.5 = 1.5 gives 255, and 0.5 - 2
    // * 0.5 = -0.5 gives 0.
    EXPECT_EQ (mixOklab (a, b, 2.0f).getAlpha(), 255);
    EXPECT_EQ (mixOklab (a, b, -2.0f).getAlpha(), 0);
    EXPECT_EQ (mixOklab (a, b, 2.0f).getRed(), 255);  // extrapolated past white, clamped
}
