/*
 * Checks the librarian's column sorting on five voices in two banks, whose values are chosen so
 * that the six sorting columns tested each give a different order. The tests call sortOrderChanged
 * as a click on a column header would and compare the serials, which number the voices in load
 * order. They also check that the highlight stays with its voice.
 */
#include "Librarian.h"

using TestSupport::voice;

namespace
{
class Sorting : public TestSupport::Librarian
{
protected:
    void SetUp() override
    {
        auto b = voice ("b", 1);
        b.algorithm = 3;
        b.ops[0].fixedFreq = true;  // severity 4
        auto ten = voice ("Voice 10", 2);
        ten.algorithm = 1;
        ten.transpose = 25;         // severity 1
        auto a = voice ("a", 3);
        a.algorithm = 3;
        a.pitchLevels[0] = 60;      // severity 2
        auto upperA = voice ("A", 4);
        upperA.algorithm = 2;
        auto two = voice ("voice 2", 5);
        two.algorithm = 1;

        // The load order sets the serials: b is 0, Voice 10 is 1, a is 2, A is 3 and voice 2 is 4.
        load ({ bank ("Bank 10.syx", { b, ten, a }), bank ("bank 2.syx", { upperA, two }) });
    }
};

TEST_F (Sorting, EachColumnSortsForwardsWithTiesInLoadOrderAndBackwardsAsTheExactReverse)
{
    struct Case { int column; std::vector<int> forwards; };
    const Case cases[] = {
        { 3, { 2, 3, 0, 4, 1 } },  // Name: natural order, case ignored; "a" and "A" tie
        { 4, { 3, 4, 0, 1, 2 } },  // Bank: "bank 2" before "Bank 10"
        { 5, { 0, 3, 1, 4, 2 } },  // Voice number
        { 6, { 1, 4, 3, 0, 2 } },  // Alg
        { 7, { 3, 4, 1, 2, 0 } },  // Conversion severity
        { 2, { 0, 1, 2, 3, 4 } },  // "#": load order
    };
    for (const auto& c : cases)
    {
        main.sortOrderChanged (c.column, true);
        EXPECT_EQ (serials(), c.forwards) << "column " << c.column;

        main.sortOrderChanged (c.column, false);
        // Ties are turned round as well: by name, a comes before A forwards and after it
        // backwards. A backward sort that kept ties in load order would fail here.
        auto backwards = c.forwards;
        std::reverse (backwards.begin(), backwards.end());
        EXPECT_EQ (serials(), backwards) << "column " << c.column << " backwards";
    }
}

TEST_F (Sorting, TheTickColumnDoesNotSort)
{
    // Sorting by name first makes the order differ from the load order, so a tick column that fell
    // back to load order would be noticed.
    main.sortOrderChanged (3, true);
    const auto before = serials();
    main.sortOrderChanged (1, false);
    main.sortOrderChanged (0, false);
    EXPECT_EQ (serials(), before);
}

TEST_F (Sorting, TheHighlightedVoiceStaysHighlightedAndAMultiRowSelectionShrinksToIt)
{
    main.table.selectRow (4);             // "voice 2", serial 4
    main.table.selectRangeOfRows (4, 1);  // rows 1..4, the last selected row 1 is serial 1
    ASSERT_EQ (highlightedSerial(), 1);

    main.sortOrderChanged (3, true);
    EXPECT_EQ (highlightedSerial(), 1);
    EXPECT_EQ (main.table.getNumSelectedRows(), 1);
    // Voice 10 comes last by name, so its row is now 4.
    EXPECT_EQ (main.table.getSelectedRow(), 4);
    EXPECT_EQ (main.nameField.getText(), "Voice 10");
}
} // namespace
