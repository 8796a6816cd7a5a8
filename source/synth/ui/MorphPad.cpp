/*
 * Lets the user steer the morph position on a square of four blended colours, and draw or record
 * the path it follows. The mouse handlers branch on mode: Play and Record write x and y inside a
 * host gesture, while Edit changes the points of the processor's layout. Recording collects timed
 * samples, and the mouse-up turns them into a simplified path and returns the pad to Play. Edits
 * end in layoutChanged and then onChange, in that order. A timer repaints when shownKey changes,
 * and otherwise only around the engine's moving dots, which paint notes in dotsDrawn.
 */
#include "synth/ui/MorphPad.h"

#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"
#include "synth/ui/EditorState.h"
#include "synth/ui/RepaintWhenChanged.h"
#include "synth/ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace Orb::UI
{

namespace
{
    // In pixels from a point's centre. It is larger than the drawn disc, whose radius is 5.5 in
    // Edit mode, so a near miss still picks the point.
    constexpr float pickRadius = 9.0f;
    constexpr float corner = 10.0f;

    // Lists of different length compare as unequal. Exact float comparison is right here, since
    // the question is whether a copied list has been touched at all.
    bool samePoints (const std::vector<PathPoint>& a, const std::vector<PathPoint>& b)
    {
        return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const PathPoint& p, const PathPoint& q)
        {
            return p.t == q.t && p.x == q.x && p.y == q.y;
        });
    }
}

// The clock gives milliseconds and is used only for differences between samples, so its zero point
// does not matter.
MorphPad::MorphPad (EditorState& s)
    : clock ([] { return juce::Time::getMillisecondCounterHiRes(); }),
      state (s)
{
    startTimerHz (40);
}

MorphPad::~MorphPad()
{
    // A pad that goes during a drag gets no mouse-up; the host's gestures end here.
    gestures (false);
}

void MorphPad::timerCallback()
{
    // A change in shownKey is left to repaintWhenChanged; the finer comparison of dots is reached
    // only when that returns false.
    if (repaintWhenChanged (*this, tickKey, shownKey()))
        return;

    // Where dots were drawn goes, and where they are now comes; a paint notes what it drew.
    const auto dots = engineDots();
    if (dots != dotsDrawn)
    {
        for (const auto* list : { &std::as_const (dotsDrawn), &dots })
            for (const auto& d : *list)
                repaint (d.area().getSmallestIntegerContainer());
        // Both old and new areas are now marked for painting, so the list starts empty and the
        // next paint fills it. Without this the old places would be marked again on later ticks.
        dotsDrawn.clear();
    }
}

// Flattens what paint shows, apart from the engine dots, into numbers that can be compared. The
// dots are left out so that a moving voice does not redraw the whole pad. Anything new that paint
// draws from state needs an entry here, or a change to it will not trigger a repaint from the
// timer.
std::vector<double> MorphPad::shownKey() const
{
    const auto& layout = state.processor.layout;
    std::vector<double> key { (double) getWidth(), (double) getHeight(), (double) mode, recording ? 1.0 : 0.0,
                              (double) samples.size(), (double) layout.loopStart, (double) layout.loopEnd };
    for (const char* name : { "x", "y", "mode", "pon", "pmode" })
        key.push_back (param (name));
    for (const auto& c : layout.colour)
        key.push_back ((double) c.getARGB());
    for (const auto& p : layout.points)
        key.insert (key.end(), { p.t, p.x, p.y });
    // The count and the newest position stand for the whole trail, because addSample either
    // appends or replaces the last sample, and thinning changes the count.
    if (! samples.empty())
        key.insert (key.end(), { samples.back().second.x, samples.back().second.y });
    return key;
}

std::vector<MorphPad::EngineDot> MorphPad::engineDots() const
{
    // Returns nothing when the mode parameter is 0.5 or more. Sounding voices take precedence: the
    // free-running position is added only when no voice is on.
    std::vector<EngineDot> dots;
    if (param ("mode") >= 0.5f)
        return dots;

    const auto& display = state.processor.engine.display;
    for (int v = 0; v < Engine::numVoices; ++v)
        if (display.voiceOn[v].load())
            dots.push_back ({ toPad (display.voiceX[v].load(), display.voiceY[v].load()), true });
    if (dots.empty() && display.morphLive.load())
        dots.push_back ({ toPad (display.morphX.load(), display.morphY.load()), false });
    return dots;
}

