// The matrix's pictures: what is kept still, what is drawn live over it, and what a
// tick repaints. The elements they are made of are drawn in MatrixElements.cpp.

#include "synth/ui/Matrix.h"

#include "synth/Layout.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/ui/LfoUse.h"
#include "synth/ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace Orb::UI
{
namespace
{
int nearest (float v) { return juce::roundToInt (v); }

void dot (juce::Graphics& g, juce::Point<float> c, float diameter)
{
    g.fillEllipse (c.x - diameter * 0.5f, c.y - diameter * 0.5f, diameter, diameter);
}
} // namespace

Matrix::Shown Matrix::readShown() const
{
    const auto& layout = state.processor.layout;
    Shown shown;
    shown.weights = powerShares (state.weights());
    // In steps of one pixel of a chip's bar, so a slow morph repaints the chips and halos
    // only when a bar grows or shrinks by a pixel, or a text changes.
    for (size_t k = 0; k < 4; ++k)
    {
        auto& w = shown.weights[k];
        shown.percent[k] = nearest (100.0f * w);
        w = std::round (w * 141.0f) / 141.0f;
    }
    shown.current = blendOklab (layout.colour.data(), shown.weights.data(), 4);

    for (int j = 0; j < Layout::numLinks; ++j)
        if (layout.link[(size_t) j].used)
            shown.amount[(size_t) j] = param (ParamId::link (j));

    shown.ringA = nearest (param (ParamId::ring ("inA")));
    shown.ringB = nearest (param (ParamId::ring ("inB")));
    shown.ringDest = nearest (param (ParamId::ring ("dest")));
    shown.ringActive = param (ParamId::ring ("on")) > 0.5f && shown.ringA != shown.ringB
                       && layout.outUsed (shown.ringA) && layout.outUsed (shown.ringB);
    shown.lfoInUse = matrixLfoInUse (state.processor);

    for (int d = 0; d < layout.numDefs && d < Layout::maxDefs; ++d)
    {
        if (layout.countDef (d) == 0)
            continue;
        if (hasOwnLfo (state.processor, d))
        {
            shown.badge[(size_t) d] = 1;
            shown.badgeShape[(size_t) d] = nearest (param (ParamId::op (d, "lw")));
        }
        else if (followsMatrixLfo (state.processor, d))
        {
            shown.badge[(size_t) d] = 2;
            shown.badgeShape[(size_t) d] = nearest (param (ParamId::mlfo ("wave")));
        }
    }
    return shown;
}

std::vector<double> Matrix::stillKey (const Shown& shown) const
{
    const auto& layout = state.processor.layout;
    std::vector<double> key (wireKey.begin(), wireKey.end());
    key.insert (key.end(), { (double) getX(), (double) getY(), (double) getWidth(), (double) getHeight() });
    key.insert (key.end(), shown.amount.begin(), shown.amount.end());
    key.insert (key.end(), { shown.lfoInUse ? 1.0 : 0.0, (double) layout.numDefs });
    key.insert (key.end(), shown.badge.begin(), shown.badge.end());
    key.insert (key.end(), shown.badgeShape.begin(), shown.badgeShape.end());
    for (const auto& c : layout.colour)
        key.push_back ((double) c.getARGB());

    for (int s = 0; s < Layout::numInsts; ++s)
    {
        const auto& in = layout.inst[(size_t) s];
        if (! in.used)
            continue;
        key.insert (key.end(), { (double) in.def, param (ParamId::inst (s, "rmul")),
                                 param (ParamId::inst (s, "detune")), param (ParamId::inst (s, "trim")) });
    }
    for (int d = 0; d < layout.numDefs && d < Layout::maxDefs; ++d)
        for (const char* name : { "type", "wave", "mat" })
            key.push_back (param (ParamId::op (d, name)));
    for (const char* name : { "wave", "sync", "div", "rate" })
        key.push_back (param (ParamId::mlfo (name)));

    key.insert (key.end(), { (double) state.selection.kind, (double) state.selection.index, (double) hoverSlot,
                             (double) hoverWire.kind, (double) hoverWire.index, (double) dropCell.x,
                             (double) dropCell.y });
    return key;
}

std::vector<double> Matrix::underKey (const Shown& shown) const
{
    const auto& layout = state.processor.layout;
    const auto& sel = state.selection;
    const bool wireSelected = sel.kind == Selection::Kind::Link || sel.kind == Selection::Kind::OutWire;
    const bool lit = dropCell.x >= 0 && layout.instAt (dropCell.x, dropCell.y) < 0;
    std::vector<double> key (wireKey.begin(), wireKey.end());
    key.insert (key.end(), { (double) getX(), (double) getY(), (double) getWidth(), (double) getHeight() });
    key.insert (key.end(), shown.amount.begin(), shown.amount.end());
    for (const auto& c : layout.colour)
        key.push_back ((double) c.getARGB());
    key.insert (key.end(), { wireSelected ? (double) sel.kind : 0.0, wireSelected ? (double) sel.index : 0.0,
                             (double) hoverWire.kind, (double) hoverWire.index, lit ? (double) dropCell.x : -1.0,
                             lit ? (double) dropCell.y : -1.0 });
    return key;
}

std::array<juce::uint32, 3> Matrix::tintKey (juce::Colour current)
{
    // A gradient's table is made from its premultiplied ends alone: equal ends, equal pixels.
    auto premultiplied = [current] (float alpha) { return current.withAlpha (alpha).getPixelARGB().getNativeARGB(); };
    return { premultiplied (0.2f), premultiplied (0.03f), premultiplied (0.07f) };
}

std::vector<double> Matrix::gestureKey() const
{
    return { (double) dragMode, (double) dragSlot, dragged ? 1.0 : 0.0, (double) dropDef,
             dragMode != DragMode::None ? (double) mousePos.x : 0.0, dragMode != DragMode::None ? (double) mousePos.y : 0.0 };
}

juce::RectangleList<int> Matrix::glowAreas() const
{
    // Along the edges; at the top and bottom as deep as the rounded corners, where the glow
    // bends inwards.
    auto b = getLocalBounds();
    juce::RectangleList<int> areas;
    for (const auto& strip : { b.removeFromTop (12), b.removeFromBottom (12), b.removeFromLeft (5), b.removeFromRight (5) })
        areas.add (strip);
    return areas;
}

juce::Rectangle<float> Matrix::blockArea (int slot) const
{
    // The body with its selection ring and its port below.
    return instRect (slot).withTrimmedTop (-5.0f).withTrimmedLeft (-5.0f).withTrimmedRight (-5.0f).withTrimmedBottom (-10.0f);
}

namespace
{
// Draws into the piece's picture of the design-space area at a scale, as it would be drawn in place.
template <typename Draw>
void render (juce::Image& image, juce::Rectangle<int>& pixels, juce::Rectangle<float> area, float scale, Draw&& draw)
{
    pixels = (area * scale).getSmallestIntegerContainer();
    const int w = std::max (1, pixels.getWidth()), h = std::max (1, pixels.getHeight());
    if (image.getWidth() != w || image.getHeight() != h)
        image = juce::Image (juce::Image::ARGB, w, h, true);
    else
        image.clear (image.getBounds());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale).translated ((float) -pixels.getX(), (float) -pixels.getY()));
    draw (g);
}
} // namespace

