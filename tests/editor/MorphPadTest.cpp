// The morph pad: playing, recording and editing the path, and its picture.
#include "EditorTestKit.h"

#include "synth/ParamId.h"
#include "synth/ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>

using namespace EditorTestKit;
namespace UI = Orb::UI;
using Mode = UI::MorphPad::Mode;

namespace
{
// Drives the morph pad with synthetic mouse events and a hand-set clock, then checks the path in
// the layout, the morph parameters and the rendered pixels. The simplification tests call the
// pad's static function directly and compare it with a recursive reference. The remaining tests
// share a fixture that opens an editor, points the pad's clock at a variable, and counts path
// changes and parameter gestures. A recording runs as press, timed moves, release, and its outcome
// depends on the run mode parameter, so tests set that parameter before they record or space
// points.
juce::String morph (const char* name) { return Orb::ParamId::morph (name); }

// The simplification as the recursive textbook form, to compare the pad's with.
void reference (const std::vector<juce::Point<float>>& s, int first, int last, double tolerance, std::vector<int>& kept)
{
    // Neighbours have nothing between them, which ends the recursion. The two ends are not added
    // here; the caller adds them.
    if (last - first < 2)
        return;
    const auto p = s[(size_t) first].toDouble(), q = s[(size_t) last].toDouble(), d = q - p;
    const double g = d.x * d.x + d.y * d.y;
    double best = 0.0;
    int m = -1;
    for (int i = first + 1; i < last; ++i)
    {
        const auto x = s[(size_t) i].toDouble();
        // A zero-length span would divide by zero, so it takes -1, which falls outside 0 to 1 and
        // selects the distance to the nearer end. Otherwise w is the position of the point's
        // projection along the span.
        const double w = g > 0.0 ? (x - p).getDotProduct (d) / g : -1.0;
        const double r = w >= 0.0 && w <= 1.0 ? x.getDistanceFrom (p + d * w)
                                              : std::min (x.getDistanceFrom (p), x.getDistanceFrom (q));
        // The strict comparison keeps the first of equally distant points, so the pad's form has
        // to break ties the same way to match. It also means m is set whenever best is above zero,
        // so the split below never uses -1, even at tolerance 0.
        if (r > best)
        {
            best = r;
            m = i;
        }
    }
    if (best > tolerance)
    {
        reference (s, first, m, tolerance, kept);
        kept.push_back (m);
        reference (s, m, last, tolerance, kept);
    }
}

TEST (MorphPadSimplify, KeepsWhatTheRecursiveFormKeeps)
{
    // A fixed seed gives the same 40 paths on each run, so the run number in a failure message is
    // enough to find the path again.
    juce::Random random (7);
    for (int run = 0; run < 40; ++run)
    {
        std::vector<juce::Point<float>> s;
        const int n = 2 + random.nextInt (300);
        juce::Point<float> at (0.5f, 0.5f);
        for (int i = 0; i < n; ++i)
        {
            at += { random.nextFloat() * 0.1f - 0.05f, random.nextFloat() * 0.1f - 0.05f };
            at = { juce::jlimit (0.0f, 1.0f, at.x), juce::jlimit (0.0f, 1.0f, at.y) };
            s.push_back (random.nextInt (10) == 0 && i > 0 ? s.back() : at); // repeats make zero-length spans
        }
        // Tolerance 0 drops just the points lying exactly on their span, such as repeats, while
        // 0.1 removes much of a walk whose steps are at most 0.05 per axis.
        for (const double tolerance : { 0.0, 0.02, 0.1 })
        {
            // The reference reports inner points alone, so both ends are added around it. With n =
            // 2 it adds nothing and the expected result is 0, 1.
            std::vector<int> expected { 0 };
            reference (s, 0, n - 1, tolerance, expected);
            expected.push_back (n - 1);
            std::sort (expected.begin(), expected.end());
            EXPECT_EQ (UI::MorphPad::simplify (s, tolerance), expected) << "run " << run << ", tolerance " << tolerance;
        }
    }
}

TEST (MorphPadSimplify, EdgeCasesAndAPathTooDeepForRecursion)
{
    EXPECT_TRUE (UI::MorphPad::simplify ({}, 0.02).empty());
    EXPECT_EQ (UI::MorphPad::simplify ({ { 0.3f, 0.3f } }, 0.02), std::vector<int> { 0 });
    EXPECT_EQ (UI::MorphPad::simplify ({ { 0.1f, 0.1f }, { 0.5f, 0.51f }, { 0.9f, 0.9f } }, 0.02), (std::vector<int> { 0, 2 }));
    EXPECT_EQ (UI::MorphPad::simplify ({ { 0.1f, 0.1f }, { 0.5f, 0.6f }, { 0.9f, 0.9f } }, 0.02), (std::vector<int> { 0, 1, 2 }));

    // A long wandering path finishes and keeps its ends.
    std::vector<juce::Point<float>> walk;
    // Neighbouring points are unrelated, so at tolerance 0 nearly all of the 100000 points are
    // kept and the splitting goes on down to very short spans.
    juce::Random random (3);
    for (int i = 0; i < 100000; ++i)
        walk.push_back ({ random.nextFloat(), random.nextFloat() });
    const auto kept = UI::MorphPad::simplify (walk, 0.0);
    ASSERT_GE (kept.size(), 2u);
    EXPECT_EQ (kept.front(), 0);
    EXPECT_EQ (kept.back(), 99999);
    EXPECT_TRUE (std::is_sorted (kept.begin(), kept.end()));
}

//==============================================================================
class Pad : public ::testing::Test,
            private juce::AudioProcessorListener
{
protected:
    Pad()
    {
        // The pad reads its time from now, so a test decides how long a recording lasts without
        // waiting. Both callbacks use the fixture, which owns the editor and the pad in it.
        pad.clock = [this] { return now; };
        pad.onChange = [this] { ++changes; };
        processor.addListener (this);
    }

    // Runs before the members are destroyed, so the processor still exists when the listener
    // leaves it.
    ~Pad() override { processor.removeListener (this); }

    // Must stay the first member: the references below are bound through it, and members are
    // initialised in the order of declaration.
    OpenEditor open;
    OrbalinProcessor& processor = open.processor;
    Orb::Layout& layout = open.processor.layout;
    UI::MorphPad& pad = open.root().morphPanel.pad;
    // In milliseconds. It moves when a test moves it, and a second recording in the same test
    // starts from where the first one ended.
    double now = 1000.0;
    int changes = 0;
    // Gesture counts by parameter name. Looking up a name that had no gesture inserts a zero, so a
    // missing gesture shows up as a count of 0.
    std::map<juce::String, int> begun, ended;

    float get (const char* name) { return processor.getParam (morph (name)); }
    void set (const char* name, float v) { processor.setParam (morph (name), v); }

    // Turns a position in the unit square into pad pixels, with y growing downwards. Values
    // outside 0 to 1 give a point outside the pad.
    juce::Point<float> at (float x, float y) { return { x * (float) pad.getWidth(), y * (float) pad.getHeight() }; }

    void points (std::initializer_list<Orb::PathPoint> list)
    {
        layout.points = list;
        processor.layoutChanged();
    }

    // Lays n points on a grid of six columns from 0.1 to 0.9, filled row by row: point 7 is column
    // 1, row 1, at 0.26, 0.26. Up to 36 points stay inside the square. The times follow the run
    // mode at the moment of the call, so pmode has to be set first.
    void evenPoints (int n)
    {
        layout.points.clear();
        for (int i = 0; i < n; ++i)
            layout.points.push_back ({ 0.0f, 0.1f + 0.8f * (float) (i % 6) / 5.0f, 0.1f + 0.8f * (float) (i / 6) / 5.0f });
        layout.respacePoints (get ("pmode") > 0.5f);
        processor.layoutChanged();
    }

    void press (juce::Point<float> p, int clicks = 1)
    {
        pad.mouseDown (mouseEvent (pad, p, juce::ModifierKeys::leftButtonModifier, clicks));
    }
    // Takes the place of the press as well as the current one, because a drag event carries both.
    void move (juce::Point<float> p, juce::Point<float> from)
    {
        pad.mouseDrag (mouseEvent (pad, p, juce::ModifierKeys::leftButtonModifier, 1, from, true));
    }
    void release (juce::Point<float> p) { pad.mouseUp (mouseEvent (pad, p, {})); }

    // A recording: one sample per step along positions(i / steps), steps + 1 in all over the duration.
    void record (double seconds, int steps, const std::function<juce::Point<float> (float)>& position)
    {
        // Set on each call, since a recording that succeeds puts the pad back into Play.
        pad.mode = Mode::Record;
        const double start = now;
        press (at (position (0.0f).x, position (0.0f).y));
        for (int i = 1; i <= steps; ++i)
        {
            // Computed from the start rather than added up, so the last step lands on the full
            // duration. With 0 steps the loop is skipped, and press and release share one clock
            // time.
            now = start + 1000.0 * seconds * i / steps;
            const auto u = position ((float) i / (float) steps);
            move (at (u.x, u.y), {});
        }
        const auto end = position (1.0f);
        // The clock is not moved for the release, so the recording's length is the time of the
        // last move.
        release (at (end.x, end.y));
    }

private:
    juce::String nameOf (int index)
    {
        // Listeners receive an index, which is turned into the parameter's name, such as "Morph
        // X", to serve as the key of the counts.
        return processor.getParameters()[index]->getName (100);
    }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begun[nameOf (index)]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ended[nameOf (index)]; }
};