void MorphPad::resized()
{
    // Paint compares only the width and colours of the cached image, so a change of height alone
    // relies on this reset to get a new one.
    background = {};
}

// Clamping lets a drag leave the pad and stick to its edge: on a pad 200 wide, -10 becomes 0 and
// 250 becomes 1. The minimum size of 1 avoids dividing by zero before the pad has been laid out.
// toPad is the inverse, without the clamp.
juce::Point<float> MorphPad::toUnit (juce::Point<float> p) const
{
    const float w = (float) juce::jmax (getWidth(), 1);
    const float h = (float) juce::jmax (getHeight(), 1);
    return { juce::jlimit (0.0f, 1.0f, p.x / w), juce::jlimit (0.0f, 1.0f, p.y / h) };
}

juce::Point<float> MorphPad::toPad (float x, float y) const
{
    return { x * (float) getWidth(), y * (float) getHeight() };
}

int MorphPad::pointAt (juce::Point<float> p) const
{
    const auto& points = state.processor.layout.points;

    // The first match in path order wins, not the nearest, so of two overlapping points the lower
    // index is picked. A distance of exactly 9 is a miss.
    for (size_t i = 0; i < points.size(); ++i)
        if (toPad (points[i].x, points[i].y).getDistanceFrom (p) < pickRadius)
            return (int) i;

    return -1;
}

float MorphPad::param (const char* name) const
{
    return state.processor.getParam (ParamId::morph (name));
}

void MorphPad::setParam (const char* name, float value)
{
    state.processor.setParam (ParamId::morph (name), value);
}

void MorphPad::gestures (bool begin)
{
    // Makes repeated calls harmless, so mouseUp and the destructor can close without knowing
    // whether anything is open, and each begin is matched by one end as the host expects.
    if (gesturesOpen == begin)
        return;
    gesturesOpen = begin;

    for (const char* name : { "x", "y" })
        if (auto* p = state.processor.params.getParameter (ParamId::morph (name)))
        {
            if (begin)
                p->beginChangeGesture();
            else
                p->endChangeGesture();
        }
}

void MorphPad::pathEdited()
{
    state.processor.layoutChanged();

    if (onChange)
        onChange();
}

//==============================================================================
void MorphPad::mouseDown (const juce::MouseEvent& e)
{
    const auto u = toUnit (e.position);

    if (mode == Mode::Play)
    {
        // The gesture opens before the first write, so the jump to the pressed position belongs to
        // the same host gesture as the drag that follows.
        gestures (true);
        setParam ("x", u.x);
        setParam ("y", u.y);
        return;
    }

    if (mode == Mode::Record)
    {
        recording = true;
        samples.clear();
        // addSample doubles this gap on long recordings, so each new one starts again at 2 ms.
        sampleGapMs = 2.0;
        samples.emplace_back (clock(), u);
        gestures (true);
        setParam ("x", u.x);
        setParam ("y", u.y);
        return;
    }

    auto& layout = state.processor.layout;

    // The second press of a double click keeps what the first one added, for the double click to judge.
    const bool secondPress = e.getNumberOfClicks() > 1;
    if (! secondPress)
        afterAdd.clear();

    // A press on an existing point only selects it for dragging. afterAdd is empty by then on a
    // first press, which is how a double click knows to delete instead of undoing an add.
    dragIndex = pointAt (e.position);
    if (dragIndex >= 0 || secondPress || (int) layout.points.size() >= maxPoints)
        return;

    // The whole list is saved, not just its length, so that undoing the add also restores any
    // times that respacePoints altered.
    beforeAdd = layout.points;
    layout.points.push_back ({ 0.0f, u.x, u.y });
    layout.respacePoints (param ("pmode") > 0.5f);
    afterAdd = layout.points;
    // The new point is last, and the same press can go on to drag it. A drag makes the layout
    // differ from afterAdd, so a double click then leaves the moved point in place.
    dragIndex = (int) layout.points.size() - 1;
    pathEdited();
}

