// The matrix's pictures: blocks, wires, chips and badges where the layout puts them,
// the flow dots moving over frames, and the still layer kept between changes.
#include "GridFixture.h"

#include "synth/ui/Matrix.h"
#include "synth/ui/Theme.h"

#include <cmath>

using namespace EditorTestKit;
namespace Theme = Orb::UI::Theme;
using Kind = Orb::UI::Selection::Kind;
using Orb::UI::Matrix;

namespace
{
// The body's vertical gradient at row y of a block whose top is top.
juce::Colour bodyAt (juce::Colour c, float top, float y)
{
    return c.brighter (0.25f).interpolatedWith (c.darker (0.35f), (y - top) / 42.0f);
}

juce::Image area (const juce::Image& image, juce::Rectangle<int> r)
{
    return image.getClippedImage (r).createCopy();
}

// How many of nine points along the path (a tenth to nine tenths) show colour; the
// moving dots may cover a few.
int pointsShowing (const juce::Image& image, const juce::Path& path, juce::Colour colour, int tolerance)
{
    int n = 0;
    const float length = path.getLength();
    for (int i = 1; i <= 9; ++i)
    {
        const auto p = path.getPointAlongPath (length * (float) i / 10.0f);
        n += TestSupport::near (pixel (image, p.x, p.y), colour, tolerance) ? 1 : 0;
    }
    return n;
}

TEST (MatrixDrawing, BlocksSitOnTheirCellsInTheirPathColourAtAnyScale)
{
    Grid grid;
    grid.place (0, 2, 3);
    grid.place (1, 5, 1, 1);
    const auto B = grid.layout().colour[1];
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto image = grid.picture (scale);
        // Left of the label and number, below the top edge.
        EXPECT_COLOUR_NEAR (pixel (image, 175.0f, 185.0f, scale), bodyAt (Theme::modBlock, 164.0f, 185.0f), 8);
        EXPECT_COLOUR_NEAR (pixel (image, 403.0f, 85.0f, scale), bodyAt (B, 64.0f, 85.0f), 8);
        // The output badge darkens the body under it.
        EXPECT_COLOUR_NEAR (pixel (image, 400.0f + 54.0f, 64.0f + 29.0f, scale),
                            TestSupport::over (bodyAt (B, 64.0f, 93.0f), juce::Colours::black, 0.25f), 10);
        // A cell left empty.
        EXPECT_LT (pixel (image, 330.0f, 330.0f, scale).getPerceivedBrightness(), 0.2f);
    }
    keepPictures ({ { "matrix-two-blocks", grid.picture() } });
}

TEST (MatrixDrawing, AStrongLinkIsAThickWireAndTurnsDangerWhenSelected)
{
    Grid grid;
    const int a = grid.place (0, 0, 0), b = grid.place (0, 3, 4);
    const int l = grid.link (a, b, 1.0f);
    const auto path = grid.matrix().linkPath (a, b);

    // The plain wire: `wire` at alpha 0.85 over what lies under it.
    const auto plain = grid.picture();
    grid.layout().removeLink (l);
    grid.processor.layoutChanged();
    const auto without = grid.picture();
    const auto mid = path.getPointAlongPath (path.getLength() * 0.3f);
    const auto expected = TestSupport::over (pixel (without, mid.x, mid.y), Theme::wire, 0.85f);
    EXPECT_GE (pointsShowing (plain, path, expected, 14), 3);

    const int again = grid.link (a, b, 1.0f);
    grid.state().select ({ Kind::Link, again });
    const auto selected = grid.picture();
    EXPECT_GE (pointsShowing (selected, path, Theme::danger, 14), 3);
    EXPECT_EQ (pointsShowing (plain, path, Theme::danger, 14), 0);
    keepPictures ({ { "matrix-link", plain }, { "matrix-link-selected", selected } });
}

TEST (MatrixDrawing, ChipsShowTheWeightsOfTheirPaths)
{
    Grid grid;
    grid.place (0, 0, 0, 0);
    grid.processor.setParam (Orb::ParamId::morph ("mode"), 1.0f);
    grid.processor.setParam (Orb::ParamId::morph ("scan"), 0.0f);
    const auto image = grid.picture();
    const auto A = grid.layout().colour[0];

    // Chip A's bar runs its whole width; chip B's is empty.
    EXPECT_GT (pixel (image, 40.0f, 436.0f).getPerceivedBrightness(), 0.25f);
    EXPECT_GT (pixel (image, 150.0f, 436.0f).getPerceivedBrightness(), 0.1f);
    EXPECT_LT (pixel (image, 193.0f, 436.0f).getPerceivedBrightness(), 0.08f);
    const auto bar = pixel (image, 40.0f, 436.0f);
    EXPECT_GT (bar.getRed() + bar.getGreen() + bar.getBlue(), 150);
    EXPECT_TRUE (TestSupport::near (bar, TestSupport::over (Theme::bg, A, 0.73f), 30)) << TestSupport::hex (bar);
    keepPictures ({ { "matrix-weights", image } });
}

