/*
 * Loads small sets of generated voices into the librarian window and checks which entries are
 * marked as copies, and of what. Each test writes its voices to files, loads them and reads the
 * entries' copyOf text, some after removing, sorting or renaming. A mark depends on the sound and
 * on the order of the entries, not on the names.
 */
#include "Librarian.h"

using TestSupport::voice;

namespace
{
using CopyMarks = TestSupport::Librarian;

constexpr int soundBytes = 118; // the packed record before the name

/** The voice read from a bank whose first packed record is the given voice's with one byte's
    lowest bit flipped. */
DX::Voice withPackedBitFlipped (const DX::Voice& v, int byte)
{
    // The 4096 data bytes are 32 records of 128 bytes, and each record is 118 bytes of sound and
    // 10 of name.
    constexpr int header = 6, bankBytes = 4096;
    auto dump = DX::writeBank ({ v });
    auto* bytes = static_cast<juce::uint8*> (dump.getData());
    bytes[header + byte] ^= 1;
    int sum = 0;
    for (int i = 0; i < bankBytes; ++i)
        sum += bytes[header + i];
    // The checksum brings the low seven bits of the whole sum to zero: a sum of 300 gives 84, and
    // 384 is 3 * 128. It must be made anew after the flip.
    bytes[header + bankBytes] = (juce::uint8) (-sum & 0x7f);
    juce::String error;
    return DX::read (dump, error).front();
}

TEST_F (CopyMarks, AVoiceThatDiffersOnlyInNameIsACopyOfTheFirst)
{
    load ({ bank ("first.syx", { voice ("ORIGINAL", 1), voice ("OTHER", 2) }),
            bank ("second.syx", { voice ("RENAMED", 1) }) });

    EXPECT_TRUE (main.entries[0].copyOf.isEmpty());
    EXPECT_TRUE (main.entries[1].copyOf.isEmpty());
    EXPECT_EQ (main.entries[2].copyOf, "ORIGINAL (first 1)");
    EXPECT_EQ (main.entries[2].tags(), "copy");
}

TEST_F (CopyMarks, AChangeInAnyByteOfTheSoundMakesANewSound)
{
    const auto base = voice ("SAME NAME", 1234);
    std::vector<DX::Voice> voices { base };
    for (int byte = 0; byte < soundBytes; ++byte)
    {
        voices.push_back (withPackedBitFlipped (base, byte));
        // Proves that the flip survived reading and packing in that one byte, or the check on the
        // marks below would show nothing.
        const auto changed = DX::pack (voices.back()), original = DX::pack (base);
        for (int i = 0; i < (int) original.size(); ++i)
            ASSERT_EQ (changed[(size_t) i] != original[(size_t) i], i == byte) << "byte " << byte << ", at " << i;
    }
    load ({ bank ("b.syx", voices) });

    ASSERT_EQ (main.entries.size(), voices.size());
    // Voice 1 is the unchanged base, so voice 2 has byte 0 changed and voice 119 byte 117.
    for (const auto& e : main.entries)
        EXPECT_EQ (e.copyOf, "") << "voice " << e.number << ", packed byte " << e.number - 2 << " changed";
}

TEST_F (CopyMarks, AnEmptyNamedFirstVoiceGivesACopyTextStartingWithASpace)
{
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
    // The 2 is BETA's place in its file, not its row, which is now the first.
    EXPECT_EQ (main.entries[1].copyOf, "BETA (b 2)");
}

TEST_F (CopyMarks, RenamingKeepsTheSoundSoTheMarkStays)
{
    load ({ bank ("b.syx", { voice ("ONE", 1), voice ("TWO", 1) }) });
    main.table.selectRow (0);
    main.nameField.setText ("NEW NAME", false);
    // setText was told to send no change message, so the handler is called by hand.
    main.nameField.onTextChange();
    EXPECT_EQ (main.entries[0].voice.name, "NEW NAME");
    main.changed();
    EXPECT_EQ (main.entries[1].copyOf, "NEW NAME (b 1)");
}
} // namespace