void Matrix::drawPiece (juce::Graphics& g, const Piece& piece) const
{
    if (piece.image.isNull())
        return;
    // An image is drawn with the alpha of the graphics' current colour: opaque first.
    g.setOpacity (1.0f);
    g.drawImageTransformed (piece.image, juce::AffineTransform::translation ((float) piece.pixels.getX(), (float) piece.pixels.getY())
                                             .scaled (1.0f / imageScale));
}

juce::ColourGradient Matrix::tintGradient (juce::Colour K) const
{
    const auto b = getLocalBounds().toFloat();
    return juce::ColourGradient (K.withAlpha (0.2f), b.getX() + 0.5f * b.getWidth(), b.getY() + 0.42f * b.getHeight(),
                                 K.withAlpha (0.03f), b.getX(), b.getBottom(), true);
}

void Matrix::rebuildUnder (const Shown& shown)
{
    under.pixels = (getLocalBounds().toFloat() * imageScale).getSmallestIntegerContainer();
    const int w = std::max (1, under.pixels.getWidth()), h = std::max (1, under.pixels.getHeight());
    // Opaque: copied rather than blended onto the window.
    if (under.image.getWidth() != w || under.image.getHeight() != h)
        under.image = juce::Image (juce::Image::RGB, w, h, true);

    // Away from the rounded corners and the edges the panel is covered whole, and its
    // gradient comes from a table: a band across the middle and two at the sides. The
    // renderer draws the rest, a piece at a time.
    const int W = (int) ((float) getWidth() * imageScale), H = (int) ((float) getHeight() * imageScale);
    const int c = (int) std::ceil (12.0f * imageScale) + 1;
    const juce::Rectangle<int> bands[] = { { c, 1, W - 2 * c, H - 2 }, { 1, c, c - 1, H - 2 * c }, { W - c, c, c - 1, H - 2 * c } };
    juce::RectangleList<int> rest (under.image.getBounds());
    for (const auto& band : bands)
        rest.subtract (band);

    const auto toPixels = juce::AffineTransform::scale (imageScale);
    // The cells are laid over the gradient as the renderer would blend them there, unless
    // one is lit.
    const bool lit = dropCell.x >= 0 && state.processor.layout.instAt (dropCell.x, dropCell.y) < 0;
    if (! lit && (cellLayer.size() != under.image.getBounds() || cellLayerScale != imageScale))
    {
        cellLayerScale = imageScale;
        cellPaths (imageScale);
        auto layer = [this, toPixels] (const juce::Path& path, float alpha)
        {
            return [this, toPixels, &path, alpha] (juce::Graphics& g)
            {
                g.addTransform (toPixels);
                g.setColour (juce::Colours::white.withAlpha (alpha));
                g.fillPath (path);
            };
        };
        cellLayer.measure (under.image.getBounds(), { layer (cellFills, 0.028f), layer (cellOutlines, 0.045f) });
    }

    {
        juce::Graphics g (under.image);
        for (const auto& piece : rest)
        {
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (piece);
            g.addTransform (toPixels);
            drawTint (g, shown);
        }
        for (const auto& band : bands)
            tintSteps.fill (under.image, band, tintGradient (shown.current), toPixels, Theme::panel, lit ? nullptr : &cellLayer);

        g.addTransform (toPixels);
        if (lit)
            drawCells (g);
        drawWires (g, shown);
    }
    ++underCount;
}

