/*
 * These tests check the bank of single-cycle waves, each stored as a series of mips with fewer and
 * fewer harmonics. Names, groups and the choice of a mip are checked through static calls, and the
 * samples through the shared bank that get() returns. A Fourier transform turns a cycle back into
 * harmonic amplitudes, so the tests can compare the content of a wave with what its mip allows.
 * Waves 0 to 7 are shaped sines, which may carry a mean; the later ones are built from harmonics
 * and have none.
 */
#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include "synth/WaveBank.h"

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using Orb::OpWaveBank;

namespace
{
/** Amplitudes of harmonics 0..1024 of one mip cycle (harmonic 0 is the mean). */
std::vector<float> harmonics (const float* cycle)
{
    using Complex = juce::dsp::Complex<float>;
    const int n = OpWaveBank::cycleSize;
    std::vector<Complex> in ((size_t) n), out ((size_t) n);
    for (int i = 0; i < n; ++i)
        in[(size_t) i] = { cycle[i], 0.0f };
    // The order has to match the cycle length: 2 to the power of 11 is 2048. The guard sample
    // after the cycle is left out, as it would count the first sample twice.
    juce::dsp::FFT (11).perform (in.data(), out.data(), false);

    std::vector<float> amp ((size_t) n / 2 + 1);
    amp[0] = std::abs (out[0]) / (float) n;
    // A real signal splits each harmonic evenly between bin k and its mirror image, so the
    // amplitude is twice the bin divided by n. The mean has no mirror image and is not doubled.
    for (int k = 1; k <= n / 2; ++k)
        amp[(size_t) k] = 2.0f * std::abs (out[(size_t) k]) / (float) n;
    return amp;
}

// Searches down from the top and stops before 0, so a mean does not count as a harmonic and a wave
// with nothing above the floor gives 0. The floor keeps rounding noise from being taken for
// content.
int highestHarmonic (const std::vector<float>& amp, float floor = 1.0e-4f)
{
    for (int k = (int) amp.size() - 1; k > 0; --k)
        if (amp[(size_t) k] > floor)
            return k;
    return 0;
}

bool isRecipe (int w) { return w >= 8; }
} // namespace

TEST (WaveBank, NamesAndGroupsFollowTheTableWithoutABuiltBank)
{
    // The position in this list is the wave number that other code uses, so the order matters as
    // much as the spelling.
    const char* const expected[OpWaveBank::numWaves] = {
        "Sine", "Peaked sine", "Half sine", "Half peaked", "Double sine", "Double peaked",
        "Double rectified", "Double rect. pk",
        "HV8 Saw", "HV8 Ramp", "HV8 Soft Ramp", "HV8 Peak Ramp", "HV8 Square", "HV8 Triangle", "HV8 Peak",
        "HV8 Octava", "HV8 Cluster 1", "HV8 Cluster 2",
        "HV Saw", "HV Ramp", "HV Soft Ramp", "HV Peak Ramp", "HV Square", "HV Triangle", "HV Peak",
        "HV Octava", "HV Cluster 1", "HV Cluster 2",
        "All bright", "All 1/n", "All soft", "All flat 16", "Odd bright", "Odd 1/n", "Odd soft", "Odd flat 9",
        "Even", "Organ 8' 4' 2'", "Organ full",
        "Formant 2", "Formant 3", "Formant 4", "Formant 5", "Formant 6", "Formant 8", "Formant 11",
        "Formant 15", "Formant 20", "Resonant 4", "Resonant 8", "Resonant 16", "Resonant 32",
        "Vowel A", "Vowel E", "Vowel I", "Vowel O", "Vowel U",
    };
    for (int w = 0; w < OpWaveBank::numWaves; ++w)
        EXPECT_EQ (OpWaveBank::name (w), expected[w]) << w;

    // Indices outside the table give the first or the last wave.
    EXPECT_EQ (OpWaveBank::name (-5), "Sine");
    EXPECT_EQ (OpWaveBank::name (99), "Vowel U");

    // Both ends of each group are listed, so a boundary that moves by one is caught.
    const struct { int index; const char* group; } groups[] = {
        { -3, "Shaped sines" }, { 0, "Shaped sines" }, { 7, "Shaped sines" },
        { 8, "HV waves, 8 harmonics" }, { 17, "HV waves, 8 harmonics" },
        { 18, "HV waves, full" }, { 27, "HV waves, full" },
        { 28, "Harmonic series" }, { 38, "Harmonic series" },
        { 39, "Formants" }, { 56, "Formants" }, { 200, "Formants" },
    };
    for (const auto& g : groups)
        EXPECT_EQ (OpWaveBank::group (g.index), g.group) << g.index;
}

