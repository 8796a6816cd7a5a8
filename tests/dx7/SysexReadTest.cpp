/*
 * Pins down how DX::read finds dumps in a byte stream and how it turns their bytes into voice
 * fields. A table of byte sequences covers framing: order, junk between dumps, missing tails,
 * foreign messages and data without headers. Further tests place known values at fixed offsets in
 * packed and single-voice records, then try extreme bytes, odd names and files on disk. Most
 * inputs start as a good dump from Fixtures and are altered, so expected voices can be rebuilt
 * from their index.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"

#include <functional>

using namespace Fixtures;

namespace
{
// One row of the table. The input is a function, so its bytes are built when the row runs, whereas
// the expected voices are built with the table.
struct ReadCase
{
    const char* what;
    std::function<Bytes()> data;
    std::vector<DX::Voice> expected; // empty: the read fails with the error text
};

// Appends the lists in the given order, which matters because voices are expected in the order of
// their dumps.
std::vector<DX::Voice> concat (std::initializer_list<std::vector<DX::Voice>> parts)
{
    std::vector<DX::Voice> all;
    for (const auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

// Works on its own copy and returns it, so calls can be nested to change several bytes. index must
// lie inside the data.
Bytes withByte (Bytes b, size_t index, juce::uint8 value)
{
    b[index] = value;
    return b;
}

// count must not exceed the size, since the unsigned subtraction would wrap to a huge length.
// Taking 2 from a 4104-byte bank leaves the 6-byte header and all 4096 data bytes; taking 3 loses
// part of the last voice.
Bytes withoutLast (Bytes b, size_t count)
{
    b.resize (b.size() - count);
    return b;
}

// A bank dump with a good header that ends after `length` bytes from its F0, then F7 or not.
Bytes cutShortBank (size_t length, bool closed)
{
    // Voices 200 to 231 appear in no expected list, so anything wrongly read from the cut dump
    // shows up as a mismatch.
    auto b = firstBytes (bank (200), length);
    if (closed)
        b.push_back (0xF7);
    return b;
}

Bytes rawRecords() // the 32 packed records without framing
{
    auto b = bank();
    // Drops the 6 header bytes in front and the checksum and F7 behind, leaving 32 * 128 = 4096
    // bytes.
    return Bytes (b.begin() + 6, b.begin() + 6 + 4096);
}

// Complete data is enough for a dump to count: 6 + 4096 = 4102 bytes for a bank, 6 + 155 = 161 for
// a single voice. Headerless reading depends on the total size, 4096 or 4104, and applies when no
// dump was found. The row with two stray bytes before a 4102-byte bank is also 4104 bytes long, so
// it shows that a found dump wins; reading from byte 6 would shift every record by two bytes.
const std::vector<ReadCase>& readCases()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<ReadCase> cases = {
        { "one bank dump", [] { return bank(); }, voices (0, 32) },
        { "one single-voice dump", [] { return single (5); }, { voice (5) } },
        { "two bank dumps, the first one's voices first",
          [] { return join ({ bank (0), bank (32) }); }, voices (0, 64) },
        { "a bank dump then a single-voice dump", [] { return join ({ bank (0), single (99) }); },
          concat ({ voices (0, 32), { voice (99) } }) },
        { "a single-voice dump then a bank dump", [] { return join ({ single (99), bank (0) }); },
          concat ({ { voice (99) }, voices (0, 32) }) },
        { "bytes between dumps are passed over",
          [] { return join ({ { 0x01, 0x02, 0x7F }, bank (0), { 0x00, 0x43, 0x09, 0x55 }, single (7), { 0x12 } }); },
          concat ({ voices (0, 32), { voice (7) } }) },
        { "a bank dump without its F7 at the end of the data", [] { return withoutLast (bank(), 1); },
          voices (0, 32) },
        { "a bank dump without checksum and F7 (4102 bytes from the F0)",
          [] { return join ({ { 0x11, 0x22 }, withoutLast (bank(), 2) }); }, voices (0, 32) },
        { "a bank dump one byte too short to hold 32 voices", [] { return withoutLast (bank(), 3); }, {} },
        { "a single-voice dump without its F7", [] { return withoutLast (single (3), 1); }, { voice (3) } },
        { "a single-voice dump without checksum and F7", [] { return withoutLast (single (3), 2); },
          { voice (3) } },
        { "a bank dump closed too early is skipped and the scan goes on after its F7",
          [] { return join ({ cutShortBank (4000, true), single (4) }); }, { voice (4) } },
        { "a single-voice dump closed too early is skipped",
          [] { return join ({ firstBytes (single (9), 160), { 0xF7 }, bank (0) }); }, voices (0, 32) },
        { "cut-short bank dump does not swallow the next bank dump",
          [] { return join ({ cutShortBank (520, false), bank (0) }); }, voices (0, 32) },
        { "cut-short bank dump does not swallow the next single-voice dump",
          [] { return join ({ cutShortBank (3000, false), single (8) }); }, { voice (8) } },
        { "cut-short single-voice dump does not swallow the next bank dump",
          [] { return join ({ firstBytes (single (1), 100), bank (0) }); }, voices (0, 32) },
        { "a cut-short dump alone at the end yields nothing", [] { return cutShortBank (520, false); }, {} },
        { "an unclosed message of another maker does not swallow the next dump",
          [] { return join ({ { 0xF0, 0x7E, 0x00, 0x06, 0x01 }, bank (0) }); }, voices (0, 32) },
        { "an unclosed Yamaha message of another format does not swallow the next dump",
          [] { return join ({ { 0xF0, 0x43, 0x00, 0x06, 0x08, 0x60, 0x00 }, bank (0) }); }, voices (0, 32) },
        { "a parameter-change message before a bank is passed over",
          [] { return join ({ { 0xF0, 0x43, 0x10, 0x19, 0x4D, 0x00, 0xF7 }, bank (0) }); }, voices (0, 32) },
        { "a dump of another maker is skipped whole",
          [] { return join ({ withByte (bank (0), 1, 0x41), single (2) }); }, { voice (2) } },
        { "a dump on another MIDI channel is read",
          [] { return withByte (single (6), 2, 0x0F); }, { voice (6) } },
        { "a bank dump on MIDI channel 16 is read", [] { return withByte (bank (0), 2, 0x0F); }, voices (0, 32) },
        { "a wrong checksum and byte count do not prevent reading",
          [] { return withByte (withByte (withByte (bank (0), 4102, 0x55), 4, 0x10), 5, 0x00); }, voices (0, 32) },
        { "a 4096-byte file of raw packed records is read from byte 0", [] { return rawRecords(); },
          voices (0, 32) },
        { "a 4104-byte bank whose first byte is damaged is read from byte 6",
          [] { return withByte (bank (0), 0, 0x00); }, voices (0, 32) },
        { "a 4104-byte file of another maker is read as raw records from byte 6",
          [] { return withByte (bank (0), 1, 0x41); }, voices (0, 32) },
        { "4100 bytes of raw records are not a bank",
          [] { return join ({ rawRecords(), { 0, 0, 0, 0 } }); }, {} },
        { "an empty block", [] { return Bytes(); }, {} },
        { "a lone F0", [] { return Bytes { 0xF0 }; }, {} },
        { "a header cut off at the end", [] { return Bytes { 0x00, 0xF0, 0x43, 0x00 }; }, {} },
        { "F7 bytes only", [] { return Bytes (300, 0xF7); }, {} },
    };
    return cases;
}
} // namespace

TEST (DX7Read, ReadsEveryDumpInOrderAndPassesOverTheRest)
{
    for (const auto& c : readCases())
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        const auto got = read (c.data(), error);
        // Must stop this test on a mismatch, because the loop below indexes both lists with the
        // same n.
        ASSERT_EQ (got.size(), c.expected.size());
        for (size_t n = 0; n < got.size(); ++n)
            EXPECT_EQ (got[n], c.expected[n]) << "voice " << n;
        // error started empty, so this also checks that a successful read writes nothing to it.
        EXPECT_EQ (error, c.expected.empty() ? juce::String (noVoices()) : juce::String());
    }
}

TEST (DX7Read, LeavesTheErrorAloneWhenVoicesAreFound)
{
    // Text from before the call tells "left alone" apart from "cleared", which an empty string
    // could not do.
    juce::String error ("earlier trouble");
    EXPECT_EQ (read (bank(), error).size(), 32u);
    EXPECT_EQ (error, "earlier trouble");

    // The same variable still holds the earlier text, so this shows that a failed read replaces
    // it.
    EXPECT_TRUE (read (Bytes { 1, 2, 3 }, error).empty());
    EXPECT_EQ (error, noVoices());
}

// Operators take 17 bytes each in reverse order, so operator 6 starts at 0 and operator 1 at 5 *
// 17 = 85. The shared fields follow from byte 102, and the name fills bytes 118 to 127. Several
// small fields share a byte, and distinct values make a swapped offset or shift visible.
TEST (DX7Read, PackedRecordFieldsSitWhereTheDX7PutsThem)
{
    // Parentheses matter: they make 128 zero bytes, while braces would make a vector of the two
    // bytes 128 and 0.
    Bytes record (128, 0);
    // Block 0 is operator 6, block 5 operator 1.
    record[0] = 11;                  // op 6 R1
    record[7] = 22;                  // op 6 L4
    record[8] = 60;                  // op 6 break point
    // Left curve in bits 0 and 1, right curve in bits 2 and 3: 1 + 8 = 9.
    record[11] = 1 | (2 << 2);       // op 6 curves
    // Rate scaling takes the low three bits and detune the four above them: 5 + 72 = 77.
    record[12] = 5 | (9 << 3);       // op 6 rate scaling, detune
    record[13] = 2 | (6 << 2);       // op 6 AMS, velocity
    // Bit 0 is the fixed-frequency switch and coarse sits above it: 1 + 34 = 35.
    record[15] = 1 | (17 << 1);      // op 6 fixed, coarse
    record[16] = 42;                 // op 6 fine
    record[85 + 14] = 77;            // op 1 output level
    record[85 + 10] = 33;            // op 1 right depth
    record[103] = 44;                // pitch rate 2
    record[109] = 66;                // pitch level 4
    // Stored from 0 but held in the voice from 1, so 4 is expected back as 5.
    record[110] = 4;                 // algorithm 5
    record[111] = 5 | 8;             // feedback 5, osc key sync
    record[112] = 12;
    record[113] = 13;
    record[114] = 14;
    record[115] = 15;
    // Three fields in one byte: LFO sync in bit 0, wave 2 from bit 1, pitch modulation sensitivity
    // 3 from bit 4, together 1 + 4 + 48 = 53.
    record[116] = 1 | (2 << 1) | (3 << 4);
    record[117] = 30;
    // Exactly ten characters with the leading space, which the reader is expected to drop while
    // keeping the inner one.
    const char* name = " E.PIANO 1";
    for (int i = 0; i < 10; ++i)
        record[(size_t) (118 + i)] = (juce::uint8) name[i];

    // 32 copies make 4096 bytes, the size that is read without a header, so no framing is needed
    // here.
    Bytes raw;
    for (int n = 0; n < 32; ++n)
        raw.insert (raw.end(), record.begin(), record.end());
    const auto got = read (raw);
    ASSERT_EQ (got.size(), 32u);
    // The last copy starts at 31 * 128 = 3968, so a wrong record length would show as shifted
    // fields.
    const auto& v = got[31];

    // ops counts from operator 1, so the first block of the record lands in the last element.
    const auto& op6 = v.ops[5];
    EXPECT_EQ (op6.rates[0], 11);
    EXPECT_EQ (op6.levels[3], 22);
    EXPECT_EQ (op6.breakPoint, 60);
    EXPECT_EQ (op6.leftCurve, 1);
    EXPECT_EQ (op6.rightCurve, 2);
    EXPECT_EQ (op6.rateScaling, 5);
    EXPECT_EQ (op6.detune, 9);
    EXPECT_EQ (op6.ampModSens, 2);
    EXPECT_EQ (op6.velSens, 6);
    EXPECT_TRUE (op6.fixedFreq);
    EXPECT_EQ (op6.coarse, 17);
    EXPECT_EQ (op6.fine, 42);
    EXPECT_EQ (v.ops[0].outputLevel, 77);
    EXPECT_EQ (v.ops[0].rightDepth, 33);
    // These bytes of operator 1 were left at zero. If the blocks were taken in forward order, the
    // 17 and the fixed switch of operator 6 would appear here.
    EXPECT_EQ (v.ops[0].coarse, 0);
    EXPECT_FALSE (v.ops[0].fixedFreq);
    EXPECT_EQ (v.pitchRates[1], 44);
    EXPECT_EQ (v.pitchLevels[3], 66);
    EXPECT_EQ (v.algorithm, 5);
    EXPECT_EQ (v.feedback, 5);
    EXPECT_TRUE (v.oscKeySync);
    EXPECT_EQ (v.lfoSpeed, 12);
    EXPECT_EQ (v.lfoDelay, 13);
    EXPECT_EQ (v.lfoPmd, 14);
    EXPECT_EQ (v.lfoAmd, 15);
    EXPECT_TRUE (v.lfoSync);
    EXPECT_EQ (v.lfoWave, 2);
    EXPECT_EQ (v.pitchModSens, 3);
    EXPECT_EQ (v.transpose, 30);
    EXPECT_EQ (v.name, "E.PIANO 1");
}

// In this format each field has a byte of its own. Operators take 21 bytes, again from operator 6
// down, so operator 1 starts at 5 * 21 = 105 and the shared fields at 126. Bytes not set here keep
// the values of voice 0.
TEST (DX7Read, SingleRecordFieldsSitWhereTheDX7PutsThem)
{
    auto dump = single (0);
    // Skips the header, so the indexes below count from the first data byte. The checksum is left
    // as it was, which reading tolerates.
    auto* r = dump.data() + 6;
    r[0] = 11;        // op 6 R1
    r[11] = 1;        // op 6 left curve
    r[12] = 2;        // op 6 right curve
    r[13] = 5;        // op 6 rate scaling
    r[17] = 1;        // op 6 fixed
    r[18] = 17;       // op 6 coarse
    // Detune comes last in the block here, whereas the packed record keeps it beside rate scaling
    // in byte 12.
    r[20] = 9;        // op 6 detune
    r[105 + 8] = 60;  // op 1 break point
    r[105 + 9] = 31;  // op 1 left depth
    r[105 + 10] = 32; // op 1 right depth
    r[105 + 14] = 2;  // op 1 AMS
    r[105 + 15] = 6;  // op 1 velocity
    r[105 + 16] = 77; // op 1 output level
    r[105 + 19] = 42; // op 1 fine
    r[126] = 21;      // pitch rate 1
    r[133] = 66;      // pitch level 4
    r[134] = 4;       // algorithm 5
    r[135] = 5;
    // Voice 0 has key sync on, so the zero has to be read for the check below to pass.
    r[136] = 0;
    r[137] = 12;
    r[138] = 13;
    r[139] = 14;
    r[140] = 15;
    // Voice 0 has LFO sync off, so this 1 has to be read too.
    r[141] = 1;
    r[142] = 4;
    r[143] = 6;
    r[144] = 12;
    const char* name = "SINGLE ONE";
    // Ten characters without the terminating null; they fill 145 to 154, the end of the 155 data
    // bytes.
    std::copy (name, name + 10, r + 145);

    const auto got = read (dump);
    ASSERT_EQ (got.size(), 1u);
    const auto& v = got[0];
    EXPECT_EQ (v.ops[5].rates[0], 11);
    EXPECT_EQ (v.ops[5].leftCurve, 1);
    EXPECT_EQ (v.ops[5].rightCurve, 2);
    EXPECT_EQ (v.ops[5].rateScaling, 5);
    EXPECT_TRUE (v.ops[5].fixedFreq);
    EXPECT_EQ (v.ops[5].coarse, 17);
    EXPECT_EQ (v.ops[5].detune, 9);
    EXPECT_EQ (v.ops[0].breakPoint, 60);
    EXPECT_EQ (v.ops[0].leftDepth, 31);
    EXPECT_EQ (v.ops[0].rightDepth, 32);
    EXPECT_EQ (v.ops[0].ampModSens, 2);
    EXPECT_EQ (v.ops[0].velSens, 6);
    EXPECT_EQ (v.ops[0].outputLevel, 77);
    EXPECT_EQ (v.ops[0].fine, 42);
    EXPECT_EQ (v.pitchRates[0], 21);
    EXPECT_EQ (v.pitchLevels[3], 66);
    EXPECT_EQ (v.algorithm, 5);
    EXPECT_EQ (v.feedback, 5);
    EXPECT_FALSE (v.oscKeySync);
    EXPECT_EQ (v.lfoSpeed, 12);
    EXPECT_EQ (v.lfoDelay, 13);
    EXPECT_EQ (v.lfoPmd, 14);
    EXPECT_EQ (v.lfoAmd, 15);
    EXPECT_TRUE (v.lfoSync);
    EXPECT_EQ (v.lfoWave, 4);
    EXPECT_EQ (v.pitchModSens, 6);
    EXPECT_EQ (v.transpose, 12);
    EXPECT_EQ (v.name, "SINGLE ONE");
}

TEST (DX7Read, OutOfRangeBytesAreClampedOrMasked)
{
    // Every data byte 127 in a bank and in a single-voice dump.
    auto b = bank();
    // Header, checksum and F7 stay as they were, so the data is still found as a dump and the
    // field limits are what gets tested.
    std::fill (b.begin() + 6, b.begin() + 6 + 4096, (juce::uint8) 127);
    auto s = single();
    std::fill (s.begin() + 6, s.begin() + 6 + 155, (juce::uint8) 127);

    // Both formats must end at the same limits, although 127 fills several fields at once in a
    // packed byte and just one in a single-voice dump.
    for (const auto& data : { b, s })
    {
        const auto got = read (data);
        ASSERT_FALSE (got.empty());
        const auto& v = got.front();
        for (const auto& op : v.ops)
        {
            EXPECT_EQ (op.rates, (std::array<int, 4> { 99, 99, 99, 99 }));
            EXPECT_EQ (op.levels, (std::array<int, 4> { 99, 99, 99, 99 }));
            EXPECT_EQ (op.breakPoint, 99);
            EXPECT_EQ (op.leftDepth, 99);
            EXPECT_EQ (op.rightDepth, 99);
            EXPECT_EQ (op.leftCurve, 3);
            EXPECT_EQ (op.rightCurve, 3);
            EXPECT_EQ (op.rateScaling, 7);
            // The packed field has four bits and holds 15 here, one above the highest detune, so
            // masking alone is not enough.
            EXPECT_EQ (op.detune, 14);
            EXPECT_EQ (op.ampModSens, 3);
            EXPECT_EQ (op.velSens, 7);
            EXPECT_EQ (op.outputLevel, 99);
            EXPECT_TRUE (op.fixedFreq);
            EXPECT_EQ (op.coarse, 31);
            EXPECT_EQ (op.fine, 99);
        }
        EXPECT_EQ (v.pitchRates, (std::array<int, 4> { 99, 99, 99, 99 }));
        EXPECT_EQ (v.pitchLevels, (std::array<int, 4> { 99, 99, 99, 99 }));
        EXPECT_EQ (v.algorithm, 32);
        EXPECT_EQ (v.feedback, 7);
        EXPECT_TRUE (v.oscKeySync);
        EXPECT_EQ (v.lfoSpeed, 99);
        EXPECT_EQ (v.lfoDelay, 99);
        EXPECT_EQ (v.lfoPmd, 99);
        EXPECT_EQ (v.lfoAmd, 99);
        // Three packed bits give 7, which has to come down to the last wave, 5.
        EXPECT_EQ (v.lfoWave, 5);
        EXPECT_EQ (v.pitchModSens, 7);
        EXPECT_TRUE (v.lfoSync);
        EXPECT_EQ (v.transpose, 48);
        EXPECT_EQ (v.name, ""); // 0x7F reads as a space
    }
}

TEST (DX7Read, StrayBytesWithBit7SetInsideABankAreMasked)
{
    // F0 and F7 among them: the F7 ends the dump early, and the 4104-byte file is then read
    // as a bank from byte 6.
    auto b = bank();
    // Start of voice 3: 6 + 384 = 390.
    const size_t rec = 6 + 128 * 3;
    b[rec + 0] = 0xF0;        // op 6 R1
    // This F7 sits at 390 + 21 = 411, far short of the 4102 bytes a bank needs, so the dump counts
    // as closed too early.
    b[rec + 17 + 4] = 0xF7;   // op 5 L1
    // Without bit 7 this is 0x7F, so both two-bit curves read as 3.
    b[rec + 11] = 0xFF;       // op 6 curves
    b[rec + 12] = 0x80 | 3;   // op 6 rate scaling 3, detune 0
    // 0x86 without bit 7 is 6, and counting from 1 makes it algorithm 7.
    b[rec + 110] = 0x80 | 6;  // algorithm 7
    b[rec + 118] = 0xC1;      // name: 'A'
    b[rec + 119] = 0x9F;      // below 0x20 once masked: a space

    juce::String error;
    const auto got = read (b, error);
    ASSERT_EQ (got.size(), 32u);
    // Falling back to the headerless reading counts as success and leaves no error text.
    EXPECT_TRUE (error.isEmpty());
    // The other 31 voices must be intact, which shows that the damage did not shift the records
    // after it.
    for (size_t n = 0; n < 32; ++n)
        if (n != 3)
            EXPECT_EQ (got[n], voice ((int) n)) << n;

    const auto& v = got[3];
    EXPECT_EQ (v.ops[5].rates[0], 99);
    EXPECT_EQ (v.ops[4].levels[0], 99);
    EXPECT_EQ (v.ops[5].leftCurve, 3);
    EXPECT_EQ (v.ops[5].rightCurve, 3);
    EXPECT_EQ (v.ops[5].rateScaling, 3);
    EXPECT_EQ (v.ops[5].detune, 0);
    EXPECT_EQ (v.algorithm, 7);
    // "VOICE 03" with V turned into A and O into a space.
    EXPECT_EQ (v.name, "A ICE 03");

    // Stray F0 and bit-7 bytes but no F7: the dump itself is read.
    auto c = bank();
    c[rec + 0] = 0xF0;
    c[rec + 1] = 0xA5;
    const auto got2 = read (c);
    ASSERT_EQ (got2.size(), 32u);
    EXPECT_EQ (got2[3].ops[5].rates[0], 99);
    EXPECT_EQ (got2[3].ops[5].rates[1], 99);
    EXPECT_EQ (got2[4], voice (4));
}

TEST (DX7Read, NamesLoseControlBytesAndOuterSpaces)
{
    struct NameCase
    {
        // Raw bytes rather than a string, as some rows contain zeros and none has a terminator.
        juce::uint8 bytes[10];
        const char* expected;
    };
    // Control bytes become spaces and are not removed, so "A B C D EF" keeps its ten places;
    // spaces at the ends then go. In the last row bit 7 is dropped: 0xC8 becomes 0x48, H, and 0xE9
    // becomes 0x69, i.
    const NameCase cases[] = {
        { { ' ', ' ', 'B', 'R', 'A', 'S', 'S', ' ', ' ', ' ' }, "BRASS" },
        { { 'B', 'R', 'A', 'S', 'S', ' ', ' ', ' ', '1', ' ' }, "BRASS   1" },
        { { 'A', 0x7F, 'B', 0x1F, 'C', 0x00, 'D', 0x0A, 'E', 'F' }, "A B C D EF" },
        { { ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ' }, "" },
        { { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, "" },
        { { 0x7F, 'X', 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F }, "X" },
        { { 0xC8, 0xE9, '~', '!', '0', '9', 'z', 'Z', '{', '}' }, "Hi~!09zZ{}" },
    };
    for (const auto& c : cases)
    {
        auto b = bank();
        // 6 + 118 = 124 is the name of the first voice; its ten bytes end exactly where the second
        // record begins.
        std::copy (c.bytes, c.bytes + 10, b.begin() + 6 + 118);
        const auto got = read (b);
        ASSERT_EQ (got.size(), 32u);
        EXPECT_EQ (got[0].name, c.expected);
    }
}

// Two failures are told apart: a file that loads but holds no voices, and a path that cannot be
// loaded at all.
TEST (DX7Read, ReadsFilesAndSaysWhenOneCannotBeLoaded)
{
    // Removes its file when it goes out of scope, also when an ASSERT leaves the test early.
    juce::TemporaryFile temp (".syx");
    const auto dump = DX::writeBank (voices (0, 32));
    ASSERT_TRUE (temp.getFile().replaceWithData (dump.getData(), dump.getSize()));

    juce::String error;
    auto got = DX::read (temp.getFile(), error);
    EXPECT_EQ (got, voices (0, 32));
    EXPECT_TRUE (error.isEmpty());

    // Deleted and created again to get a file that exists with zero bytes.
    ASSERT_TRUE (temp.getFile().deleteFile() && temp.getFile().create());
    ASSERT_EQ (temp.getFile().getSize(), 0);
    EXPECT_TRUE (DX::read (temp.getFile(), error).empty());
    EXPECT_EQ (error, noVoices());

    // Cleared so that text from the previous failure cannot be taken for the result of the next
    // read.
    error.clear();
    const auto missing = temp.getFile().getSiblingFile ("no such file here.syx");
    EXPECT_TRUE (DX::read (missing, error).empty());
    EXPECT_EQ (error, "Couldn't read the file");

    error.clear();
    // A folder exists but has no contents to load, so it must give the same text as a missing
    // file.
    EXPECT_TRUE (DX::read (juce::File::getSpecialLocation (juce::File::tempDirectory), error).empty());
    EXPECT_EQ (error, "Couldn't read the file");
}