TEST_F (Pad, PlayDragsTheManualPositionInOneGestureAndLeavesThePath)
{
    evenPoints (4);
    // A copy, because layout refers to the live path.
    const auto before = layout.points;
    drag (pad, at (0.25f, 0.75f), at (0.6f, 0.4f));
    EXPECT_NEAR (get ("x"), 0.6f, 0.01f);
    EXPECT_NEAR (get ("y"), 0.4f, 0.01f);
    EXPECT_EQ ((begun["Morph X"]), 1);
    EXPECT_EQ ((ended["Morph X"]), 1);
    EXPECT_EQ ((begun["Morph Y"]), 1);
    EXPECT_EQ ((ended["Morph Y"]), 1);
    ASSERT_EQ (layout.points.size(), before.size());
    EXPECT_EQ (changes, 0);

    // Outside the square the position clamps to its edge.
    drag (pad, at (0.5f, 0.5f), { -40.0f, 400.0f });
    // The drag ends left of the pad and below its bottom edge, so x stops at 0 and y at 1 exactly.
    EXPECT_EQ (get ("x"), 0.0f);
    EXPECT_EQ (get ("y"), 1.0f);
}

TEST_F (Pad, RecordingSetsTheLengthOrRateFromItsDuration)
{
    // The expected value is that of the parameter named in param. An envelope stores its duration
    // in len, a free cycle stores the inverse in rate, so 4 s becomes 0.25.
    struct Case { const char* what; float pmode, sync; double seconds; const char* param; float expected; };
    const Case cases[] = {
        { "2 s envelope", 0, 0, 2.0, "len", 2.0f },
        { "50 s envelope, at most 30", 0, 1, 50.0, "len", 30.0f },
        { "4 s free cycle", 1, 0, 4.0, "rate", 0.25f },
        { "0.06 s free cycle", 1, 0, 0.06, "rate", (float) (1.0 / 0.06) },
        { "synced cycle keeps its rate", 1, 1, 4.0, "rate", 3.0f },
    };
    for (const auto& c : cases)
    {
        set ("pmode", c.pmode);
        set ("sync", c.sync);
        // Starts from a rate that no free case expects, so a synced cycle that still reads 3 shows
        // the rate was left alone.
        set ("rate", 3.0f);
        set ("pon", 0.0f);
        // A loop is set up so that its removal by the recording can be seen. It would otherwise
        // refer to points of the replaced path.
        layout.loopStart = 0;
        layout.loopEnd = 1;
        changes = 0;
        record (c.seconds, 20, [] (float s) { return juce::Point<float> (0.1f + 0.8f * s, 0.2f + 0.6f * s); });

        EXPECT_NEAR (get (c.param), c.expected, c.expected * 1.0e-3f) << c.what;
        EXPECT_EQ (pad.mode, Mode::Play) << c.what;
        EXPECT_EQ (changes, 1) << c.what;
        EXPECT_EQ (get ("pon"), 1.0f) << c.what;
        EXPECT_EQ (layout.loopStart, -1) << c.what;
        EXPECT_EQ (layout.loopEnd, -1) << c.what;
        // A straight movement keeps its two ends.
        ASSERT_EQ (layout.points.size(), 2u) << c.what;
        EXPECT_EQ (layout.points[0].t, 0.0f) << c.what;
        // An envelope's path ends at time 1, while a recorded cycle's last point is held just
        // below it at 0.999.
        EXPECT_FLOAT_EQ (layout.points[1].t, c.pmode > 0.5f ? 0.999f : 1.0f) << c.what;
        EXPECT_NEAR (layout.points[1].x, 0.9f, 1.0e-3f) << c.what;
        EXPECT_NEAR (layout.points[1].y, 0.8f, 1.0e-3f) << c.what;
    }
    // One gesture for each of the five recordings, the synced one included, and each gesture is
    // closed again.
    EXPECT_EQ (begun["Morph X"], 5);
    EXPECT_EQ (ended["Morph X"], 5);
}