TEST (WaveBank, MipForKeepsEveryHarmonicBelowNyquist)
{
    // A mip fits while 1024 >> m times the frequency is no higher than half the sample rate. For
    // 440 Hz at 48 kHz, mip 4 would need 64 * 440 = 28160, above 24000, and mip 5 needs 14080. The
    // rule uses 1024 and not the top harmonic 1023, so 6001 Hz already moves on to mip 9, as 4 *
    // 6001 is 24004. The sign of the frequency is ignored.
    const struct { float hz, rate; int mip; } cases[] = {
        { 440.0f, 48000.0f, 5 },  { 20.0f, 48000.0f, 0 },    { 0.0f, 48000.0f, 0 },
        { -440.0f, 48000.0f, 5 }, { 12000.0f, 48000.0f, 9 }, { 23.4375f, 48000.0f, 0 },
        { 23.5f, 48000.0f, 1 },   { 3000.0f, 48000.0f, 7 },  { 6000.0f, 48000.0f, 8 }, { 6001.0f, 48000.0f, 9 },
        { 440.0f, 44100.0f, 5 }, { 1000.0f, 44100.0f, 6 },  { 440.0f, 96000.0f, 4 },   { 1.0e9f, 48000.0f, 9 },
    };
    for (const auto& c : cases)
    {
        const int m = OpWaveBank::mipFor (c.hz, c.rate);
        EXPECT_EQ (m, c.mip) << c.hz << " Hz at " << c.rate;
        // The chosen mip's top harmonic stays below Nyquist (mip 9 is the fundamental alone).
        if (m < 9)
            EXPECT_LT ((float) (1023 >> m) * std::max (1.0f, std::abs (c.hz)), 0.5f * c.rate) << c.hz;
    }
}

TEST (WaveBank, IsBuiltOnceAndSharedAcrossThreads)
{
    // Each thread writes only its own element, so the array needs no lock.
    const OpWaveBank* seen[4] {};
    std::vector<std::unique_ptr<std::thread>> threads;
    for (auto& s : seen)
        threads.push_back (std::make_unique<std::thread> ([&s] { s = &OpWaveBank::get(); }));
    // The elements may be read only after the joins.
    for (auto& t : threads)
        t->join();
    for (auto* s : seen)
        EXPECT_EQ (s, &OpWaveBank::get());

    const auto& bank = OpWaveBank::get();
    // The mips of a wave lie one after another, mipSize samples apart.
    EXPECT_EQ (bank.mip (3, 2), bank.table (3) + 2 * OpWaveBank::mipSize);
    EXPECT_EQ (bank.table (-1), bank.table (0));
    EXPECT_EQ (bank.table (57), bank.table (56));
}

// The guard sample repeats the first one, so interpolation at the end of the cycle can read the
// next sample without wrapping its index. The peak is checked on mip 0 alone.
TEST (WaveBank, EveryMipHasItsGuardSampleAndMipZeroPeaksAtOne)
{
    const auto& bank = OpWaveBank::get();
    for (int w = 0; w < OpWaveBank::numWaves; ++w)
    {
        float peak = 0.0f;
        const float* m0 = bank.mip (w, 0);
        for (int i = 0; i < OpWaveBank::cycleSize; ++i)
            peak = std::max (peak, std::abs (m0[i]));
        EXPECT_NEAR (peak, 1.0f, 1.0e-6f) << OpWaveBank::name (w);

        for (int m = 0; m < OpWaveBank::numMips; ++m)
        {
            const float* t = bank.mip (w, m);
            EXPECT_EQ (t[OpWaveBank::cycleSize], t[0]) << OpWaveBank::name (w) << " mip " << m;
            // Runs one past the cycle to include the guard sample. ASSERT ends the test at the
            // first bad sample instead of reporting thousands.
            for (int i = 0; i <= OpWaveBank::cycleSize; ++i)
                ASSERT_TRUE (std::isfinite (t[i])) << OpWaveBank::name (w) << " mip " << m;
        }
    }
}

