/*
 * Builds DX7 voices and sysex bytes from plain numbers, so tests can compare what was read with
 * what was written without stored files. voice() derives a repeatable voice from its index,
 * voices() makes a run of them, and bank() and single() pass them through the DX writers and
 * return the result as Bytes. join() and firstBytes() then splice or cut those bytes, and the
 * read() overloads turn them back into a MemoryBlock for DX::read.
 */
#pragma once

#include "dx7/DX7.h"

#include <initializer_list>
#include <vector>

/** DX7 test data built in code: distinct voices, dumps and byte surgery on them. */
namespace Fixtures
{
using Bytes = std::vector<juce::uint8>;

/** A voice whose fields all differ from the defaults and from voice n - 1, all in range. */
inline DX::Voice voice (int n)
{
    // n must not be negative, because % would then give negative field values.
    DX::Voice v;
    for (int k = 0; k < 6; ++k)
    {
        auto& op = v.ops[(size_t) k];
        // Seven per voice and three per operator keep neighbours apart: voice 3, k = 5 gives s =
        // 36, hence coarse 43 % 32 = 11 and detune 40 % 15 = 10.
        const int s = n * 7 + k * 3;
        for (int i = 0; i < 4; ++i)
        {
            op.rates[(size_t) i] = (s + i * 11) % 100;
            op.levels[(size_t) i] = (s + i * 13 + 5) % 100;
        }
        op.breakPoint = (s + 17) % 100;
        op.leftDepth = (s + 19) % 100;
        op.rightDepth = (s + 23) % 100;
        op.leftCurve = (s + 1) % 4;
        op.rightCurve = (s + 2) % 4;
        op.rateScaling = (s + 3) % 8;
        op.detune = (s + 4) % 15;
        op.ampModSens = (s + 5) % 4;
        op.velSens = (s + 6) % 8;
        op.outputLevel = (s + 29) % 100;
        op.fixedFreq = (s % 5) == 0;
        op.coarse = (s + 7) % 32;
        op.fine = (s + 31) % 100;
    }
    for (int i = 0; i < 4; ++i)
    {
        v.pitchRates[(size_t) i] = (n * 5 + i * 9) % 100;
        v.pitchLevels[(size_t) i] = (n * 3 + i * 7 + 40) % 100;
    }
    v.algorithm = n % 32 + 1;
    v.feedback = n % 8;
    v.oscKeySync = n % 2 == 0;
    v.lfoSpeed = (n * 11) % 100;
    v.lfoDelay = (n * 13 + 1) % 100;
    v.lfoPmd = (n * 17 + 2) % 100;
    v.lfoAmd = (n * 19 + 3) % 100;
    v.lfoWave = n % 6;
    v.pitchModSens = n % 8;
    v.lfoSync = n % 3 != 0;
    v.transpose = (n * 5) % 49;
    // Two digits give "VOICE 07" for n = 7; from n = 10000 on the name would exceed ten
    // characters.
    v.name = "VOICE " + juce::String (n).paddedLeft ('0', 2);
    return v;
}

inline std::vector<DX::Voice> voices (int first, int count)
{
    std::vector<DX::Voice> list;
    for (int n = first; n < first + count; ++n)
        list.push_back (voice (n));
    return list;
}

inline Bytes bytes (const juce::MemoryBlock& block)
{
    const auto* d = static_cast<const juce::uint8*> (block.getData());
    return Bytes (d, d + block.getSize());
}

inline juce::MemoryBlock block (const Bytes& b) { return juce::MemoryBlock (b.data(), b.size()); }

/** A good 4104-byte bank dump of voices first .. first + 31. */
inline Bytes bank (int first = 0) { return bytes (DX::writeBank (voices (first, 32))); }

/** A good 163-byte single-voice dump of voice n. */
inline Bytes single (int n = 0) { return bytes (DX::writeSingle (voice (n))); }

inline Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

// count must not exceed b.size(), or the end iterator runs past the data.
inline Bytes firstBytes (const Bytes& b, size_t count) { return Bytes (b.begin(), b.begin() + (long) count); }

inline std::vector<DX::Voice> read (const Bytes& b, juce::String& error) { return DX::read (block (b), error); }

// For tests that check the voices and have no use for the error text.
inline std::vector<DX::Voice> read (const Bytes& b)
{
    juce::String error;
    return read (b, error);
}

inline const char* noVoices() { return "No DX7 voices found (expected a 32-voice bank or a single-voice dump)"; }
} // namespace Fixtures