void MorphPad::mouseDrag (const juce::MouseEvent& e)
{
    const auto u = toUnit (e.position);

    if (mode == Mode::Edit)
    {
        auto& points = state.processor.layout.points;

        // A patch loaded during the drag may have taken the point away.
        if (dragIndex < 0 || dragIndex >= (int) points.size())
        {
            dragIndex = -1;
            return;
        }

        // Only the position moves; the point keeps its time t and its place in the order, so loop
        // indices stay valid.
        points[(size_t) dragIndex].x = u.x;
        points[(size_t) dragIndex].y = u.y;
        pathEdited();
        return;
    }

    if (mode == Mode::Play || recording)
    {
        setParam ("x", u.x);
        setParam ("y", u.y);

        if (recording)
            addSample (clock(), u);
    }
}

void MorphPad::mouseUp (const juce::MouseEvent&)
{
    // Closed before finishRecording, which writes other parameters that are not part of the x and
    // y gesture.
    gestures (false);

    if (recording)
    {
        recording = false;
        finishRecording();
    }

    dragIndex = -1;
}

void MorphPad::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (mode != Mode::Edit)
        return;

    auto& layout = state.processor.layout;

    // A double click on empty space: its first click added a point, which goes again.
    if (! afterAdd.empty())
    {
        const bool untouched = samePoints (layout.points, afterAdd);
        afterAdd.clear();

        if (untouched)
        {
            layout.points = beforeAdd;
            pathEdited();
        }
        return;
    }

    const int i = pointAt (e.position);
    // At least two points must remain: from three one may go, from two none.
    if (i < 0 || layout.points.size() < 3)
        return;

    layout.points.erase (layout.points.begin() + i);
    // The loop bounds are indices into points, and erasing shifts those behind the gap. The value
    // -1 means no loop. Adding needs no such reset, as it appends at the end.
    layout.loopStart = -1;
    layout.loopEnd = -1;
    layout.respacePoints (param ("pmode") > 0.5f);
    pathEdited();
}

//==============================================================================
void MorphPad::addSample (double time, juce::Point<float> u)
{
    // The newest sample always stands for the pointer; the one before it is kept
    // only when it lies far enough in time from the one before that.
    const size_t n = samples.size();
    // With a gap of 2 ms, samples at 0 and 1 are both stored; one at 1.5 replaces the 1, being
    // within 2 ms of 0; one at 3 is appended, and 1.5 is then fixed.
    if (n >= 2 && time - samples[n - 2].first < sampleGapMs)
    {
        samples.back() = { time, u };
        return;
    }

    samples.emplace_back (time, u);
    if ((int) samples.size() <= maxSamples)
        return;

    // Keeps the even indices, halving the list in place; kept never runs ahead of i, so nothing is
    // overwritten before it is read. With six samples, 0, 2 and 4 stay and the last, index 5, must
    // be added back. With five, index 4 is already among them. The first and newest samples thus
    // survive, which finishRecording needs for the duration.
    const auto last = samples.back();
    size_t kept = 0;
    for (size_t i = 0; i < samples.size(); i += 2)
        samples[kept++] = samples[i];
    if (samples.size() % 2 == 0)
        samples[kept++] = last;
    samples.resize (kept);
    // Later samples are spaced to match the thinned ones, so the list stays bounded however long
    // the recording lasts.
    sampleGapMs *= 2.0;
}