TEST_F (Pad, ATooShortRecordingIsDroppedAndThePadStaysInRecord)
{
    set ("pmode", 0.0f);
    evenPoints (3);
    const auto before = layout.points;
    for (const double seconds : { 0.03, 0.0 })
    {
        // Tries 30 ms with five moves, and a plain click with no moves and no elapsed time. The
        // 0.06 s recording above is accepted, so the limit lies between 0.03 and 0.06 s.
        record (seconds, seconds > 0 ? 5 : 0, [] (float s) { return juce::Point<float> (s, s); });
        EXPECT_EQ (pad.mode, Mode::Record);
        EXPECT_EQ (layout.points.size(), before.size());
        EXPECT_EQ (changes, 0);
    }
}

TEST_F (Pad, AWanderingRecordingIsReducedToAtMost32TimedPoints)
{
    set ("pmode", 0.0f);
    // Ten loops of a wobbling circle over a minute, a mouse event every 2 ms.
    record (60.0, 30000, [] (float s)
    {
        // 62.83 is ten turns in radians. The factor 377 below gives 60 wobbles, six to a turn, and
        // the radius stays within 0.2 to 0.4, so the position never reaches the square's edge.
        const float a = s * 62.83f;
        const float r = 0.3f + 0.1f * std::sin (s * 377.0f);
        return juce::Point<float> (0.5f + r * std::cos (a), 0.5f + r * std::sin (a));
    });
    EXPECT_LE (pad.numSamples(), UI::MorphPad::maxSamples);
    EXPECT_GT (pad.numSamples(), 1000);
    ASSERT_LE (layout.points.size(), 32u);
    EXPECT_GT (layout.points.size(), 8u);
    EXPECT_EQ (layout.points.front().t, 0.0f);
    EXPECT_EQ (layout.points.back().t, 1.0f);
    // Strictly increasing times: two points at the same time would leave a span of zero length in
    // the path.
    for (size_t i = 1; i < layout.points.size(); ++i)
        EXPECT_GT (layout.points[i].t, layout.points[i - 1].t);
    EXPECT_EQ (get ("len"), 30.0f);
}

