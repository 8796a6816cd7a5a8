/*
 * Feeds randomly damaged dumps to DX::read and checks that each result is either a list of
 * in-range voices or an empty list with the standard error text. The test copies one of three good
 * dumps, passes it through mutate() one to three times, reads it, and judges every voice with
 * isWellFormed(). Voices that were read must also survive being written as a bank and read again.
 * Counters for both outcomes show at the end that the damage was neither too mild nor too severe
 * to be useful.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"

using namespace Fixtures;

namespace
{
// Both ends are inclusive.
bool inRange (int value, int low, int high) { return value >= low && value <= high; }

bool allInRange (const std::array<int, 4>& values, int high)
{
    for (auto v : values)
        if (! inRange (v, 0, high))
            return false;
    return true;
}

::testing::AssertionResult isWellFormed (const DX::Voice& v)
{
    // The on/off fields fixedFreq, oscKeySync and lfoSync are left out, as they have no numeric
    // range to break.
    for (const auto& op : v.ops)
    {
        if (! (allInRange (op.rates, 99) && allInRange (op.levels, 99) && inRange (op.breakPoint, 0, 99)
               && inRange (op.leftDepth, 0, 99) && inRange (op.rightDepth, 0, 99) && inRange (op.leftCurve, 0, 3)
               && inRange (op.rightCurve, 0, 3) && inRange (op.rateScaling, 0, 7) && inRange (op.detune, 0, 14)
               && inRange (op.ampModSens, 0, 3) && inRange (op.velSens, 0, 7) && inRange (op.outputLevel, 0, 99)
               && inRange (op.coarse, 0, 31) && inRange (op.fine, 0, 99)))
            return ::testing::AssertionFailure() << "operator field out of range";
    }
    // The algorithm counts from 1 to 32, unlike the other fields here, which start at 0.
    if (! (allInRange (v.pitchRates, 99) && allInRange (v.pitchLevels, 99) && inRange (v.algorithm, 1, 32)
           && inRange (v.feedback, 0, 7) && inRange (v.lfoSpeed, 0, 99) && inRange (v.lfoDelay, 0, 99)
           && inRange (v.lfoPmd, 0, 99) && inRange (v.lfoAmd, 0, 99) && inRange (v.lfoWave, 0, 5)
           && inRange (v.pitchModSens, 0, 7) && inRange (v.transpose, 0, 48)))
        return ::testing::AssertionFailure() << "voice field out of range";
    // A name must already be in its final form: trimming it or passing it through legalName again
    // must change nothing.
    if (v.name.length() > 10 || v.name != v.name.trim() || v.name != DX::legalName (v.name))
        return ::testing::AssertionFailure() << "bad name '" << v.name << "'";
    return ::testing::AssertionSuccess();
}

Bytes mutate (Bytes b, juce::Random& random)
{
    // With extra = 0 this picks an existing byte; with extra = 1 it may also pick the end. For 163
    // bytes that is 0 to 162 or 0 to 163, so insertions can append and a truncation can keep
    // everything or nothing.
    auto at = [&] (size_t extra = 0) { return (size_t) random.nextInt ((int) (b.size() + extra)); };
    switch (random.nextInt (7))
    {
        case 0: // truncate
            b.resize (at (1));
            break;
        case 1: // change a few bytes to anything, bit 7 included
            for (int n = 1 + random.nextInt (8); --n >= 0;)
                b[at()] = (juce::uint8) random.nextInt (256);
            break;
        case 2: // stray F0 and F7
            for (int n = 1 + random.nextInt (3); --n >= 0;)
                b.insert (b.begin() + (long) at (1), random.nextBool() ? 0xF0 : 0xF7);
            break;
        case 3: // a repeated header somewhere
        {
            const Bytes header = random.nextBool() ? Bytes (b.begin(), b.begin() + 6)
                                                   : Bytes { 0xF0, 0x43, (juce::uint8) random.nextInt (16),
                                                             (juce::uint8) (random.nextBool() ? 9 : 0) };
            b.insert (b.begin() + (long) at (1), header.begin(), header.end());
            break;
        }
        case 4: // a stretch removed
        {
            const auto from = at();
            // The stretch is limited to what follows from: at 4000 in 4104 bytes, at most 104
            // bytes go, whatever length was drawn.
            const auto count = std::min (b.size() - from, (size_t) random.nextInt (300) + 1);
            b.erase (b.begin() + (long) from, b.begin() + (long) (from + count));
            break;
        }
        case 5: // a stretch repeated elsewhere
        {
            const auto from = at();
            const auto count = std::min (b.size() - from, (size_t) random.nextInt (600) + 1);
            // The stretch is copied out first, because inserting a vector's own range into itself
            // is not allowed.
            const Bytes part (b.begin() + (long) from, b.begin() + (long) (from + count));
            b.insert (b.begin() + (long) at (1), part.begin(), part.end());
            break;
        }
        default: // cut to a size that invites the headerless reading
            // min() keeps this a cut; resize() would otherwise pad shorter data with zeros.
            b.resize (std::min (b.size(), random.nextBool() ? (size_t) 4096 : (size_t) 4104));
            b[0] = (juce::uint8) random.nextInt (256);
            break;
    }
    return b;
}
} // namespace

TEST (DX7Robustness, MutatedDumpsReadAsVoicesOrGiveTheErrorText)
{
    const Bytes originals[] = { bank (0), single (3), join ({ single (4), bank (40) }) };
    // The fixed seed repeats the same damage on each run, so a reported round number can be
    // reproduced.
    juce::Random random (20240611);
    int withVoices = 0, withError = 0;

    for (int round = 0; round < 4000; ++round)
    {
        // A copy, so the damage of one round does not carry over to the next.
        auto data = originals[round % 3];
        for (int n = 1 + random.nextInt (3); --n >= 0;)
            if (! data.empty())
                data = mutate (std::move (data), random);

        // A marker text: a successful read must leave it as it is, a failed one must replace it.
        juce::String error ("unchanged");
        const auto got = read (data, error);
        if (got.empty())
        {
            ASSERT_EQ (error, noVoices()) << "round " << round;
            ++withError;
            continue;
        }
        ++withVoices;
        ASSERT_EQ (error, "unchanged") << "round " << round;
        // A packed voice takes 128 bytes and a single-voice dump more, so 4104 bytes may give at
        // most 4104 / 128 + 1 = 33 voices. More would mean bytes were used twice.
        ASSERT_LE (got.size(), data.size() / 128 + 1) << "round " << round;
        for (const auto& v : got)
            ASSERT_TRUE (isWellFormed (v)) << "round " << round;

        // Whatever was read writes and reads back unchanged.
        const std::vector<DX::Voice> firstBank (got.begin(), got.begin() + (long) std::min<size_t> (32, got.size()));
        const auto back = read (bytes (DX::writeBank (firstBank)));
        // The length comes from firstBank, so the remaining places of a partly filled bank are not
        // compared.
        ASSERT_TRUE (std::equal (firstBank.begin(), firstBank.end(), back.begin())) << "round " << round;
    }

    // Both outcomes were exercised.
    EXPECT_GT (withVoices, 500);
    EXPECT_GT (withError, 100);
}
