// What the pointer over the matrix shows: the cursor for ports, blocks, chips and wires.
#include "GridFixture.h"

#include "synth/ui/Matrix.h"

using namespace EditorTestKit;

namespace
{
TEST (MatrixHover, TheCursorTellsWhatAPressWouldTake)
{
    Grid grid;
    const int a = grid.place (0, 0, 0, 1), b = grid.place (0, 3, 3);
    auto& m = grid.matrix();
    // The comma makes the link first and then passes b on, so the link exists before its path is
    // asked for.
    const auto path = m.linkPath (a, (grid.link (a, b), b));
    const auto wire = path.getPointAlongPath (path.getLength() * 0.5f);

    using C = juce::MouseCursor;
    const struct { juce::Point<float> at; C::StandardCursorType cursor; } cases[] = {
        { { 54.0f, 58.0f }, C::CrosshairCursor },       // a port
        { { 40.0f, 30.0f }, C::DraggingHandCursor },    // a block's body
        { { 30.0f, 436.0f }, C::NormalCursor },         // a chip
        { wire, C::PointingHandCursor },                // a link
        { { 600.0f, 30.0f }, C::NormalCursor },         // nothing
    };
    // The pointer goes from place to place without leaving the matrix, so the plain cursor at the
    // end also shows that the hand from the link is given up again.
    for (const auto& c : cases)
    {
        m.mouseMove (mouseEvent (m, c.at, {}));
        EXPECT_EQ (m.getMouseCursor(), C (c.cursor)) << c.at.toString();
    }
}

TEST (MatrixHover, AHoveredWireIsDrawnBrighterUntilThePointerLeaves)
{
    Grid grid;
    const int a = grid.place (0, 0, 0), b = grid.place (0, 3, 3);
    grid.link (a, b, 0.0f);
    auto& m = grid.matrix();
    const auto path = m.linkPath (a, b);
    const auto at = path.getPointAlongPath (path.getLength() * 0.5f);
    // Taken before the pointer has been anywhere, as the measure for both checks below.
    const auto plain = grid.picture();

    m.mouseMove (mouseEvent (m, at, {}));
    const auto hovered = grid.picture();
    EXPECT_GT (pixel (hovered, at.x, at.y).getPerceivedBrightness(), pixel (plain, at.x, at.y).getPerceivedBrightness() + 0.2f);

    m.mouseExit (mouseEvent (m, { 700.0f, 30.0f }, {}));
    // The whole picture has to match, not only the pixel on the wire, so leaving must undo
    // everything the hover changed.
    EXPECT_TRUE (TestSupport::sameImage (grid.picture(), plain));
}
} // namespace
