/*
 * Works out where everything in the matrix lies, which item a point hits and which curves the
 * wires follow. Cells and chips have fixed rectangles; a block's rectangle comes from its column
 * and row in the layout, and its wires start from there. refreshWires compares a key of layout and
 * ring values with the last one and, on a change, flattens the wires in use into polylines. The
 * timer, the painting and the wire hit tests call it before they read the wires, so all share one
 * cache.
 */
#include "synth/ui/Matrix.h"

#include "synth/Layout.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"
#include "synth/ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orb::UI
{
namespace
{
// Two pixels above chipTop (420), so output wires stop just short of the chips.
constexpr float wireEnd = 418.0f;

int nearest (float v) { return juce::roundToInt (v); }

// The middle of output chip k.
float chipMiddle (int k) { return Matrix::chipRect (k).getX() + 70.5f; }
} // namespace

//==============================================================================
void Matrix::FlatWire::set (const juce::Path& p)
{
    // Only the first start point is kept, so a wire must be one unbroken subpath: a second one
    // would be joined to the first by a straight segment. Clearing strokedFor drops the claim that
    // the stroked outline fits this path.
    path = p;
    points.clear();
    at.clear();
    strokedFor = {};
    valid = true;

    for (juce::PathFlatteningIterator it (p, {}, 0.6f); it.next();)
    {
        if (points.empty())
        {
            points.push_back ({ it.x1, it.y1 });
            at.push_back (0.0f);
        }
        const juce::Point<float> next (it.x2, it.y2);
        at.push_back (at.back() + points.back().getDistanceFrom (next));
        points.push_back (next);
    }
}

juce::Point<float> Matrix::FlatWire::pointAt (float distance) const
{
    if (points.empty())
        return {};
    // The first point strictly beyond the distance ends the segment sought: with points at 0, 10
    // and 30, distance 15 gives i = 2 and f = 5 / 20 = 0.25. A negative distance yields the first
    // point, the full length or more the last.
    const auto i = (size_t) (std::upper_bound (at.begin(), at.end(), distance) - at.begin());
    if (i == 0)
        return points.front();
    if (i >= points.size())
        return points.back();
    const float span = at[i] - at[i - 1];
    const float f = span > 0.0f ? (distance - at[i - 1]) / span : 0.0f;
    return points[i - 1] + (points[i] - points[i - 1]) * f;
}

float Matrix::FlatWire::distanceTo (juce::Point<float> p) const
{
    // With no points this stays the largest float, which is beyond the reach of both hit tests.
    float best = std::numeric_limits<float>::max();
    for (size_t i = 1; i < points.size(); ++i)
    {
        const juce::Line<float> segment (points[i - 1], points[i]);
        juce::Point<float> onLine;
        best = std::min (best, segment.getDistanceFromPoint (p, onLine));
    }
    if (points.size() == 1)
        best = points.front().getDistanceFrom (p);
    return best;
}

//==============================================================================
Matrix::Matrix (EditorState& s)
    : state (s),
      startMs (juce::Time::getMillisecondCounterHiRes())
{
    // The grid covers its bounds, drawing the editor's backdrop into its own corners; the
    // root leaves the backdrop out under it.
    setWantsKeyboardFocus (true);
    startTimerHz (40);
}

Matrix::~Matrix() = default;

void Matrix::timerCallback()
{
    // Must come first: repaintChanges builds its key for the still pictures from wireKey, so a
    // stale one would hide a layout change until the next tick.
    refreshWires();
    repaintChanges (readShown());
}

float Matrix::param (const juce::String& id) const
{
    return state.processor.getParam (id);
}

void Matrix::commit()
{
    // The wires need no reset here, since refreshWires notices an edited layout by its key.
    state.processor.layoutChanged();
}

//==============================================================================
juce::Rectangle<float> Matrix::cellRect (int col, int row)
{
    return { 20.0f + 76.0f * (float) col, 14.0f + 50.0f * (float) row, 68.0f, 42.0f };
}

juce::Rectangle<float> Matrix::chipRect (int k)
{
    return { 20.0f + 153.0f * (float) k, chipTop, 141.0f, 32.0f };
}

juce::Rectangle<float> Matrix::ringRect() { return { 200.0f, 482.0f, 240.0f, 28.0f }; }
juce::Rectangle<float> Matrix::lfoRect() { return { 20.0f, 482.0f, 150.0f, 28.0f }; }

juce::Point<int> Matrix::cellAt (juce::Point<float> p)
{
    // Tested before the division because the cast cuts towards zero: x = 10 would otherwise land
    // in column 0. The far edges are 16 + 8 * 76 = 624 and 10 + 8 * 50 = 410.
    if (p.x < 16.0f || p.x >= 624.0f || p.y < 10.0f || p.y >= 410.0f)
        return { -1, -1 };
    return { std::min ((int) ((p.x - 16.0f) / 76.0f), 7), std::min ((int) ((p.y - 10.0f) / 50.0f), 7) };
}

int Matrix::chipAt (juce::Point<float> p)
{
    if (p.y >= chipTop && p.y < 452.0f)
        for (int k = 0; k < 4; ++k)
            if (p.x >= chipRect (k).getX() && p.x < chipRect (k).getRight())
                return k;
    // These limits repeat ringRect and lfoRect, and must move with them.
    if (p.y >= 482.0f && p.y < 510.0f)
    {
        if (p.x >= 200.0f && p.x < 440.0f)
            return 4;
        if (p.x >= 20.0f && p.x < 170.0f)
            return 5;
    }
    return -1;
}

juce::Rectangle<float> Matrix::instRect (int slot) const
{
    const auto& in = state.processor.layout.inst[(size_t) slot];
    return cellRect (in.col, in.row);
}

juce::Point<float> Matrix::portOf (int slot) const
{
    const auto r = instRect (slot);
    return { r.getX() + 34.0f, r.getBottom() };
}

int Matrix::instAt (juce::Point<float> p) const
{
    const auto cell = cellAt (p);
    if (cell.x < 0)
        return -1;
    // A pitch cell is 8 pixels wider and taller than its block, so a point in the gap between
    // blocks has a cell but hits no block.
    const auto r = cellRect (cell.x, cell.y);
    if (p.x < r.getX() || p.x >= r.getRight() || p.y < r.getY() || p.y >= r.getBottom())
        return -1;
    return state.processor.layout.instAt (cell.x, cell.y);
}

int Matrix::portAt (juce::Point<float> p) const
{
    // The port sits on the block's bottom edge, so half of its circle overlaps the body: one point
    // can satisfy both portAt and instAt.
    int found = -1;
    for (int s = 0; s < Layout::numInsts; ++s)
        if (state.processor.layout.inst[(size_t) s].used && portOf (s).getDistanceFrom (p) < 8.0f)
            found = s;
    return found;
}

int Matrix::linkAt (juce::Point<float> p) const
{
    refreshWires();
    int best = -1;
    float nearestSoFar = 7.0f;
    for (int j = 0; j < Layout::numLinks; ++j)
        if (links[(size_t) j].valid)
        {
            const float d = links[(size_t) j].distanceTo (p);
            if (d < nearestSoFar)
            {
                nearestSoFar = d;
                best = j;
            }
        }
    return best;
}

Selection Matrix::wireAt (juce::Point<float> p) const
{
    refreshWires();
    Selection best;
    float reach = 10.0f;
    auto consider = [&] (const FlatWire& w, Selection::Kind kind, int index)
    {
        if (! w.valid)
            return;
        const float d = w.distanceTo (p);
        if (d < reach)
        {
            reach = d;
            best = { kind, index };
        }
    };
    // Links go first: consider takes only a strictly smaller distance, so an output wire equally
    // near cannot replace a link.
    for (int j = 0; j < Layout::numLinks; ++j)
        consider (links[(size_t) j], Selection::Kind::Link, j);
    for (int s = 0; s < Layout::numInsts; ++s)
        consider (outs[(size_t) s], Selection::Kind::OutWire, s);
    return best;
}

juce::Path Matrix::linkPath (int from, int to) const
{
    const auto src = instRect (from);
    const float X = src.getX(), Y = src.getY();
    juce::Path p;

    if (from == to)
    {
        // A link to itself leaves below the block, swings round its left side and enters from
        // above.
        p.startNewSubPath (X + 34.0f, Y + 44.0f);
        p.cubicTo (X - 40.0f, Y + 76.0f, X - 40.0f, Y - 34.0f, X + 26.0f, Y - 3.0f);
        return p;
    }

    const auto dst = instRect (to);
    const juce::Point<float> S (X + 34.0f, Y + 46.0f), E (dst.getX() + 34.0f, dst.getY() - 3.0f);
    // Between rows dy is 50 * (row difference) - 49: 1 for the next row, 51 for two rows down, -49
    // within a row.
    const float dy = E.y - S.y, dx = std::abs (E.x - S.x);
    p.startNewSubPath (S);

    // Two or more rows down in the same column, the curve bows right to about X + 77 midway, clear
    // of the block edge at X + 68.
    if (dy > 30.0f && dx < 10.0f)
        p.cubicTo (X + 90.0f, S.y + 12.0f, X + 90.0f, E.y - 12.0f, E.x + 6.0f, E.y);
    else if (dy > -4.0f)
    {
        const float k = std::max (dy / 2.0f, 14.0f);
        p.cubicTo (S.x, S.y + k, E.x, E.y - k, E.x, E.y);
    }
    else
    {
        // Upwards in the same column, the curve bows left instead of running straight up through
        // the blocks.
        const float o = dx < 10.0f ? -60.0f : 0.0f;
        p.cubicTo (S.x + o, S.y + 60.0f, E.x + o, E.y - 60.0f, E.x, E.y);
    }
    return p;
}

juce::Path Matrix::outPath (int slot) const
{
    const auto& layout = state.processor.layout;
    const auto& in = layout.inst[(size_t) slot];
    const auto r = instRect (slot);
    // Spreads wires that share a chip by their column, from 14 pixels left of its middle for
    // column 0 to 14 right for column 7.
    const float ex = chipMiddle (in.out) + ((float) in.col - 3.5f) * 4.0f;
    juce::Point<float> S (r.getX() + 34.0f, r.getY() + 46.0f);
    juce::Path p;
    p.startNewSubPath (S);

    // A block further down the column would cover the wire, which would then seem to leave
    // from that block's port: the wire turns into the gap beside the column, on the side of
    // its chip, and runs down it to below the last such block. In a gap, wires from the
    // columns on its two sides keep 4 pixels apart.
    int lowest = -1;
    for (int row = in.row + 1; row < Layout::gridSize; ++row)
        if (layout.instAt (in.col, row) >= 0)
            lowest = row;
    if (lowest >= 0)
    {
        const float gap = ex >= S.x ? r.getRight() + 2.0f : r.getX() - 2.0f;
        p.cubicTo ((S.x + gap) * 0.5f, S.y, gap, S.y, gap, S.y + 10.0f);
        // The last curve now starts in the gap, level with where a wire from the lowest block
        // would start.
        S = { gap, cellRect (in.col, lowest).getY() + 46.0f };
        p.lineTo (S);
    }

    const float f = (wireEnd - S.y) * 0.6f;
    p.cubicTo (S.x, S.y + f, ex, wireEnd - f, ex, wireEnd);
    return p;
}

juce::Path Matrix::ringInPath (int input, int dest, bool right)
{
    // When the destination is also an input, this wire moves 10 pixels towards the centre while
    // the output wire ends 14 pixels outwards, leaving 24 between them.
    const float u = chipMiddle (dest) < 320.0f ? 10.0f : -10.0f;
    const float x0 = input == dest ? chipMiddle (input) + u : chipMiddle (input);
    const float x1 = right ? 400.0f : 240.0f;
    juce::Path p;
    p.startNewSubPath (x0, 453.0f);
    p.cubicTo (x0, 468.5f, x1, 465.5f, x1, 481.0f);
    return p;
}

juce::Path Matrix::ringOutPath (int lo, int hi, int dest)
{
    const float cx = chipMiddle (dest);
    juce::Path p;
    if (lo < dest && dest < hi)
    {
        // Kept within 280 to 360, between the input wires that arrive at 240 and 400.
        const float sx = cx < 280.0f ? 280.0f : std::min (cx, 360.0f);
        p.startNewSubPath (sx, 481.0f);
        p.cubicTo (sx, 465.5f, cx, 468.5f, cx, 453.0f);
    }
    else
    {
        // Leaves a top corner of the ring chip and runs in the band above the
        // lower chips, so no chip covers it.
        const float side = cx < 320.0f ? 206.0f : 434.0f;
        const float ex = cx < 320.0f ? cx - 14.0f : cx + 14.0f;
        p.startNewSubPath (side, 481.0f);
        p.cubicTo (side, 467.0f, ex, 467.0f, ex, 453.0f);
    }
    return p;
}

//==============================================================================
void Matrix::refreshWires() const
{
    const auto& layout = state.processor.layout;
    // Holds every value the paths are built from; one left out would leave old wires in place when
    // it changes.
    std::vector<int> key;
    key.reserve (Layout::numInsts * 4 + Layout::numLinks * 3 + 4);
    for (const auto& in : layout.inst)
        key.insert (key.end(), { in.used ? 1 : 0, in.col, in.row, in.used ? in.out : -1 });
    for (const auto& l : layout.link)
        key.insert (key.end(), { l.used ? 1 : 0, l.from, l.to });

    const int A = nearest (param (ParamId::ring ("inA"))), B = nearest (param (ParamId::ring ("inB")));
    const bool ringOn = param (ParamId::ring ("on")) > 0.5f && A != B && layout.outUsed (A) && layout.outUsed (B);
    // The destination must stay last, as it is read back below with key.back().
    key.insert (key.end(), { ringOn ? 1 : 0, A, B, nearest (param (ParamId::ring ("dest"))) });

    if (key == wireKey)
        return;
    wireKey = key;
    ++wireCount;

    for (int j = 0; j < Layout::numLinks; ++j)
    {
        const auto& l = layout.link[(size_t) j];
        auto& w = links[(size_t) j];
        // Clears valid too, so a removed link is no longer hit.
        w = {};
        // The range is checked here because instRect indexes the slots without a check.
        if (l.used && l.from >= 0 && l.from < Layout::numInsts && l.to >= 0 && l.to < Layout::numInsts)
            w.set (linkPath (l.from, l.to));
    }
    for (int s = 0; s < Layout::numInsts; ++s)
    {
        const auto& in = layout.inst[(size_t) s];
        auto& w = outs[(size_t) s];
        w = {};
        if (in.used && in.out >= 0)
            w.set (outPath (s));
    }
    for (auto& w : ring)
        w = {};
    if (ringOn)
    {
        const int D = key.back(), lo = std::min (A, B), hi = std::max (A, B);
        // The lower input goes to the ring chip's left end and the higher to its right, so they do
        // not cross: A = 3, B = 1 sends chip 1 to x = 240 and chip 3 to x = 400.
        ring[0].set (ringInPath (lo, D, false));
        ring[1].set (ringInPath (hi, D, true));
        ring[2].set (ringOutPath (lo, hi, D));
    }
}

} // namespace Orb::UI