// Returns ascending indices of the positions to keep, with both ends always among them. The
// tolerance is in the units of the positions and must not be negative. For (0, 0), (0.5, 0.01) and
// (1, 0) with 0.02, the middle lies 0.01 off the line and is dropped, giving 0 and 2.
std::vector<int> MorphPad::simplify (const std::vector<juce::Point<float>>& positions, double tolerance)
{
    const int n = (int) positions.size();
    if (n == 0)
        return {};

    std::vector<char> keep ((size_t) n, 0);
    keep.front() = keep.back() = 1;

    // Ramer-Douglas-Peucker with a stack of spans in place of recursion.
    std::vector<std::pair<int, int>> spans { { 0, n - 1 } };
    while (! spans.empty())
    {
        const auto [first, last] = spans.back();
        spans.pop_back();

        if (last - first < 2)
            continue;

        const auto p = positions[(size_t) first].toDouble();
        const auto q = positions[(size_t) last].toDouble();
        const auto d = q - p;
        const double g = d.x * d.x + d.y * d.y;

        double best = 0.0;
        int m = -1;

        for (int i = first + 1; i < last; ++i)
        {
            const auto s = positions[(size_t) i].toDouble();
            // Distance to the segment, not to the endless line through it: the nearer end counts
            // unless the foot of the perpendicular falls between the ends. When a stroke returns
            // to its start, p equals q and g is 0, so the end distance alone is used and the
            // division is skipped.
            double r = std::min (s.getDistanceFrom (p), s.getDistanceFrom (q));

            if (g > 0.0)
            {
                const double w = (s - p).getDotProduct (d) / g;
                if (w >= 0.0 && w <= 1.0)
                    r = s.getDistanceFrom (p + d * w);
            }

            if (r > best)
            {
                best = r;
                m = i;
            }
        }

        // A best above a tolerance of 0 or more means m was set, so the index is valid. Both
        // halves share m as an end; the order in which they are handled does not affect the
        // result, since keep only collects marks.
        if (best > tolerance)
        {
            keep[(size_t) m] = 1;
            spans.emplace_back (m, last);
            spans.emplace_back (first, m);
        }
    }

    std::vector<int> kept;
    for (int i = 0; i < n; ++i)
        if (keep[(size_t) i] != 0)
            kept.push_back (i);
    return kept;
}

void MorphPad::finishRecording()
{
    if (samples.size() < 2)
        return;

    const double first = samples.front().first;
    const double duration = (samples.back().first - first) / 1000.0;
    // A stroke under 50 ms counts as a mere click: the old path stays and the pad remains in
    // Record. This also keeps the duration from being zero in the divisions below.
    if (duration < 0.05)
        return;

    std::vector<juce::Point<float>> positions;
    positions.reserve (samples.size());
    for (const auto& s : samples)
        positions.push_back (s.second);

    double tolerance = 0.02;
    auto kept = simplify (positions, tolerance);
    // Tolerances run 0.02, 0.032, 0.0512 and so on. Positions lie within the unit square, so
    // distances cannot exceed about 1.42, and beyond that only the two ends remain; the loop
    // therefore ends as long as maxPoints is at least 2.
    while ((int) kept.size() > maxPoints)
    {
        tolerance *= 1.6;
        kept = simplify (positions, tolerance);
    }

    const bool cycle = param ("pmode") > 0.5f;
    auto& layout = state.processor.layout;
    layout.points.clear();

    for (const int k : kept)
    {
        const auto& [time, u] = samples[(size_t) k];
        // Time becomes a fraction of the stroke: 1.5 s into 3 s gives 0.5. In a cycle the last
        // point ends at 0.999, just short of the full turn at which the path is back at its first
        // point.
        float t = (float) (((time - first) / 1000.0) / duration);
        if (cycle)
            t *= 0.999f;
        layout.points.push_back ({ t, u.x, u.y });
    }

    // The old bounds indexed the points just replaced.
    layout.loopStart = -1;
    layout.loopEnd = -1;

    // The path plays back at the speed it was drawn: a 4 s stroke sets a length of 4, or a rate of
    // 0.25 in a cycle. With sync on the rate is left alone. The shortest accepted stroke, 0.05 s,
    // gives a rate of exactly 20, the upper limit.
    if (! cycle)
        setParam ("len", (float) juce::jlimit (0.1, 30.0, duration));
    else if (param ("sync") <= 0.5f)
        setParam ("rate", (float) juce::jlimit (0.01, 20.0, 1.0 / duration));

    setParam ("pon", 1.0f);
    state.processor.layoutChanged();
    // Set before onChange, so a listener that reads the mode already sees Play.
    mode = Mode::Play;

    if (onChange)
        onChange();
}

