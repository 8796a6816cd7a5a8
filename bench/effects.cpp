// Cost of one effect slot of each type, as a fraction of real time at 48 kHz in 512-sample chunks.
#include "synth/Effects.h"
#include "synth/Vocabulary.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

// Measures the processing cost of each effect type by running the same noise through a new slot
// for 20 seconds of audio and dividing the elapsed time by that length. A second, shorter loop
// times resetFor on one slot, moving to the next type at each call so that the type really
// changes.
int main()
{
    using Clock = std::chrono::steady_clock;
    constexpr double rate = 48000.0;
    constexpr int chunk = 512;
    constexpr int seconds = 20;

    // The fixed seed gives every run of the program the same noise.
    std::mt19937 gen (1);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> sourceL (chunk), sourceR (chunk), left (chunk), right (chunk);
    for (int i = 0; i < chunk; ++i)
    {
        sourceL[(size_t) i] = dist (gen);
        sourceR[(size_t) i] = dist (gen);
    }

    volatile float sink = 0.0f; // keeps the work from being optimised away
    std::printf ("effect slot, %d s of audio at %.0f Hz in chunks of %d\n", seconds, rate, chunk);
    for (int type = 0; type < Orb::numFxTypes; ++type)
    {
        Orb::FxSlot slot;
        slot.prepare (rate);
        Orb::FxSettings fx;
        fx.type = type;
        fx.p1 = 0.6f;
        fx.p2 = 0.5f;
        fx.p3 = 0.5f;
        fx.mix = 0.5f;
        fx.seconds = 0.3f;

        // 20 s at 48,000 Hz in chunks of 512 makes exactly 1875 chunks.
        const int chunks = (int) (seconds * rate / chunk);
        const auto start = Clock::now();
        for (int c = 0; c < chunks; ++c)
        {
            // process works in place, so without this refill each chunk would be fed the previous
            // output. The copying is part of the measured time.
            left = sourceL;
            right = sourceR;
            slot.process (left.data(), right.data(), chunk, fx);
            sink = sink + left[0] + right[chunk - 1];
        }
        const double elapsed = std::chrono::duration<double> (Clock::now() - start).count();
        // An elapsed 0.02 s would print as 0.1% and about 20.8 ns, over 960,000 stereo samples.
        std::printf ("  %-12s %8.3f%% of real time  (%.1f ns per stereo sample)\n", Orb::fxInfo[type].name,
                     100.0 * elapsed / seconds, 1.0e9 * elapsed / (chunks * (double) chunk));
    }

    // A type change clears every buffer of the slot.
    Orb::FxSlot slot;
    slot.prepare (rate);
    const auto start = Clock::now();
    for (int i = 0; i < 200; ++i)
        slot.resetFor (i % Orb::numFxTypes);
    std::printf ("  type change: %.1f us each\n", 1.0e6 * std::chrono::duration<double> (Clock::now() - start).count() / 200.0);
    return 0;
}
