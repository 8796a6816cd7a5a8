/*
 * Checks the librarian's summary labels and export buttons against the number of ticked entries
 * and the chosen bank size. fill puts entries straight into the list, so no bank files are needed.
 * The tests then set ticks, choose a size by its ID in the box and read the labels or bankSize.
 */
#include "Librarian.h"

namespace
{
class Summaries : public TestSupport::Librarian
{
protected:
    /** n entries, the first t of them ticked. */
    void fill (int n, int t)
    {
        for (int i = 0; i < n; ++i)
        {
            Entry e;
            e.voice = TestSupport::voice ("V", i);
            e.bank = "b";
            e.number = i + 1;
            // Taking the serial from the librarian's own counter keeps it unique, also after a
            // second fill.
            e.serial = main.nextSerial++;
            e.ticked = i < t;
            main.entries.push_back (e);
        }
        // The entries were added behind the librarian's back, so it has to be told before its
        // labels follow.
        main.changed();
    }
};

TEST_F (Summaries, BankAndSysexSummariesCountTheTickedVoices)
{
    struct Case { int ticked, bankSizeId; const char* banks; const char* sysex; };
    // Patch banks follow the chosen size and may end short. Sysex banks hold 32 voices whatever
    // the choice, and the last one is filled up: 70 = 2 x 32 + 6 needs 32 - 6 = 26 more, and 300 =
    // 9 x 32 + 12 needs 20.
    const Case cases[] = {
        { 5, 3, "1 bank: 5", "1 bank: 5 (+ 27 INIT VOICE)" },
        { 70, 1, "3 banks: 2 x 32 + 6", "3 banks: 2 x 32 + 6 (+ 26 INIT VOICE)" },
        { 64, 2, "1 bank: 64", "2 banks: 2 x 32" },
        { 300, 6, "1 bank: 300", "10 banks: 9 x 32 + 12 (+ 20 INIT VOICE)" },
        { 32, 5, "1 bank: 32", "1 bank: 32" },
        { 0, 6, "Nothing ticked", "Nothing ticked" },
    };
    fill (300, 0);
    for (const auto& c : cases)
    {
        for (int i = 0; i < 300; ++i)
            main.entries[(size_t) i].ticked = i < c.ticked;
        main.bankSizeBox.setSelectedId (c.bankSizeId, juce::sendNotificationSync);
        // The ticks were changed directly on the entries, so the labels need this call even when
        // the box reports no change.
        main.updateSummaries();

        EXPECT_EQ (main.bankSummaryLabel.getText(), c.banks) << c.ticked << " ticked";
        EXPECT_EQ (main.sysexSummaryLabel.getText(), c.sysex) << c.ticked << " ticked";
        EXPECT_EQ (main.countLabel.getText(), juce::String (c.ticked) + " of 300 ticked");
        EXPECT_EQ (main.exportBanksButton.isEnabled(), c.ticked > 0);
        EXPECT_EQ (main.exportSysexButton.isEnabled(), c.ticked > 0);
    }
}

TEST_F (Summaries, ChangingThePatchesPerBankChoiceUpdatesTheSummary)
{
    fill (70, 70);
    main.bankSizeBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (main.bankSummaryLabel.getText(), "3 banks: 2 x 32 + 6");
}

TEST_F (Summaries, BankSizeFollowsTheChoiceAndAllInOneIsTheTickedCountAtLeastOne)
{
    fill (40, 7);
    // IDs 1 to 5 double the size from 32 to 512. ID 6 puts all 7 ticked voices in one bank, and so
    // does 0, which stands for no selection.
    const std::pair<int, int> cases[] = { { 1, 32 }, { 2, 64 }, { 3, 128 }, { 4, 256 }, { 5, 512 }, { 6, 7 }, { 0, 7 } };
    for (auto [id, size] : cases)
    {
        main.bankSizeBox.setSelectedId (id, juce::dontSendNotification);
        EXPECT_EQ (main.bankSize(), size) << "id " << id;
    }

    // This unticks all 40 entries, as no search hides one. The ticked count would give a bank size
    // of 0, so the lower limit of 1 applies.
    main.tickShown (false);
    main.bankSizeBox.setSelectedId (6, juce::dontSendNotification);
    EXPECT_EQ (main.bankSize(), 1);
}

TEST_F (Summaries, AnEmptyLibrarianHasNothingTicked)
{
    EXPECT_EQ (main.countLabel.getText(), "0 of 0 ticked");
    EXPECT_EQ (main.bankSummaryLabel.getText(), "Nothing ticked");
    EXPECT_EQ (main.sysexSummaryLabel.getText(), "Nothing ticked");
    EXPECT_FALSE (main.exportBanksButton.isEnabled());
    EXPECT_FALSE (main.exportSysexButton.isEnabled());
}
} // namespace
