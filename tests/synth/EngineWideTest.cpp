// The engine's AVX2 wave kernels against its four-lane SSE2 kernel, on random voices: the same outputs and
// state to the last bit. Reaches into the kernels' own header, as only these tests do.
#include "synth/EngineKernels.h"
#include "synth/WaveBank.h"

#include "EngineTestKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace EngineTest;

#if ORB_ENGINE_SSE2
namespace
{
/** A phase modulation: mostly small, sometimes whole cycles, huge, or not a number. */
float randomCycles (juce::Random& r)
{
    // Each numbered case comes up in a tenth of the draws, and the ordinary range in the default
    // case takes the other half.
    switch (r.nextInt (10))
    {
        case 0: return within (r, -40.0f, 40.0f);
        // Reaches beyond what a 32-bit integer can hold, so conversions from float to integer meet
        // values out of their range.
        case 1: return within (r, -1.0f, 1.0f) * 3.0e9f;
        case 2: return r.nextBool() ? 1.0f : -1.0f;
        case 3: return r.nextBool() ? 0.0f : -0.0f;
        // 1.0e-40f is below the smallest normal float, so it tests that both sides treat denormals
        // alike.
        case 4: return r.nextBool() ? std::numeric_limits<float>::quiet_NaN() : 1.0e-40f;
        default: return within (r, -0.99f, 0.99f);
    }
}

/** Four voices' slot s with random wave state in the given amplitude mode. */
void randomVoices (juce::Random& r, Orb::Engine::Voice* const* v, int s, int amp, const Orb::EnvCoefs& c)
{
    const auto& bank = Orb::OpWaveBank::get();
    for (int l = 0; l < 4; ++l)
    {
        auto& voice = *v[l];
        // Each lane draws its own table, so a kernel that read all four lanes from one table would
        // be caught.
        voice.table[s] = bank.mip (r.nextInt (Orb::OpWaveBank::numWaves), r.nextInt (Orb::OpWaveBank::numMips));
        // Gives a phase from 0 up to but not including 1, in steps of 2^-32: the draw 0x40000000
        // becomes 0.25.
        voice.phase[s] = (double) (uint32_t) r.nextInt() / 4294967296.0;
        voice.phaseStep[s] = (uint32_t) r.nextInt();
        voice.level[s] = r.nextFloat();
        voice.y1[s] = within (r, -1.0f, 1.0f);
        voice.y2[s] = within (r, -1.0f, 1.0f);
        voice.out[s] = voice.y1[s];
        voice.ownAmp[s] = r.nextFloat();
        voice.ownAmpStep[s] = amp == Orb::steady ? 0.0f : within (r, -0.01f, 0.01f);
        voice.env[s].stage = amp == Orb::releasing ? Orb::Envelope::Release : Orb::Envelope::Decay;
        // Levels near where a decay falls silent and a release ends.
        const float scale = r.nextBool() ? 1.0f : (r.nextBool() ? 2.0e-5f : 2.0e-4f);
        // The steady mode goes with a level already at the sustain and an amplitude step of zero;
        // the other modes start anywhere within the chosen scale.
        voice.env[s].level = amp == Orb::steady ? c.sustain : scale * r.nextFloat();
    }
}
} // namespace

