#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Orb::UI
{

// The colours and fonts shared by the librarian window and the editor.
namespace Theme
{
    inline const juce::Colour bg       { 0xff0a0c12 };
    inline const juce::Colour panel    { 0xff131621 };
    inline const juce::Colour panelHi  { 0xff1a1e2c };
    inline const juce::Colour edge     { 0xff262b3d };
    inline const juce::Colour edgeHi   { 0xff353b52 };
    inline const juce::Colour track    { 0xff23283a };
    inline const juce::Colour text     { 0xffe7e9f2 };
    inline const juce::Colour muted    { 0xff8a90a8 };
    inline const juce::Colour dim      { 0xff585e76 };
    inline const juce::Colour accent   { 0xff8b6cff };
    inline const juce::Colour modBlock { 0xff3a3f58 };
    inline const juce::Colour wire     { 0xffa9aed6 };
    inline const juce::Colour danger   { 0xffff4d7a };

    // The platform's default sans-serif face at the given height.
    juce::Font font (float size, bool bold = false);

    // The platform's default monospaced face, plain, at the given height.
    juce::Font mono (float size);
}

// Weighted average of count colours in Oklab, returned opaque. Weights are
// used as given; with no colours or a weight sum below 1e-6 it gives Theme::muted.
juce::Colour blendOklab (const juce::Colour* colours, const float* weights, int count);

// a at t = 0, b at t = 1 (t is not clamped), mixed in Oklab; alpha runs
// linearly and is clamped to 0..1.
juce::Colour mixOklab (juce::Colour a, juce::Colour b, float t);

// A rounded panel with a soft top gradient, an outline and an optional title.
void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& title, float radius);

// Strokes path with `layers` faint halos under a full-strength core of the given width.
void drawGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, int layers);

// The outlines drawGlow fills, widest first, made for a drawing at a pixel scale: kept
// while a path stays and filled again in another colour, they draw what drawGlow draws.
std::vector<juce::Path> glowStrokes (const juce::Path& path, float width, int layers, float pixelScale);
void fillGlow (juce::Graphics& g, const std::vector<juce::Path>& strokes, juce::Colour colour);

} // namespace Orb::UI