void Matrix::rebuildStill (const Shown& shown)
{
    const auto& layout = state.processor.layout;
    render (chips.image, chips.pixels, chipsBand().toFloat(), imageScale, [&] (juce::Graphics& g) { drawChipMarks (g, shown); });
    for (int s = 0; s < Layout::numInsts; ++s)
    {
        auto& piece = blocks[(size_t) s];
        if (layout.inst[(size_t) s].used)
            render (piece.image, piece.pixels, blockArea (s), imageScale, [&] (juce::Graphics& g) { drawBlock (g, s, shown); });
        else
            piece = {};
    }
    ++stillCount;
}

void Matrix::repaintChanges (const Shown& shown)
{
    const double t = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    auto still = stillKey (shown);
    auto gesture = gestureKey();
    const auto tintNow = tintKey (shown.current);
    const auto& layout = state.processor.layout;

    // Dots move between ticks, and a paint comes a little after the tick that asked for it:
    // the dots' paths for a while after the last tick and after this one are repainted.
    constexpr double step = 0.02, ahead = 0.04;
    const bool wholly = ! ticked || still != tickStill || gesture != tickGesture || tintNow != tickTint;
    if (wholly)
        repaint();
    else
    {
        if (shown.current != tickShown.current)
            for (const auto& r : glowAreas())
                repaint (r);
        if (shown.weights != tickShown.weights || shown.percent != tickShown.percent)
            repaint (14, 414, 613, 44);
        if (shown.weights != tickShown.weights)
        {
            for (int s = 0; s < Layout::numInsts; ++s)
                if (layout.inst[(size_t) s].used && layout.inst[(size_t) s].out >= 0)
                    repaint (instRect (s).expanded (9.0f).getSmallestIntegerContainer());
        }

        std::vector<double> times;
        for (double at = tickTime; at < std::min (t, tickTime + ahead + step); at += step)
            times.push_back (at);
        for (double at = t; at < t + ahead + step; at += step)
            times.push_back (at);

        std::vector<Dot> dots;
        std::vector<juce::Rectangle<float>> swept;
        for (const double at : times)
        {
            dots.clear();
            flowDots (shown, at, dots);
            swept.resize (dots.size());
            for (size_t i = 0; i < dots.size(); ++i)
            {
                const auto r = dots[i].area();
                // A dot that went round to the start of its wire leaves its last area behind.
                if (swept[i].isEmpty() || ! swept[i].expanded (30.0f).intersects (r))
                {
                    if (! swept[i].isEmpty())
                        repaint (swept[i].getSmallestIntegerContainer());
                    swept[i] = r;
                }
                else
                    swept[i] = swept[i].getUnion (r);
            }
        }
        for (const auto& r : swept)
            repaint (r.getSmallestIntegerContainer());

        // The engine's dots: where they were drawn goes, where they are comes; a paint notes what it drew.
        for (const auto& r : badgeDrawn)
            repaint (r.getSmallestIntegerContainer());
        dots.clear();
        badgeDots (shown, dots);
        for (const auto& d : dots)
            repaint (d.area().getSmallestIntegerContainer());
        badgeDrawn.clear();
    }

    tickStill = std::move (still);
    tickGesture = std::move (gesture);
    tickTint = tintNow;
    tickShown = shown;
    tickTime = t;
    ticked = true;
}

