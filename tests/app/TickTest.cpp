/*
 * Checks each way of changing ticks: box clicks, the space key, the shown or highlighted rows, and
 * unticking copies. The tests share five loaded voices and mostly compare the ticks of all five,
 * so a change to a row that should stay alone is caught too. Ticks live in `main.entries`, while
 * the actions pick their rows from the table's selection or the search, which must therefore be
 * set first.
 */
#include "Librarian.h"

using TestSupport::lines;
using TestSupport::voice;

namespace
{
class Ticks : public TestSupport::Librarian
{
protected:
    void SetUp() override
    {
        // All five start ticked. ONE AGAIN has the number of ONE under another name, which makes
        // it a copy.
        load ({ bank ("b.syx", { voice ("ONE", 1), voice ("TWO", 2), voice ("THREE", 3), voice ("FOUR", 4),
                                 voice ("ONE AGAIN", 1) }) });
    }

    // Reads the entries rather than the table, so rows hidden by a search are included.
    std::vector<bool> ticks() const
    {
        std::vector<bool> result;
        for (const auto& e : main.entries)
            result.push_back (e.ticked);
        return result;
    }
};

TEST_F (Ticks, ATickBoxClickTogglesItsRowAloneUnlessTheRowIsPartOfASelection)
{
    main.table.selectRow (1);
    main.tickClicked (1);
    EXPECT_EQ (ticks(), (std::vector<bool> { true, false, true, true, true }));
    main.tickClicked (3);  // not selected
    EXPECT_EQ (ticks(), (std::vector<bool> { true, false, true, false, true }));

    // A shift-click extending the selection to rows 1..3: all take the opposite of the clicked row.
    main.table.selectRangeOfRows (1, 3);
    // Rows 1 to 3 are off, on, off. The clicked row 3 is off, so all three go on.
    main.tickClicked (3);
    EXPECT_EQ (ticks(), (std::vector<bool> { true, true, true, true, true }));
    main.tickClicked (2);
    EXPECT_EQ (ticks(), (std::vector<bool> { true, false, false, false, true }));
    EXPECT_EQ (main.countLabel.getText(), "2 of 5 ticked");
}

TEST_F (Ticks, SpaceTicksAllHighlightedWhenOneIsUntickedElseUnticksThem)
{
    main.table.selectRangeOfRows (0, 2);
    main.toggleHighlighted();
    EXPECT_EQ (ticks(), (std::vector<bool> { false, false, false, true, true }));

    // Rows 0 to 2 are now mixed, and a single unticked one is enough to tick them all.
    main.entries[1].ticked = true;
    main.toggleHighlighted();
    EXPECT_EQ (ticks(), (std::vector<bool> { true, true, true, true, true }));
}

TEST_F (Ticks, SpaceInTheTableRunsTheActionButNotWithAModifier)
{
    int calls = 0;
    main.table.onSpace = [&] { ++calls; };
    EXPECT_TRUE (main.table.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (calls, 1);
    // On Windows and Linux the command modifier is the same as ctrl; on macOS it is a separate
    // key.
    for (auto modifier : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                           juce::ModifierKeys::altModifier, juce::ModifierKeys::commandModifier })
        main.table.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, modifier, 0));
    EXPECT_EQ (calls, 1);
}

TEST_F (Ticks, SelectAllAndDeselectAllChangeOnlyTheShownRows)
{
    // Matches ONE and ONE AGAIN whatever the case, leaving rows 0 and 4 shown.
    search ("one");
    main.tickShown (false);
    EXPECT_EQ (ticks(), (std::vector<bool> { false, true, true, true, false }));
    // A hidden row unticked by hand, which must stay so when the shown rows are ticked.
    main.entries[2].ticked = false;
    main.tickShown (true);
    EXPECT_EQ (ticks(), (std::vector<bool> { true, true, false, true, true }));
}

TEST_F (Ticks, TickAndUntickChosenChangeTheHighlightedRows)
{
    main.table.selectRow (1);
    main.table.selectRangeOfRows (1, 2);
    // Sets the given state instead of toggling, so the rows' earlier ticks do not matter.
    main.tickHighlighted (false);
    EXPECT_EQ (ticks(), (std::vector<bool> { true, false, false, true, true }));
    main.tickHighlighted (true);
    EXPECT_EQ (ticks(), (std::vector<bool> { true, true, true, true, true }));
}

TEST_F (Ticks, UntickCopiesReachesHiddenCopiesAndSaysHowMany)
{
    search ("two");
    main.untickCopies();
    EXPECT_EQ (ticks(), (std::vector<bool> { true, true, true, true, false }));
    // The count is of ticks changed, not of copies present, so a second run reports 0.
    main.untickCopies();
    EXPECT_EQ (newLogLines(), lines ({ "b.syx: 5 voices", "Unticked 1 copy.", "Unticked 0 copies." }));
}

TEST_F (Ticks, AnUntickedRowShowsTheEmptyBoxAndItsTooltipsSaySo)
{
    main.entries[0].ticked = false;
    EXPECT_EQ (main.getCellTooltip (0, 1), "Not exported");
    EXPECT_EQ (main.getCellTooltip (1, 1), "Ticked for export");
    EXPECT_EQ (main.getCellTooltip (99, 1), "");
}
} // namespace
