/*
 * Computes a clamped rational tanh and a state-variable filter on four floats at once with SSE2.
 * Where SSE2 is not announced by the compiler, ORB_ENGINE_SSE2 is 0 and neither exists, so code
 * using them has to test that macro. The filter works in three stages: load gathers up to four
 * scalar filters into registers, step advances them by one sample per call, and store scatters the
 * moved state back. Between load and store the scalar filters are out of date.
 */
#pragma once

// Four-lane forms of the engine's primitives, for the engine's own source files. Each does exactly the
// operations of its scalar original (EngineDsp.h) in each lane, so results do not depend on the lane count.

#include "synth/EngineDsp.h"

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define ORB_ENGINE_SSE2 1
#else
 #define ORB_ENGINE_SSE2 0
#endif

#if ORB_ENGINE_SSE2
namespace Orb
{
namespace
{
/** fastTanh in four lanes: the same operations, lane by lane. */
inline __m128 fastTanh4 (__m128 x) noexcept
{
    // -0.0f has only its sign bit set, so masking that bit out leaves the absolute value.
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x);
    const __m128 small = _mm_cmplt_ps (magnitude, _mm_set1_ps (0.0004f));
    // The operand order matters: _mm_min_ps returns its second operand when x is NaN, so such a
    // lane leaves the clamp as the bound.
    __m128 c = _mm_min_ps (x, _mm_set1_ps (7.90531110763549805f));
    c = _mm_max_ps (c, _mm_set1_ps (-7.90531110763549805f));
    const __m128 x2 = _mm_mul_ps (c, c);
    __m128 p = _mm_add_ps (_mm_mul_ps (x2, _mm_set1_ps (-2.76076847742355e-16f)), _mm_set1_ps (2.00018790482477e-13f));
    p = _mm_add_ps (_mm_mul_ps (x2, p), _mm_set1_ps (-8.60467152213735e-11f));
    p = _mm_add_ps (_mm_mul_ps (x2, p), _mm_set1_ps (5.12229709037114e-08f));
    p = _mm_add_ps (_mm_mul_ps (x2, p), _mm_set1_ps (1.48572235717979e-05f));
    p = _mm_add_ps (_mm_mul_ps (x2, p), _mm_set1_ps (6.37261928875436e-04f));
    p = _mm_add_ps (_mm_mul_ps (x2, p), _mm_set1_ps (4.89352455891786e-03f));
    __m128 q = _mm_add_ps (_mm_mul_ps (x2, _mm_set1_ps (1.19825839466702e-06f)), _mm_set1_ps (1.18534705686654e-04f));
    q = _mm_add_ps (_mm_mul_ps (x2, q), _mm_set1_ps (2.26843463243900e-03f));
    q = _mm_add_ps (_mm_mul_ps (x2, q), _mm_set1_ps (4.89352518554385e-03f));
    __m128 r = _mm_div_ps (_mm_mul_ps (c, p), q);
    r = _mm_min_ps (r, _mm_set1_ps (1.0f));
    r = _mm_max_ps (r, _mm_set1_ps (-1.0f));
    // Picks per lane without a branch: a lane holding 0.0002 returns x itself, one holding 0.5
    // returns the quotient.
    return _mm_or_ps (_mm_and_ps (small, x), _mm_andnot_ps (small, r));
}

/** One state-variable filter in four lanes. */
struct Svf4
{
    __m128 a1, a2, a3, k, ic1, ic2, low, band, high;

    void load (const Svf* const* f) noexcept
    {
        alignas (16) float v[9][4];
        for (int l = 0; l < 4; ++l)
        {
            // A null entry becomes a default filter, so a group with fewer than four filters still
            // fills all lanes.
            const Svf s = f[l] != nullptr ? *f[l] : Svf();
            v[0][l] = s.a1;
            v[1][l] = s.a2;
            v[2][l] = s.a3;
            v[3][l] = s.k;
            v[4][l] = s.ic1;
            v[5][l] = s.ic2;
            v[6][l] = s.low;
            v[7][l] = s.band;
            v[8][l] = s.high;
        }
        a1 = _mm_load_ps (v[0]);
        a2 = _mm_load_ps (v[1]);
        a3 = _mm_load_ps (v[2]);
        k = _mm_load_ps (v[3]);
        ic1 = _mm_load_ps (v[4]);
        ic2 = _mm_load_ps (v[5]);
        low = _mm_load_ps (v[6]);
        band = _mm_load_ps (v[7]);
        high = _mm_load_ps (v[8]);
    }

    void store (Svf* const* f) const noexcept
    {
        // The coefficients are not written back, since step only reads them.
        alignas (16) float v[5][4];
        _mm_store_ps (v[0], ic1);
        _mm_store_ps (v[1], ic2);
        _mm_store_ps (v[2], low);
        _mm_store_ps (v[3], band);
        _mm_store_ps (v[4], high);
        for (int l = 0; l < 4; ++l)
        {
            if (f[l] == nullptr)
                continue;
            f[l]->ic1 = v[0][l];
            f[l]->ic2 = v[1][l];
            f[l]->low = v[2][l];
            f[l]->band = v[3][l];
            f[l]->high = v[4][l];
        }
    }

    void step (__m128 x) noexcept
    {
        const __m128 two = _mm_set1_ps (2.0f);
        const __m128 d = _mm_sub_ps (x, ic2);
        band = _mm_add_ps (_mm_mul_ps (a1, ic1), _mm_mul_ps (a2, d));
        low = _mm_add_ps (_mm_add_ps (ic2, _mm_mul_ps (a2, ic1)), _mm_mul_ps (a3, d));
        // Both integrators move only after band and low have used their old values. With ic1 at
        // 0.5 and band at 0.4, the new ic1 is 2 * 0.4 - 0.5 = 0.3.
        ic1 = _mm_sub_ps (_mm_mul_ps (two, band), ic1);
        ic2 = _mm_sub_ps (_mm_mul_ps (two, low), ic2);
        high = _mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (k, band)), low);
    }
};

} // namespace
} // namespace Orb
#endif