// Every round runs both kernels on bitwise equal copies of four random voices, then compares
// outputs, sums and the state left behind. The four-lane kernel serves as the reference.
TEST (EngineWide, the_avx2_wave_kernel_gives_the_sse2_kernel_s_outputs_state_and_path_sums_with_scaled_modulation)
{
    // Asked at run time, because the processor running the test may lack AVX2 even where the code
    // was built with it.
    if (! Orb::wideKernelsAvailable())
        GTEST_SKIP() << "no AVX2 on this processor";

    juce::Random r (4242);
    std::vector<std::unique_ptr<Orb::Engine::Voice>> store;
    for (int i = 0; i < 8; ++i)
        store.push_back (std::make_unique<Orb::Engine::Voice>());
    Orb::Engine::Voice* four[4] = { store[0].get(), store[1].get(), store[2].get(), store[3].get() };
    Orb::Engine::Voice* wide[4] = { store[4].get(), store[5].get(), store[6].get(), store[7].get() };

    alignas (16) float pm[Orb::Engine::laneBlock], cut[Orb::Engine::laneBlock];
    alignas (16) float outFour[Orb::Engine::laneBlock], outWide[Orb::Engine::laneBlock];
    alignas (16) float sumFour[Orb::Engine::laneBlock], sumWide[Orb::Engine::laneBlock];
    alignas (16) float scaled[Orb::Engine::laneBlock];
    for (int round = 0; round < 3000; ++round)
    {
        // Counts from 1 to 32 include odd ones, whose four lanes do not fill whole registers of
        // eight floats: 3 samples make 12 values.
        const int s = r.nextInt (16), count = 1 + r.nextInt (32);
        const int amp = r.nextInt (3) == 0 ? Orb::steady : (r.nextBool() ? Orb::decaying : Orb::releasing);
        const bool mod = r.nextInt (4) != 0;
        const float sustain = amp == Orb::steady ? r.nextFloat() : (r.nextBool() ? 0.0f : r.nextFloat());
        Orb::EnvCoefs c = Orb::EnvCoefs::make (0.01f, within (r, 0.001f, 2.0f), sustain, within (r, 0.001f, 2.0f), 48000.0);
        // The silence threshold applies only to an envelope that decays to zero. With any sustain
        // above zero it is 0.
        c.silence = sustain <= 0.0f ? Orb::Engine::silentLevel : 0.0f;
        const Orb::OpShared op { c, r.nextBool() ? 0.0f : r.nextFloat(), 0.0f, count };
        bool runs[4];
        // Each lane runs with a chance of four in five, so all four run together in about 41
        // percent of the rounds and gaps are common too.
        for (auto& run : runs)
            run = r.nextInt (5) != 0;
        // Some rounds add the outputs into a path input as they go, as the engine does where every lane runs.
        const bool sum = r.nextBool();
        // Both sums begin with the same values, since the outputs are added to what the buffer
        // already holds.
        for (int i = 0; i < Orb::Engine::laneBlock; ++i)
            sumFour[i] = sumWide[i] = r.nextBool() ? 0.0f : within (r, -1.0f, 1.0f);
        // and some take a lone modulator's output with its amount, which the four-lane kernel gets multiplied.
        const float scale = r.nextBool() ? 1.0f : within (r, -8.0f, 8.0f);

        randomVoices (r, four, s, amp, c);
        // Copying must follow randomVoices() and come before either kernel runs, because the
        // kernels advance the voices they are given.
        for (int l = 0; l < 4; ++l)
            *wide[l] = *four[l];
        // Buffers are interleaved by lane: sample 3 of lane 2 is at index 3 * 4 + 2 = 14.
        for (int i = 0; i < count * 4; ++i)
        {
            pm[i] = randomCycles (r);
            // In steady mode each lane repeats its first value for the whole run; otherwise every
            // sample gets its own.
            cut[i] = amp == Orb::steady && i >= 4 ? cut[i % 4] : r.nextFloat();
        }
        std::fill (std::begin (outFour), std::end (outFour), 0.0f);
        std::fill (std::begin (outWide), std::end (outWide), 0.0f);

        const float* any = four[0]->table[s];
        // The reference gets the product ready made, while the wide kernel receives pm and scale
        // and multiplies by itself. The results must still agree to the bit.
        for (int i = 0; i < count * 4; ++i)
            scaled[i] = scale * pm[i];
        Orb::runWaveGroup<false> (false, mod, amp, four, runs, s, op, scaled, cut, outFour, any);
        Orb::runWaveWideGroup (mod, amp, wide, runs, s, op, pm, cut, outWide, any, sum ? sumWide : nullptr, scale);
        if (sum)
        {
            // The reference sum is formed here, after the kernel, from the lanes that ran. The
            // wide kernel adds to its sum while rendering, or not at all when it is passed a null
            // pointer.
            for (int i = 0; i < count * 4; ++i)
                if (runs[i % 4])
                    sumFour[i] += outFour[i];
            for (int i = 0; i < count * 4; ++i)
                if (runs[i % 4])
                    ASSERT_TRUE (sameBits (sumFour[i], sumWide[i])) << "round " << round << " at " << i;
        }

        for (int l = 0; l < 4; ++l)
        {
            // Nothing is asserted about the output or state of a lane that did not run.
            if (! runs[l])
                continue;
            // Compared by bits because the modulation may contain NaN, which an ordinary equality
            // test would report as different from itself.
            for (int i = 0; i < count; ++i)
                ASSERT_TRUE (sameBits (outFour[i * 4 + l], outWide[i * 4 + l]))
                    << "round " << round << " lane " << l << " sample " << i << ": " << outFour[i * 4 + l] << " vs "
                    << outWide[i * 4 + l];
            const auto &a = *four[l], &b = *wide[l];
            ASSERT_EQ (a.phase[s], b.phase[s]) << "round " << round;
            ASSERT_TRUE (sameBits (a.y1[s], b.y1[s]) && sameBits (a.y2[s], b.y2[s]) && sameBits (a.out[s], b.out[s]))
                << "round " << round;
            ASSERT_TRUE (sameBits (a.env[s].level, b.env[s].level) && sameBits (a.ownAmp[s], b.ownAmp[s]))
                << "round " << round << " lane " << l;
            ASSERT_EQ (a.env[s].stage, b.env[s].stage) << "round " << round;
        }
    }
}

