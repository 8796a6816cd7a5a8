// The chorus eight samples side by side in AVX2 registers, chosen at run time where the processor has them. Every
// operation is the plain float operation of the four-lane code, in the same order, so results are the same.
#include "synth/ChorusEight.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
 #include <immintrin.h>
 #define ORB_CHORUS_EIGHT 1
 // The target attribute lets these helpers use AVX2 while the rest of the file is built for the
 // baseline processor. They are inlined into runEight, which carries the same target.
 #define ORB_AVX2 __attribute__ ((target ("avx2"), always_inline)) inline
#else
 #define ORB_CHORUS_EIGHT 0
#endif

namespace Orb
{
#if ORB_CHORUS_EIGHT
namespace
{
ORB_AVX2 __m256 all (float x) noexcept { return _mm256_set1_ps (x); }

/** sin (2 pi v) of a phase in cycles, as Four::sinCycles does it. */
ORB_AVX2 __m256 sinCycles (__m256 v) noexcept
{
    // Taking off the nearest whole number leaves -0.5..0.5 cycles, and y doubles that into half
    // cycles, the unit chorusSineCoefs expects. For v = 0.4, y is 0.8.
    const __m256 r = _mm256_sub_ps (v, _mm256_cvtepi32_ps (_mm256_cvtps_epi32 (v)));
    const __m256 y = _mm256_add_ps (r, r);
    const __m256 sign = _mm256_and_ps (y, all (-0.0f));
    __m256 a = _mm256_xor_ps (y, sign);
    // sin (pi a) equals sin (pi (1 - a)), so values above 0.5 fold back into the fitted range: 0.8
    // becomes 0.2, and both give 0.588. The sign taken off above returns at the end.
    const __m256 far = _mm256_cmp_ps (a, all (0.5f), _CMP_GT_OS);
    a = _mm256_or_ps (_mm256_and_ps (far, _mm256_sub_ps (all (1.0f), a)), _mm256_andnot_ps (far, a));
    const __m256 u = _mm256_mul_ps (a, a);
    __m256 p = all (chorusSineCoefs[0]);
    for (int k = 1; k < 6; ++k)
        p = _mm256_add_ps (_mm256_mul_ps (p, u), all (chorusSineCoefs[k]));
    return _mm256_xor_ps (_mm256_mul_ps (a, p), sign);
}

/** The four neighbours from p[from[l]] on of each lane l: out[j] holds p[from[l] + j] in lane l. */
ORB_AVX2 void window (const float* p, const uint32_t* from, __m256* out) noexcept
{
    // Lanes 0 to 3 and 4 to 7 are turned separately, then joined as lower and upper halves. Each
    // load takes p[from] to p[from + 3], so p must stay readable three floats past the largest
    // index.
    __m128 lo[4], hi[4];
    for (int l = 0; l < 4; ++l)
    {
        lo[l] = _mm_loadu_ps (p + from[l]);
        hi[l] = _mm_loadu_ps (p + from[l + 4]);
    }
    _MM_TRANSPOSE4_PS (lo[0], lo[1], lo[2], lo[3]);
    _MM_TRANSPOSE4_PS (hi[0], hi[1], hi[2], hi[3]);
    for (int j = 0; j < 4; ++j)
        out[j] = _mm256_insertf128_ps (_mm256_castps128_ps256 (lo[j]), hi[j], 1);
}

__attribute__ ((target ("avx2"))) int runEight (const ChorusSpan& s, int count, uint32_t& w) noexcept
{
    const __m256 half = all (0.5f), quarter = all (0.25f), depth = all (s.depth), jitterDepth = all (s.jitterDepth);
    const __m256 mix = all (s.mix), dry = all (1.0f - s.mix), gain = all (0.52f);
    const __m256i mask = _mm256_set1_epi32 ((int) s.mask), lanes = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);

    int i = 0;
    // Only whole groups are taken: a count of 36 gives 32 samples here and leaves 4 to the caller,
    // with w already at the first of them.
    for (; i + 8 <= count; i += 8)
    {
        alignas (32) float x[2][8];
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 8; ++k)
            {
                // x keeps the dry input for the final mix, because io is overwritten channel by
                // channel below.
                x[ch][k] = s.io[ch][i + k];
                const uint32_t at = (w + (uint32_t) k) & s.mask;
                s.lines[ch][at] = x[ch][k];
                // The samples at the start of the ring are repeated after its end, so window can
                // read across the wrap without masking. With mask 2047, index 1 is also stored at
                // 2049.
                if (at < s.guard)
                    s.lines[ch][at + s.mask + 1] = x[ch][k];
            }

