// The matrix's elements, each drawn where it is shown: the background's tint and edge
// glow, the cells, the wires and their flow dots, the chips, the blocks and the marks of
// a gesture.

#include "synth/ui/Matrix.h"

#include "synth/Layout.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"
#include "synth/WaveBank.h"
#include "synth/ui/Backdrop.h"
#include "synth/ui/LfoUse.h"
#include "synth/ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace Orb::UI
{
namespace
{
// Paints the matrix in separate passes that read the layout, the selection and a Shown value
// holding weights, link amounts and badges. flowDots and badgeDots paint nothing themselves: they
// append dots to a list for the caller. Outlines that are costly to stroke are kept as paths and
// made again only when their key, such as the pixel scale, changes, while colours are applied at
// each fill. Several passes share literal positions, such as the LFO sketch and the dot that rides
// on it, so these have to be changed together.
int nearest (float v) { return juce::roundToInt (v); }

// The subtraction is done in double before narrowing, so a large running time keeps its fraction.
// Flooring makes a negative input wrap upwards: -0.25 gives 0.75.
float frac (double v) { return (float) (v - std::floor (v)); }

// The size stops at zero, so a box smaller than twice the inset gives an empty rectangle and not a
// negative one.
juce::Rectangle<float> inset (juce::Rectangle<float> b, float d)
{
    return { b.getX() + d, b.getY() + d, std::max (b.getWidth() - 2 * d, 0.0f), std::max (b.getHeight() - 2 * d, 0.0f) };
}

// The pattern has two entries, the drawn length and then the skipped one. The dashes become an
// outline that is filled, so the current colour applies.
void fillDashed (juce::Graphics& g, const juce::Path& p, float dash, float gap, float width)
{
    const float pattern[] = { dash, gap };
    juce::Path dashed;
    juce::PathStrokeType (width).createDashedStroke (dashed, p, pattern, 2);
    g.fillPath (dashed);
}

juce::Path rounded (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

juce::String times() { return juce::String::charToString ((juce::juce_wchar) 0x00d7); }
} // namespace

// The layers go from back to front: backdrop, panel colour, then the tint gradient over both.
void Matrix::drawTint (juce::Graphics& g, const Shown& shown) const
{
    const auto b = getLocalBounds().toFloat();
    const auto K = shown.current;

    {
        // The editor's backdrop shows only in the rounded corners and along the edges.
        juce::Graphics::ScopedSaveState save (g);
        // The clip is a frame 12 pixels wide, as wide as the corner radius, so the backdrop is not
        // painted under the middle, which the panel covers.
        juce::RectangleList<int> edges (getLocalBounds());
        edges.subtract (getLocalBounds().reduced (12));
        g.reduceClipRegion (edges);
        // Shifting by the negative position puts the drawing in the parent's coordinates, so the
        // backdrop lines up with the one around this component.
        g.addTransform (juce::AffineTransform::translation (-getPosition().toFloat()));
        drawBackdrop (g, K);
    }
    g.setColour (Theme::panel);
    g.fillRoundedRectangle (b, 12.0f);
    g.setGradientFill (tintGradient (K));
    g.fillRoundedRectangle (b, 12.0f);
}

void Matrix::drawBorderGlow (juce::Graphics& g, juce::Colour K)
{
    // Four outlines, inset by 3, 2, 1 and 0.5: stroked once for a size and scale, as
    // drawing each rounded rectangle strokes it, then filled at every paint.
    constexpr std::array<float, 4> insets { 3.0f, 2.0f, 1.0f, 0.5f }, alphas { 0.21f, 0.14f, 0.07f, 0.65f };
    const float accuracy = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Both the scale and the bounds form the key: a resize needs new shapes, and a new scale needs
    // curves flattened to another accuracy.
    if (accuracy != glowAccuracy || glowSize != getLocalBounds())
    {
        glowAccuracy = accuracy;
        glowSize = getLocalBounds();
        for (size_t i = 0; i < insets.size(); ++i)
        {
            glowStrokes[i].clear();
            // The fourth outline, nearest the edge, is the thicker one at 1.2 pixels and also the
            // strongest, at 0.65 alpha.
            juce::PathStrokeType (i == 3 ? 1.2f : 1.0f)
                .createStrokedPath (glowStrokes[i], rounded (inset (getLocalBounds().toFloat(), insets[i]), 12.0f), {}, accuracy);
        }
    }
    for (size_t i = 0; i < insets.size(); ++i)
    {
        // The colour is set outside the cached part, so a changing K needs no new strokes.
        g.setColour (K.withAlpha (alphas[i]));
        g.fillPath (glowStrokes[i]);
    }
}

// Cell positions do not depend on the component's size here, so the scale alone decides whether
// the two paths are made again.
void Matrix::cellPaths (float accuracy)
{
    // No two cells touch, so all of them filled as one path, then all outlined as one,
    // give each pixel what drawing them one by one gives.
    if (accuracy == cellsAccuracy)
        return;
    cellsAccuracy = accuracy;
    cellFills.clear();
    cellOutlines.clear();
    for (int r = 0; r < Layout::gridSize; ++r)
        for (int c = 0; c < Layout::gridSize; ++c)
        {
            cellFills.addPath (cellFill (c, r));
            juce::Path stroke;
            juce::PathStrokeType (1.0f).createStrokedPath (stroke, cellOutline (c, r), {}, accuracy);
            cellOutlines.addPath (stroke);
        }
}

juce::Path Matrix::cellFill (int c, int r)
{
    return rounded (cellRect (c, r), 6.0f);
}

// A stroke one pixel wide is centred on its path, so the half pixel offset puts it on whole
// pixels. Across a cell of 68 the path runs from 0.5 to 67.5 and the stroke covers 0 to 68,
// staying inside the cell.
juce::Path Matrix::cellOutline (int c, int r)
{
    const auto cell = cellRect (c, r);
    return rounded ({ cell.getX() + 0.5f, cell.getY() + 0.5f, 67.0f, 41.0f }, 6.0f);
}

// The cells one by one, the cell a dragged block or definition would land on lit.
void Matrix::drawCells (juce::Graphics& g) const
{
    for (int r = 0; r < Layout::gridSize; ++r)
        for (int c = 0; c < Layout::gridSize; ++c)
        {
            // Only a free cell lights. For a definition held over an occupied cell, drawGesture
            // shows the replacement frame instead.
            const bool lit = dropCell == juce::Point<int> (c, r) && state.processor.layout.instAt (c, r) < 0;
            g.setColour (juce::Colours::white.withAlpha (lit ? 0.12f : 0.028f));
            g.fillPath (cellFill (c, r));
            g.setColour (juce::Colours::white.withAlpha (lit ? 0.3f : 0.045f));
            g.strokePath (cellOutline (c, r), juce::PathStrokeType (1.0f));
        }
}

// Returns a reference to the cached outline, which stays as it is until a call with another key.
// The path itself is not in the key, so a changed path must come with a reset strokedFor, or the
// old outline is returned.
const juce::Path& Matrix::FlatWire::outline (const juce::PathStrokeType& stroke, float dash, float gap, float pixelScale)
{
    // A dashed outline is made as fillDashed makes it, whatever the scale.
    const std::array<float, 6> key { stroke.getStrokeThickness(), (float) stroke.getJointStyle(), (float) stroke.getEndStyle(),
                                     dash, gap, dash > 0.0f ? 1.0f : pixelScale };
    if (key != strokedFor)
    {
        strokedFor = key;
        stroked.clear();
        if (dash > 0.0f)
        {
            const float pattern[] = { dash, gap };
            stroke.createDashedStroke (stroked, path, pattern, 2);
        }
        else
            stroke.createStrokedPath (stroked, path, {}, pixelScale);
    }
    return stroked;
}

// Output wires come first, then the ring's, then the links, so links lie on top where they cross.
void Matrix::drawWires (juce::Graphics& g, const Shown& shown)
{
    const auto& layout = state.processor.layout;
    const auto& sel = state.selection;
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    for (int s = 0; s < Layout::numInsts; ++s)
    {
        auto& w = outs[(size_t) s];
        if (! w.valid)
            continue;
        // The mask keeps the index within the four colours whatever the stored output is; even -1
        // becomes 3.
        const auto c = layout.colour[(size_t) (layout.inst[(size_t) s].out & 3)];
        const bool selected = sel == Selection { Selection::Kind::OutWire, s };
        if (selected)
            drawGlow (g, w.path, Theme::danger, 2.0f, 2);
        else if (hoverWire == Selection { Selection::Kind::OutWire, s })
            drawGlow (g, w.path, c.brighter (0.3f), 1.6f, 1);
        g.setColour (selected ? Theme::danger : c.withAlpha (0.75f));
        // Width and dashes are constant here, so the cached outline lasts from paint to paint
        // until the pixel scale changes.
        g.fillPath (w.outline (juce::PathStrokeType (1.8f), 5.0f, 4.0f, pixelScale));
    }

    // The validity of the third wire, the one to the destination, stands for all three.
    if (ring[2].valid)
    {
        // The first ring wire belongs to the lower numbered source and the second to the higher,
        // whichever way round the two are set. flowDots sorts them the same way, so that dots and
        // wires agree in colour.
        const int lo = std::min (shown.ringA, shown.ringB), hi = std::max (shown.ringA, shown.ringB);
        const juce::PathStrokeType stroke (2.0f);
        g.setColour (layout.colour[(size_t) (lo & 3)].withAlpha (0.8f));
        g.fillPath (ring[0].outline (stroke, 0.0f, 0.0f, pixelScale));
        g.setColour (layout.colour[(size_t) (hi & 3)].withAlpha (0.8f));
        g.fillPath (ring[1].outline (stroke, 0.0f, 0.0f, pixelScale));
        g.setColour (layout.colour[(size_t) (shown.ringDest & 3)]);
        g.fillPath (ring[2].outline (juce::PathStrokeType (2.2f), 2.0f, 4.0f, pixelScale));
    }

    for (int j = 0; j < Layout::numLinks; ++j)
    {
        auto& w = links[(size_t) j];
        if (! w.valid)
            continue;
        // The amount sets both width and opacity. At 0 a link is 1.2 wide with 0.35 alpha, so it
        // can still be seen; at 1 it is 4.2 wide with 0.85. A moving amount changes the width and
        // so strokes the outline again.
        const float a = shown.amount[(size_t) j];
        if (sel == Selection { Selection::Kind::Link, j })
            drawGlow (g, w.path, Theme::danger, 3.0f * a + 1.5f, 2);
        else
        {
            g.setColour (hoverWire == Selection { Selection::Kind::Link, j } ? Theme::text.withAlpha (0.9f)
                                                                              : Theme::wire.withAlpha (0.5f * a + 0.35f));
            g.fillPath (w.outline (juce::PathStrokeType (3.0f * a + 1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                                   0.0f, 0.0f, pixelScale));
        }

        const float L = w.length();
        // The head's direction is taken from the last 7 pixels of the curve. On a shorter wire the
        // second point stops at the start.
        const auto T = w.pointAt (L), B = w.pointAt (std::max (L - 7.0f, 0.0f));
        const float theta = std::atan2 (T.y - B.y, T.x - B.x);
        juce::Path head;
        // The tip sits on the wire's end and the other corners lie 8 pixels back, 0.45 radians to
        // either side, which makes a head about 7 pixels wide.
        head.addTriangle (T, T - juce::Point<float> (std::cos (theta - 0.45f), std::sin (theta - 0.45f)) * 8.0f,
                          T - juce::Point<float> (std::cos (theta + 0.45f), std::sin (theta + 0.45f)) * 8.0f);
        // No colour is set for the head, so it uses the one the drawing above left in the context.
        g.fillPath (head);
    }
}

// Each dot's place is a fraction of its wire's length that grows with t and wraps at the end.
// Speed is thus in wire lengths, and dots on a long wire cover more pixels in the same time. Wires
// under one pixel long get none.
void Matrix::flowDots (const Shown& shown, double t, std::vector<Dot>& dots) const
{
    const auto& layout = state.processor.layout;

    for (int s = 0; s < Layout::numInsts; ++s)
    {
        const auto& w = outs[(size_t) s];
        const float L = w.length();
        if (! w.valid || L < 1.0f)
            continue;
        const auto c = layout.colour[(size_t) (layout.inst[(size_t) s].out & 3)].brighter (0.4f);
        // The three dots stay a third of the wire apart. At t = 1 they are at 0.55, 0.88 and,
        // after wrapping from 1.22, 0.22 of the length.
        for (int k = 0; k < 3; ++k)
            dots.push_back ({ w.pointAt (L * frac (0.55 * t + k / 3.0)), 3.25f, c });
    }

    if (ring[2].valid)
    {
        // Sorted as in drawWires, so that each index here matches the wire drawn in that colour.
        const int ends[] = { std::min (shown.ringA, shown.ringB), std::max (shown.ringA, shown.ringB) };
        for (int i = 0; i < 2; ++i)
        {
            const float L = ring[(size_t) i].length();
            if (L < 1.0f)
                continue;
            const auto c = layout.colour[(size_t) (ends[i] & 3)].brighter (0.4f);
            for (int k = 0; k < 4; ++k)
                dots.push_back ({ ring[(size_t) i].pointAt (L * frac (0.61 * t + k / 4.0)), 3.5f, c });
        }
    }

    const auto white = juce::Colours::white.withAlpha (0.85f);
    for (int j = 0; j < Layout::numLinks; ++j)
    {
        const auto& w = links[(size_t) j];
        const float a = shown.amount[(size_t) j], L = w.length();
        if (! w.valid || a < 0.01f || L < 1.0f)
            continue;
        // A stronger link has more, faster and larger dots. An amount of 0.5 gives 3 dots, a speed
        // of 0.55 and a size of 3.25; an amount of 1 gives 6 dots, 0.85 and 4.5.
        const int n = (int) (5.0f * a) + 1;
        // The cast makes k / n a real division; with integers the quotient would be 0 for each k
        // and the dots would lie on one spot.
        for (int k = 0; k < n; ++k)
            dots.push_back ({ w.pointAt (L * frac ((double) k / n + (0.6 * a + 0.25) * t)), 2.5f * a + 2.0f, white });
    }
}

// The coloured part is a level meter: a weight of 0.5 fills 70.5 of the chip's 141 pixels from the
// left.
void Matrix::drawChipFills (juce::Graphics& g, const Shown& shown)
{
    const auto& layout = state.processor.layout;
    for (int k = 0; k < 4; ++k)
    {
        const float x = chipRect (k).getX(), wk = shown.weights[(size_t) k];
        const auto C = layout.colour[(size_t) k];
        const auto chip = chipRect (k);

        g.setColour (Theme::bg.withAlpha (0.85f));
        g.fillRoundedRectangle (chip, 16.0f);
        {
            juce::Graphics::ScopedSaveState save (g);
            // The level is a plain rectangle, and this clip gives it the chip's round ends. The
            // saved state ends with the block, so the glow further down can reach outside the
            // chip.
            g.reduceClipRegion (rounded (chip, 16.0f));
            // The extra pixel keeps the gradient's two ends apart when the weight is 0.
            g.setGradientFill (juce::ColourGradient (C.withAlpha (0.75f), x, 0.0f, C.withAlpha (0.35f),
                                                     x + 141.0f * wk + 1.0f, 0.0f, false));
            g.fillRect (juce::Rectangle<float> (x, chipTop, std::max (141.0f * wk, 0.0f), 32.0f));
        }
        // The glow appears above a weight of 0.3 and its alpha follows the weight, so the
        // innermost ring has 0.09 at a weight of 0.5.
        if (wk > 0.3f)
        {
            // Stroked once for a pixel scale, as drawing each rounded rectangle strokes it.
            constexpr float grow[] = { 1.5f, 3.0f, 4.5f }, alphas[] = { 0.18f, 0.12f, 0.06f };
            const float accuracy = g.getInternalContext().getPhysicalPixelScaleFactor();
            for (int i = 0; i < 3; ++i)
            {
                auto& ring = chipRings[(size_t) (3 * k + i)];
                // Each ring keeps its own scale because a quiet chip skips this block. With one
                // shared value, the first bright chip would mark the others' unmade rings as
                // current. The index holds three rings for each chip, so the second ring of chip 2
                // is number 7.
                if (accuracy != chipRingsAccuracy[(size_t) (3 * k + i)])
                {
                    chipRingsAccuracy[(size_t) (3 * k + i)] = accuracy;
                    const float e = grow[i];
                    ring.clear();
                    juce::PathStrokeType (2.0f).createStrokedPath (
                        ring, rounded ({ x - e, chipTop - e, 141.0f + 2 * e, 32.0f + 2 * e }, 18.0f), {}, accuracy);
                }
                g.setColour (C.withAlpha (alphas[i] * wk));
                g.fillPath (ring);
            }
        }
    }
}

// The text begins 84.6 pixels in, where the box for the name in drawChipMarks ends, and the two
// spaces keep name and share apart.
void Matrix::drawChipShares (juce::Graphics& g, const Shown& shown) const
{
    g.setColour (Theme::text.withAlpha (0.85f));
    g.setFont (Theme::font (11.0f));
    for (int k = 0; k < 4; ++k)
    {
        const float x = chipRect (k).getX();
        g.drawText ("  " + juce::String (shown.percent[(size_t) k]) + "%",
                    juce::Rectangle<float> (x + 84.6f, chipTop, 56.4f, 32.0f), juce::Justification::centredLeft, false);
    }
}

void Matrix::drawChipMarks (juce::Graphics& g, const Shown& shown) const
{
    const auto& layout = state.processor.layout;
    const auto& sel = state.selection;

    for (int k = 0; k < 4; ++k)
    {
        const float x = chipRect (k).getX();
        const auto C = layout.colour[(size_t) k];
        const bool selected = sel == Selection { Selection::Kind::Output, k };
        // An output that no block feeds is outlined at half strength.
        g.setColour (C.withAlpha (layout.outUsed (k) ? 1.0f : 0.5f));
        g.drawRoundedRectangle (x + 0.5f, chipTop + 0.5f, 140.0f, 31.0f, 16.0f, selected ? 2.4f : 1.4f);
        if (selected)
        {
            g.setColour (juce::Colours::white);
            // The selection outline lies 3 pixels outside the chip, so it does not cover the
            // chip's own coloured edge.
            g.drawRoundedRectangle (x - 3.0f, chipTop - 3.0f, 147.0f, 38.0f, 19.0f, 1.2f);
        }

        g.setColour (Theme::text);
        g.setFont (Theme::font (15.0f, true));
        g.drawText (outName (k), juce::Rectangle<float> (x, chipTop, 84.6f, 32.0f), juce::Justification::centredRight, false);
    }

    const auto ringBox = ringRect();
    g.setColour (Theme::bg.withAlpha (0.85f));
    g.fillRoundedRectangle (ringBox, 8.0f);
    if (shown.ringActive)
    {
        // The numbers are written out and not taken from ringRect, so moving the chip means
        // changing them too, here and in the dashed, selected and text cases below.
        g.setColour (Theme::wire.withAlpha (0.8f));
        g.drawRoundedRectangle (200.5f, 482.5f, 239.0f, 27.0f, 8.0f, 1.4f);
    }
    else
    {
        g.setColour (Theme::dim);
        // A dashed edge marks the idle state, as it does on the LFO chip.
        fillDashed (g, rounded ({ 200.5f, 482.5f, 239.0f, 27.0f }, 8.0f), 4.0f, 4.0f, 1.2f);
    }
    if (sel.kind == Selection::Kind::Ring)
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (197.0f, 479.0f, 246.0f, 34.0f, 10.0f, 1.2f);
    }
    g.setColour (layout.colour[(size_t) (shown.ringA & 3)]);
    g.fillEllipse (205.0f, 484.0f, 12.0f, 12.0f);
    // The discs are 12 wide and 6 apart, so they overlap by half. The second is slightly
    // transparent and lets the first show through.
    g.setColour (layout.colour[(size_t) (shown.ringB & 3)].withAlpha (0.85f));
    g.fillEllipse (211.0f, 484.0f, 12.0f, 12.0f);

    g.setColour (Theme::text);
    g.setFont (Theme::font (12.5f, true));
    g.drawText ("Ring mod", juce::Rectangle<float> (236.0f, 482.0f, 204.0f, 28.0f), juce::Justification::centredLeft, false);
    g.setFont (Theme::font (11.5f));
    // The status shares the row with the name: one is aligned right, the other left. Ending at 428
    // leaves 12 pixels before the chip's edge at 440.
    const juce::Rectangle<float> status (200.0f, 482.0f, 228.0f, 28.0f);
    if (shown.ringActive)
    {
        const auto arrow = juce::String::charToString ((juce::juce_wchar) 0x2192);
        g.setColour (Theme::text.withAlpha (0.8f));
        g.drawText (outName (shown.ringA) + " " + times() + " " + outName (shown.ringB) + "  " + arrow + "  "
                        + outName (shown.ringDest),
                    status, juce::Justification::centredRight, false);
    }
    else
    {
        g.setColour (Theme::dim);
        g.drawText ("inactive", status, juce::Justification::centredRight, false);
    }

    paintLfoChip (g, shown);
}

// The edge, the sketch and the rate text all follow one flag, lfoInUse, so they cannot disagree
// about whether the LFO is idle.
void Matrix::paintLfoChip (juce::Graphics& g, const Shown& shown) const
{
    const bool inUse = shown.lfoInUse;
    g.setColour (Theme::bg.withAlpha (0.85f));
    g.fillRoundedRectangle (lfoRect(), 8.0f);
    if (inUse)
    {
        g.setColour (Theme::wire.withAlpha (0.8f));
        g.drawRoundedRectangle (20.5f, 482.5f, 149.0f, 27.0f, 8.0f, 1.4f);
    }
    else
    {
        g.setColour (Theme::dim);
        fillDashed (g, rounded ({ 20.5f, 482.5f, 149.0f, 27.0f }, 8.0f), 4.0f, 4.0f, 1.2f);
    }
    if (state.selection.kind == Selection::Kind::MatrixLfo)
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (17.0f, 479.0f, 156.0f, 34.0f, 10.0f, 1.2f);
    }

    // Parameters are read as floats, so a choice is rounded to its nearest index before use.
    const int shape = nearest (param (ParamId::mlfo ("wave")));
    juce::Path sketch;
    // Twenty-one points, one pixel apart, cover a whole cycle from phase 0 to 1. Screen y grows
    // downwards, hence the minus: a value of 1 is drawn at 490 and -1 at 502, around the chip's
    // middle at 496.
    for (int k = 0; k <= 20; ++k)
    {
        const juce::Point<float> q (28.0f + (float) k, 496.0f - 6.0f * matrixLfoShape (shape, 0.05f * (float) k));
        if (k == 0)
            sketch.startNewSubPath (q);
        else
            sketch.lineTo (q);
    }
    g.setColour (inUse ? Theme::text : Theme::dim);
    g.strokePath (sketch, juce::PathStrokeType (1.3f));

    g.setColour (Theme::text);
    g.setFont (Theme::font (12.5f, true));
    g.drawText ("LFO", juce::Rectangle<float> (54.0f, 482.0f, 116.0f, 28.0f), juce::Justification::centredLeft, false);

    juce::String rate = "off";
    // With sync on, the name of a note division is shown, its index held within the table;
    // otherwise the rate goes through formatHz.
    if (inUse)
        rate = param (ParamId::mlfo ("sync")) > 0.5f
                   ? juce::String (divisions[juce::jlimit (0, numDivisions - 1, nearest (param (ParamId::mlfo ("div"))))].name)
                   : formatHz (param (ParamId::mlfo ("rate")));
    g.setColour (inUse ? Theme::text.withAlpha (0.8f) : Theme::dim);
    g.setFont (Theme::font (11.5f));
    g.drawText (rate, juce::Rectangle<float> (20.0f, 482.0f, 140.0f, 28.0f), juce::Justification::centredRight, false);
}

// The glow is four stacked rectangles, each 2 pixels larger than the last and fainter, whose
// overlap makes a soft falloff. At full weight the alphas run 0.28, 0.21, 0.14, 0.07. At weight 0
// they keep 15 percent of that, so a routed block still has a faint halo.
void Matrix::drawHalo (juce::Graphics& g, int s, const Shown& shown) const
{
    const auto& layout = state.processor.layout;
    const int o = layout.inst[(size_t) s].out;
    // A block with no output has no output colour to glow in.
    if (o < 0)
        return;
    const auto r = instRect (s);
    const auto c = layout.colour[(size_t) (o & 3)];
    const float a = (0.85f * shown.weights[(size_t) (o & 3)] + 0.15f) * 0.07f;
    for (int i = 1; i <= 4; ++i)
    {
        const float e = 2.0f * (float) i;
        g.setColour (c.withAlpha (a * (float) (5 - i)));
        g.fillRoundedRectangle (r.getX() - e, r.getY() - e, 68.0f + 2 * e, 42.0f + 2 * e, 8.0f + (float) i);
    }
}

// Everything of a block but its halo, which the weights move.
void Matrix::drawBlock (juce::Graphics& g, int s, const Shown& shown) const
{
    const auto& layout = state.processor.layout;
    const auto& in = layout.inst[(size_t) s];
    const float X = cellRect (in.col, in.row).getX(), Y = cellRect (in.col, in.row).getY();
    const int d = in.def, o = in.out;
    // A block without an output of its own takes the neutral modulator colour.
    const auto c = o >= 0 ? layout.colour[(size_t) (o & 3)] : Theme::modBlock;

    const juce::Rectangle<float> body (X, Y, 68.0f, 42.0f);
    g.setGradientFill (juce::ColourGradient (c.brighter (0.25f), X, Y, c.darker (0.35f), X, Y + 42.0f, false));
    g.fillRoundedRectangle (body, 6.0f);

    if (layout.isClone (s))
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (rounded (body, 6.0f));
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        // The diagonal stripes start one block height to the left so that they also fill the lower
        // left corner. They overrun the body on both sides, which the clip cuts off.
        for (float x = X - 42.0f; x < X + 68.0f; x += 9.0f)
            g.drawLine (x, Y + 42.0f, x + 42.0f, Y, 3.5f);
    }

    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawRoundedRectangle (X + 0.5f, Y + 0.5f, 67.0f, 41.0f, 6.0f, 1.0f);

    const int uses = layout.countDef (d);
    if (state.selection == Selection { Selection::Kind::Inst, s })
    {
        g.setColour (juce::Colours::white);
        // Selection takes precedence; the fainter outline below is for blocks that share the
        // hovered block's definition. It includes the hovered one, and needs at least two uses to
        // appear.
        g.drawRoundedRectangle (body.expanded (3.0f), 8.0f, 2.0f);
    }
    else if (hoverSlot >= 0 && hoverSlot < Layout::numInsts && layout.inst[(size_t) hoverSlot].used
             && layout.inst[(size_t) hoverSlot].def == d && uses >= 2)
    {
        g.setColour (Theme::text.withAlpha (0.6f));
        g.drawRoundedRectangle (body.expanded (2.0f), 8.0f, 1.2f);
    }

    // Dark ink goes on bright blocks and white on the rest. badgeDots uses the same threshold, so
    // its dot matches the ink.
    const auto ink = c.getPerceivedBrightness() > 0.72f ? Theme::bg : juce::Colours::white;

    const int type = nearest (param (ParamId::op (d, "type")));
    const auto waveName = OpWaveBank::name (nearest (param (ParamId::op (d, "wave"))));
    // The wave name stands for any type not named below; a filter type adds to it, while the modal
    // and pluck types replace it.
    juce::String label = waveName;
    if (type == WaveFilter)
        label = waveName + " + LP";
    else if (type == Modal)
        label = materials[juce::jlimit (0, numMaterials - 1, nearest (param (ParamId::op (d, "mat"))))].name;
    else if (type == Pluck)
        label = "Pluck";
    g.setColour (ink.withAlpha (0.75f));
    g.setFont (Theme::font (9.0f));
    g.drawText (label, juce::Rectangle<float> (X + 5.0f, Y + 3.0f, 46.0f, 36.0f), juce::Justification::topLeft, true);

    g.setColour (ink);
    g.setFont (Theme::font (17.0f, true));
    // Definitions count from 0 inside and from 1 on screen, here and in the replacement label.
    g.drawText (juce::String (d + 1), juce::Rectangle<float> (X, Y + 1.0f, 68.0f, 42.0f), juce::Justification::centred, false);

    // Only settings that differ from their neutral value are listed, so an untouched block stays
    // plain. A detune of 5 with a trim of 0.5 reads "+5c 50%".
    juce::StringArray items;
    const float m = ratioMultipliers[juce::jlimit (0, numRatioMultipliers - 1, nearest (param (ParamId::inst (s, "rmul"))))];
    if (std::abs (m - 1.0f) > 0.01f)
        items.add (times() + juce::String (m));
    const int detune = nearest (param (ParamId::inst (s, "detune")));
    // Only the plus has to be added, as a negative number brings its own sign.
    if (detune != 0)
        items.add ((detune > 0 ? "+" : "") + juce::String (detune) + "c");
    const float trim = param (ParamId::inst (s, "trim"));
    if (std::abs (trim - 1.0f) > 0.01f)
        items.add (juce::String (nearest (100.0f * trim)) + "%");
    // The range test guards the badge table; a definition outside it counts as having no badge.
    const int badge = d >= 0 && d < Layout::maxDefs ? shown.badge[(size_t) d] : 0;
    if (! items.isEmpty())
    {
        // The badge's wave sketch ends 21 pixels in, so with a badge the text starts at 22 instead
        // of 4.
        const float gap = badge != 0 ? 18.0f : 0.0f;
        // With an output badge the line ends 2 pixels before it.
        const float width = o >= 0 ? 46.0f - gap : 60.0f - gap;
        g.setColour (ink.withAlpha (0.8f));
        g.setFont (Theme::font (9.0f));
        g.drawText (items.joinIntoString (" "), juce::Rectangle<float> (X + 4.0f + gap, Y + 3.0f, std::max (width, 0.0f), 36.0f),
                    juce::Justification::centredBottom, true);
    }

    if (uses >= 2)
    {
        // Two small overlapping outlines, like links of a chain, mark a definition that more than
        // one block uses.
        g.setColour (ink.withAlpha (0.85f));
        g.drawRoundedRectangle (X + 53.3f, Y + 5.75f, 7.0f, 4.5f, 2.2f, 1.2f);
        g.drawRoundedRectangle (X + 57.7f, Y + 5.75f, 7.0f, 4.5f, 2.2f, 1.2f);
    }

    if (badge != 0)
    {
        const int shape = shown.badgeShape[(size_t) d];
        juce::Path p;
        // The cycle is 16 pixels wide and 4 high to either side of Y + 34. badgeDots repeats these
        // numbers to keep its dot on the curve, so change both together.
        for (int k = 0; k <= 16; ++k)
        {
            const juce::Point<float> q (X + 5.0f + (float) k, Y + 34.0f - 4.0f * matrixLfoShape (shape, (float) k / 16.0f));
            if (k == 0)
                p.startNewSubPath (q);
            else
                p.lineTo (q);
        }
        // Badge 1, for which badgeDots reads the block's own LFO, is drawn stronger and thicker
        // than the matrix LFO's.
        g.setColour (ink.withAlpha (badge == 1 ? 0.95f : 0.5f));
        g.strokePath (p, juce::PathStrokeType (badge == 1 ? 1.5f : 1.1f));
    }

    if (o >= 0)
    {
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillRoundedRectangle (X + 52.0f, Y + 27.0f, 13.0f, 12.0f, 3.0f);
        g.setColour (ink);
        g.setFont (Theme::font (9.5f, true));
        g.drawText (outName (o), juce::Rectangle<float> (X + 52.0f, Y + 27.0f, 13.0f, 12.0f), juce::Justification::centred, false);
    }

    // The port grows by 2 pixels while its block is hovered, or is the block a pulled wire would
    // land on.
    const float port = hoverSlot == s ? 13.0f : 11.0f;
    const auto P = portOf (s);
    const juce::Rectangle<float> circle (P.x - port * 0.5f, P.y - port * 0.5f, port, port);
    g.setColour (Theme::bg);
    g.fillEllipse (circle);
    g.setColour (juce::Colours::white);
    g.drawEllipse (circle, 2.0f);
}