TEST (MatrixDrawing, AChipsPercentageRoundsItsExactShare)
{
    // A share of 0.3355 is 34 %, though its bar, a pixel in 141, is that of 33.3 %.
    Grid grid;
    auto& display = grid.processor.engine.display;
    auto textOfChipA = [&] (float share)
    {
        display.weights[0].store (std::sqrt (share));
        display.weights[1].store (std::sqrt (1.0f - share));
        display.weights[2].store (0.0f);
        display.weights[3].store (0.0f);
        display.morphLive.store (true);
        return area (grid.picture(), { 20 + 86, 423, 54, 26 });
    };
    // The background's tint follows the shares a little; a text differs by whole glyphs.
    auto textDiffers = [] (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += TestSupport::near (a.getPixelAt (x, y), b.getPixelAt (x, y), 24) ? 0 : 1;
        return n > 5;
    };
    const auto exact = textOfChipA (0.3355f);
    EXPECT_FALSE (textDiffers (exact, textOfChipA (0.34f))) << "shows 34 %";
    EXPECT_TRUE (textDiffers (exact, textOfChipA (0.33f))) << "not 33 %";
}

TEST (MatrixDrawing, APaintShowsTheWeightsItsTickTookUntilTheNextTick)
{
    // A tick repaints what its weights changed; a paint that read newer ones would draw
    // them only where something else was repainted.
    Grid grid;
    grid.place (0, 0, 0, 0);
    grid.place (1, 3, 0, 1);
    grid.processor.setParam (Orb::ParamId::morph ("mode"), 1.0f);
    grid.processor.setParam (Orb::ParamId::morph ("scan"), 0.0f);
    pumpMessages (100);
    const juce::Rectangle<int> chips (0, 422, 640, 30);
    const auto ticked = area (grid.picture(), chips);

    grid.processor.setParam (Orb::ParamId::morph ("scan"), 1.0f);
    EXPECT_TRUE (TestSupport::sameImage (area (grid.picture(), chips), ticked)) << "weights moved since the tick are not shown yet";

    pumpMessages (100);
    EXPECT_FALSE (TestSupport::sameImage (area (grid.picture(), chips), ticked)) << "the next tick takes them";
}

TEST (MatrixDrawing, ARingWithoutTwoFedInputsDrawsNoWires)
{
    Grid grid;
    grid.place (0, 0, 0, 0);
    grid.place (0, 2, 0, 1);
    // The band between the output chips and the ring chip, where its wires run.
    auto band = [&] { return area (grid.picture(), { 0, 453, 640, 28 }); };
    const auto off = band();
    const juce::Rectangle<int> lfoInside { 22, 484, 146, 24 };
    const auto lfoOff = area (grid.picture(), lfoInside);

    grid.processor.setParam (Orb::ParamId::ring ("on"), 1.0f);
    grid.processor.setParam (Orb::ParamId::ring ("inA"), 1.0f);
    grid.processor.setParam (Orb::ParamId::ring ("inB"), 1.0f);
    EXPECT_TRUE (TestSupport::sameImage (band(), off)) << "equal inputs";
    grid.processor.setParam (Orb::ParamId::ring ("inA"), 2.0f); // path C has no block
    EXPECT_TRUE (TestSupport::sameImage (band(), off)) << "an input nothing feeds";

    grid.processor.setParam (Orb::ParamId::ring ("inA"), 0.0f);
    grid.processor.setParam (Orb::ParamId::ring ("dest"), 0.0f);
    const auto on = grid.picture();
    EXPECT_FALSE (TestSupport::sameImage (area (on, { 0, 453, 640, 28 }), off));
    // The output wire to A leaves the ring chip's corner and stays clear of the LFO chip.
    EXPECT_TRUE (TestSupport::sameImage (area (on, lfoInside), lfoOff));
    keepPictures ({ { "matrix-ring-to-a", on } });
}

