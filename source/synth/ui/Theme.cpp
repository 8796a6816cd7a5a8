/*
 * Supplies the fonts, colour mixing, panel background and glowing lines that the interface draws
 * with. Mixing takes sRGB colours to linear light and on to Oklab, averages them there, and comes
 * back the same way, clamping only when bytes are made. The glow comes in two steps, building the
 * outlines and filling them, so a caller can keep the costly first step while the path stays the
 * same.
 */
#include "synth/ui/Theme.h"

#include <cmath>

namespace Orb::UI
{

namespace
{
    // The sRGB curve: a straight line near black and a power curve above it. toGamma is its
    // inverse, so the two sets of constants belong together.
    float toLinear (float c)
    {
        return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
    }

    float toGamma (float x)
    {
        return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow (x, 1.0f / 2.4f) - 0.055f;
    }

    // NaN (from infinite weights) ends up as 0 rather than an undefined byte.
    float clamp01 (float x)
    {
        return x >= 0.0f ? (x <= 1.0f ? x : 1.0f) : 0.0f;
    }

    // Mixed colours can fall outside the sRGB range, so the value is clamped before the curve and
    // again after it. Linear 0.5 becomes about 0.735, which is byte 188.
    juce::uint8 toByte (float linear)
    {
        return (juce::uint8) std::lround (clamp01 (toGamma (clamp01 (linear))) * 255.0f);
    }
}

juce::Font Theme::font (float size, bool bold)
{
    return juce::Font (size, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font Theme::mono (float size)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), size, juce::Font::plain);
}

juce::Colour blendOklab (const juce::Colour* colours, const float* weights, int count)
{
    if (count <= 0 || colours == nullptr || weights == nullptr)
        return Theme::muted;

    float sumL = 0.0f, sumA = 0.0f, sumB = 0.0f, sumW = 0.0f;

    for (int i = 0; i < count; ++i)
    {
        const float r = toLinear (colours[i].getFloatRed());
        const float g = toLinear (colours[i].getFloatGreen());
        const float b = toLinear (colours[i].getFloatBlue());

        const float l = std::cbrt (0.41222146f * r + 0.53633255f * g + 0.051445995f * b);
        const float m = std::cbrt (0.2119035f * r + 0.6806995f * g + 0.10739696f * b);
        const float s = std::cbrt (0.08830246f * r + 0.28171885f * g + 0.6299787f * b);

        // Alpha is not read: a translucent colour counts by its weight alone.
        const float w = weights[i];
        sumL += w * (0.21045426f * l + 0.7936178f * m - 0.004072047f * s);
        sumA += w * (1.9779985f * l - 2.4285922f * m + 0.4505937f * s);
        sumB += w * (0.025904037f * l + 0.78277177f * m - 0.80867577f * s);
        sumW += w;
    }

    // Written as a negated comparison so that a NaN sum ends here too.
    if (! (sumW >= 1.0e-6f))
        return Theme::muted;

    // Dividing by the sum means the weights needn't add up to 1: { 2, 2 } mixes like { 0.5, 0.5 }.
    const float L = sumL / sumW, A = sumA / sumW, B = sumB / sumW;

    // Cubing undoes the cube roots taken above; the matrix after it leads back to linear RGB.
    const float l = std::pow (L + 0.39633778f * A + 0.21580376f * B, 3.0f);
    const float m = std::pow (L - 0.105561346f * A - 0.06385417f * B, 3.0f);
    const float s = std::pow (L - 0.08948418f * A - 1.2914855f * B, 3.0f);

    const float r = 4.0767417f * l - 3.3077116f * m + 0.23096994f * s;
    const float g = -1.268438f * l + 2.6097574f * m - 0.34131938f * s;
    const float b = -0.0041960864f * l - 0.7034186f * m + 1.7076147f * s;

    return juce::Colour (toByte (r), toByte (g), toByte (b));
}

// A t outside 0..1 extrapolates: t = 1.5 gives the weights -0.5 and 1.5, which still add up to 1.
juce::Colour mixOklab (juce::Colour a, juce::Colour b, float t)
{
    const juce::Colour colours[] { a, b };
    const float weights[] { 1.0f - t, t };
    const float alpha = a.getFloatAlpha() + (b.getFloatAlpha() - a.getFloatAlpha()) * t;
    return blendOklab (colours, weights, 2).withAlpha (clamp01 (alpha));
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& title, float radius)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    g.setGradientFill (juce::ColourGradient (Theme::panelHi, x, y, Theme::panel, x, y + juce::jmin (h, 160.0f), false));
    g.fillRoundedRectangle (r, radius);

    g.setColour (Theme::edge);
    // The half-pixel inset puts the one-pixel outline inside r.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), radius, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (0.04f));
    g.drawHorizontalLine ((int) y + 1, x + radius, x + w - radius);

    if (title.isNotEmpty())
    {
        g.setColour (Theme::muted);
        g.setFont (Theme::font (10.5f, true));
        g.drawText (title.toUpperCase(), juce::Rectangle<float> (x + 12.0f, y + 8.0f, juce::jmax (w - 24.0f, 0.0f), 14.0f),
                    juce::Justification::topLeft, true);
    }
}

void drawGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, int layers)
{
    fillGlow (g, glowStrokes (path, width, layers, g.getInternalContext().getPhysicalPixelScaleFactor()), colour);
}

std::vector<juce::Path> glowStrokes (const juce::Path& path, float width, int layers, float pixelScale)
{
    // As strokePath makes its outline: untransformed, as exact as the pixel scale needs.
    std::vector<juce::Path> strokes;
    auto stroke = [&] (float w)
    {
        strokes.emplace_back();
        juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (strokes.back(), path, {}, pixelScale);
    };
    // Widest first, so that the core is drawn on top. Width 2 with 3 layers gives 9.2, 6.8 and
    // 4.4, then the core at 2; with 0 layers only the core remains.
    for (int k = layers; k >= 1; --k)
        stroke ((float) k * width * 1.2f + width);
    stroke (width);
    return strokes;
}

void fillGlow (juce::Graphics& g, const std::vector<juce::Path>& strokes, juce::Colour colour)
{
    for (size_t i = 0; i < strokes.size(); ++i)
    {
        // The last stroke is the core at full strength. The halos before it have a tenth of the
        // opacity and overlap, so the glow builds up towards the line.
        g.setColour (i + 1 < strokes.size() ? colour.withMultipliedAlpha (0.1f) : colour);
        g.fillPath (strokes[i]);
    }
}

} // namespace Orb::UI
