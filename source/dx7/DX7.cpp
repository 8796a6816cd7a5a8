/*
 * Converts between DX7 voice files and Voice values. read scans the bytes for system exclusive
 * messages and hands their data to unpackPacked for the 32 voices of a bank or to unpackSingle for
 * one voice. pack and packSingle are the reverse, and writeBank and writeSingle add header,
 * checksum and end byte around them. Numbers are limited to their ranges both on reading and on
 * writing, so damaged input cannot bring in values out of range. Records hold the operators
 * backwards, operator 6 first, while Voice keeps operator 1 at index 0.
 */
#include "dx7/DX7.h"

#include "synth/FileReading.h"

#include <algorithm>

namespace DX
{
namespace
{
using juce::uint8;

// The dump sizes add the header, the checksum and the closing F7 to the data: 6 + 4096 + 2 = 4104
// bytes for a bank and 6 + 155 + 2 = 163 for a single voice.
constexpr int packedSize = 128;
constexpr int singleSize = 155;
constexpr int bankDataSize = 32 * packedSize;
constexpr int headerSize = 6;
constexpr int bankDumpSize = headerSize + bankDataSize + 2;
constexpr int singleDumpSize = headerSize + singleSize + 2;

// A bank's 32 voices come from at least its packed data, a single voice from a whole dump but
// perhaps its F7 and checksum; the messages of the data never overlap.
static_assert (bankDataSize / 32 >= leastBytesPerVoice && singleDumpSize - 2 >= leastBytesPerVoice);

// The fourth byte is the format by which read tells the two apart: 9 for a bank, 0 for a single
// voice.
const uint8 bankHeader[headerSize] = { 0xF0, 0x43, 0x00, 0x09, 0x20, 0x00 };
const uint8 singleHeader[headerSize] = { 0xF0, 0x43, 0x00, 0x00, 0x01, 0x1B };

// A byte cannot be negative, so reading needs only the upper limit. Writing starts from ints that
// may hold anything, hence the two-sided clampByte.
int atMost (uint8 byte, int top) { return std::min ((int) byte, top); }

uint8 clampByte (int value, int top) { return (uint8) juce::jlimit (0, top, value); }

uint8 flag (bool on) { return on ? 1 : 0; }

// Makes the low seven bits of data plus checksum come to zero. A sum of 300 gives 84, and 384 is 3
// x 128.
uint8 checksum (const uint8* data, int size)
{
    int sum = 0;
    for (int i = 0; i < size; ++i)
        sum += data[i];
    return (uint8) ((0 - sum) & 0x7F);
}

juce::String readName (const uint8* bytes)
{
    char text[10];
    for (int i = 0; i < 10; ++i)
    {
        // Drops the top bit, then turns control codes and 0x7F into spaces, so the name is
        // printable ASCII whatever the bytes were.
        auto c = bytes[i] & 0x7F;
        text[i] = (char) ((c == 0x7F || c < 0x20) ? ' ' : c);
    }
    // Trimmed here, so each name is made once: a list of many voices holds many names.
    size_t first = 0, last = 10;
    // Spaces go from both ends but stay inside the name; ten blanks give an empty string.
    while (first < last && text[first] == ' ')
        ++first;
    while (last > first && text[last - 1] == ' ')
        --last;
    return first < last ? juce::String (text + first, last - first) : juce::String();
}

/** The name's first 10 characters as a DX7 stores them, printable ASCII or else a space, padded
    with spaces; returns their count without the trailing spaces. */
int legalCharacters (const juce::String& name, char (&chars)[10])
{
    // count runs over characters, not UTF-8 bytes, so an accented letter takes one place and
    // becomes one space. kept is the position just after the last non-space, so "AB" followed by
    // such a letter returns 2.
    int count = 0, kept = 0;
    for (auto p = name.getCharPointer(); ! p.isEmpty() && count < 10; ++count)
    {
        const auto c = p.getAndAdvance();
        chars[count] = (c >= 32 && c <= 126) ? (char) c : ' ';
        if (chars[count] != ' ')
            kept = count + 1;
    }
    std::fill (chars + count, chars + 10, ' ');
    return kept;
}

// Writes exactly ten bytes, padded and without a terminating zero, because the name is the last
// field of either record.
void writeName (uint8* bytes, const juce::String& name)
{
    char chars[10];
    legalCharacters (name, chars);
    std::copy (chars, chars + 10, bytes);
}

// Bytes 0..10 of an operator block (envelope, break point, depths) and the eight pitch envelope
// bytes are laid out alike in the packed and the single record.
void readOperatorHead (const uint8* b, Operator& op)
{
    for (int i = 0; i < 4; ++i)
    {
        op.rates[(size_t) i] = atMost (b[i], 99);
        op.levels[(size_t) i] = atMost (b[4 + i], 99);
    }
    op.breakPoint = atMost (b[8], 99);
    op.leftDepth = atMost (b[9], 99);
    op.rightDepth = atMost (b[10], 99);
}

void writeOperatorHead (const Operator& op, uint8* b)
{
    for (int i = 0; i < 4; ++i)
    {
        b[i] = clampByte (op.rates[(size_t) i], 99);
        b[4 + i] = clampByte (op.levels[(size_t) i], 99);
    }
    b[8] = clampByte (op.breakPoint, 99);
    b[9] = clampByte (op.leftDepth, 99);
    b[10] = clampByte (op.rightDepth, 99);
}

void readPitchEnvelope (const uint8* b, Voice& v)
{
    for (int i = 0; i < 4; ++i)
    {
        v.pitchRates[(size_t) i] = atMost (b[i], 99);
        v.pitchLevels[(size_t) i] = atMost (b[4 + i], 99);
    }
}

void writePitchEnvelope (const Voice& v, uint8* b)
{
    for (int i = 0; i < 4; ++i)
    {
        b[i] = clampByte (v.pitchRates[(size_t) i], 99);
        b[4 + i] = clampByte (v.pitchLevels[(size_t) i], 99);
    }
}

Voice unpackPacked (const uint8* record)
{
    // Six operator blocks of 17 bytes fill bytes 0 to 101, the pitch envelope 102 to 109, the
    // global settings 110 to 117 and the name 118 to 127. Several bytes hold more than one field,
    // and pack must use the same shifts and masks.
    Voice v;
    for (int k = 0; k < 6; ++k)
    {
        const uint8* b = record + 17 * k;
        auto& op = v.ops[(size_t) (5 - k)];
        readOperatorHead (b, op);
        op.leftCurve = b[11] & 3;
        op.rightCurve = (b[11] >> 2) & 3;
        op.rateScaling = b[12] & 7;
        // Bits 3 to 6 can hold 15, one more than detune allows. A byte of 59 gives rate scaling 3
        // and detune 7.
        op.detune = std::min ((b[12] >> 3) & 15, 14);
        op.ampModSens = b[13] & 3;
        op.velSens = (b[13] >> 2) & 7;
        op.outputLevel = atMost (b[14], 99);
        op.fixedFreq = (b[15] & 1) != 0;
        op.coarse = (b[15] >> 1) & 31;
        op.fine = atMost (b[16], 99);
    }

    readPitchEnvelope (record + 102, v);
    // Stored from 0 but numbered from 1 in Voice, so the mask of 31 gives algorithms 1 to 32.
    v.algorithm = (record[110] & 31) + 1;
    v.feedback = record[111] & 7;
    v.oscKeySync = (record[111] & 8) != 0;
    v.lfoSpeed = atMost (record[112], 99);
    v.lfoDelay = atMost (record[113], 99);
    v.lfoPmd = atMost (record[114], 99);
    v.lfoAmd = atMost (record[115], 99);
    v.lfoSync = (record[116] & 1) != 0;
    // The byte shares three fields: bit 0 is key sync, bits 1 to 3 the wave, bits 4 to 6 the pitch
    // modulation sensitivity. 0x35 gives sync on, wave 2 and sensitivity 3.
    v.lfoWave = std::min ((record[116] >> 1) & 7, 5);
    v.pitchModSens = (record[116] >> 4) & 7;
    v.transpose = atMost (record[117], 48);
    v.name = readName (record + 118);
    return v;
}

Voice unpackSingle (const uint8* record)
{
    // Here each field has a byte of its own, so an operator takes 21 bytes and the pitch envelope
    // starts at 6 x 21 = 126. Detune comes last in the block, not beside rate scaling as in the
    // packed form.
    Voice v;
    for (int k = 0; k < 6; ++k)
    {
        const uint8* b = record + 21 * k;
        auto& op = v.ops[(size_t) (5 - k)];
        readOperatorHead (b, op);
        op.leftCurve = b[11] & 3;
        op.rightCurve = b[12] & 3;
        op.rateScaling = b[13] & 7;
        op.ampModSens = b[14] & 3;
        op.velSens = b[15] & 7;
        op.outputLevel = atMost (b[16], 99);
        op.fixedFreq = (b[17] & 1) != 0;
        op.coarse = b[18] & 31;
        op.fine = atMost (b[19], 99);
        op.detune = atMost (b[20], 14);
    }

    readPitchEnvelope (record + 126, v);
    v.algorithm = (record[134] & 31) + 1;
    v.feedback = record[135] & 7;
    v.oscKeySync = (record[136] & 1) != 0;
    v.lfoSpeed = atMost (record[137], 99);
    v.lfoDelay = atMost (record[138], 99);
    v.lfoPmd = atMost (record[139], 99);
    v.lfoAmd = atMost (record[140], 99);
    v.lfoSync = (record[141] & 1) != 0;
    v.lfoWave = atMost (record[142], 5);
    v.pitchModSens = record[143] & 7;
    v.transpose = atMost (record[144], 48);
    v.name = readName (record + 145);
    return v;
}

// Mirrors unpackSingle offset by offset; a change to one needs the same change in the other. The
// caller provides room for 155 bytes.
void packSingle (const Voice& v, uint8* record)
{
    for (int k = 0; k < 6; ++k)
    {
        uint8* b = record + 21 * k;
        const auto& op = v.ops[(size_t) (5 - k)];
        writeOperatorHead (op, b);
        b[11] = (uint8) (op.leftCurve & 3);
        b[12] = (uint8) (op.rightCurve & 3);
        b[13] = (uint8) (op.rateScaling & 7);
        b[14] = (uint8) (op.ampModSens & 3);
        b[15] = (uint8) (op.velSens & 7);
        b[16] = clampByte (op.outputLevel, 99);
        b[17] = flag (op.fixedFreq);
        b[18] = (uint8) (op.coarse & 31);
        b[19] = clampByte (op.fine, 99);
        b[20] = clampByte (op.detune, 14);
    }

    writePitchEnvelope (v, record + 126);
    // Masked fields wrap where clamped ones stop: algorithm 33 would be stored as 0 and read back
    // as 1, while a speed of 120 is stored as 99.
    record[134] = (uint8) ((v.algorithm - 1) & 31);
    record[135] = (uint8) (v.feedback & 7);
    record[136] = flag (v.oscKeySync);
    record[137] = clampByte (v.lfoSpeed, 99);
    record[138] = clampByte (v.lfoDelay, 99);
    record[139] = clampByte (v.lfoPmd, 99);
    record[140] = clampByte (v.lfoAmd, 99);
    record[141] = flag (v.lfoSync);
    record[142] = clampByte (v.lfoWave, 5);
    record[143] = (uint8) (v.pitchModSens & 7);
    record[144] = clampByte (v.transpose, 48);
    writeName (record + 145, v.name);
}

// F0 43, a sub-status byte 0x00-0x0F and a format byte 0 or 9: the start of a DX7 voice dump.
bool isDumpHeader (const uint8* d, size_t size, size_t i)
{
    // The size test comes first, so the three bytes after i are read only when they exist.
    return i + 3 < size && d[i] == 0xF0 && d[i + 1] == 0x43 && d[i + 2] <= 0x0F
           && (d[i + 3] == 0x00 || d[i + 3] == 0x09);
}

// Reads 4096 bytes without a check of its own, so the caller must have made sure they are there.
void appendBank (std::vector<Voice>& voices, const uint8* records)
{
    for (int n = 0; n < 32; ++n)
        voices.push_back (unpackPacked (records + packedSize * n));
}
} // namespace

// Compares field by field, so a field added to Operator counts only once it is added here too; the
// same goes for Voice below.
bool Operator::operator== (const Operator& o) const
{
    return rates == o.rates && levels == o.levels && breakPoint == o.breakPoint
           && leftDepth == o.leftDepth && rightDepth == o.rightDepth && leftCurve == o.leftCurve
           && rightCurve == o.rightCurve && rateScaling == o.rateScaling && detune == o.detune
           && ampModSens == o.ampModSens && velSens == o.velSens && outputLevel == o.outputLevel
           && fixedFreq == o.fixedFreq && coarse == o.coarse && fine == o.fine;
}

bool Voice::operator== (const Voice& o) const
{
    // The name is part of the comparison, so two voices that sound alike under different names are
    // not equal.
    return ops == o.ops && pitchRates == o.pitchRates && pitchLevels == o.pitchLevels
           && algorithm == o.algorithm && feedback == o.feedback && oscKeySync == o.oscKeySync
           && lfoSpeed == o.lfoSpeed && lfoDelay == o.lfoDelay && lfoPmd == o.lfoPmd
           && lfoAmd == o.lfoAmd && lfoWave == o.lfoWave && pitchModSens == o.pitchModSens
           && lfoSync == o.lfoSync && transpose == o.transpose && name == o.name;
}

std::vector<Voice> read (const juce::MemoryBlock& data, juce::String& error)
{
    std::vector<Voice> voices;
    const auto* d = static_cast<const uint8*> (data.getData());
    const size_t size = data.getSize();

    size_t i = 0;
    while (i < size)
    {
        // Bytes outside a message are skipped one at a time, so dumps are found behind leading
        // junk or between other data.
        if (d[i] != 0xF0)
        {
            ++i;
            continue;
        }

        // A message ends at the next F7, or where the next DX7 dump begins when its F7 was lost.
        size_t end = i + 1;
        bool nextDumpFollows = false;
        for (; end < size && d[end] != 0xF7; ++end)
        {
            if (isDumpHeader (d, size, end))
            {
                nextDumpFollows = true;
                break;
            }
        }

        // The length leaves out the F7, and the limits below also do without the checksum: 4102
        // bytes are enough for a bank, 161 for a single voice. The checksum is not compared, so a
        // wrong one does not stop a voice from loading. Testing the length first keeps the header
        // reads inside the message.
        const size_t length = end - i;
        if (length >= headerSize && d[i + 1] == 0x43)
        {
            const uint8 format = d[i + 3];
            if (length >= bankDumpSize - 2 && format == 9)
                appendBank (voices, d + i + headerSize);
            else if (length >= singleDumpSize - 2 && format == 0)
                voices.push_back (unpackSingle (d + i + headerSize));
        }

        // Steps over the F7, but stays on the F0 of a following dump so that the next round reads
        // it.
        i = nextDumpFollows ? end : end + 1;
    }

    // Only when no message gave a voice does the size decide: 4096 bytes are taken as bare bank
    // data, 4104 as a bank whose header was not recognised.
    if (voices.empty() && size == (size_t) bankDataSize)
        appendBank (voices, d);
    else if (voices.empty() && size == (size_t) bankDumpSize)
        appendBank (voices, d + headerSize);

    // error is set only here, so after a successful read it still holds whatever the caller had in
    // it.
    if (voices.empty())
        error = "No DX7 voices found (expected a 32-voice bank or a single-voice dump)";
    return voices;
}

std::vector<Voice> read (const juce::File& file, juce::String& error)
{
    constexpr juce::int64 megabyte = 1024 * 1024;

    juce::MemoryBlock data;
    switch (Orb::readWholeFile (file, maxFileBytes, data))
    {
        case Orb::FileRead::ok:
            return read (data, error);
        case Orb::FileRead::notRegularFile:
            error = "not a regular file";
            break;
        case Orb::FileRead::tooLarge:
            // Rounds up to whole megabytes, so a file one byte over 1 MB is reported as 2 MB.
            error = "too large for a DX7 file (" + juce::String ((file.getSize() + megabyte - 1) / megabyte) + " MB)";
            break;
        case Orb::FileRead::unreadable:
            error = "Couldn't read the file";
            break;
    }
    return {};
}

Voice initVoice()
{
    Voice v;
    for (size_t k = 0; k < 6; ++k)
    {
        auto& op = v.ops[k];
        op.rates = { 99, 99, 99, 99 };
        op.levels = { 99, 99, 99, 0 };
        // Only operator 1 sounds. The settings not assigned in this function keep the defaults of
        // Voice and Operator.
        op.outputLevel = k == 0 ? 99 : 0;
    }
    v.pitchRates = { 99, 99, 99, 99 };
    // Four equal levels give the pitch envelope nothing to move between, whatever its rates.
    v.pitchLevels = { 50, 50, 50, 50 };
    v.name = "INIT VOICE";
    return v;
}

// Gives the name as it would be stored, so "Grand Piano 1" becomes "Grand Pian". Trailing spaces
// are dropped, leading ones stay.
juce::String legalName (const juce::String& name)
{
    char chars[10];
    const int count = legalCharacters (name, chars);
    return juce::String (chars, (size_t) count);
}

// The reverse of unpackPacked: a voice within the field ranges comes back with the same numbers.
// Every byte stays below 0x80, as system exclusive data must, so no data byte can look like the F0
// or F7 that read searches for.
PackedVoice pack (const Voice& v)
{
    PackedVoice record {};
    for (int k = 0; k < 6; ++k)
    {
        uint8* b = record.data() + 17 * k;
        const auto& op = v.ops[(size_t) (5 - k)];
        writeOperatorHead (op, b);
        b[11] = (uint8) ((op.leftCurve & 3) | ((op.rightCurve & 3) << 2));
        // Detune is clamped before the shift, so it cannot spill into the top bit: 14 << 3 is 112,
        // and with rate scaling 7 the byte is 119. Rate scaling 3 with detune 7 gives 59.
        b[12] = (uint8) ((op.rateScaling & 7) | (clampByte (op.detune, 14) << 3));
        b[13] = (uint8) ((op.ampModSens & 3) | ((op.velSens & 7) << 2));
        b[14] = clampByte (op.outputLevel, 99);
        b[15] = (uint8) (flag (op.fixedFreq) | ((op.coarse & 31) << 1));
        b[16] = clampByte (op.fine, 99);
    }

    writePitchEnvelope (v, record.data() + 102);
    record[110] = (uint8) ((v.algorithm - 1) & 31);
    record[111] = (uint8) ((v.feedback & 7) | (flag (v.oscKeySync) << 3));
    record[112] = clampByte (v.lfoSpeed, 99);
    record[113] = clampByte (v.lfoDelay, 99);
    record[114] = clampByte (v.lfoPmd, 99);
    record[115] = clampByte (v.lfoAmd, 99);
    record[116] = (uint8) (flag (v.lfoSync) | (clampByte (v.lfoWave, 5) << 1) | ((v.pitchModSens & 7) << 4));
    record[117] = clampByte (v.transpose, 48);
    writeName (record.data() + 118, v.name);
    return record;
}

juce::MemoryBlock writeBank (const std::vector<Voice>& voices)
{
    juce::MemoryBlock block ((size_t) bankDumpSize, true);
    auto* d = static_cast<uint8*> (block.getData());
    std::copy (bankHeader, bankHeader + headerSize, d);

    const auto init = initVoice();
    for (size_t n = 0; n < 32; ++n)
    {
        // A bank has exactly 32 records: missing voices are filled with the init voice, and those
        // past the 32nd are not written.
        const auto record = pack (n < voices.size() ? voices[n] : init);
        std::copy (record.begin(), record.end(), d + headerSize + packedSize * (int) n);
    }

    // Has to follow the copying, as it sums the finished records. It covers the 4096 data bytes
    // only, not the header, and lands at byte 4102, just before the closing F7.
    d[headerSize + bankDataSize] = checksum (d + headerSize, bankDataSize);
    d[bankDumpSize - 1] = 0xF7;
    return block;
}

juce::MemoryBlock writeSingle (const Voice& voice)
{
    juce::MemoryBlock block ((size_t) singleDumpSize, true);
    auto* d = static_cast<uint8*> (block.getData());
    std::copy (singleHeader, singleHeader + headerSize, d);
    packSingle (voice, d + headerSize);
    // The same framing as for a bank, with 155 data bytes: the checksum is byte 161 and the F7
    // byte 162.
    d[headerSize + singleSize] = checksum (d + headerSize, singleSize);
    d[singleDumpSize - 1] = 0xF7;
    return block;
}
} // namespace DX