TEST_F (Pad, ALongRecordingKeepsItsDetailFromStartToEnd)
{
    // 80 seconds, a mouse event every 2 ms: the samples are halved again and again. The
    // pointer waits at each corner of a zigzag and jumps to the next at odd moments, early
    // and late; the path keeps a point at each corner, timed at most the coarsest sample
    // spacing after the jump that fitting 80 seconds into the samples held calls for.
    // (The last corner is the path's end, kept whatever the spacing.)
    set ("pmode", 0.0f);
    const double seconds = 80.0;
    // Times in milliseconds from the start of the recording. Thirteen jumps separate fourteen
    // corners.
    const double jumps[] = { 2603, 7415, 12227, 19823, 26835, 34439, 43643, 50607, 57855, 65223, 70259, 76835, 79223 };
    const int corners = (int) std::size (jumps) + 1;
    auto corner = [corners] (int j)
    {
        // x alternates between 0.2 and 0.8 while y climbs from 0.1 to 0.9, so each corner is a
        // place of its own and can be found again by position.
        return juce::Point<float> (j % 2 == 0 ? 0.2f : 0.8f, 0.1f + 0.8f * (float) j / (float) (corners - 1));
    };
    record (seconds, 40000, [&] (float s)
    {
        const double ms = (double) s * seconds * 1000.0;
        // Counts the jumps that have happened by now. At 2603 ms exactly the first one counts and
        // the pointer is at corner 1; just before, it is at corner 0.
        return corner ((int) (std::upper_bound (std::begin (jumps), std::end (jumps), ms) - std::begin (jumps)));
    });

    ASSERT_GE (layout.points.size(), (size_t) corners);
    ASSERT_LE (layout.points.size(), 32u);
    // Halving the samples doubles their spacing, so the spacing can reach up to twice the even
    // share of 80000 ms among maxSamples.
    const double coarsest = 2.0 * seconds * 1000.0 / UI::MorphPad::maxSamples;
    for (int j = 0; j < corners - 1; ++j)
    {
        const auto at = corner (j);
        auto first = std::find_if (layout.points.begin(), layout.points.end(), [at] (const Orb::PathPoint& p)
        {
            return std::abs (p.x - at.x) < 1.0e-3f && std::abs (p.y - at.y) < 1.0e-3f;
        });
        ASSERT_NE (first, layout.points.end()) << "corner " << j;
        // Point times are fractions of the recorded duration, so they are scaled by the 80 s and
        // not by the len parameter, which stops at 30.
        const double ms = (double) first->t * seconds * 1000.0;
        const double jumped = j == 0 ? 0.0 : jumps[j - 1];
        // The 0.01 ms allows for t being a float: one rounding step near 1 is about 6e-8, or 0.005
        // ms of 80 s.
        EXPECT_GE (ms, jumped - 0.01) << "corner " << j;
        EXPECT_LE (ms, jumped + coarsest) << "corner " << j;
    }
}

