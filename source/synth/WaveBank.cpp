/*
 * Builds a bank of single-cycle waveforms once and hands out read-only pointers into it. Each wave
 * starts as a spectrum, taken either from the transform of a shaped sine or from a recipe that
 * gives an amplitude per harmonic. Inverse transforms then turn it into a series of mips, each
 * with about half the harmonics of the one before. A player picks a mip from its frequency with
 * mipFor, so that the harmonics stay below half the sample rate, and reads the samples through
 * mip.
 */
#include "synth/WaveBank.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace Orb
{
namespace
{
using Recipe = float (*) (float n, float a, float b);

// For kind 0, a is the shape number given to shapedSine and recipe stays null. For kind 1, recipe
// must be set, and a and b are passed on to it.
struct WaveDef
{
    const char* name;
    int kind; // 0 shaped sine, 1 harmonic recipe
    float a;
    float b;
    Recipe recipe;
    int maxH; // highest harmonic asked for; 0 = no limit of its own
};

// A bell curve over harmonic numbers: 1 at the centre and about 0.37 one width away on either
// side. The width must not be zero.
float bump (float n, float centre, float width)
{
    const float x = (n - centre) / width;
    return std::exp (-(x * x));
}

bool isOdd (float n) { return ((int) n & 1) != 0; }

// Here a selects the spectrum, and n is a whole harmonic number from 1 up. A negative result flips
// the phase of that harmonic.
float hv (float n, float a, float)
{
    const int k = (int) n;
    switch ((int) a)
    {
        case 1: return 1.0f / n;
        case 2: return 1.0f / std::pow (n, 0.85f);
        case 3: return 1.0f / std::pow (n, 1.7f);
        case 4: return 1.0f / n + 0.5f * bump (n, 7.0f, 3.0f);
        case 5: return isOdd (n) ? 1.0f / n : 0.0f;
        // Odd harmonics alternate in sign, 1, -1/9, 1/25, which is what makes the sines add up to
        // a triangle.
        case 6:
            if (k % 4 == 1) return 1.0f / (n * n);
            if (k % 4 == 3) return -1.0f / (n * n);
            return 0.0f;
        // The sine factor changes sign along the series: harmonics 1 to 8 are positive, 9 to 16
        // negative, and harmonic 25 vanishes.
        case 7: return std::sin (0.12f * juce::MathConstants<float>::pi * n) / n;
        case 8:
            // Even harmonics are lifted above the odd ones: harmonic 2 gets 2.4 / 2 = 1.2 and
            // harmonic 4 gets 3.4 / 4 = 0.85, against 1 for the fundamental.
            if (isOdd (n)) return 1.0f / n;
            return (k % 4 == 2 ? 2.4f : 3.4f) / n;
        case 9: return 0.4f * bump (n, 6.0f, 1.6f) / std::sqrt (n / 6.0f) + (k == 1 ? 0.7f : 0.0f);
        case 10:
            return 0.3f * bump (n, 13.0f, 2.2f) + 0.2f * bump (n, 21.0f, 2.5f) + (k == 1 ? 0.5f : 0.0f);
        default: return k == 1 ? 1.0f : 0.0f;
    }
}

// An exponent of 0 makes every harmonic equally strong, so such a wave relies on its maxH to stay
// limited.
float all (float n, float a, float) { return 1.0f / std::pow (n, a); }

float odd (float n, float a, float) { return isOdd (n) ? 1.0f / std::pow (n, a) : 0.0f; }

// Keeps the fundamental beside the even harmonics, giving 1, 0.5, 0, 0.25; without it the wave
// would repeat twice per cycle and sound an octave higher.
float even (float n, float, float)
{
    if (isOdd (n))
        return (int) n == 1 ? 1.0f : 0.0f;
    return 1.0f / n;
}

float organ (float n, float a, float)
{
    switch ((int) n)
    {
        case 1: return 1.0f;
        case 2: return 0.8f;
        case 4: return 0.6f;
        case 3: return a > 0.0f ? 0.6f : 0.0f;
        case 6:
        case 8: return a > 0.0f ? 0.4f : 0.0f;
        default: return 0.0f;
    }
}

// The peak widens with its centre, from 1.3 harmonics at a = 2 to 4 at a = 20. The extra 0.5 on
// harmonic 1 keeps the played pitch present when the peak lies far above it.
float formant (float n, float a, float)
{
    return bump (n, a, 0.15f * a + 1.0f) + ((int) n == 1 ? 0.5f : 0.0f);
}

float resonant (float n, float a, float) { return 1.5f * bump (n, a, 0.7f) + 0.5f / n; }

float vowel (float n, float a, float b)
{
    return bump (n, a, 1.2f) + 0.7f * bump (n, b, 0.1f * b + 1.5f) + ((int) n == 1 ? 0.5f : 0.0f);
}

// The row number is the wave index. The limits 8, 18, 28 and 39 in group follow the blocks of this
// table, so adding or moving rows means changing them as well.
constexpr WaveDef waveDefs[OpWaveBank::numWaves] = {
    { "Sine", 0, 0, 0, nullptr, 0 },
    { "Peaked sine", 0, 1, 0, nullptr, 0 },
    { "Half sine", 0, 2, 0, nullptr, 0 },
    { "Half peaked", 0, 3, 0, nullptr, 0 },
    { "Double sine", 0, 4, 0, nullptr, 0 },
    { "Double peaked", 0, 5, 0, nullptr, 0 },
    { "Double rectified", 0, 6, 0, nullptr, 0 },
    { "Double rect. pk", 0, 7, 0, nullptr, 0 },

    { "HV8 Saw", 1, 1, 0, hv, 8 },
    { "HV8 Ramp", 1, 2, 0, hv, 8 },
    { "HV8 Soft Ramp", 1, 3, 0, hv, 8 },
    { "HV8 Peak Ramp", 1, 4, 0, hv, 8 },
    { "HV8 Square", 1, 5, 0, hv, 8 },
    { "HV8 Triangle", 1, 6, 0, hv, 8 },
    { "HV8 Peak", 1, 7, 0, hv, 8 },
    { "HV8 Octava", 1, 8, 0, hv, 8 },
    { "HV8 Cluster 1", 1, 9, 0, hv, 8 },
    { "HV8 Cluster 2", 1, 10, 0, hv, 8 },

    { "HV Saw", 1, 1, 0, hv, 0 },
    { "HV Ramp", 1, 2, 0, hv, 0 },
    { "HV Soft Ramp", 1, 3, 0, hv, 0 },
    { "HV Peak Ramp", 1, 4, 0, hv, 0 },
    { "HV Square", 1, 5, 0, hv, 0 },
    { "HV Triangle", 1, 6, 0, hv, 0 },
    { "HV Peak", 1, 7, 0, hv, 0 },
    { "HV Octava", 1, 8, 0, hv, 0 },
    { "HV Cluster 1", 1, 9, 0, hv, 0 },
    { "HV Cluster 2", 1, 10, 0, hv, 0 },

    { "All bright", 1, 0.5f, 0, all, 64 },
    { "All 1/n", 1, 1, 0, all, 0 },
    { "All soft", 1, 2, 0, all, 0 },
    { "All flat 16", 1, 0, 0, all, 16 },
    { "Odd bright", 1, 0.5f, 0, odd, 63 },
    { "Odd 1/n", 1, 1, 0, odd, 0 },
    { "Odd soft", 1, 2, 0, odd, 0 },
    { "Odd flat 9", 1, 0, 0, odd, 9 },
    { "Even", 1, 0, 0, even, 0 },
    { "Organ 8' 4' 2'", 1, 0, 0, organ, 0 },
    { "Organ full", 1, 1, 0, organ, 0 },

    { "Formant 2", 1, 2, 0, formant, 0 },
    { "Formant 3", 1, 3, 0, formant, 0 },
    { "Formant 4", 1, 4, 0, formant, 0 },
    { "Formant 5", 1, 5, 0, formant, 0 },
    { "Formant 6", 1, 6, 0, formant, 0 },
    { "Formant 8", 1, 8, 0, formant, 0 },
    { "Formant 11", 1, 11, 0, formant, 0 },
    { "Formant 15", 1, 15, 0, formant, 0 },
    { "Formant 20", 1, 20, 0, formant, 0 },
    { "Resonant 4", 1, 4, 0, resonant, 0 },
    { "Resonant 8", 1, 8, 0, resonant, 0 },
    { "Resonant 16", 1, 16, 0, resonant, 0 },
    { "Resonant 32", 1, 32, 0, resonant, 0 },
    { "Vowel A", 1, 7, 11, vowel, 0 },
    { "Vowel E", 1, 4, 19, vowel, 0 },
    { "Vowel I", 1, 2, 24, vowel, 0 },
    { "Vowel O", 1, 3, 8, vowel, 0 },
    { "Vowel U", 1, 3, 6, vowel, 0 },
};

int clampWave (int index) { return juce::jlimit (0, OpWaveBank::numWaves - 1, index); }

/** One cycle of a shaped sine at position e (0 <= e < 1). */
float shapedSine (int shape, float e)
{
    const float twoPi = juce::MathConstants<float>::twoPi;
    const float s = std::sin (twoPi * e);
    // Runs through a full sine in the first half of the cycle; shapes 4 to 7 use that half and
    // stay at zero for the rest.
    const float d = std::sin (2.0f * twoPi * e);
    const bool first = e < 0.5f;
    switch (shape)
    {
        case 1: return std::abs (s) * s;
        case 2: return std::max (s, 0.0f);
        case 3: return std::max (std::abs (s) * s, 0.0f);
        case 4: return first ? d : 0.0f;
        case 5: return first ? std::abs (d) * d : 0.0f;
        case 6: return first ? std::abs (d) : 0.0f;
        case 7: return first ? d * d : 0.0f;
        default: return s;
    }
}
} // namespace

// The first call runs every transform and allocates memory, so make it before audio starts; later
// calls only return the reference.
const OpWaveBank& OpWaveBank::get()
{
    static const OpWaveBank bank; // thread-safe one-time construction
    return bank;
}

juce::String OpWaveBank::name (int index) { return waveDefs[clampWave (index)].name; }

// Needs no clamp: a negative index lands in the first group and a too large one in the last, in
// line with the clamped name.
juce::String OpWaveBank::group (int index)
{
    if (index < 8) return "Shaped sines";
    if (index < 18) return "HV waves, 8 harmonics";
    if (index < 28) return "HV waves, full";
    if (index < 39) return "Harmonic series";
    return "Formants";
}

int OpWaveBank::mipFor (float hz, float sampleRate)
{
    // This is how many harmonics fit below half the sample rate. Taking the absolute value serves
    // negative frequencies, and the floor of 1 Hz avoids a division by zero.
    const float h = 0.5f * sampleRate / std::max (1.0f, std::abs (hz));
    if (h >= 1024.0f)
        return 0;
    // Mip m holds 1023 >> m harmonics, just under the limit tested here. At 440 Hz and 48 kHz h is
    // about 54.5, so 64 fails, 32 passes and mip 5 with 31 harmonics is chosen; its top one lies
    // at 13640 Hz.
    for (int m = 1; m <= 8; ++m)
        if (h >= (float) (1024 >> m))
            return m;
    return 9; // also for a non-finite h
}

const float* OpWaveBank::table (int wave) const { return data.data() + (size_t) clampWave (wave) * tableSize; }

const float* OpWaveBank::mip (int wave, int m) const
{
    return table (wave) + juce::jlimit (0, numMips - 1, m) * mipSize;
}

OpWaveBank::OpWaveBank() : data ((size_t) numWaves * tableSize, 0.0f)
{
    using Complex = juce::dsp::Complex<float>;
    // Eight times the 2048 points of a finished cycle. The corners of the shapes have harmonics
    // without end, and sampling finely first keeps most of what would fold back out of the
    // harmonics that are kept.
    constexpr int shapeSize = 16384;

    juce::dsp::FFT shapeFft (14);
    juce::dsp::FFT cycleFft (11);

    std::vector<Complex> shapeIn ((size_t) shapeSize), shapeOut ((size_t) shapeSize);
    std::vector<Complex> spectrum ((size_t) cycleSize), band ((size_t) cycleSize), cycle ((size_t) cycleSize);

    for (int w = 0; w < numWaves; ++w)
    {
        const auto& def = waveDefs[w];
        std::fill (spectrum.begin(), spectrum.end(), Complex {});

        if (def.kind == 0)
        {
            for (int i = 0; i < shapeSize; ++i)
                shapeIn[(size_t) i] = { shapedSine ((int) def.a, (float) i / (float) shapeSize), 0.0f };
            shapeFft.perform (shapeIn.data(), shapeOut.data(), false);

            // Harmonics 1 to 1023 sit at the start of the large spectrum and their mirror images
            // at its end, so both ends are copied and the middle is dropped. Bin 0 keeps the
            // constant offset of one-sided shapes such as the half sine.
            spectrum[0] = shapeOut[0];
            for (int n = 1; n < cycleSize / 2; ++n)
            {
                spectrum[(size_t) n] = shapeOut[(size_t) n];
                spectrum[(size_t) (cycleSize - n)] = shapeOut[(size_t) (shapeSize - n)];
            }
        }
        else
        {
            // A limit of 0 means 1023, the last harmonic below the middle bin, where n and its
            // mirror would meet.
            const int top = (def.maxH >= 1 && def.maxH <= 1022) ? def.maxH : 1023;
            for (int n = 1; n <= top; ++n)
            {
                const float v = def.recipe ((float) n, def.a, def.b);
                // The opposite imaginary parts make harmonic n a pure sine of amplitude
                // proportional to v, so recipe waves start at zero phase and have no offset.
                spectrum[(size_t) n] = { 0.0f, -v };
                spectrum[(size_t) (cycleSize - n)] = { 0.0f, v };
            }
        }

        float* wave = data.data() + (size_t) w * tableSize;
        float scale = 1.0f;

        static_assert (numMips % 2 == 0, "mips are built in pairs");

        // Each spectrum is conjugate-symmetric, so one inverse transform of W(m) + i W(m + 1)
        // yields mip m in its real parts and mip m + 1 in its imaginary parts.
        for (int m = 0; m < numMips; m += 2)
        {
            const int h0 = std::max (1, 1023 >> m);
            const int h1 = std::max (1, 1023 >> (m + 1));
            const Complex i1 { 0.0f, 1.0f };

            // The previous pair reached higher harmonics, which would otherwise remain in the bins
            // this pair does not write.
            std::fill (band.begin(), band.end(), Complex {});
            band[0] = spectrum[0] + i1 * spectrum[0];
            for (int n = 1; n <= h0; ++n)
            {
                const auto up = spectrum[(size_t) n];
                const auto down = spectrum[(size_t) (cycleSize - n)];
                // Harmonics up to h1 go to both mips, the rest only to the first. For m = 0, 1 to
                // 511 are shared and 512 to 1023 belong to mip 0 alone.
                band[(size_t) n] = n <= h1 ? up + i1 * up : up;
                band[(size_t) (cycleSize - n)] = n <= h1 ? down + i1 * down : down;
            }
            cycleFft.perform (band.data(), cycle.data(), true);

            float* first = wave + m * mipSize;
            float* second = first + mipSize;
            for (int i = 0; i < cycleSize; ++i)
            {
                first[i] = cycle[(size_t) i].real();
                second[i] = cycle[(size_t) i].imag();
            }

            // Mip 0 is built first and sets the gain for the whole wave. Scaling each mip to its
            // own peak would make the level jump when a player changes mips; the later ones may
            // therefore not peak at exactly 1.
            if (m == 0)
            {
                float peak = 0.0f;
                for (int i = 0; i < cycleSize; ++i)
                    peak = std::max (peak, std::abs (first[i]));
                scale = peak > 0.0f ? 1.0f / peak : 1.0f;
            }

            for (float* out : { first, second })
            {
                for (int i = 0; i < cycleSize; ++i)
                    out[i] *= scale;
                // Repeats the first sample after the last, once scaled, so that interpolation past
                // the final sample needs no wrap. This requires mipSize to be at least cycleSize +
                // 1.
                out[cycleSize] = out[0];
            }
        }
    }
}
} // namespace Orb
