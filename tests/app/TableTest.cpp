/*
 * Checks the voice table through the text it gives and the pixels it paints. Apart from the tag
 * test, which fills in Entry objects by hand, the tests run on the Librarian fixture under the
 * name Cells: they load banks into main, change its state and look at the result. cellAt paints a
 * single cell into an image, while Picture draws the whole main view at one moment, so a later
 * change needs a new Picture to be seen.
 */
#include "Librarian.h"
#include "synth/ui/Theme.h"
#include "../ui/Pixels.h"

using TestSupport::voice;

namespace
{
using Cells = TestSupport::Librarian;

TEST (EntryTags, NameWhatAConversionLeavesOut)
{
    struct Case { bool copy; DX::Report report; const char* tags; int severity; };
    DX::Report fixed;
    fixed.fixedOps = 2;
    DX::Report everything;
    everything.fixedOps = 1;
    everything.offRatios = 2;
    everything.worstCents = 23.6f;
    everything.pitchEnvLeftOut = true;
    everything.keyScalingAtMiddleC = true;
    everything.transposeLeftOut = true;
    DX::Report transpose;
    transpose.transposeLeftOut = true;

    // Tags are joined with commas, and "close" stands in only when there is nothing else to say,
    // so a plain copy reads just "copy". Being a copy adds nothing to the severity; two fixed
    // operators make 4 and a transpose alone makes 1. The 23.6 cents above are shown rounded, as
    // 24c.
    const Case cases[] = {
        { false, {}, "close", 0 },
        { true, {}, "copy", 0 },
        { true, fixed, "copy, fixed freq", 4 },
        { false, everything, "fixed freq, ratio 24c, pitch env, key scaling, transpose", 10 },
        { false, transpose, "transpose", 1 },
    };
    for (const auto& c : cases)
    {
        Entry e;
        e.copyOf = c.copy ? "X (b 1)" : "";
        e.report = c.report;
        EXPECT_EQ (e.tags(), c.tags);
        EXPECT_EQ (e.severity(), c.severity) << c.tags;
    }
}

TEST_F (Cells, TheConversionTooltipListsTheNotesWithTheCopyFirst)
{
    auto fixedVoice = voice ("FIXED", 1);
    fixedVoice.ops[0].fixedFreq = true;
    // Only the name will differ from FIXED, so names must not count when sounds are compared.
    auto copy = fixedVoice;
    copy.name = "COPY";
    load ({ bank ("b.syx", { voice ("CLOSE", 2), fixedVoice, copy }) });

    EXPECT_EQ (main.getCellTooltip (0, 7), "Converts closely");
    const auto notes = main.entries[1].report.notes();
    ASSERT_FALSE (notes.isEmpty());
    EXPECT_EQ (main.getCellTooltip (1, 7), notes.joinIntoString ("\n"));
    EXPECT_EQ (main.getCellTooltip (2, 7), "The same sound as FIXED (b 2)\n" + notes.joinIntoString ("\n"));
    EXPECT_EQ (main.getCellTooltip (2, 3), "");
    // The bank has three voices, rows 0 to 2, so row 3 is past the end and gets an empty tooltip.
    EXPECT_EQ (main.getCellTooltip (3, 7), "");
}

/** The cell as paintCell draws it at the given width, right-aligned in an image `extra` wider. */
juce::Image cellAt (Main& main, int row, int columnId, int width, int extra)
{
    juce::Image image (juce::Image::RGB, width + extra, 22, true);
    juce::Graphics g (image);
    // The cell's right edge lands at width + extra. Moving 100 from extra to width keeps the
    // image's size and that edge, so right-aligned text falls on the same pixels either way.
    g.setOrigin (extra, 0);
    main.paintCell (g, row, columnId, width, 22, false);
    return image;
}

TEST_F (Cells, NumbersShowWholeHoweverManyDigitsTheyHave)
{
    load ({ bank ("few.syx", std::vector<DX::Voice> (99, voice ("FEW", 1))) });
    main.table.getHeader().setSortColumnId (4, false);

    // Then one file of 12,000 single voices: five-digit rows and voice numbers. The header that
    // takes the wider columns shows the same sort.
    load ({ bank ("many.syx", std::vector<DX::Voice> (12000, voice ("MANY", 2))) });
    ASSERT_EQ (main.view.size(), 12099u);
    ASSERT_EQ (main.entries.back().number, 12000);
    EXPECT_EQ (main.table.getHeader().getSortColumnId(), 4);
    EXPECT_FALSE (main.table.getHeader().isSortedForwards());

    // The last voice of a file of 4,096 banks, without writing one.
    main.entries.back().number = 131072;
    // The number was written straight into the entry, so the view is rebuilt before column widths
    // are read. 131072 is 4096 times 32 voices and has six digits, one more than the 12000 loaded.
    main.rebuildView();

    const int last = (int) main.view.size() - 1;
    for (auto size : { juce::Point<int> (1180, 860), juce::Point<int> (1098, 755) })
    {
        main.setSize (size.x, size.y);
        for (const int id : { 2, 5 })
        {
            // Drawn at its width, the number looks as it does with room to spare: not cut short.
            const int width = main.table.getHeader().getColumnWidth (id);
            const auto tight = cellAt (main, last, id, width, 100);
            const auto roomy = cellAt (main, last, id, width + 100, 0);
            EXPECT_TRUE (TestSupport::sameImage (tight, roomy)) << "column " << id << " at " << size.x;
        }
        // Columns widened for long numbers must still fit in the table without scrolling sideways.
        EXPECT_LE (main.table.getHeader().getTotalWidth(), main.table.getVisibleContentWidth());
    }
}

/** The main view as drawn, with a point inside the tick box of a row. */
struct Picture
{
    // At scale 1.0 one image pixel is one component unit, so positions within main serve as pixel
    // positions.
    explicit Picture (Main& main) : image (main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f)) {}

