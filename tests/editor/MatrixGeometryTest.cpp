// The matrix's fixed geometry, hit tests and the two wire curves, as tables of points.
#include "GridFixture.h"

#include "synth/ui/Matrix.h"

using UI = Orb::UI::Matrix;
using Kind = Orb::UI::Selection::Kind;

namespace
{
// One wire as its four defining points, so that a curve can be compared with a row of a table.
struct Cubic
{
    juce::Point<float> start, c1, c2, end;
};

// Expects a path of one start and one cubic. Further segments would overwrite the earlier ones,
// and a path without a cubic leaves the points at (0, 0).
Cubic cubicOf (const juce::Path& path)
{
    Cubic c;
    for (juce::Path::Iterator it (path); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            c.start = { it.x1, it.y1 };
        else if (it.elementType == juce::Path::Iterator::cubicTo)
        {
            // For a cubic, JUCE gives the two control points first and the end point third.
            c.c1 = { it.x1, it.y1 };
            c.c2 = { it.x2, it.y2 };
            c.end = { it.x3, it.y3 };
        }
    }
    return c;
}

// Allows a thousandth of a pixel for rounding; the text names the table row that failed.
void expectPoint (juce::Point<float> actual, juce::Point<float> expected, const char* what)
{
    EXPECT_NEAR (actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR (actual.y, expected.y, 1e-3f) << what;
}

// A pitch cell is 76 by 50 and starts 4 pixels left of and above its block, so the grid runs from
// (16, 10) to 16 + 8 * 76 = 624 and 10 + 8 * 50 = 410. Left and top edges belong to the cell,
// right and bottom edges to the next one or to nothing.
TEST (MatrixGeometry, PitchCellsCoverTheGridWithoutGapsAndNothingElse)
{
    const struct { float x, y; int col, row; } cases[] = {
        { 16.0f, 10.0f, 0, 0 },      { 15.9f, 10.0f, -1, -1 },  { 16.0f, 9.9f, -1, -1 },
        { 91.9f, 59.9f, 0, 0 },      { 92.0f, 60.0f, 1, 1 },    { 623.9f, 409.9f, 7, 7 },
        { 624.0f, 200.0f, -1, -1 },  { 300.0f, 410.0f, -1, -1 }, { 320.0f, 430.0f, -1, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UI::cellAt ({ c.x, c.y }), juce::Point<int> (c.col, c.row)) << c.x << ", " << c.y;

    // The block's area without the gap round it: 20 + 2 * 76 = 172 and 14 + 3 * 50 = 164.
    EXPECT_EQ (UI::cellRect (2, 3), juce::Rectangle<float> (172.0f, 164.0f, 68.0f, 42.0f));
    EXPECT_EQ (UI::chipRect (3), juce::Rectangle<float> (479.0f, 420.0f, 141.0f, 32.0f));
}

TEST (MatrixGeometry, ChipsAreHitInsideTheirSpansOnly)
{
    // Numbers 0 to 3 are the output chips, 4 the ring and 5 the LFO. The output chips are 141 wide
    // with gaps of 12, so x = 161 hits nothing and x = 173 hits the next chip. As with cells, the
    // right and bottom edges lie outside.
    const struct { float x, y; int chip; } cases[] = {
        { 20.0f, 420.0f, 0 },   { 160.9f, 451.9f, 0 }, { 161.0f, 430.0f, -1 }, { 173.0f, 430.0f, 1 },
        { 479.0f, 430.0f, 3 },  { 619.9f, 430.0f, 3 }, { 100.0f, 452.0f, -1 }, { 100.0f, 419.9f, -1 },
        { 200.0f, 482.0f, 4 },  { 439.9f, 509.9f, 4 }, { 440.0f, 490.0f, -1 }, { 20.0f, 482.0f, 5 },
        { 169.9f, 490.0f, 5 },  { 185.0f, 490.0f, -1 }, { 100.0f, 510.0f, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UI::chipAt ({ c.x, c.y }), c.chip) << c.x << ", " << c.y;
}

TEST (MatrixGeometry, BlocksAndPortsAreHitOnTheirOwnPixels)
{
    Grid grid;
    const int a = grid.place (0, 0, 0);
    const int b = grid.place (0, 2, 3);
    auto& m = grid.matrix();

    EXPECT_EQ (m.portOf (b), juce::Point<float> (206.0f, 206.0f));
    // Straight down a port reaches just under 8 pixels from its centre at y = 56: 63.9 hits and 64
    // does not. At (206, 200) both tests answer b, as the upper part of a port overlaps its block,
    // so a caller that asks both must decide which comes first.
    const struct { float x, y; int inst, port; } cases[] = {
        { 18.0f, 12.0f, -1, -1 }, // in the pitch cell of (0, 0) but outside its block
        { 20.0f, 14.0f, a, -1 },  { 87.9f, 55.9f, a, -1 },  { 88.0f, 30.0f, -1, -1 },
        { 54.0f, 62.0f, -1, a },  { 54.0f, 63.9f, -1, a }, { 54.0f, 64.0f, -1, -1 },
        { 200.0f, 180.0f, b, -1 }, { 206.0f, 200.0f, b, b }, { 100.0f, 100.0f, -1, -1 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (m.instAt ({ c.x, c.y }), c.inst) << c.x << ", " << c.y;
        EXPECT_EQ (m.portAt ({ c.x, c.y }), c.port) << c.x << ", " << c.y;
    }
}

TEST (MatrixGeometry, LinkCurvesFollowTheRuleOfWhereTheTargetLies)
{
    Grid grid;
    const int top = grid.place (0, 0, 0), below = grid.place (0, 0, 1), twoBelow = grid.place (0, 0, 2);
    const int right = grid.place (0, 1, 0), fb = grid.place (0, 1, 1);
    auto& m = grid.matrix();

    // Apart from feedback, a link starts 4 pixels below the port's centre and ends 3 above the
    // target's top edge: 56 + 4 = 60 and 64 - 3 = 61 for the block directly below. There the
    // control points lie k beyond the ends, at 60 + 14 = 74 and 61 - 14 = 47. In the next column
    // they lie 60 beyond, at 120 and -49.
    const struct { const char* what; int from, to; Cubic expected; } cases[] = {
        { "directly below: the middle rule with k = 14", top, below, { { 54, 60 }, { 54, 74 }, { 54, 47 }, { 54, 61 } } },
        { "two rows down bows out to the right", top, twoBelow, { { 54, 60 }, { 110, 72 }, { 110, 99 }, { 60, 111 } } },
        { "same column higher swings left", twoBelow, top, { { 54, 160 }, { -6, 220 }, { -6, -49 }, { 54, 11 } } },
        { "same row, another column: vertical tangents", top, right, { { 54, 60 }, { 54, 120 }, { 130, -49 }, { 130, 11 } } },
        { "feedback loops round the left side", fb, fb, { { 130, 108 }, { 56, 140 }, { 56, 30 }, { 122, 61 } } },
    };
    for (const auto& c : cases)
    {
        const auto got = cubicOf (m.linkPath (c.from, c.to));
        expectPoint (got.start, c.expected.start, c.what);
        expectPoint (got.c1, c.expected.c1, c.what);
        expectPoint (got.c2, c.expected.c2, c.what);
        expectPoint (got.end, c.expected.end, c.what);
    }
}

TEST (MatrixGeometry, OutputWiresLandOnTheirChipSpreadByColumn)
{
    Grid grid;
    const int s = grid.place (0, 0, 0, 2);
    const int t = grid.place (0, 7, 7, 2);
    // The control points lie 0.6 of the height from their ends: 0.6 * (418 - 60) = 214.8, which
    // gives 60 + 214.8 = 274.8 and 418 - 214.8 = 203.2.
    const auto a = cubicOf (grid.matrix().outPath (s));
    expectPoint (a.start, { 54.0f, 60.0f }, "start below the port");
    expectPoint (a.c1, { 54.0f, 274.8f }, "first control");
    expectPoint (a.c2, { 382.5f, 203.2f }, "second control");
    expectPoint (a.end, { 382.5f, 418.0f }, "end above chip C");
    // Chip C is centred on x = 396.5. Column 0 lands 14 pixels to the left of that and column 7
    // lands 14 to the right, so wires from different columns do not end on one spot.
    EXPECT_FLOAT_EQ (cubicOf (grid.matrix().outPath (t)).end.x, 410.5f);
}

TEST (MatrixGeometry, WireHitsTakeTheNearestWithinReachAndLinksWinTies)
{
    Grid grid;
    // Block a has an output path as well as a link, so two wires compete for the same points.
    const int a = grid.place (0, 0, 0, 1);
    const int b = grid.place (0, 3, 3);
    const int l = grid.link (a, b);
    auto& m = grid.matrix();

    // A point on the link's vertical middle and points beside it.
    const auto path = m.linkPath (a, b);
    const auto mid = path.getPointAlongPath (path.getLength() * 0.5f);
    EXPECT_EQ (m.linkAt (mid), l);
    EXPECT_EQ (m.linkAt (mid + juce::Point<float> (0.0f, 5.0f)), l);

    // Far from every wire.
    EXPECT_EQ (m.linkAt ({ 600.0f, 30.0f }), -1);
    EXPECT_EQ (m.wireAt ({ 600.0f, 30.0f }), Orb::UI::Selection {});

    // Both wires start 4 pixels below the port: the link wins the tie.
    EXPECT_EQ (m.wireAt ({ 54.0f, 60.0f }), (Orb::UI::Selection { Kind::Link, l }));

    // Down on the output wire, far from the link.
    const auto out = m.outPath (a);
    const auto low = out.getPointAlongPath (out.getLength() * 0.9f);
    EXPECT_EQ (m.wireAt (low), (Orb::UI::Selection { Kind::OutWire, a }));
    // Nine pixels to the side is still within the reach of wireAt.
    EXPECT_EQ (m.wireAt (low + juce::Point<float> (9.0f, 0.0f)).kind, Kind::OutWire);
    EXPECT_EQ (m.linkAt (low), -1);
}

TEST (MatrixGeometry, LinkReachIsSevenPixelsAndWireReachTen)
{
    Grid grid;
    const int a = grid.place (0, 2, 0);
    const int b = grid.place (0, 2, 1);
    // A short wire straight down from (206, 60), reaching about y 64.
    const int l = grid.link (a, b);
    auto& m = grid.matrix();
    // The points lie level with the wire at y = 62, so dx is their distance from it. At 7.5 and
    // 9.5 linkAt has given up while wireAt still finds the same link, so the two may disagree
    // about one point.
    const struct { float dx; int link; Kind wire; } cases[] = {
        { 6.5f, l, Kind::Link }, { 7.5f, -1, Kind::Link }, { 9.5f, -1, Kind::Link }, { 10.5f, -1, Kind::None },
    };
    for (const auto& c : cases)
    {
        const juce::Point<float> p (206.0f - c.dx, 62.0f);
        EXPECT_EQ (m.linkAt (p), c.link) << c.dx;
        EXPECT_EQ (m.wireAt (p).kind, c.wire) << c.dx;
    }
}

// Follows every output wire and ring wire along its length and checks that no point of it lies in
// a chip.
TEST (MatrixGeometry, NoWireRunsUnderAChip)
{
    Grid grid;
    // Blocks in every column, each feeding every path in turn.
    for (int col = 0; col < 8; ++col)
        grid.place (0, col, col % 2 == 0 ? 7 : 0, col % 4);
    auto& m = grid.matrix();

    // The four output chips, then the ring and LFO chips in the row below them.
    auto insideAChip = [] (juce::Point<float> p)
    {
        for (int k = 0; k < 4; ++k)
            if (UI::chipRect (k).contains (p))
                return true;
        return UI::ringRect().contains (p) || UI::lfoRect().contains (p);
    };
    auto expectClear = [&] (const juce::Path& path, const juce::String& what)
    {
        const float length = path.getLength();
        // Samples 201 points, both ends included. A failed ASSERT leaves only this lambda, so one
        // bad path does not keep the others from being checked.
        for (int i = 0; i <= 200; ++i)
        {
            const auto p = path.getPointAlongPath (length * (float) i / 200.0f);
            ASSERT_FALSE (insideAChip (p)) << what << " at " << p.x << ", " << p.y;
        }
    };

    // Relies on the eight blocks having filled slots 0 to 7 in the order they were placed.
    for (int s = 0; s < 8; ++s)
        expectClear (m.outPath (s), "output wire of slot " + juce::String (s));
    // Takes each pair of different paths once, with a below b, and every destination: 6 pairs
    // times 4 destinations, with three wires each.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            for (int d = 0; d < 4; ++d)
            {
                const auto what = juce::String (a) + " x " + juce::String (b) + " -> " + juce::String (d);
                expectClear (UI::ringInPath (a, d, false), "ring input " + what);
                expectClear (UI::ringInPath (b, d, true), "ring input " + what);
                expectClear (UI::ringOutPath (a, b, d), "ring output " + what);
            }
}
} // namespace