TEST (MatrixDrawing, TheInfoLineEndsBeforeTheOutputBadge)
{
    // A block with ×0.5, -50c and 150%: 63 pixels of text.
    Grid grid;
    const int s = grid.place (0, 0, 1, 1);
    grid.processor.setParam (Orb::ParamId::inst (s, "rmul"), 0.0f);
    grid.processor.setParam (Orb::ParamId::inst (s, "detune"), -50.0f);
    grid.processor.setParam (Orb::ParamId::inst (s, "trim"), 1.5f);
    const auto image = grid.picture();

    // The two columns between the line's end and the badge hold no text; the line's
    // ink is near white, the body under it far darker.
    EXPECT_LT (brightest (image, { 20 + 50, 64 + 29, 2, 10 }).getPerceivedBrightness(), 0.62f);
    // And the line is drawn: text in the lower left of the block.
    EXPECT_GT (brightest (image, { 24, 64 + 30, 24, 9 }).getPerceivedBrightness(), 0.6f);
    keepPictures ({ { "matrix-info-line", image } });
}

TEST (MatrixDrawing, ALightPathColourGetsDarkInk)
{
    Grid grid;
    grid.layout().colour[0] = juce::Colour (0xfff4f0b0);
    grid.place (0, 0, 0, 0);
    grid.processor.layoutChanged();
    const auto image = grid.picture();
    // The darkest pixel of the number is close to the background colour.
    juce::Colour darkest = juce::Colours::white;
    for (int y = 24; y < 44; ++y)
        for (int x = 46; x < 62; ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() < darkest.getPerceivedBrightness())
                darkest = image.getPixelAt (x, y);
    EXPECT_COLOUR_NEAR (darkest, Theme::bg, 40);
}

TEST (MatrixDrawing, AWireWhoseColumnHoldsABlockBelowLeavesThroughTheGapBesideIt)
{
    // A carrier of A with a modulator right under it: the carrier's wire must not seem to
    // leave from the modulator's port.
    Grid grid;
    const int carrier = grid.place (0, 2, 2, 0);
    grid.place (1, 2, 3);
    const auto below = Matrix::cellRect (2, 3);
    const auto with = grid.picture();
    grid.layout().inst[(size_t) carrier].out = -1;
    grid.processor.layoutChanged();
    const auto without = grid.picture();

    auto differs = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> strip)
    {
        int n = 0;
        for (int y = strip.getY(); y < strip.getBottom(); ++y)
            for (int x = strip.getX(); x < strip.getRight(); ++x)
                n += TestSupport::near (a.getPixelAt (x, y), b.getPixelAt (x, y), 6) ? 0 : 1;
        return n;
    };
    // Chip A lies to the left: the gap on that side.
    const int gapX = (int) below.getX() - 2;
    EXPECT_GT (differs (with, without, { gapX - 1, (int) below.getY() + 4, 3, 34 }), 10) << "the wire runs down the gap";
    // Where a wire from under the modulator would come out, bending towards chip A.
    EXPECT_EQ (differs (with, without, { (int) below.getX() + 4, (int) below.getBottom() + 8, 34, 34 }), 0)
        << "nothing comes out from under the modulator";

    // A clone put right under its carrier, as Clone puts it: both wires are seen to start,
    // the upper one down the gap beside the clone, the clone's below its own port.
    Grid clones;
    const int upper = clones.place (0, 5, 1, 0), lower = clones.place (0, 5, 2, 0);
    const auto both = clones.picture();
    auto withoutWire = [&clones] (int slot)
    {
        clones.layout().inst[(size_t) slot].out = -1;
        clones.processor.layoutChanged();
        const auto image = clones.picture();
        clones.layout().inst[(size_t) slot].out = 0;
        clones.processor.layoutChanged();
        return image;
    };
    const auto clone = Matrix::cellRect (5, 2);
    // Clear of the halos, which reach 8 pixels round a block.
    EXPECT_GT (differs (both, withoutWire (upper), { (int) clone.getX() - 3, (int) clone.getY() + 4, 3, 34 }), 10)
        << "the upper wire runs down the gap";
    EXPECT_GT (differs (both, withoutWire (lower), { (int) clone.getX() + 24, (int) clone.getBottom() + 10, 20, 26 }), 10)
        << "the clone's wire leaves its port";
    keepPictures ({ { "matrix-wire-beside-a-block", with }, { "matrix-clone-below", both } });
}

