/*
 * Reads real .syx files with DX::read and checks each voice count against a table, with a fault in
 * a file giving either a full count or none. One bank is then checked by its first and last voice
 * names and by a round trip through DX::writeBank.
 */
#include <gtest/gtest.h>

#include "dx7/DX7.h"
#include "support/Samples.h"

TEST (DX7Samples, RealFilesGiveTheVoicesTheyHold)
{
    struct Case
    {
        const char* file;
        size_t voices;
    };
    const Case cases[] = {
        { "rom1a-bank.syx", 32 },
        { "single-voice.syx", 1 },
        { "headerless-4096.syx", 32 },
        { "two-banks.syx", 64 },
        { "truncated-bank.syx", 0 },
        { "bank-one-byte-short.syx", 32 },
        { "bank-bad-checksum-count.syx", 32 },
        { "bank-bit7-bytes.syx", 32 },
        { "tx802-voices-multi.syx", 32 },
        { "macos-sidecar.syx", 0 },
        { "not-dx7-4960.syx", 0 },
        { "32-banks-in-one.syx", 1024 },
    };
    juce::StringArray files;
    for (const auto& c : cases)
        files.add (c.file);
    VOICEWELL_NEED_SAMPLES (files);

    for (const auto& c : cases)
    {
        const auto file = TestSupport::samplesFolder().getChildFile (c.file);
        SCOPED_TRACE (c.file);
        juce::String error;
        const auto voices = DX::read (file, error);
        EXPECT_EQ (voices.size(), c.voices);
        // The message is empty exactly when voices were found: truncated-bank.syx needs 0 voices
        // and a message, bank-bad-checksum-count.syx 32 voices and none.
        EXPECT_EQ (error.isEmpty(), c.voices > 0) << error;
    }

    juce::String error;
    const auto rom = DX::read (TestSupport::samplesFolder().getChildFile ("rom1a-bank.syx"), error);
    // Stops here on a wrong size, as front and back need a non-empty list.
    ASSERT_EQ (rom.size(), 32u);
    EXPECT_EQ (rom.front().name, "BRASS   1");
    EXPECT_EQ (rom.back().name, "TAKE OFF");
    // Written again and read back, the factory bank is unchanged.
    juce::MemoryBlock written = DX::writeBank (rom);
    EXPECT_EQ (DX::read (written, error), rom);
}
