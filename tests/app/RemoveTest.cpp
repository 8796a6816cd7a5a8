/*
 * Checks how voices leave the librarian's list, either as highlighted rows or all at once. The
 * tests load banks through the shared fixture, select rows in the table and call the handlers
 * directly. They then compare the names or serials that are left and, where it matters, the new
 * log lines and labels.
 */
#include "Librarian.h"

using TestSupport::lines;
using TestSupport::voice;

namespace
{
using Removing = TestSupport::Librarian;

TEST_F (Removing, RemoveTakesOutTheHighlightedVoicesAndSaysHowMany)
{
    load ({ bank ("b.syx", { voice ("A", 1), voice ("B", 2), voice ("C", 3), voice ("D", 4) }) });
    // Without a selected row, removeHighlighted must change nothing and log nothing; the expected
    // log below has no line for this call.
    main.table.deselectAllRows();
    main.removeHighlighted();
    EXPECT_EQ (main.entries.size(), 4u);

    main.table.selectRow (3);
    main.removeHighlighted();
    // D was taken from the end of the list, so rows 0 and 1 are still A and B, and C alone
    // remains.
    main.table.selectRangeOfRows (0, 1);
    main.removeHighlighted();

    EXPECT_EQ (names(), (std::vector<juce::String> { "C" }));
    EXPECT_EQ (newLogLines(), lines ({ "b.syx: 4 voices", "Took 1 voice out of the list.",
                                       "Took 2 voices out of the list." }));
    EXPECT_EQ (main.highlightedEntry(), -1);
    EXPECT_EQ (main.countLabel.getText(), "1 of 1 ticked");
}

TEST_F (Removing, RemovingScatteredRowsKeepsTheRestInOrder)
{
    std::vector<DX::Voice> voices;
    for (int i = 0; i < 32; ++i)
        voices.push_back (voice ("V" + juce::String (i), i));
    for (int k = 0; k < 20; ++k)
        load ({ bank ("b" + juce::String (k) + ".syx", voices) });
    ASSERT_EQ (main.entries.size(), 640u);

    // Each even row is a range of its own, 320 in all, so the removal can't be done as one block.
    juce::SparseSet<int> everyOther;
    for (int row = 0; row < 640; row += 2)
        everyOther.addRange ({ row, row + 1 });
    main.table.setSelectedRows (everyOther);
    main.removeHighlighted();

    ASSERT_EQ (main.entries.size(), 320u);
    // Serials count from 0 in load order. Without the even rows, entry i holds serial 2i + 1: 1,
    // 3, 5 and so on.
    for (size_t i = 0; i < main.entries.size(); ++i)
        ASSERT_EQ (main.entries[i].serial, (int) (2 * i + 1));
    EXPECT_EQ (newLogLines()[20], "Took 320 voices out of the list.");
}

TEST_F (Removing, DeleteKeyRemovesTheHighlightedVoices)
{
    load ({ bank ("b.syx", { voice ("A", 1), voice ("B", 2) }) });
    main.table.selectRow (0);
    main.deleteKeyPressed (0);
    EXPECT_EQ (names(), (std::vector<juce::String> { "B" }));
}

TEST_F (Removing, ClearEmptiesTheListButKeepsTheSearchAndTheSerials)
{
    load ({ bank ("b.syx", { voice ("A", 1), voice ("B", 2) }) });
    search ("a");
    main.table.selectRow (0);
    main.clear();

    EXPECT_TRUE (main.entries.empty());
    EXPECT_TRUE (main.loadedFiles.isEmpty());
    EXPECT_EQ (main.searchField.getText(), "a");
    // The counter goes on from 2, so voices loaded later don't reuse the serials of the cleared
    // ones.
    EXPECT_EQ (main.nextSerial, 2);
    EXPECT_EQ (newLogLines(), lines ({ "b.syx: 2 voices", "Cleared the list." }));
    EXPECT_EQ (main.countLabel.getText(), "0 of 0 ticked");
}
} // namespace