    static juce::Point<int> tickBox (Main& main, int row)
    {
        const auto cell = main.table.getCellPosition (1, row, true);
        return main.table.getPosition() + cell.getCentre() + juce::Point<int> (-3, -3);
    }

    juce::Image image;
};

TEST_F (Cells, TickedRowsShowAFilledBoxAndUntickedOnesAnOutline)
{
    load ({ bank ("b.syx", { voice ("ONE", 1), voice ("TWO", 2), voice ("THREE", 3) }) });
    // Loaded voices start out ticked, so only the middle one needs changing.
    main.entries[1].ticked = false;
    Picture picture (main);

    EXPECT_EQ (picture.image.getPixelAt (Picture::tickBox (main, 0).x, Picture::tickBox (main, 0).y),
               Orb::UI::Theme::accent);
    EXPECT_EQ (picture.image.getPixelAt (Picture::tickBox (main, 2).x, Picture::tickBox (main, 2).y),
               Orb::UI::Theme::accent);
    EXPECT_NE (picture.image.getPixelAt (Picture::tickBox (main, 1).x, Picture::tickBox (main, 1).y),
               Orb::UI::Theme::accent);
}

TEST_F (Cells, DraggingFilesOverTheWindowOutlinesTheTableUntilTheyLeaveOrDrop)
{
    // expanded (3) doesn't move the centre, so this is the point 3 pixels left of the table at
    // half its height, outside anything the rows paint.
    const auto edge = main.table.getBounds().expanded (3).getCentre().withX (main.table.getX() - 3);
    const auto colourAtEdge = [&] { return Picture (main).image.getPixelAt (edge.x, edge.y); };
    const auto before = colourAtEdge();

    main.fileDragEnter ({}, 0, 0);
    EXPECT_TRUE (main.dragOver);
    EXPECT_EQ (colourAtEdge(), Orb::UI::Theme::accent);
    main.fileDragExit ({});
    EXPECT_EQ (colourAtEdge(), before);

    main.fileDragEnter ({}, 0, 0);
    // No fileDragExit comes before the drop, so filesDropped has to clear dragOver itself.
    main.filesDropped ({ bank ("dropped.syx", { voice ("DROPPED", 1) }).getFullPathName() }, 0, 0);
    EXPECT_FALSE (main.dragOver);
    EXPECT_EQ (colourAtEdge(), before);
    ASSERT_EQ (main.entries.size(), 1u);
    EXPECT_EQ (main.highlightedEntry(), 0);
}

TEST_F (Cells, TheDropHintShowsOnlyWhileTheListIsEmptyEvenWhenASearchHidesEverything)
{
    // The hint sits in the middle of the table, below the header.
    const auto centre = main.table.getBounds().withTrimmedTop (24).getCentre();
    const auto hintArea = juce::Rectangle<int> (centre.x - 90, centre.y - 8, 180, 16);
    const auto textPixels = [&]
    {
        Picture picture (main);
        int count = 0;
        for (int y = hintArea.getY(); y < hintArea.getBottom(); ++y)
            for (int x = hintArea.getX(); x < hintArea.getRight(); ++x)
                if (picture.image.getPixelAt (x, y).getBrightness() > 0.2f)
                    ++count;
        return count;
    };

    EXPECT_GT (textPixels(), 50);
    load ({ bank ("b.syx", { voice ("ONE", 1) }) });
    search ("nothing like it");
    // The search leaves no rows, but the list still holds a voice: the hint depends on the
    // entries, not on the rows shown.
    EXPECT_EQ (textPixels(), 0);
}
} // namespace