void Matrix::paint (juce::Graphics& g)
{
    const float scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    refreshWires();
    // What the last tick took, so that a paint matches the areas it asked for.
    const auto shown = ticked ? tickShown : readShown();
    const bool rescaled = scale != imageScale;
    imageScale = scale;

    auto keyUnder = underKey (shown);
    const auto tk = tintKey (shown.current);
    if (rescaled || under.image.isNull() || tk != lastTint || keyUnder != lastUnderKey)
    {
        rebuildUnder (shown);
        lastTint = tk;
        lastUnderKey = std::move (keyUnder);
    }
    auto key = stillKey (shown);
    if (rescaled || chips.image.isNull() || key != lastStillKey)
    {
        rebuildStill (shown);
        lastStillKey = std::move (key);
    }

    const double t = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    // The renderer sizes each shape's coverage to the whole clip: small parts are drawn
    // within their own area, so a tick's scattered repaints stay cheap.
    auto within = [&g] (juce::Rectangle<int> area, auto&& draw)
    {
        juce::Graphics::ScopedSaveState save (g);
        if (g.reduceClipRegion (area))
            draw();
    };

    drawPiece (g, under);
    for (const auto& r : glowAreas())
        within (r, [&] { drawBorderGlow (g, shown.current); });

    std::vector<Dot> dots;
    flowDots (shown, t, dots);
    for (const auto& d : dots)
        within (d.area().getSmallestIntegerContainer(), [&]
        {
            g.setColour (d.colour);
            dot (g, d.centre, d.diameter);
        });

    within (chipsBand(), [&]
    {
        drawChipFills (g, shown);
        drawPiece (g, chips);
        drawChipShares (g, shown);
    });
    const auto& layout = state.processor.layout;
    for (int s = 0; s < Layout::numInsts; ++s)
        if (layout.inst[(size_t) s].used)
            within (instRect (s).expanded (9.0f).getSmallestIntegerContainer(), [&]
            {
                drawHalo (g, s, shown);
                drawPiece (g, blocks[(size_t) s]);
            });

    dots.clear();
    badgeDots (shown, dots);
    if (g.getClipBounds().contains (getLocalBounds()))
        badgeDrawn.clear();
    for (const auto& d : dots)
    {
        within (d.area().getSmallestIntegerContainer(), [&]
        {
            g.setColour (d.colour);
            dot (g, d.centre, d.diameter);
        });
        badgeDrawn.push_back (d.area());
    }
    drawGesture (g);
}

} // namespace Orb::UI
