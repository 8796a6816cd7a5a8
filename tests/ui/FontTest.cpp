/*
 * Checks the fonts that Theme hands out, first by height, style and typeface name and then by
 * measured width. A name does not show how the face behaves, so the fixed pitch is proved with two
 * strings of equal length, and the sans face serves as the counterexample.
 */
#include "synth/ui/Theme.h"

#include <gtest/gtest.h>

using namespace Orb::UI;

TEST (ThemeFonts, SansFontHasTheHeightAndStyleAsked)
{
    const auto plain = Theme::font (12.5f, false);
    EXPECT_FLOAT_EQ (plain.getHeight(), 12.5f);
    EXPECT_FALSE (plain.isBold());
    EXPECT_FALSE (plain.isItalic());
    EXPECT_EQ (plain.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    const auto bold = Theme::font (10.5f, true);
    EXPECT_FLOAT_EQ (bold.getHeight(), 10.5f);
    EXPECT_TRUE (bold.isBold());
    EXPECT_EQ (bold.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
}

TEST (ThemeFonts, MonoFontIsPlainAndMonospaced)
{
    const auto mono = Theme::mono (13.0f);
    EXPECT_FLOAT_EQ (mono.getHeight(), 13.0f);
    EXPECT_FALSE (mono.isBold());
    EXPECT_EQ (mono.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());

    const float narrow = mono.getStringWidthFloat ("iiiiiiii");
    const float wide = mono.getStringWidthFloat ("MMMMMMMM");
    // Two widths of zero would also count as equal, so the comparison needs this first.
    ASSERT_GT (wide, 0.0f);
    EXPECT_NEAR (narrow, wide, 0.01f * wide);

    // the sans face is proportional, so the same strings differ there
    const auto sans = Theme::font (13.0f, false);
    EXPECT_LT (sans.getStringWidthFloat ("iiiiiiii"), 0.8f * sans.getStringWidthFloat ("MMMMMMMM"));
}
