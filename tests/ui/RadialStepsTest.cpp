// The editor's fast drawing of still gradients and shapes, against the framework drawing
// the same things: the pixels must be equal, at the usual scales of the editor and at an odd
// one whose pixels fall off the design space's grid.
#include "synth/ui/Backdrop.h"
#include "synth/ui/RadialSteps.h"
#include "synth/ui/Theme.h"
#include "Pixels.h"

#include <gtest/gtest.h>

using namespace Orb::UI;

namespace
{
// At 1.3375 the 640 by 524 area comes to 856 by 700.85 pixels, so its last row is only partly
// inside the design space; at the other scales both areas end on whole pixels.
constexpr float scales[] = { 0.75f, 1.0f, 1.25f, 1.3375f, 1.5f, 2.0f };

// Only the size of designArea counts: its position is dropped, so the areas used here start at 0,
// 0.
juce::Image opaque (juce::Image::PixelFormat format, juce::Rectangle<float> designArea, float scale, juce::Colour fill)
{
    // Rounds outwards, so a partly covered row or column still gets its pixels: a height of 700.85
    // becomes 701.
    const auto pixels = (designArea * scale).getSmallestIntegerContainer();
    // The image is created without clearing its memory, so the clear below has to set every pixel
    // before anything is blended on top.
    juce::Image image (format, pixels.getWidth(), pixels.getHeight(), false);
    image.clear (image.getBounds(), fill);
    return image;
}

// The first pixel where two pictures differ, or an empty string.
std::string firstDifference (const juce::Image& a, const juce::Image& b)
{
    // The size is read from a alone, so both pictures must be equally large for the result to mean
    // equality.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return std::to_string (x) + "," + std::to_string (y) + ": " + TestSupport::hex (a.getPixelAt (x, y)) + " against "
                     + TestSupport::hex (b.getPixelAt (x, y));
    return {};
}

// One radial gradient together with the area it fills and the opaque colour it is blended over.
struct GradientCase
{
    const char* what;
    juce::ColourGradient gradient;
    juce::Rectangle<float> area;
    juce::Colour under;
};

// The matrix's tint and the editor's backdrop, for a current colour.
std::vector<GradientCase> gradients (juce::Colour current)
{
    // Both gradients end at the area's farthest corner. The first has its centre at 320, 220.08
    // and its end at 0, 524, a radius of about 441, while the top corners lie only about 388 away.
    // The order matters, as other tests take the matrix tint by index 0.
    return { { "matrix tint", juce::ColourGradient (current.withAlpha (0.2f), 320.0f, 220.08f, current.withAlpha (0.03f), 0.0f, 524.0f, true),
               { 0.0f, 0.0f, 640.0f, 524.0f }, Theme::panel },
             { "backdrop", juce::ColourGradient (current.withAlpha (0.07f), 440.0f, 320.0f, juce::Colours::transparentBlack, 1280.0f, 800.0f, true),
               { 0.0f, 0.0f, 1280.0f, 800.0f }, Theme::bg } };
}

TEST (RadialSteps, AStepTableGivesTheRenderersGradientAtTheUsualScalesAndAnOddOne)
{
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto& c : gradients (juce::Colour (0xff7a5cf0)))
            for (const float scale : scales)
            {
                const auto transform = juce::AffineTransform::scale (scale);
                auto drawn = opaque (format, c.area, scale, c.under);
                {
                    juce::Graphics g (drawn);
                    g.addTransform (transform);
                    g.setGradientFill (c.gradient);
                    g.fillAll();
                }
                // Starts black rather than in c.under, which goes to fill as an argument: a pixel
                // that fill skipped would stay black instead of showing the tinted colour.
                auto looked = opaque (format, c.area, scale, juce::Colours::black);
                // A new object for each case, so no table carries over from another scale or
                // format; reuse is tested separately below.
                RadialSteps steps;
                steps.fill (looked, looked.getBounds(), c.gradient, transform, c.under);
                EXPECT_EQ (firstDifference (drawn, looked), "") << c.what << " at " << scale << (format == juce::Image::RGB ? " in RGB" : " in ARGB");
            }
}

TEST (RadialSteps, TheTablesFollowANewColourAndFillPartsOfThePicture)
{
    // One steps object through colours and areas, as the editor uses it.
    RadialSteps steps;
    const auto transform = juce::AffineTransform::scale (1.25f);
    for (const auto current : { juce::Colour (0xff7a5cf0), juce::Colour (0xff2fd0a0), juce::Colour (0xfff0a030) })
    {
        const auto c = gradients (current)[0];
        auto drawn = opaque (juce::Image::RGB, c.area, 1.25f, c.under);
        {
            juce::Graphics g (drawn);
            g.addTransform (transform);
            g.setGradientFill (c.gradient);
            g.fillAll();
        }
        // A real copy is needed here. Assigning a juce::Image shares its pixels, and the clear
        // below would then blank the reference too.
        auto looked = drawn.createCopy();
        // In picture pixels, not design units: at 1.25 its corner 100, 60 is the design point 80,
        // 48. The gradient must stay placed by the whole picture, and as the rest of looked is
        // already right, a changed pixel outside the part would fail as well.
        const juce::Rectangle<int> part (100, 60, 300, 200);
        looked.clear (part, juce::Colours::black);
        steps.fill (looked, part, c.gradient, transform, c.under);
        EXPECT_EQ (firstDifference (drawn, looked), "") << TestSupport::hex (current);
    }
}

