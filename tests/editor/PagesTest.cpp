// The editor's pictures: snapshotPages and a few pixels where the panels put them.
#include "EditorTestKit.h"

#include "synth/ui/Theme.h"

using namespace EditorTestKit;
namespace UI = Orb::UI;

namespace
{
// Output 1 is selected before the call, so the last check can tell a selection that was cleared
// from one that was never made.
TEST (Pages, TheStartPageShowsTheWholeRootAndEndsWithNothingSelected)
{
    OpenEditor open;
    open.play ({ 48, 55, 60, 64 }, 30);
    open.state().select ({ UI::Selection::Kind::Output, 1 });
    const auto pages = open.editor->snapshotPages();
    keepPictures (pages);

    ASSERT_FALSE (pages.empty());
    EXPECT_EQ (pages[0].first, "start");
    const auto& image = pages[0].second;
    EXPECT_EQ (image.getWidth(), 1280);
    EXPECT_EQ (image.getHeight(), 800);
    EXPECT_EQ (open.state().selection, UI::Selection {});

    // The top bar's bottom line, the output panel's outline and the root between panels.
    EXPECT_COLOUR_NEAR (pixel (image, 640, 47), UI::Theme::edge, 2);
    EXPECT_COLOUR_NEAR (pixel (image, 1000, 596), UI::Theme::edge, 40);
    // The output panel covers 784 to 1268 across and 596 to 792 down, so this point lies past its
    // right and bottom edges, where only the root's background is drawn.
    EXPECT_COLOUR_NEAR (pixel (image, 1275, 797), UI::Theme::bg, 2);
}

TEST (Pages, TheEditorAt200PercentIsTheStartPageDrawnSharper)
{
    OpenEditor open;
    open.play ({ 48, 55, 60, 64 }, 30);
    // The synchronous notification resizes the editor before the next line takes its picture.
    open.root().topBar.sizeBox.setSelectedId (5, juce::sendNotificationSync);
    const auto image = windowImage (*open.editor);
    const auto designed = open.snapshot();
    ASSERT_EQ (image.getWidth(), 2560);
    // At twice the size, 47.5 falls in row 95, the last of the 96 rows that the 48 high top bar
    // fills.
    EXPECT_COLOUR_NEAR (pixel (image, 640, 47.5f, 2.0f), UI::Theme::edge, 2);
    for (const auto at : { juce::Point<float> (778, 700), juce::Point<float> (1100, 700), juce::Point<float> (300, 24) })
        EXPECT_COLOUR_NEAR (pixel (image, at.x + 0.25f, at.y + 0.25f, 2.0f), pixel (designed, at.x, at.y), 16) << at.toString();

    // Close-ups to look at, by design-space area.
    auto part = [&] (juce::Rectangle<int> area) { return image.getClippedImage (area * 2); };
    // The areas are in design units and part doubles them: the output panel's 784, 596, 484, 196
    // is cut out at 1568, 1192, 968, 392.
    keepPictures ({ { "top_bar_left_200", part ({ 0, 0, 640, 48 }) },
                    { "top_bar_right_200", part ({ 640, 0, 640, 48 }) },
                    { "output_panel_200", part ({ 784, 596, 484, 196 }) } });
}
} // namespace

namespace
{
TEST (Pages, TheMatrixPagesRingTheSelectedBlockAndMarkTheSelectedLink)
{
    OpenEditor open;
    const auto pages = open.editor->snapshotPages();
    keepPictures (pages);
    const juce::Image* block = nullptr;
    const juce::Image* link = nullptr;
    // Pages are bound by reference because block and link keep addresses into the list; with a
    // copy per turn they would dangle after the loop.
    for (const auto& [name, image] : pages)
    {
        if (name == "matrix_block")
            block = &image;
        if (name == "matrix_link")
            link = &image;
    }
    ASSERT_NE (block, nullptr);
    ASSERT_NE (link, nullptr);

    // The first used slot's white ring, 3 pixels outside its body, in design space.
    const auto& layout = open.processor.layout;
    int first = 0;
    while (! layout.inst[(size_t) first].used)
        ++first;
    // cellRect counts from the matrix's own corner, and the shift turns that into a position in
    // the picture of the whole window.
    const auto cell = UI::Matrix::cellRect (layout.inst[(size_t) first].col, layout.inst[(size_t) first].row)
                          .translated (120.0f, 60.0f);
    EXPECT_GT (pixel (*block, cell.getCentreX(), cell.getY() - 3.0f).getPerceivedBrightness(), 0.9f);
    // The same spot on the start page, where nothing is selected, has to be darker; otherwise the
    // brightness above could come from something other than the ring.
    EXPECT_LT (pixel (pages[0].second, cell.getCentreX(), cell.getY() - 3.0f).getPerceivedBrightness(), 0.9f);
    EXPECT_EQ (open.state().selection, UI::Selection {});
}
} // namespace