TEST_F (Pad, SamplesComingFasterThanTheClockAreThinned)
{
    set ("pmode", 1.0f);
    set ("sync", 0.0f);
    pad.mode = Mode::Record;
    const double start = now;
    press (at (0.1f, 0.1f));
    for (int i = 1; i <= 5000; ++i)
    {
        now = start + 0.2 * i; // five events a millisecond for a second
        move (at (0.1f + 0.8f * (float) i / 5000.0f, 0.1f), {});
    }
    // Read before the release, while the recording is still running: 5000 events in one second
    // leave at most 600 samples.
    EXPECT_LE (pad.numSamples(), 600);
    release (at (0.9f, 0.1f));
    EXPECT_EQ (pad.mode, Mode::Play);
    // The last event's time and place are kept.
    EXPECT_NEAR (get ("rate"), 1.0f, 1.0e-3f);
    ASSERT_GE (layout.points.size(), 2u);
    EXPECT_NEAR (layout.points.back().x, 0.9f, 1.0e-3f);
}

TEST_F (Pad, EditClicksAddUpTo32PointsAndKeepTheLoop)
{
    set ("pmode", 0.0f);
    const float x = get ("x"), y = get ("y");
    pad.mode = Mode::Edit;
    // One below the limit of 32, so the first click fills the path and the second finds it full.
    evenPoints (31);
    layout.loopStart = 2;
    layout.loopEnd = 5;

    click (pad, at (0.97f, 0.97f));
    ASSERT_EQ (layout.points.size(), 32u);
    EXPECT_EQ (changes, 1);
    EXPECT_NEAR (layout.points.back().x, 0.97f, 1.0e-3f);
    EXPECT_EQ (layout.points.back().t, 1.0f);
    // The new point goes to the end and the times are spread again: 32 points of an envelope have
    // 31 spans, so the second one is at 1/31.
    EXPECT_FLOAT_EQ (layout.points[1].t, 1.0f / 31.0f);
    EXPECT_EQ (layout.loopStart, 2);
    EXPECT_EQ (layout.loopEnd, 5);

    click (pad, at (0.03f, 0.97f));
    EXPECT_EQ (layout.points.size(), 32u);
    EXPECT_EQ (changes, 1);
    // Edit clicks leave the manual position alone, unlike a drag in Play.
    EXPECT_EQ (get ("x"), x);
    EXPECT_EQ (get ("y"), y);
}