//==============================================================================
void MorphPad::buildBackground (const juce::String& key)
{
    const int w = juce::jmax (getWidth(), 1);
    const int h = juce::jmax (getHeight(), 1);
    backgroundKey = key;
    background = juce::Image (juce::Image::RGB, w, h, false);

    const auto* colours = state.processor.layout.colour.data();
    juce::Graphics g (background);

    // Blends in blocks of 4 by 4 pixels to save work, sampling each at its centre; blocks at the
    // right and bottom edges are cut to fit.
    for (int by = 0; by < h; by += 4)
        for (int bx = 0; bx < w; bx += 4)
        {
            const float u = (float) (bx + 2) / (float) w;
            const float v = (float) (by + 2) / (float) h;
            // The weights sum to 1 and follow the colour order top left, top right, bottom left,
            // bottom right. At u = 0.25, v = 0.5 they are 0.375, 0.125, 0.375 and 0.125. The chips
            // in paint use the same order.
            const float weights[4] = { (1.0f - u) * (1.0f - v), u * (1.0f - v), (1.0f - u) * v, u * v };
            g.setColour (mixOklab (blendOklab (colours, weights, 4), Theme::bg, 0.42f));
            g.fillRect (bx, by, juce::jmin (4, w - bx), juce::jmin (4, h - by));
        }
}

