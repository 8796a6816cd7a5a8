#include "synth/WaveBank.h"

#include <chrono>
#include <cstdio>

int main()
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto& bank = Orb::OpWaveBank::get();
    const double ms = std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    std::printf ("wave bank build (57 waves x 10 mips): %.2f ms (first sample %.3f)\n", ms, bank.mip (18, 0)[100]);
    return 0;
}