TEST_F (Pad, EditDragsMoveAPointEndingEachStepInOnChange)
{
    pad.mode = Mode::Edit;
    points ({ { 0.0f, 0.2f, 0.2f }, { 0.37f, 0.5f, 0.5f }, { 1.0f, 0.8f, 0.8f } });
    // The press lands 5 pixels off the point in both directions and still takes hold of it. The
    // point ends up under the pointer, without keeping that offset.
    drag (pad, at (0.5f, 0.5f) + juce::Point<float> (5.0f, 5.0f), at (0.3f, 0.7f), 4);
    ASSERT_EQ (layout.points.size(), 3u);
    // Moving a point changes its place and keeps its time, even one that is not evenly spaced.
    EXPECT_EQ (layout.points[1].t, 0.37f);
    EXPECT_NEAR (layout.points[1].x, 0.3f, 1.0e-3f);
    EXPECT_NEAR (layout.points[1].y, 0.7f, 1.0e-3f);
    EXPECT_EQ (changes, 4);
    EXPECT_EQ (begun.size(), 0u);
}

TEST_F (Pad, ADragWhoseNextPointWasLoadedAwayStops)
{
    pad.mode = Mode::Edit;
    evenPoints (8);
    // Point 6 is in column 0, row 1 of the grid, at 0.1, 0.26. The list loaded below has no index
    // 6, so a further move has no point to act on.
    const auto from = at (layout.points[6].x, layout.points[6].y);
    press (from);
    move (from + juce::Point<float> (3.0f, 3.0f), from);
    // A load during the drag: a new list, shorter than the dragged index.
    layout.points = std::vector<Orb::PathPoint> { { 0.0f, 0.2f, 0.2f }, { 1.0f, 0.8f, 0.8f } };
    processor.layoutChanged();
    move (from + juce::Point<float> (20.0f, 3.0f), from);
    release (from);
    ASSERT_EQ (layout.points.size(), 2u);
    EXPECT_EQ (layout.points[1].x, 0.8f);
}

TEST_F (Pad, DoubleClickingAPointDeletesItAndTheLoopButLeavesTwo)
{
    set ("pmode", 1.0f);
    pad.mode = Mode::Edit;
    evenPoints (4);
    layout.loopStart = 0;
    layout.loopEnd = 2;
    // Copied by value, because the deletion changes the vector it comes from.
    const auto second = layout.points[1];
    doubleClick (pad, at (second.x, second.y));
    ASSERT_EQ (layout.points.size(), 3u);
    EXPECT_EQ (layout.loopStart, -1);
    EXPECT_EQ (layout.loopEnd, -1);
    // The remaining three points of a cycle are spread again to 0, 1/3 and 2/3.
    EXPECT_FLOAT_EQ (layout.points[2].t, 2.0f / 3.0f);
    EXPECT_EQ (changes, 1);

    doubleClick (pad, at (layout.points[0].x, layout.points[0].y));
    ASSERT_EQ (layout.points.size(), 2u);
    // With two points left the same double-click is refused, since a path needs both.
    doubleClick (pad, at (layout.points[0].x, layout.points[0].y));
    EXPECT_EQ (layout.points.size(), 2u);
}

TEST_F (Pad, DoubleClickingEmptySpaceChangesNothing)
{
    set ("pmode", 0.0f);
    pad.mode = Mode::Edit;
    // Recorded times and a loop, which respacing or a deletion would lose.
    points ({ { 0.0f, 0.1f, 0.1f }, { 0.2f, 0.9f, 0.1f }, { 0.7f, 0.9f, 0.9f }, { 1.0f, 0.1f, 0.9f } });
    layout.loopStart = 1;
    layout.loopEnd = 2;
    const auto before = layout.points;
    doubleClick (pad, at (0.5f, 0.5f));
    ASSERT_EQ (layout.points.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ (layout.points[i].t, before[i].t);
        EXPECT_EQ (layout.points[i].x, before[i].x);
    }
    EXPECT_EQ (layout.loopStart, 1);
    EXPECT_EQ (layout.loopEnd, 2);
}