void MorphPad::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float fw = (float) w, fh = (float) h;
    const auto& layout = state.processor.layout;
    const auto& points = layout.points;
    const int n = (int) points.size();
    const bool cycle = param ("pmode") > 0.5f;
    const bool xy = param ("mode") < 0.5f;

    juce::String key;
    for (const auto& c : layout.colour)
        key << c.toString();
    if (! background.isValid() || key != backgroundKey || background.getWidth() != juce::jmax (w, 1))
        buildBackground (key);

    {
        // The rounded clip holds only within this block; the outline and corner chips are drawn
        // after it is restored.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (getLocalBounds().toFloat(), corner);
        g.reduceClipRegion (clip);
        g.drawImageAt (background, 0, 0);

        g.setColour (juce::Colours::white.withAlpha (0.06f));
        for (const int k : { 1, 2, 3 })
        {
            g.drawVerticalLine (w * k / 4, 0.0f, fh);
            g.drawHorizontalLine (h * k / 4, 0.0f, fw);
        }

        if (n > 0)
        {
            juce::Path path;
            path.startNewSubPath (toPad (points[0].x, points[0].y));
            for (int i = 1; i < n; ++i)
                path.lineTo (toPad (points[(size_t) i].x, points[(size_t) i].y));
            if (cycle)
                path.closeSubPath();

            // The path glows only while it is switched on and the pad is in its x/y mode;
            // otherwise it is dashed.
            if (param ("pon") > 0.5f && xy)
            {
                drawGlow (g, path, juce::Colours::white.withAlpha (0.75f), 1.6f, 2);
            }
            else
            {
                const float dashes[] = { 4.0f, 4.0f };
                juce::Path dashed;
                juce::PathStrokeType (1.2f).createDashedStroke (dashed, path, dashes, 2);
                g.setColour (juce::Colours::white.withAlpha (0.4f));
                g.fillPath (dashed);
            }
        }

        // The loop is drawn only on an open path, and the bounds are checked against n before they
        // are used as indices.
        if (! cycle && layout.loopStart >= 0 && layout.loopStart < layout.loopEnd && layout.loopEnd < n)
        {
            juce::Path loop;
            loop.startNewSubPath (toPad (points[(size_t) layout.loopStart].x, points[(size_t) layout.loopStart].y));
            for (int i = layout.loopStart + 1; i <= layout.loopEnd; ++i)
                loop.lineTo (toPad (points[(size_t) i].x, points[(size_t) i].y));
            drawGlow (g, loop, Theme::danger, 2.4f, 2);
        }

        const bool editing = mode == Mode::Edit;
        const float d = editing ? 11.0f : 6.0f;
        g.setFont (Theme::font (9.0f, true));
        for (int i = 0; i < n; ++i)
        {
            const auto c = toPad (points[(size_t) i].x, points[(size_t) i].y);
            const juce::Rectangle<float> disc (c.x - 0.5f * d, c.y - 0.5f * d, d, d);
            g.setColour (Theme::bg);
            g.fillEllipse (disc);
            g.setColour (juce::Colours::white);
            g.drawEllipse (disc, 1.4f);

            // The number sits above right of its point, turned inwards at the pad's right and top edges.
            if (editing)
            {
                // The 22 is the offset of 6 plus the label's width of 16. On a pad 300 wide, a
                // point at 285 would need 307, so its label runs from 263 to 279 instead.
                const bool flip = c.x + 22.0f > fw;
                const juce::Rectangle<float> r (flip ? c.x - 22.0f : c.x + 6.0f, c.y - 14.0f < 0.0f ? c.y + 2.0f : c.y - 14.0f,
                                                16.0f, 12.0f);
                g.drawText (juce::String (i + 1), r, flip ? juce::Justification::centredRight : juce::Justification::centredLeft, false);
            }
        }

        if (recording && samples.size() >= 2)
        {
            juce::Path trail;
            trail.startNewSubPath (toPad (samples[0].second.x, samples[0].second.y));
            for (size_t i = 1; i < samples.size(); ++i)
                trail.lineTo (toPad (samples[i].second.x, samples[i].second.y));
            drawGlow (g, trail, Theme::danger, 2.0f, 2);
        }

        const auto c = toPad (param ("x"), param ("y"));
        g.setColour (juce::Colours::white);
        g.drawEllipse (c.x - 9.0f, c.y - 9.0f, 18.0f, 18.0f, 2.0f);
        g.setColour (Theme::bg.withAlpha (0.6f));
        g.drawEllipse (c.x - 11.0f, c.y - 11.0f, 22.0f, 22.0f, 1.0f);

        // Each voice a faint disc of 16 with a dot of 8 in it; the free-running position a dot alone.
        const auto dots = engineDots();
        // A partial repaint leaves earlier dots on screen outside the clip, so their entries must
        // stay for the timer to erase them later. Only a repaint of the whole pad may forget them.
        if (g.getClipBounds().contains (getLocalBounds()))
            dotsDrawn.clear();
        for (const auto& d : dots)
            if (std::find (dotsDrawn.begin(), dotsDrawn.end(), d) == dotsDrawn.end())
                dotsDrawn.push_back (d);
        for (const auto& d : dots)
        {
            const auto p = d.centre;
            if (d.voice)
            {
                g.setColour (juce::Colours::white.withAlpha (0.25f));
                g.fillEllipse (p.x - 8.0f, p.y - 8.0f, 16.0f, 16.0f);
                g.setColour (juce::Colours::white);
            }
            else
                g.setColour (juce::Colours::white.withAlpha (0.8f));
            g.fillEllipse (p.x - 4.0f, p.y - 4.0f, 8.0f, 8.0f);
        }
    }

    g.setColour (Theme::edgeHi);
    // The half-pixel inset centres the one-pixel line on the outermost pixels; the lower bound of
    // 0 covers a pad without size.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (fw - 1.0f, 0.0f), juce::jmax (fh - 1.0f, 0.0f), corner, 1.0f);

    g.setFont (Theme::font (12.0f, true));
    const juce::Point<float> chips[4] = { { 6.0f, 5.0f }, { fw - 24.0f, 5.0f }, { 6.0f, fh - 21.0f }, { fw - 24.0f, fh - 21.0f } };
    for (int k = 0; k < 4; ++k)
    {
        const auto colour = layout.colour[(size_t) k];
        const juce::Rectangle<float> chip (chips[k].x, chips[k].y, 18.0f, 16.0f);
        g.setColour (colour);
        g.fillRoundedRectangle (chip, 4.0f);
        // Very bright corner colours get the background colour for their letter, as white would
        // not show up on them.
        g.setColour (colour.getPerceivedBrightness() > 0.72f ? Theme::bg : juce::Colours::white);
        g.drawText (outName (k), chip, juce::Justification::centred, false);
    }
}

} // namespace Orb::UI