void Matrix::badgeDots (const Shown& shown, std::vector<Dot>& dots) const
{
    const auto& display = state.processor.engine.display;
    // With no voice sounding there is no LFO position to show, so the list is left as it was.
    if (display.activeVoices.load() < 1)
        return;
    const auto& layout = state.processor.layout;
    for (int s = 0; s < Layout::numInsts; ++s)
    {
        const auto& in = layout.inst[(size_t) s];
        // The definition's range is tested before it is used to index the badge table.
        if (! in.used || in.def < 0 || in.def >= Layout::maxDefs || shown.badge[(size_t) in.def] == 0)
            continue;
        const bool own = shown.badge[(size_t) in.def] == 1;
        // The badge belongs to the definition but the block's own LFO is read by slot, so two
        // blocks sharing a definition can show different positions. The matrix LFO has one
        // position for all.
        const float phase = own ? display.ownLfoPhase[s].load() : display.mlfoPhase.load();
        const float value = own ? display.ownLfoValue[s].load() : display.mlfoValue.load();
        const auto cell = cellRect (in.col, in.row);
        const auto c = in.out >= 0 ? layout.colour[(size_t) (in.out & 3)] : Theme::modBlock;
        // A phase of 0.25 with a value of 1 puts the dot 9 pixels in and 30 down from the cell's
        // corner.
        dots.push_back ({ { cell.getX() + 5.0f + 16.0f * phase, cell.getY() + 34.0f - 4.0f * value }, 4.0f,
                          c.getPerceivedBrightness() > 0.72f ? Theme::bg : juce::Colours::white });
    }
}

