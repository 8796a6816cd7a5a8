/*
 * Checks which voices in the list are marked as copies, and of what. Each test loads small banks
 * in which equal seeds mean equal sounds, then reads copyOf from the entries. The text gives the
 * first equal voice's name, its file and its 1-based position there.
 */
#include "Librarian.h"

using TestSupport::voice;

namespace
{
using CopyMarks = TestSupport::Librarian;

TEST_F (CopyMarks, AVoiceThatDiffersOnlyInNameIsACopyOfTheFirst)
{
    // Entries follow load order, so index 2 is the second file's only voice.
    load ({ bank ("first.syx", { voice ("ORIGINAL", 1), voice ("OTHER", 2) }),
            bank ("second.syx", { voice ("RENAMED", 1) }) });

    EXPECT_TRUE (main.entries[0].copyOf.isEmpty());
    EXPECT_TRUE (main.entries[1].copyOf.isEmpty());
    EXPECT_EQ (main.entries[2].copyOf, "ORIGINAL (first 1)");
    EXPECT_EQ (main.entries[2].tags(), "copy");
}

TEST_F (CopyMarks, AnEmptyNamedFirstVoiceGivesACopyTextStartingWithASpace)
{
    // Even without a name the text is not empty, so the entry still counts as a copy.
    load ({ bank ("b.syx", { voice ("", 1), voice ("SAME", 1) }) });
    EXPECT_EQ (main.entries[1].copyOf, " (b 1)");
}

TEST_F (CopyMarks, EveryLaterCopyNamesTheFirstOne)
{
    load ({ bank ("b.syx", { voice ("ONE", 1), voice ("TWO", 1), voice ("THREE", 1) }) });
    EXPECT_EQ (main.entries[1].copyOf, "ONE (b 1)");
    EXPECT_EQ (main.entries[2].copyOf, "ONE (b 1)");
}

TEST_F (CopyMarks, RemovingTheFirstOfTwoEqualVoicesClearsTheOthersMark)
{
    load ({ bank ("b.syx", { voice ("ONE", 1), voice ("TWO", 1) }) });
    // Proves the mark was there before, or the last check would show nothing.
    ASSERT_FALSE (main.entries[1].copyOf.isEmpty());

    main.table.selectRow (0);
    main.removeHighlighted();
    ASSERT_EQ (names(), (std::vector<juce::String> { "TWO" }));
    EXPECT_TRUE (main.entries[0].copyOf.isEmpty());
}

TEST_F (CopyMarks, SortingByNameBackwardsSwapsWhichOneIsTheCopy)
{
    load ({ bank ("b.syx", { voice ("ALPHA", 1), voice ("BETA", 1) }) });
    main.sortOrderChanged (3, false);
    ASSERT_EQ (names(), (std::vector<juce::String> { "BETA", "ALPHA" }));
    EXPECT_TRUE (main.entries[0].copyOf.isEmpty());
    // The 2 is BETA's place in its file, not its new row.
    EXPECT_EQ (main.entries[1].copyOf, "BETA (b 2)");
}

TEST_F (CopyMarks, RenamingKeepsTheSoundSoTheMarkStays)
{
    load ({ bank ("b.syx", { voice ("ONE", 1), voice ("TWO", 1) }) });
    main.table.selectRow (0);
    // With false, setText sends no change message, so the handler is called by hand.
    main.nameField.setText ("NEW NAME", false);
    main.nameField.onTextChange();
    EXPECT_EQ (main.entries[0].voice.name, "NEW NAME");
    main.changed();
    EXPECT_EQ (main.entries[1].copyOf, "NEW NAME (b 1)");
}
} // namespace