TEST (WaveBank, MipsHoldOnlyTheirHarmonicsAndRecipesHaveNoDc)
{
    const auto& bank = OpWaveBank::get();
    for (int w = 0; w < OpWaveBank::numWaves; ++w)
    {
        for (int m = 0; m < OpWaveBank::numMips; ++m)
        {
            const auto amp = harmonics (bank.mip (w, m));
            // Each mip halves the limit: 1023 at mip 0, 127 at mip 3, 1 at mip 9. Waves 8 to 17
            // have at most 8 harmonics, so their own limit applies until mip 7, where 7 is lower.
            // This is an upper bound, as a wave may use fewer.
            const int limit = std::max (1, 1023 >> m);
            EXPECT_LE (highestHarmonic (amp), w >= 8 && w < 18 ? std::min (8, limit) : limit)
                << OpWaveBank::name (w) << " mip " << m;
            if (isRecipe (w))
                EXPECT_NEAR (amp[0], 0.0f, 1.0e-5f) << OpWaveBank::name (w) << " mip " << m;
        }
    }
}

TEST (WaveBank, RecipesGiveTheirHarmonicSeries)
{
    const auto& bank = OpWaveBank::get();

    // Amplitudes are compared with the wave's own fundamental, because scaling the peak to one
    // changes their absolute level.
    const auto flat = harmonics (bank.mip (31, 0)); // All flat 16
    EXPECT_EQ (highestHarmonic (flat), 16);
    for (int k = 2; k <= 16; ++k)
        EXPECT_NEAR (flat[(size_t) k], flat[1], 1.0e-4f) << k;

    const auto odd = harmonics (bank.mip (35, 0)); // Odd flat 9
    EXPECT_EQ (highestHarmonic (odd), 9);
    for (int k = 1; k <= 9; ++k)
        EXPECT_NEAR (odd[(size_t) k], k % 2 == 1 ? odd[1] : 0.0f, 1.0e-4f) << k;

    const auto saw = harmonics (bank.mip (18, 0)); // HV Saw: 1/n up to 1023
    EXPECT_EQ (highestHarmonic (saw, 1.0e-6f), 1023);
    EXPECT_NEAR (saw[3] / saw[1], 1.0f / 3.0f, 1.0e-3f);

    const auto organ = harmonics (bank.mip (37, 0)); // Organ 8' 4' 2': 1, 2, 4 only
    EXPECT_EQ (highestHarmonic (organ), 4);
    EXPECT_NEAR (organ[3], 0.0f, 1.0e-4f);
    EXPECT_NEAR (organ[2] / organ[1], 0.8f, 1.0e-3f);

    // Sine phase: a recipe wave rises from zero.
    EXPECT_NEAR (bank.mip (29, 0)[0], 0.0f, 1.0e-5f);
    EXPECT_GT (bank.mip (29, 0)[10], 0.0f);

    // Mip 9 of a recipe is its fundamental alone, scaled by mip 0's factor.
    const float* top = bank.mip (18, 9);
    const auto topAmp = harmonics (top);
    EXPECT_EQ (highestHarmonic (topAmp), 1);
    for (int i = 0; i < OpWaveBank::cycleSize; i += 97)
        EXPECT_NEAR (top[i], topAmp[1] * std::sin (juce::MathConstants<float>::twoPi * (float) i / 2048.0f), 1.0e-4f);
}

TEST (WaveBank, ShapedSinesKeepTheirShapeAndDc)
{
    const auto& bank = OpWaveBank::get();
    const float* sine = bank.mip (0, 0);
    for (int i = 0; i < OpWaveBank::cycleSize; i += 31)
        EXPECT_NEAR (sine[i], std::sin (juce::MathConstants<float>::twoPi * (float) i / 2048.0f), 1.0e-4f) << i;

    // Half sine carries its DC (1/pi of the peak), in every mip, down to the fundamental alone.
    EXPECT_NEAR (harmonics (bank.mip (2, 0))[0], 1.0f / juce::MathConstants<float>::pi, 1.0e-3f);
    const auto top = harmonics (bank.mip (2, 9));
    // The mean is as large here as in mip 0, so changing mips does not shift the level of the
    // wave.
    EXPECT_NEAR (top[0], 1.0f / juce::MathConstants<float>::pi, 1.0e-3f);
    EXPECT_EQ (highestHarmonic (top), 1);

    // Double sine: silent second half, second harmonic strongest.
    const float* dbl = bank.mip (4, 0);
    // Sample 1536 is three quarters of the way through, the middle of the silent half.
    EXPECT_NEAR (dbl[1536], 0.0f, 0.02f);
    const auto dblAmp = harmonics (dbl);
    // A whole sine squeezed into half the cycle runs at twice the fundamental, which is why the
    // second harmonic leads.
    EXPECT_GT (dblAmp[2], dblAmp[1]);
    EXPECT_NEAR (harmonics (bank.mip (1, 0))[0], 0.0f, 1.0e-5f); // peaked sine has no DC
}