//==============================================================================
TEST_F (Pad, TheBackgroundBlendsTheCornerColoursTowardTheBackground)
{
    // Places the manual position near the bottom right and empties the path, away from the pixels
    // compared below.
    set ("x", 0.9f);
    set ("y", 0.9f);
    layout.points.clear();
    auto image = [&] { return pad.createComponentSnapshot (pad.getLocalBounds(), true, 1.0f); };
    auto expected = [&] (int bx, int by)
    {
        // The background is computed in blocks of 4 pixels, coloured by the block's centre. Pixel
        // 86 lies in the block that starts at 84, whose centre gives 86 / width. The weights below
        // sum to 1, in the order top left, top right, bottom left, bottom right.
        const float u = (float) (bx + 2) / (float) pad.getWidth(), v = (float) (by + 2) / (float) pad.getHeight();
        const float w[4] = { (1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v };
        return UI::mixOklab (UI::blendOklab (layout.colour.data(), w, 4), UI::Theme::bg, 0.42f);
    };
    auto first = image();
    EXPECT_COLOUR_NEAR (pixel (first, 86, 86), expected (84, 84), 2);
    EXPECT_COLOUR_NEAR (pixel (first, 30, 150), expected (28, 148), 2);

    // A colour change reaches the cached picture, and so does a new size.
    layout.colour[2] = juce::Colour (0xff00ff00);
    auto second = image();
    EXPECT_COLOUR_NEAR (pixel (second, 30, 150), expected (28, 148), 2);
    // Guards against a comparison that would pass with an unchanged picture. Colour 2 belongs to
    // the bottom left, and at this pixel its weight is about 0.7 on a pad 178 pixels wide.
    EXPECT_FALSE (second.getPixelAt (30, 150) == first.getPixelAt (30, 150));
    pad.setSize (100, 100);
    EXPECT_COLOUR_NEAR (pixel (image(), 60, 10), expected (60, 8), 2);
}

TEST_F (Pad, ChipLettersAreDarkOnLightColours)
{
    layout.colour[1] = juce::Colour (0xfff4f0d0);
    const auto image = pad.createComponentSnapshot (pad.getLocalBounds(), true, 1.0f);
    const int w = pad.getWidth();
    auto darkest = [&] (juce::Rectangle<int> r)
    {
        // Starts at full brightness and goes down, so an empty rectangle would give 1.
        float least = 1.0f;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                least = std::min (least, image.getPixelAt (x, y).getPerceivedBrightness());
        return least;
    };
    EXPECT_LT (darkest ({ w - 20, 8, 10, 10 }), 0.3f) << "B: light chip, dark letter";
    EXPECT_GT (brightest (image, { 10, 8, 10, 10 }).getPerceivedBrightness(), 0.9f) << "A: white letter";
}

TEST_F (Pad, PictureOfEachModeWithVoicesAndTheLoop)
{
    set ("pmode", 0.0f);
    set ("pon", 1.0f);
    set ("amt", 0.5f);
    set ("x", 0.4f);
    set ("y", 0.6f);
    points ({ { 0.0f, 0.2f, 0.2f }, { 0.3f, 0.9f, 0.15f }, { 0.6f, 0.85f, 0.9f }, { 1.0f, 0.2f, 0.8f } });
    layout.loopStart = 1;
    layout.loopEnd = 2;
    // Notes are sounding while the pictures are taken, so that the voices can be drawn on the pad.
    open.play ({ 48, 60 }, 20);
    open.play ({ 67 }, 40);
    std::vector<std::pair<juce::String, juce::Image>> pictures;
    for (const auto mode : { Mode::Play, Mode::Edit })
    {
        pad.mode = mode;
        pictures.emplace_back (mode == Mode::Play ? "pad_play" : "pad_edit",
                               pad.createComponentSnapshot (pad.getLocalBounds(), true, 2.0f));
    }
    pad.mode = Mode::Record;
    press (at (0.2f, 0.5f));
    for (int i = 1; i < 20; ++i)
    {
        now += 20.0;
        move (at (0.2f + 0.03f * (float) i, 0.5f + 0.2f * std::sin ((float) i * 0.5f)), {});
    }
    // Taken before the release, while the recording is still in progress. The release then
    // replaces the path, but the pictures are already made.
    pictures.emplace_back ("pad_recording", pad.createComponentSnapshot (pad.getLocalBounds(), true, 2.0f));
    release (at (0.8f, 0.5f));
    keepPictures (pictures);

    // The loop glows in the danger colour between its points.
    const auto& play = pictures[0].second;
    // Half way between points 1 and 2, in pixels of a picture at twice the size. The coordinates
    // are written out because the recording has replaced the points in the layout by now.
    const auto mid = (at (0.9f, 0.15f) + at (0.85f, 0.9f)) * 0.5f * 2.0f;
    EXPECT_GT (brightest (play, juce::Rectangle<int> (3, 3).withCentre (mid.toInt())).getRed(), 200);
}
} // namespace
