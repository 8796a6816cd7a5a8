/*
 * Loads small banks into a librarian, searches them and checks the rows shown, the count label,
 * the highlight and the scroll position. A search narrows main.view while main.entries keeps the
 * whole collection, so row numbers change with the search text. The tests therefore identify
 * voices by serial, which counts from 0 in load order across the banks. Banks have to be loaded
 * before a search for those numbers to mean anything.
 */
#include "Librarian.h"

using TestSupport::voice;

namespace
{
using Search = TestSupport::Librarian;

TEST_F (Search, MatchesNamesAndBanksIgnoringCaseAndSurroundingSpace)
{
    load ({ bank ("Strings.syx", { voice ("SOFT PAD", 1), voice ("CELLO", 2) }),
            bank ("Keys.syx", { voice ("E.PIANO", 3), voice ("PAD KEYS", 4) }) });

    struct Case { const char* text; std::vector<int> shown; };
    // Serials 0 and 1 come from Strings.syx, 2 and 3 from Keys.syx. So "pad" finds SOFT PAD (0)
    // and PAD KEYS (3), while "KEY" finds both voices of the second bank, E.PIANO through its bank
    // name alone.
    const Case cases[] = {
        { "pad", { 0, 3 } },       // names, any case
        { "  Pad ", { 0, 3 } },    // trimmed
        { "strings", { 0, 1 } },   // bank names
        { "KEY", { 2, 3 } },       // bank or name
        { "xyz", {} },
        { "", { 0, 1, 2, 3 } },
    };
    for (const auto& c : cases)
    {
        search (c.text);
        EXPECT_EQ (shownSerials(), c.shown) << "search \"" << c.text << "\"";
    }
}

TEST_F (Search, TextBeyondAsciiIsMatchedIgnoringCaseToo)
{
    // A plain char literal is taken as ASCII by juce::String, so text with an umlaut has to go
    // through fromUTF8.
    load ({ bank (juce::String::fromUTF8 ("Bänke.syx"), { voice ("ONE", 1) }), bank ("plain.syx", { voice ("TWO", 2) }) });

    search (juce::String::fromUTF8 ("änk"));
    EXPECT_EQ (shownSerials(), (std::vector<int> { 0 }));
    search ("NKE");
    EXPECT_EQ (shownSerials(), (std::vector<int> { 0 })) << "ASCII text in a name with other characters";
}

TEST_F (Search, TheCountSaysHowManyAreShownAndEscapeShowsAllAgain)
{
    std::vector<DX::Voice> voices;
    for (int i = 0; i < 40; ++i)
        voices.push_back (voice (i < 5 ? "BELL " + juce::String (i) : "OTHER " + juce::String (i), i));
    load ({ bank ("b.syx", voices) });
    // Unticks serials 3 to 39, which leaves three ticked. The flags are set directly in the
    // entries, so the summaries are refreshed by hand below.
    for (int i = 3; i < 40; ++i)
        main.entries[(size_t) i].ticked = false;
    main.updateSummaries();
    EXPECT_EQ (main.countLabel.getText(), "3 of 40 ticked");

    search ("bell");
    EXPECT_EQ (main.countLabel.getText(), "3 of 40 ticked, 5 shown");

    // Calls the field's escape handler directly, so the test needs no keyboard focus.
    main.searchField.onEscapeKey();
    EXPECT_TRUE (main.searchField.isEmpty());
    EXPECT_EQ (main.view.size(), 40u);
    EXPECT_EQ (main.countLabel.getText(), "3 of 40 ticked");
}

TEST_F (Search, TheHighlightStaysWhileItsRowIsShownAndGoesWhenHidden)
{
    load ({ bank ("b.syx", { voice ("ALPHA", 1), voice ("BETA", 2), voice ("GAMMA", 3) }) });
    main.table.selectRow (2);

    search ("a");  // all three
    EXPECT_EQ (highlightedSerial(), 2);
    search ("gam");
    EXPECT_EQ (highlightedSerial(), 2);
    // GAMMA moved from row 2 to row 0, so the selection has to follow the voice and not the row
    // number.
    EXPECT_EQ (main.table.getSelectedRow(), 0);

    // With the highlighted voice filtered out, the name field, the save button and the voice view
    // must let go of it too.
    search ("beta");
    EXPECT_EQ (highlightedSerial(), -1);
    EXPECT_FALSE (main.nameField.isEnabled());
    EXPECT_TRUE (main.nameField.isEmpty());
    EXPECT_FALSE (main.savePatchButton.isEnabled());
    EXPECT_EQ (main.voiceView.entry, nullptr);
}
} // namespace

// The three parts build on each other: each starts from the search text and list that the one
// before left.
TEST_F (Search, ResultsOpenAtTheirFirstRowUnlessTheHighlightedVoiceIsAmongThem)
{
    // 200 voices, 60 of them pianos: rows 1, 4, ... 178.
    std::vector<DX::Voice> voices;
    for (int i = 0; i < 200; ++i)
        voices.push_back (voice ((i % 3 == 1 && i < 180 ? "PIANO " : "OTHER ") + juce::String (i), i));
    load ({ bank ("b.syx", voices) });

    // Whole division gives the topmost row even when it is partly scrolled out, whereas inView
    // asks for the full height of a row.
    const auto firstRowInView = [this]
    { return main.table.getViewport()->getViewPositionY() / main.table.getRowHeight(); };
    const auto inView = [this] (int row)
    {
        const int top = main.table.getViewport()->getViewPositionY(), height = main.table.getViewport()->getViewHeight();
        return row * main.table.getRowHeight() >= top && (row + 1) * main.table.getRowHeight() <= top + height;
    };

    // Scrolled to the end with the last voice, no piano, highlighted.
    main.table.selectRow (199);
    // Makes sure the list really was scrolled; otherwise a first row of 0 after the search would
    // prove nothing.
    ASSERT_GT (firstRowInView(), 100);
    search ("piano");
    ASSERT_EQ (main.view.size(), 60u);
    EXPECT_EQ (highlightedSerial(), -1);
    EXPECT_EQ (firstRowInView(), 0) << "the first match opens the results";

    // Scrolled down with nothing highlighted: clearing the search shows the first voice.
    main.table.scrollToEnsureRowIsOnscreen (59);
    ASSERT_GT (firstRowInView(), 0);
    search ("");
    EXPECT_EQ (firstRowInView(), 0);

    // A highlighted match stays highlighted and in view.
    main.table.selectRow (178);
    search ("piano");
    EXPECT_EQ (highlightedSerial(), 178);
    // Pianos sit at every third row from 1, so row 178 becomes (178 - 1) / 3 = 59, the last of the
    // 60 results.
    EXPECT_EQ (main.table.getSelectedRow(), 59);
    EXPECT_TRUE (inView (59));
}