        const __m256 sweep = _mm256_loadu_ps (s.sweep + i), jit = _mm256_loadu_ps (s.jitter + i);
        const __m256 offset = _mm256_add_ps (sweep, all (s.spread));
        const __m256 sweepSin[2] = { sinCycles (sweep), sinCycles (offset) };
        const __m256 sweepCos[2] = { sinCycles (_mm256_add_ps (sweep, quarter)), sinCycles (_mm256_add_ps (offset, quarter)) };
        const __m256 jitterSin = sinCycles (jit), jitterCos = sinCycles (_mm256_add_ps (jit, quarter));

        __m256 jitter[3];
        for (int j = 0; j < 3; ++j)
            jitter[j] = _mm256_mul_ps (jitterDepth, _mm256_add_ps (_mm256_mul_ps (jitterSin, all (s.jitCos[j])),
                                                                   _mm256_mul_ps (jitterCos, all (s.jitSin[j]))));

        // Lane k stands at write position w + k, and the oldest of its four neighbours lies two
        // samples after... counted back, at that position less the whole delay less 2. Unsigned
        // wrap-around and the mask below keep the index inside the ring.
        const __m256i oldest = _mm256_add_epi32 (_mm256_set1_epi32 ((int) (w - 2u)), lanes);
        for (int ch = 0; ch < 2; ++ch)
        {
            __m256 wet = all (0.0f);
            for (int j = 0; j < 3; ++j)
            {
                const __m256 swing = _mm256_add_ps (_mm256_mul_ps (sweepSin[ch], all (s.tapCos[j])),
                                                    _mm256_mul_ps (sweepCos[ch], all (s.tapSin[j])));
                const __m256 centre = _mm256_add_ps (all (s.base[j]),
                                                     _mm256_mul_ps (depth, _mm256_add_ps (half, _mm256_mul_ps (half, swing))));
                const __m256 delay = ch == 0 ? _mm256_add_ps (centre, jitter[j]) : _mm256_sub_ps (centre, jitter[j]);

                const __m256i whole = _mm256_cvttps_epi32 (delay);
                const __m256 t = _mm256_sub_ps (delay, _mm256_cvtepi32_ps (whole));
                alignas (32) uint32_t at[8];
                _mm256_store_si256 ((__m256i*) at, _mm256_and_si256 (_mm256_sub_epi32 (oldest, whole), mask));
                __m256 near[4];
                window (s.lines[ch], at, near);
                const __m256 a2 = near[0], a1 = near[1], a0 = near[2], m1 = near[3];
                const __m256 c1 = _mm256_mul_ps (half, _mm256_sub_ps (a1, m1));
                const __m256 c2 = _mm256_sub_ps (_mm256_add_ps (_mm256_sub_ps (m1, _mm256_mul_ps (all (2.5f), a0)),
                                                                _mm256_mul_ps (all (2.0f), a1)),
                                                 _mm256_mul_ps (half, a2));
                const __m256 c3 = _mm256_add_ps (_mm256_mul_ps (all (1.5f), _mm256_sub_ps (a0, a1)),
                                                 _mm256_mul_ps (half, _mm256_sub_ps (a2, m1)));
                const __m256 curve = _mm256_add_ps (
                    _mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (c3, t), c2), t), c1), t), a0);
                wet = _mm256_add_ps (wet, curve);
            }
            const __m256 out = _mm256_add_ps (_mm256_mul_ps (_mm256_load_ps (x[ch]), dry),
                                              _mm256_mul_ps (mix, _mm256_mul_ps (gain, wet)));
            _mm256_storeu_ps (s.io[ch] + i, out);
        }
        w = (w + 8u) & s.mask;
    }
    return i;
}
} // namespace

// The test asks the processor in use rather than the build settings, so one binary can serve
// machines with and without AVX2.
bool chorusEightAvailable() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}

int chorusEight (const ChorusSpan& span, int count, uint32_t& w) noexcept { return runEight (span, count, w); }
#else
bool chorusEightAvailable() noexcept { return false; }

// Doing no samples and leaving w alone hands the whole span to the caller's own loop.
int chorusEight (const ChorusSpan&, int, uint32_t&) noexcept { return 0; }
#endif
} // namespace Orb
