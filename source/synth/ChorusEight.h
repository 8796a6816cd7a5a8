#pragma once

#include <cstdint>

namespace Orb
{
// sin (pi y) = y P (y^2) for |y| <= 1/2 (a Chebyshev fit, within 3e-11 of the sine before float rounding).
constexpr float chorusSineCoefs[6] = { -0.007028303855203096f, 0.082050350201472475f, -0.59925218653158298f,
                                       2.5501633179384269f,    -5.167712764593f,       3.141592653536132f };

/** What the chorus needs to work through the samples of one span. */
struct ChorusSpan
{
    const float* sweep = nullptr;  // sweep phase of each sample, in cycles
    const float* jitter = nullptr; // jitter phase of each sample, in cycles
    float* io[2] {};               // the span's samples, processed in place
    float* lines[2] {};            // delay lines, their first `guard` samples repeated past the end
    uint32_t mask = 0, guard = 0;
    float spread = 0.0f, depth = 0.0f, jitterDepth = 0.0f, mix = 0.0f;
    const float *base = nullptr, *tapCos = nullptr, *tapSin = nullptr, *jitCos = nullptr, *jitSin = nullptr;
};

/** Whether this processor runs chorusEight. */
bool chorusEightAvailable() noexcept;

/** Processes the span's first samples eight at a time, each lane exactly the steps of one sample, as far as whole
    groups of eight go: returns how many samples it did (a multiple of eight), with w moved on by that many.
    Only where chorusEightAvailable(); every tap must reach at least one sample back. */
int chorusEight (const ChorusSpan& span, int count, uint32_t& w) noexcept;
} // namespace Orb
