#pragma once

#include <cstdint>

namespace Orb
{
/** One wave operator without self-feedback or filter in the four voices of a group, over one stretch between
    control ticks, as the wide kernel takes it. Buffers interleave the four lanes (sample i of lane l at 4 i + l). */
struct WaveLanes
{
    enum Amp { steady, decaying, releasing }; // how every lane's amplitude moves

    // The lanes' arrays are left unset on purpose: the caller fills every lane (zeroing them costs a fill per call).
    const float* table[4]; // each lane's mip; all in one wave bank
    uint32_t phase[4], step[4];
    float level[4];
    float amp[4];                           // steady: the amplitude
    float env[4], own[4], ownStep[4];       // otherwise: envelope level and own-LFO amplitude, moved on
    float sustain = 0.0f, decayCoef = 0.0f, releaseCoef = 0.0f, silence = 0.0f, ams = 0.0f;
    const float* pm = nullptr; // phase modulation, null for none
    float pmScale = 1.0f;      // pm's values are scaled by it (a lone modulator's amount)
    const float* cut = nullptr;
    float* out = nullptr;
    float* sum = nullptr; // where given, every output is also added into it (a path's input)
    int count = 0;
    int mode = steady;
};

/** One self-fed wave operator without filter in the eight voices of two groups (lanes 0 to 3 the first group's,
    4 to 7 the second's), as the wide kernel takes it; each group's buffers interleave its four lanes. */
struct SelfLanes
{
    // The lanes' arrays are left unset on purpose, as in WaveLanes.
    const float* table[8];
    uint32_t phase[8], step[8];
    float level[8], amp[8], env[8], own[8], ownStep[8], y1[8], y2[8];
    float sustain = 0.0f, decayCoef = 0.0f, releaseCoef = 0.0f, silence = 0.0f, ams = 0.0f;
    float selfAmount = 0.0f; // already scaled by a quarter
    const float* pm[2] {};   // both null: only the feedback modulates
    const float* cut[2] {};
    float* out[2] {};
    int count = 0;
    int mode = WaveLanes::steady;
};

/** Whether this processor runs runWaveWide and runSelfWide. */
bool wideKernelsAvailable() noexcept;

/** Two samples of the four lanes at a time in AVX2 registers, each lane exactly the float operations of the
    four-lane kernel, in the same order, so the outputs are the same. Leaves env and own at their values after
    the last sample (phase is the caller's to move on). Only where wideKernelsAvailable(). */
void runWaveWide (WaveLanes& lanes) noexcept;

/** The eight lanes sample by sample in AVX2 registers, each lane exactly the float operations of the four-lane
    kernel: two groups' feedback chains side by side. Leaves phase, env, own, y1 and y2 at their values after the
    last sample. Only where wideKernelsAvailable(). */
void runSelfWide (SelfLanes& lanes) noexcept;
} // namespace Orb