TEST (SolidOverlay, MeasuredBlendsLayShapesAsTheRendererDrawsThem)
{
    // Rounded boxes, their outlines and a ring: edges of every coverage, over a gradient.
    const auto c = gradients (juce::Colour (0xff7a5cf0))[0];
    juce::Path fills, outlines;
    // The 37.5 step puts every second box on a half pixel at scale 1 (tops at 14, 51.5, 89), which
    // gives partly covered edges.
    for (int i = 0; i < 6; ++i)
        fills.addRoundedRectangle (20.0f + 76.0f * (float) i, 14.0f + 37.5f * (float) i, 68.0f, 42.0f, 6.0f);
    fills.addEllipse (300.5f, 300.25f, 11.0f, 11.0f);

    for (const float scale : scales)
    {
        // The strokes are made anew for each scale; without clearing, those of earlier scales
        // would pile up.
        outlines.clear();
        for (int i = 0; i < 6; ++i)
        {
            juce::Path box;
            // Inset by half a unit, so the stroke of width 1 runs from 20 to 21 and ends at 88,
            // flush with the filled box.
            box.addRoundedRectangle (20.5f + 76.0f * (float) i, 14.5f + 37.5f * (float) i, 67.0f, 41.0f, 6.0f);
            juce::Path stroke;
            // The scale only sets how finely curves are flattened; the stroke itself stays in
            // design units.
            juce::PathStrokeType (1.0f).createStrokedPath (stroke, box, {}, scale);
            outlines.addPath (stroke);
        }
        const auto transform = juce::AffineTransform::scale (scale);
        auto layer = [&transform] (const juce::Path& path, juce::Colour colour)
        {
            // Holds the path and the transform by reference, so fills, outlines and transform must
            // outlive layers and stay unchanged while it is in use.
            return [&transform, &path, colour] (juce::Graphics& g)
            {
                g.addTransform (transform);
                g.setColour (colour);
                g.fillPath (path);
            };
        };
        const std::vector<std::function<void (juce::Graphics&)>> layers { layer (fills, juce::Colours::white.withAlpha (0.028f)),
                                                                            layer (outlines, juce::Colours::white.withAlpha (0.3f)) };

        auto drawn = opaque (juce::Image::RGB, c.area, scale, c.under);
        {
            juce::Graphics g (drawn);
            g.addTransform (transform);
            g.setGradientFill (c.gradient);
            g.fillAll();
        }
        for (const auto& draw : layers)
        {
            // Each layer adds the transform itself and so needs its own context. In a shared one
            // the second layer at 1.5 would be drawn at 2.25.
            juce::Graphics g (drawn);
            draw (g);
        }

        SolidOverlay overlay;
        // Measuring comes before the fill, which takes the overlay and lays gradient and shapes in
        // one call.
        overlay.measure (drawn.getBounds(), layers);
        auto laid = opaque (juce::Image::RGB, c.area, scale, juce::Colours::black);
        RadialSteps steps;
        steps.fill (laid, laid.getBounds(), c.gradient, transform, c.under, &overlay);
        EXPECT_EQ (firstDifference (drawn, laid), "") << "at " << scale;
    }
}

TEST (BackdropImage, ThePictureIsTheBackdropsAndStartsAfreshOnlyForANewScaleOrTint)
{
    BackdropImage backdrop;
    auto draw = [&backdrop] (float scale, juce::Colour current, juce::Rectangle<int> covered)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (1280.0f * scale), juce::roundToInt (800.0f * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        juce::RectangleList<int> shows (juce::Rectangle<int> (1280, 800));
        // The covered area is in design units, like the region it is cut from; an empty rectangle
        // removes nothing.
        shows.subtract (covered);
        backdrop.draw (g, current, shows);
        return image;
    };
    auto reference = [] (float scale, juce::Colour current)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (1280.0f * scale), juce::roundToInt (800.0f * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        drawBackdrop (g, current);
        return image;
    };

    const juce::Colour violet (0xff7a5cf0);
    EXPECT_EQ (firstDifference (draw (1.0f, violet, {}), reference (1.0f, violet)), "");
    // A repeat with the same scale and colour, so the count of 1 below covers two draws.
    draw (1.0f, violet, {});
    EXPECT_EQ (backdrop.builds(), 1);

    // One step of red is lost in the tint's 7 %: the same picture, kept.
    const juce::Colour near (0xff7b5cf0);
    // Red 122 and 123 at 7 % come to about 8.5 and 8.6. The test stops here if the stored tints
    // differ, since the unchanged count below relies on their being equal.
    ASSERT_EQ (near.withAlpha (0.07f).getPixelARGB().getNativeARGB(), violet.withAlpha (0.07f).getPixelARGB().getNativeARGB());
    EXPECT_EQ (firstDifference (draw (1.0f, near, {}), reference (1.0f, near)), "");
    EXPECT_EQ (backdrop.builds(), 1);

    const juce::Colour green (0xff2fd0a0);
    EXPECT_EQ (firstDifference (draw (1.0f, green, {}), reference (1.0f, green)), "");
    // The count runs on over the whole test: the new tint makes it 2, and the new scale with the
    // same tint makes it 3.
    EXPECT_EQ (backdrop.builds(), 2);
    EXPECT_EQ (firstDifference (draw (2.0f, green, {}), reference (2.0f, green)), "");
    EXPECT_EQ (backdrop.builds(), 3);

    // Under a panel that covers it, nothing is drawn.
    const auto withHidden = draw (2.0f, green, { 120, 60, 640, 524 });
    // Design points doubled to pixels. The panel spans 120 to 760 across and 60 to 584 down, so
    // 400, 300 lies under it and 50, 300 to its left.
    EXPECT_EQ (withHidden.getPixelAt (2 * 400, 2 * 300), juce::Colours::transparentBlack);
    EXPECT_EQ (withHidden.getPixelAt (2 * 50, 2 * 300), reference (2.0f, green).getPixelAt (2 * 50, 2 * 300));
}
} // namespace