TEST (MatrixDrawing, DotsMoveEachFrameOverAStillLayerKeptUntilSomethingShownChanges)
{
    Grid grid;
    grid.busy();
    auto& m = grid.matrix();
    const auto first = grid.picture();
    const int still = m.stillBuilds(), wires = m.wireBuilds(), under = m.underBuilds();
    keepPictures ({ { "matrix-busy", first } });

    juce::Thread::sleep (120);
    const auto second = grid.picture();
    EXPECT_FALSE (TestSupport::sameImage (first, second)) << "the dots move";
    EXPECT_EQ (m.stillBuilds(), still);
    EXPECT_EQ (m.wireBuilds(), wires);

    // A selection redraws the still layer; the wires stay flattened.
    grid.state().select ({ Kind::Inst, 0 });
    grid.picture();
    grid.picture();
    EXPECT_EQ (m.stillBuilds(), still + 1);
    EXPECT_EQ (m.wireBuilds(), wires);

    // A shown value redraws it too: a block's trim appears as its info line.
    const auto before = brightest (grid.picture(), { 24 + 76, 64 + 30, 24, 9 });
    grid.processor.setParam (Orb::ParamId::inst (1, "trim"), 0.5f);
    const auto after = brightest (grid.picture(), { 24 + 228, 64 + 30, 24, 9 });
    juce::ignoreUnused (before);
    EXPECT_EQ (m.stillBuilds(), still + 2);
    EXPECT_GT (after.getPerceivedBrightness(), 0.5f);
    EXPECT_EQ (m.underBuilds(), under) << "the picture under the dots shows neither a block's selection nor its info";

    // Moving a block flattens the wires again and draws it on its new cell.
    grid.layout().inst[4].col = 7;
    grid.layout().inst[4].row = 0;
    grid.processor.layoutChanged();
    const auto moved = grid.picture();
    EXPECT_EQ (m.wireBuilds(), wires + 1);
    EXPECT_COLOUR_NEAR (pixel (moved, 20.0f + 532.0f + 3.0f, 14.0f + 21.0f),
                        bodyAt (grid.layout().colour[3], 14.0f, 35.0f), 8);
}
} // namespace

namespace
{
TEST (MatrixDrawing, GesturesShowTheirTargetsWhileTheyLast)
{
    Grid grid;
    const int a = grid.place (0, 1, 1);
    grid.place (1, 4, 4);
    grid.processor.addOperator();
    auto& m = grid.matrix();
    const auto plain = grid.picture();

    // A definition over an empty cell lights it; over another definition's block it offers a replacement.
    juce::DragAndDropTarget::SourceDetails overEmpty ("def:2", &grid.palette(), { 20 + 76 * 6 + 10, 14 + 50 * 6 + 10 });
    m.itemDragMove (overEmpty);
    const auto lit = grid.picture();
    EXPECT_GT (pixel (lit, 20 + 76 * 6 + 30, 14 + 50 * 6 + 30).getPerceivedBrightness(),
               pixel (plain, 20 + 76 * 6 + 30, 14 + 50 * 6 + 30).getPerceivedBrightness() + 0.05f);

    // The left half of the hint's text, below the block's port.
    const juce::Rectangle<int> hint { 20 + 76 * 4 - 20, 14 + 50 * 4 + 52, 40, 10 };
    juce::DragAndDropTarget::SourceDetails overBlock ("def:2", &grid.palette(), { 20 + 76 * 4 + 10, 14 + 50 * 4 + 10 });
    m.itemDragMove (overBlock);
    const auto offered = grid.picture();
    EXPECT_GT (brightest (offered, hint).getPerceivedBrightness(), 0.6f);
    EXPECT_LT (brightest (plain, hint).getPerceivedBrightness(), 0.3f);
    m.itemDragExit (overBlock);
    EXPECT_LT (brightest (grid.picture(), hint).getPerceivedBrightness(), 0.3f);

    // A wire being pulled, then a block being moved, follow the pointer.
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> port (20 + 76 + 34, 14 + 50 + 42), far (330, 360);
    m.mouseDown (mouseEvent (m, port, held));
    m.mouseDrag (mouseEvent (m, far, held, 1, port, true));
    const auto pulling = grid.picture();
    EXPECT_GT (brightest (pulling, { 322, 340, 16, 20 }).getPerceivedBrightness(), 0.5f);
    m.mouseUp (mouseEvent (m, far, {}, 1, port, true));

    const juce::Point<float> body (20 + 76 + 20, 14 + 50 + 12);
    m.mouseDown (mouseEvent (m, body, held));
    m.mouseDrag (mouseEvent (m, far, held, 1, body, true));
    const auto moving = grid.picture();
    // The ghost, and the block still on its cell.
    EXPECT_GT (pixel (moving, far.x - 30, far.y).getPerceivedBrightness(), pixel (plain, far.x - 30, far.y).getPerceivedBrightness() + 0.1f);
    EXPECT_COLOUR_NEAR (pixel (moving, 20 + 76 + 3, 14 + 50 + 21), pixel (plain, 20 + 76 + 3, 14 + 50 + 21), 4);
    keepPictures ({ { "matrix-replace-hint", offered }, { "matrix-pulling", pulling }, { "matrix-moving", moving } });
    m.mouseUp (mouseEvent (m, far, {}, 1, body, true));
    EXPECT_EQ (grid.layout().inst[(size_t) a].col, 4);
    EXPECT_EQ (grid.layout().inst[(size_t) a].row, 7);
}
} // namespace
