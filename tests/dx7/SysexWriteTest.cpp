/*
 * Turns DX voices into 128-byte packed records, 4104-byte bank dumps and 163-byte single dumps,
 * and checks the bytes at fixed offsets. The first tests settle the default voice and the name
 * rules, which the dump tests rely on: short banks are filled up with default voices and names are
 * made legal on packing. The last test feeds written dumps back through the reader and compares
 * whole voices. Operator 6 comes first in the data, so ops[5] is block 0 and ops[0] the last
 * block.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"

using namespace Fixtures;

namespace
{
// Adds count bytes starting at from and keeps the low seven bits. The int cannot overflow here:
// 4096 bytes of at most 255 stay near one million. Adding a dump's checksum byte to the result
// must give 0 modulo 128.
int sum7 (const Bytes& b, size_t from, size_t count)
{
    int sum = 0;
    for (size_t i = from; i < from + count; ++i)
        sum += b[i];
    return sum & 0x7F;
}
} // namespace

TEST (DX7Write, InitVoiceIsTheDX7Default)
{
    const auto v = DX::initVoice();
    EXPECT_EQ (v.name, "INIT VOICE");
    for (size_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ (v.ops[k].rates, (std::array<int, 4> { 99, 99, 99, 99 }));
        EXPECT_EQ (v.ops[k].levels, (std::array<int, 4> { 99, 99, 99, 0 }));
        // Only ops[0] has any output level in the default voice.
        EXPECT_EQ (v.ops[k].outputLevel, k == 0 ? 99 : 0);
        EXPECT_EQ (v.ops[k].breakPoint, 39);
        EXPECT_EQ (v.ops[k].detune, 7);
        EXPECT_EQ (v.ops[k].coarse, 1);
        EXPECT_FALSE (v.ops[k].fixedFreq);
    }
    EXPECT_EQ (v.pitchRates, (std::array<int, 4> { 99, 99, 99, 99 }));
    EXPECT_EQ (v.pitchLevels, (std::array<int, 4> { 50, 50, 50, 50 }));
    EXPECT_EQ (v.algorithm, 1);
    EXPECT_EQ (v.transpose, 24);
    EXPECT_EQ (v.lfoSpeed, 35);
    EXPECT_EQ (v.pitchModSens, 3);
    EXPECT_TRUE (v.oscKeySync);
    EXPECT_TRUE (v.lfoSync);

    // A freshly made voice keeps pitch levels 0.
    EXPECT_EQ (DX::Voice().pitchLevels, (std::array<int, 4> {}));
}

TEST (DX7Write, LegalNameKeepsTenPrintableCharacters)
{
    struct Case
    {
        const char* utf8;
        const char* expected;
    };
    // Characters outside printable ASCII become one space each, at most ten characters are kept
    // and trailing spaces go, while leading and inner ones stay. The last literal is split because
    // the b would otherwise be read as part of the hex escape.
    const Case cases[] = {
        { "\xc3\x89lectrique Piano", " lectrique" }, // accented first letter: a space, then nine more
        { "EP  ", "EP" },
        { "BRASS   1", "BRASS   1" },
        { "  lead", "  lead" },
        { "exactly10!", "exactly10!" },
        { "tab\there", "tab here" },
        { "\xe2\x86\x92 arrow \xc3\x97 x", "  arrow" }, // both become spaces; the second is the 10th
        { "", "" },
        { "          ", "" },
        { "a\x7f" "b", "a b" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (DX::legalName (juce::String::fromUTF8 (c.utf8)), c.expected) << c.utf8;
}

TEST (DX7Write, PackClampsAndMasksOutOfRangeFields)
{
    DX::Voice v;
    v.algorithm = 0;
    v.ops[5].detune = 20;      // operator 6 is block 0
    v.ops[5].levels[0] = -5;
    v.ops[5].rates[1] = 250;
    v.ops[5].coarse = 33;      // masked to 1
    v.ops[5].leftCurve = 6;    // masked to 2
    v.ops[0].outputLevel = 120;
    v.transpose = 60;
    v.lfoWave = 9;
    v.feedback = 9;            // masked to 1
    v.pitchModSens = 12;       // masked to 4
    v.pitchLevels[2] = -1;

    const auto r = DX::pack (v);
    // Algorithms count from 1 in a voice and from 0 in the record: (0 - 1) & 31 is 31.
    EXPECT_EQ (r[110], 31);
    // Detune shares its byte with a three-bit field below it, hence the shift; 20 is clamped to
    // 14.
    EXPECT_EQ (r[12] >> 3, 14);
    EXPECT_EQ (r[4], 0);
    EXPECT_EQ (r[1], 99);
    // 33 & 31 is 1, stored one bit up because bit 0 is the fixed frequency flag.
    EXPECT_EQ (r[15], 1 << 1);
    EXPECT_EQ (r[11] & 3, 2);
    EXPECT_EQ (r[85 + 14], 99);
    EXPECT_EQ (r[117], 48);
    EXPECT_EQ ((r[116] >> 1) & 7, 5);
    // 9 & 7 is 1; the 8 is the oscillator key sync bit, which is on in a plain Voice.
    EXPECT_EQ (r[111], 1 | 8);
    EXPECT_EQ (r[116] >> 4, 4);
    EXPECT_EQ (r[108], 0);
    for (auto byte : r)
        EXPECT_LT (byte, 128);
}

TEST (DX7Write, PackNamesArePaddedLegalNames)
{
    DX::Voice v;
    v.name = juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 strings and more");
    const auto r = DX::pack (v);
    // An accented e is two UTF-8 bytes but one character, so it gives one space, not two.
    EXPECT_EQ (juce::String ((const char*) r.data() + 118, 10), " t  string");

    v.name = "EP";
    const auto p = DX::pack (v);
    EXPECT_EQ (juce::String ((const char*) p.data() + 118, 10), "EP        ");

    // The packed record is the key for copies: only the name bytes differ.
    auto w = v;
    w.name = "OTHER";
    const auto q = DX::pack (w);
    EXPECT_TRUE (std::equal (p.begin(), p.begin() + 118, q.begin()));
    EXPECT_FALSE (std::equal (p.begin() + 118, p.end(), q.begin() + 118));
}

TEST (DX7Write, BankDumpIsFramedAndChecksummed)
{
    // Covers empty, partly filled, full and overfull input. Voices past the 32nd are dropped and
    // unused records hold the default voice.
    for (int count : { 0, 1, 31, 32, 40 })
    {
        SCOPED_TRACE (count);
        const auto b = bytes (DX::writeBank (voices (0, count)));
        // 6 header bytes, 32 records of 128, a checksum and the end byte. It must be an ASSERT
        // because the fixed indices below would run past a shorter dump.
        ASSERT_EQ (b.size(), 4104u);
        EXPECT_EQ (Bytes (b.begin(), b.begin() + 6), (Bytes { 0xF0, 0x43, 0x00, 0x09, 0x20, 0x00 }));
        EXPECT_EQ ((sum7 (b, 6, 4096) + b[4102]) & 0x7F, 0);
        EXPECT_LT (b[4102], 128);
        EXPECT_EQ (b[4103], 0xF7);

        const auto got = read (b);
        ASSERT_EQ (got.size(), 32u);
        for (int n = 0; n < 32; ++n)
            EXPECT_EQ (got[(size_t) n], n < count ? voice (n) : DX::initVoice()) << n;
    }
}

TEST (DX7Write, SingleDumpIsFramedAndChecksummed)
{
    const auto b = single (12);
    ASSERT_EQ (b.size(), 163u);
    // The last two header bytes are the data length in seven-bit digits: 1 * 128 + 27 = 155.
    EXPECT_EQ (Bytes (b.begin(), b.begin() + 6), (Bytes { 0xF0, 0x43, 0x00, 0x00, 0x01, 0x1B }));
    EXPECT_EQ ((sum7 (b, 6, 155) + b[161]) & 0x7F, 0);
    EXPECT_EQ (b[162], 0xF7);

    // Same clamps as packing, flags as 0 or 1.
    DX::Voice v;
    v.algorithm = 0;
    v.ops[5].detune = 20;
    v.ops[5].levels[0] = -5;
    v.ops[5].coarse = 33;
    v.ops[5].velSens = 9;
    v.ops[5].fixedFreq = true;
    v.transpose = 60;
    v.lfoWave = -2;
    v.feedback = 15;
    const auto s = bytes (DX::writeSingle (v));
    ASSERT_EQ (s.size(), 163u);
    // Offsets now count from the voice data. Operator blocks are 21 bytes here instead of 17,
    // since fields packed together in a bank record get a byte each.
    const auto* r = s.data() + 6;
    EXPECT_EQ (r[134], 31);
    EXPECT_EQ (r[20], 14);
    EXPECT_EQ (r[4], 0);
    EXPECT_EQ (r[18], 1);
    EXPECT_EQ (r[15], 1);
    EXPECT_EQ (r[17], 1);
    EXPECT_EQ (r[144], 48);
    EXPECT_EQ (r[142], 0);
    EXPECT_EQ (r[135], 7);
    EXPECT_EQ (r[136], 1);
    EXPECT_EQ (r[141], 1);
    EXPECT_EQ (juce::String ((const char*) r + 145, 10), "          ");
    for (auto byte : Bytes (s.begin() + 1, s.end() - 1))
        EXPECT_LT (byte, 128);
}

TEST (DX7Write, ReadWriteReadGivesTheSameVoices)
{
    // A bank read from a dump, written and read again.
    const auto first = read (join ({ bank (0), single (77) }));
    ASSERT_EQ (first.size(), 33u);
    const auto again = read (bytes (DX::writeBank (first)));
    // A bank holds 32 voices, so the 33rd, from the single dump, is not in the comparison.
    EXPECT_EQ (again, std::vector<DX::Voice> (first.begin(), first.begin() + 32));

    // Every voice through a single-voice dump.
    for (const auto& v : first)
    {
        const auto back = read (bytes (DX::writeSingle (v)));
        ASSERT_EQ (back.size(), 1u);
        EXPECT_EQ (back[0], v);
    }

    // Clamped voices are stable: a second round changes nothing.
    auto wild = Fixtures::bank();
    // Overwrites every seventh data byte with a seven-bit value, for example 6 * 37 = 222, & 0x7F
    // = 94. The range stops before the checksum at 4102, so the framing stays intact.
    for (size_t i = 6; i < 4102; i += 7)
        wild[i] = (juce::uint8) ((i * 37) & 0x7F);
    const auto a = read (wild);
    const auto b = read (bytes (DX::writeBank (a)));
    // A written bank reads back as 32 voices, so this also fails if the altered dump was read as
    // fewer.
    EXPECT_EQ (a, b);
    EXPECT_EQ (bytes (DX::writeBank (a)), bytes (DX::writeBank (b)));
}