void Matrix::drawGesture (juce::Graphics& g) const
{
    const auto& layout = state.processor.layout;

    if (dragMode == DragMode::Wire && dragSlot >= 0)
    {
        const auto P = portOf (dragSlot), M = mousePos;
        juce::Path band;
        band.startNewSubPath (P);
        // The control points lie 50 pixels below the port and 50 above the pointer, so the band
        // leaves downwards and arrives from above.
        band.cubicTo (P.x, P.y + 50.0f, M.x, M.y - 50.0f, M.x, M.y);
        g.setColour (Theme::wire);
        fillDashed (g, band, 5.0f, 4.0f, 2.0f);
    }

    // Moving a block sets dropCell alone, so the test of dropDef limits this frame to definitions
    // dragged from the palette.
    if (dropDef >= 0 && dropCell.x >= 0)
    {
        const int s = layout.instAt (dropCell.x, dropCell.y);
        // A block that already has this definition gets no frame, since replacing it would change
        // nothing visible.
        if (s >= 0 && layout.inst[(size_t) s].def != dropDef)
        {
            const auto cell = cellRect (dropCell.x, dropCell.y);
            const juce::Rectangle<float> R (cell.getX() - 3.0f, cell.getY() - 3.0f, 74.0f, 48.0f);
            g.setColour (Theme::text.withAlpha (0.14f));
            g.fillRoundedRectangle (R, 8.0f);
            g.setColour (Theme::text.withAlpha (0.85f));
            fillDashed (g, rounded (R, 8.0f), 4.0f, 3.0f, 1.5f);
            g.setFont (Theme::font (10.0f, true));
            // The label box is 20 pixels wider than the frame on each side, which keeps the text
            // centred below it with room to spare.
            g.drawText ("Replace with op " + juce::String (dropDef + 1),
                        juce::Rectangle<float> (R.getX() - 20.0f, R.getY() + 50.0f, 114.0f, 14.0f),
                        juce::Justification::centred, false);
        }
    }

    // Waiting for dragged keeps a plain click from flashing a ghost under the pointer.
    if (dragMode == DragMode::Move && dragged && dragSlot >= 0)
    {
        // Half of 68 and half of 42 are taken off, so the ghost is centred on the pointer wherever
        // the block was gripped.
        const juce::Rectangle<float> ghost (mousePos.x - 34.0f, mousePos.y - 21.0f, 68.0f, 42.0f);
        g.setColour (Theme::text.withAlpha (0.25f));
        g.fillRoundedRectangle (ghost, 6.0f);
        g.setColour (Theme::text.withAlpha (0.6f));
        g.drawRoundedRectangle (ghost, 6.0f, 1.2f);
    }
}

} // namespace Orb::UI
