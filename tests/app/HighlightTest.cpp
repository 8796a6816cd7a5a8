/*
 * Checks that sorting, searching, removing, clearing and loading more never put another voice
 * under the highlight, even for a moment. A subclass of the main component notes the highlighted
 * serial at each selection change. Set-up loads six voices, highlights serial 1 and empties the
 * notes, so they hold only what the tested step causes.
 */
#include "Librarian.h"

using TestSupport::voice;

namespace
{
/** Records which entry is highlighted each time the table's selection changes. */
class RecordingMain : public Main
{
public:
    RecordingMain() : Main (false) {}

    void selectedRowsChanged (int lastRowSelected) override
    {
        Main::selectedRowsChanged (lastRowSelected);
        const int i = highlightedEntry();
        // The base class has run first, so this sees its finished state. Serials are noted because
        // an index into entries may mean another voice after a removal.
        seen.push_back (i < 0 ? -1 : entries[(size_t) i].serial);
    }

    std::vector<int> seen;
};

class Highlight : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<DX::Voice> voices;
        for (int i = 0; i < 6; ++i)
            voices.push_back (voice (juce::String::charToString ((juce::juce_wchar) ('F' - i)), i));
        juce::Array<juce::File> list;
        list.add (TestSupport::writeVoices (files / "b.syx", voices));
        main.load (list);
        main.table.selectRow (1);  // "E", serial 1
        main.seen.clear();
    }

    /** Every entry highlighted on the way is the one that was highlighted, or none. */
    void expectOnly (int serial)
    {
        for (auto s : main.seen)
            EXPECT_TRUE (s == serial || s == -1) << "serial " << s << " was highlighted on the way";
    }

    TestSupport::TempFolder files;
    RecordingMain main;
};

TEST_F (Highlight, SortingHighlightsNoOtherVoiceOnTheWay)
{
    // "E" moves from row 1 to row 4; a selection left on row 1 would highlight "B", serial 4.
    main.sortOrderChanged (3, true);  // reverses the list
    expectOnly (1);
    ASSERT_FALSE (main.seen.empty());
    EXPECT_EQ (main.seen.back(), 1);
}

TEST_F (Highlight, SearchingHighlightsNoOtherVoiceOnTheWay)
{
    main.searchField.setText ("E", false);
    // setText with false sends no change message, so the handler is called by hand.
    main.searchField.onTextChange();
    expectOnly (1);
    EXPECT_EQ (main.seen.back(), 1);
}

TEST_F (Highlight, RemovingHighlightsNothing)
{
    main.removeHighlighted();
    expectOnly (-1);
    EXPECT_EQ (main.highlightedEntry(), -1);
}

TEST_F (Highlight, ClearingWithARowSelectedEmptiesTheListSafely)
{
    main.table.selectRangeOfRows (0, 5);
    main.seen.clear();
    main.clear();
    expectOnly (-1);
    EXPECT_TRUE (main.entries.empty());
    EXPECT_TRUE (main.view.empty());
    EXPECT_EQ (main.table.getNumSelectedRows(), 0);
    EXPECT_EQ (main.voiceView.entry, nullptr);
}

TEST_F (Highlight, LoadingMoreKeepsTheHighlightedVoice)
{
    juce::Array<juce::File> list;
    list.add (TestSupport::writeVoices (files / "more.syx", { voice ("MORE", 50) }));
    main.load (list);
    expectOnly (1);
    EXPECT_EQ (main.entries[(size_t) main.highlightedEntry()].serial, 1);
    // Adding entries can move the vector's storage, so the view's pointer must be the current
    // address.
    EXPECT_EQ (main.voiceView.entry, &main.entries[1]);
}
} // namespace