// The wide kernel takes two groups of four voices in one call, while the reference handles them
// one group after the other. Both groups share the slot, amplitude mode, envelope coefficients and
// count, but have their own modulation, cut, tables and running lanes.
TEST (EngineWide, two_groups_feedback_chains_in_avx2_give_the_sse2_kernel_s_outputs_and_state)
{
    if (! Orb::wideKernelsAvailable())
        GTEST_SKIP() << "no AVX2 on this processor";

    juce::Random r (777);
    std::vector<std::unique_ptr<Orb::Engine::Voice>> store;
    for (int i = 0; i < 16; ++i)
        store.push_back (std::make_unique<Orb::Engine::Voice>());
    Orb::Engine::Voice* four[2][4];
    Orb::Engine::Voice* wide[2][4];
    // Voices 0 to 7 belong to the reference and 8 to 15 to the wide kernel, four to a group, so no
    // voice is shared between the two sides.
    for (int l = 0; l < 4; ++l)
    {
        four[0][l] = store[(size_t) l].get();
        four[1][l] = store[(size_t) l + 4].get();
        wide[0][l] = store[(size_t) l + 8].get();
        wide[1][l] = store[(size_t) l + 12].get();
    }
    Orb::Engine::Voice* const* const groups[2] = { wide[0], wide[1] };

    alignas (16) float pm[2][Orb::Engine::laneBlock], cut[2][Orb::Engine::laneBlock];
    alignas (16) float outFour[2][Orb::Engine::laneBlock], outWide[2][Orb::Engine::laneBlock];
    for (int round = 0; round < 2000; ++round)
    {
        const int s = r.nextInt (16), count = 1 + r.nextInt (32);
        const int amp = r.nextInt (3) == 0 ? Orb::steady : (r.nextBool() ? Orb::decaying : Orb::releasing);
        const float sustain = amp == Orb::steady ? r.nextFloat() : (r.nextBool() ? 0.0f : r.nextFloat());
        Orb::EnvCoefs c = Orb::EnvCoefs::make (0.01f, within (r, 0.001f, 2.0f), sustain, within (r, 0.001f, 2.0f), 48000.0);
        c.silence = sustain <= 0.0f ? Orb::Engine::silentLevel : 0.0f;
        // The third value is drawn from 0 to 4 here, where the test above keeps it at 0.
        const Orb::OpShared op { c, r.nextBool() ? 0.0f : r.nextFloat(), within (r, 0.0f, 4.0f), count };
        // Some rounds have no modulators: the four-lane kernel reads zeros, the wide one no phase modulation.
        const bool unmodulated = r.nextInt (3) == 0;
        bool runs[2][4];
        const float* any[2];
        for (int g = 0; g < 2; ++g)
        {
            for (auto& run : runs[g])
                run = r.nextInt (5) != 0;
            randomVoices (r, four[g], s, amp, c);
            for (int l = 0; l < 4; ++l)
                *wide[g][l] = *four[g][l];
            for (int i = 0; i < count * 4; ++i)
            {
                // Even in a modulated round about half of the values are zero, so zeros and
                // extreme values sit side by side within one run.
                pm[g][i] = unmodulated || r.nextBool() ? 0.0f : randomCycles (r);
                cut[g][i] = amp == Orb::steady && i >= 4 ? cut[g][i % 4] : r.nextFloat();
            }
            std::fill (std::begin (outFour[g]), std::end (outFour[g]), 0.0f);
            std::fill (std::begin (outWide[g]), std::end (outWide[g]), 0.0f);
            // Taken from lane 0 of the group whether or not that lane runs. The wide voices hold
            // the same pointer, being copies.
            any[g] = four[g][0]->table[s];
        }

        for (int g = 0; g < 2; ++g)
            Orb::runWaveGroup<false> (true, true, amp, four[g], runs[g], s, op, pm[g], cut[g], outFour[g], any[g]);
        Orb::runSelfWidePair (amp, groups, runs, s, op, unmodulated ? nullptr : pm[0], unmodulated ? nullptr : pm[1],
                              cut[0], cut[1], outWide[0], outWide[1], any);

        for (int g = 0; g < 2; ++g)
        {
            for (int l = 0; l < 4; ++l)
            {
                if (! runs[g][l])
                    continue;
                // The outputs are checked before the state, and the first failed assertion ends
                // the test, so a failure names the earliest differing sample of its lane.
                for (int i = 0; i < count; ++i)
                    ASSERT_TRUE (sameBits (outFour[g][i * 4 + l], outWide[g][i * 4 + l]))
                        << "round " << round << " group " << g << " lane " << l << " sample " << i;
                const auto &a = *four[g][l], &b = *wide[g][l];
                ASSERT_EQ (a.phase[s], b.phase[s]) << "round " << round;
                ASSERT_TRUE (sameBits (a.y1[s], b.y1[s]) && sameBits (a.y2[s], b.y2[s]) && sameBits (a.out[s], b.out[s]))
                    << "round " << round;
                ASSERT_TRUE (sameBits (a.env[s].level, b.env[s].level) && sameBits (a.ownAmp[s], b.ownAmp[s]))
                    << "round " << round;
                ASSERT_EQ (a.env[s].stage, b.env[s].stage) << "round " << round;
            }
        }
    }
}

// The scalar function is the reference: 20000 rounds of four values each must give the same 32-bit
// offset, including for NaN, denormal and very large inputs.
TEST (EngineWide, the_shortened_four_lane_phase_offset_is_the_scalar_one)
{
    juce::Random r (99);
    for (int round = 0; round < 20000; ++round)
    {
        // The aligned load and store below require addresses that are multiples of 16.
        alignas (16) float x[4];
        alignas (16) uint32_t got[4];
        for (auto& v : x)
            v = randomCycles (r);
        _mm_store_si128 ((__m128i*) got, Orb::phaseOffset4 (_mm_load_ps (x)));
        // The offsets are integers, so plain equality is already exact; the failing input is
        // printed with the message.
        for (int l = 0; l < 4; ++l)
            ASSERT_EQ (got[l], Orb::phaseOffset (x[l])) << x[l];
    }
}
#endif
