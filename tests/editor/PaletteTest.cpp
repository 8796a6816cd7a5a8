// The operator palette: its tiles, their wave previews, and what a press on them does.
#include "GridFixture.h"

#include "synth/ui/Palette.h"
#include "synth/ui/Theme.h"

using namespace EditorTestKit;
using Kind = Orb::UI::Selection::Kind;
using Orb::UI::Selection;

namespace
{
TEST (Palette, TilesAreHitInsideThemAndTheAddTileOnlyBelowTheLastDefinition)
{
    Grid grid;
    auto& palette = grid.palette();
    // Tiles are 50 high and start 58 apart from y 34, so tile 2 starts at 34 + 2 * 58 = 150.
    EXPECT_EQ (palette.tile (2), juce::Rectangle<float> (10.0f, 150.0f, 76.0f, 50.0f));

    // Left and top edges belong to a tile, right and bottom edges do not: 85.9 hits and 86 misses.
    // With one definition the add tile is index 1 and starts at y 92, while y 84 is in the gap and
    // y 160 is where a tile 2 would be. With eight definitions the place below the last tile gives
    // -1.
    const struct { int defs; float x, y; int tile; } cases[] = {
        { 1, 10.0f, 34.0f, 0 },  { 1, 85.9f, 83.9f, 0 }, { 1, 9.9f, 40.0f, -1 }, { 1, 86.0f, 40.0f, -1 },
        { 1, 50.0f, 84.0f, -1 }, { 1, 50.0f, 92.0f, 1 },  { 1, 50.0f, 160.0f, -1 },
        { 8, 50.0f, 34.0f + 58.0f * 7 + 10.0f, 7 }, { 8, 50.0f, 34.0f + 58.0f * 8 + 10.0f, -1 },
    };
    for (const auto& c : cases)
    {
        // Definitions are only ever added here, so the cases have to stay in order of rising
        // count.
        while (grid.layout().numDefs < c.defs)
            grid.processor.addOperator();
        EXPECT_EQ (palette.tileAt ({ c.x, c.y }), c.tile) << c.defs << " definitions, " << c.x << ", " << c.y;
    }
}

TEST (Palette, APressSelectsATileAndWithEightDefinitionsBelowThemNothing)
{
    Grid grid;
    auto& palette = grid.palette();
    while (grid.layout().numDefs < 8)
        grid.processor.addOperator();
    click (palette, palette.tile (5).getCentre());
    EXPECT_EQ (grid.state().selection, (Selection { Kind::Def, 5 }));
    // This is y 518, inside the place from 498 to 548 that a ninth tile would take. The press must
    // neither add a definition nor drop the selection.
    click (palette, { 48.0f, 34.0f + 58.0f * 8 + 20.0f });
    EXPECT_EQ (grid.state().selection, (Selection { Kind::Def, 5 }));
    EXPECT_EQ (grid.layout().numDefs, 8);
}

TEST (Palette, PreviewsFollowTheTypeAndASharperFilterKeepsMoreOfTheWave)
{
    Grid grid;
    auto& palette = grid.palette();
    const float top = 34.0f;
    // Sets both parameters on operator 0 first, then builds its preview anew, and returns the
    // whole bounds, not just a height.
    auto heightOf = [&] (float type, float c1)
    {
        grid.processor.setParam (Orb::ParamId::op (0, "type"), type);
        grid.processor.setParam (Orb::ParamId::op (0, "c1"), c1);
        return palette.preview (0, top).getBounds();
    };

    const auto wave = heightOf (0.0f, 0.5f);
    // 37 points from x 42 on a 96 wide palette, a sine of amplitude 11.7 about the middle.
    EXPECT_FLOAT_EQ (wave.getX(), 42.0f);
    // 37 points make 36 steps, so the wave runs from x 42 to 78 and ends inside the tile, whose
    // right edge is at 86.
    EXPECT_FLOAT_EQ (wave.getWidth(), 36.0f);
    EXPECT_NEAR (wave.getHeight(), 23.4f, 0.5f);
    EXPECT_NEAR (wave.getCentreY(), top + 25.0f, 0.5f);

    const float open = heightOf (1.0f, 1.0f).getHeight(), closed = heightOf (1.0f, 0.0f).getHeight();
    EXPECT_GT (open, 20.0f);
    // A box of 512 samples, a quarter of the cycle, takes a tenth off a sine.
    EXPECT_LT (closed, open - 1.5f);

    for (const float type : { 2.0f, 3.0f })
    {
        // heightOf is called only to set the parameters; its bounds are dropped because the checks
        // need the path itself.
        const auto path = [&] { heightOf (type, 0.5f); return palette.preview (0, top); }();
        EXPECT_NEAR (path.getPointAlongPath (0.0f).y, top + 25.0f, 1e-3f) << type;
        EXPECT_LT (path.getBounds().getHeight(), 23.4f) << type;
    }
}

TEST (Palette, ThePictureShowsTilesTheAddTileAndTheFooter)
{
    Grid grid;
    grid.place (0, 0, 0);
    grid.place (0, 1, 0);
    grid.place (1, 2, 0);
    // Selecting definition 1 gives one bright and one dim outline to compare, at the top edges of
    // tile 1 (y 92) and tile 0 (y 34).
    grid.state().select ({ Kind::Def, 1 });
    auto& palette = grid.palette();
    const auto image = palette.createComponentSnapshot (palette.getLocalBounds(), true, 1.0f);
    keepPictures ({ { "palette", image } });

    // The selected tile's outline in `text`, the other in `edgeHi`.
    EXPECT_GT (pixel (image, 48.0f, 34.0f + 58.0f + 0.5f).getPerceivedBrightness(), 0.7f);
    EXPECT_LT (pixel (image, 48.0f, 34.0f + 0.5f).getPerceivedBrightness(), 0.4f);
    // The add tile's dashes and its plus, and the footer's text.
    EXPECT_GT (brightest (image, { 40, 34 + 116 + 15, 16, 20 }).getPerceivedBrightness(), 0.3f);
    EXPECT_GT (brightest (image, { 20, 500, 56, 20 }).getPerceivedBrightness(), 0.45f);
}
} // namespace
