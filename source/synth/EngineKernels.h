#pragma once

// The operator block kernels of the engine, included only by EngineOperators.cpp.

#include "synth/Engine.h"
#include "synth/Vocabulary.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "synth/EngineSimd.h"
#include "synth/EngineWide.h"

namespace Orb
{
namespace
{
constexpr double phaseScale = 4294967296.0; // one cycle of a 32-bit fixed-point phase

// A kernel whose loop runs markedly faster inlined into the operator loop than called.
#if defined(__GNUC__) || defined(__clang__)
 #define ORB_INLINE inline __attribute__ ((always_inline))
#else
 #define ORB_INLINE inline
#endif

/** A phase offset in cycles as a 32-bit fixed-point step (a resolution of 2^-31 cycle); wrapping gives
    x - floor(x) also for negative offsets. The integer part is split off first so that the fraction
    converts within 32 bits: the four-lane kernel does exactly the same steps. */
inline uint32_t phaseOffset (float cycles) noexcept
{
    // The limits of 1e9 lie inside the int32_t range (about 2.147e9), so the cast below is defined
    // for any input.
    float c = cycles > -1.0e9f ? cycles : -1.0e9f; // (also takes NaN to -1e9)
    c = c < 1.0e9f ? c : 1.0e9f;
    // The cast truncates toward zero, so the fraction keeps the sign of c and lies strictly
    // between -1 and 1.
    const float fraction = c - (float) (int32_t) c;
    // Scaling by 2^31 keeps the signed conversion in range; the shift then doubles it to 2^32 per
    // cycle and drops the sign bit. For -0.25 the product is -2^29, which shifts to 2^32 - 2^30,
    // or 0.75 of a cycle.
    return (uint32_t) (int32_t) (fraction * 2147483648.0f) << 1;
}

/** The wave at a fixed-point phase, linearly interpolated (the table's guard sample removes the wrap). */
inline float readWave (const float* table, uint32_t x) noexcept
{
    // The top 11 bits pick one of 2048 samples and the low 21 bits are the position between two of
    // them. At index 2047 p[1] is element 2048, so a table must hold 2049 samples.
    const float* const p = table + (x >> 21);
    // 2097152 is 2^21, so t lies in 0 up to but not including 1, and a 21-bit integer converts to
    // float without rounding. For x = 0x300000 the index is 1 and the remainder 0x100000 gives t =
    // 0.5.
    const float t = (float) (int) (x & 0x1FFFFFu) * (1.0f / 2097152.0f);
    return p[0] + (p[1] - p[0]) * t;
}

/** v limited to lo..hi the way SSE's max and min do it (NaN gives lo). */
inline float clampTo (float v, float lo, float hi) noexcept
{
    // The direction of the comparison matters: written as v < lo ? lo : v, a NaN would pass this
    // line and come out of the next as hi instead of lo.
    v = v > lo ? v : lo;
    return v < hi ? v : hi;
}

/** The four weights of a Lagrange read at fractional delay t, for taps b + 1, b, b - 1, b - 2. */
struct Lagrange
{
    // The weights add up to 1 apart from rounding, so a constant signal is read back unchanged.
    float w0 = 0.0f, w1 = 0.0f, w2 = 0.0f, w3 = 0.0f;

    // Gives zero weights, so that arrays of readers can be declared before their delays are known.
    Lagrange() = default;

    // t is meant to lie in 0..1, between taps b and b - 1; a larger t moves toward the older
    // sample.
    explicit Lagrange (float t) noexcept
    {
        // At t = 0 only w1 is nonzero, with the value 1, which is sample b itself. At t = 0.5, a =
        // 1.5, b = -0.5 and c = -1.5 give the weights -0.0625, 0.5625, 0.5625 and -0.0625.
        const float a = t + 1.0f, b = t - 1.0f, c = t - 2.0f;
        const float tb = t * b;
        w0 = -tb * c * (1.0f / 6.0f);
        w1 = a * b * c * 0.5f;
        w2 = -a * t * c * 0.5f;
        w3 = a * tb * (1.0f / 6.0f);
    }

    // mask must be the ring length minus one, with the length a power of two. The base b may be
    // negative, as it is when the delay reaches back past the start of the buffer.
    float read (const float* buf, int b, int mask) const noexcept
    {
        // b >= 2 keeps b - 2 from going below 0, and b < mask keeps b + 1 from going above mask.
        if (b >= 2 && b < mask) // the four taps lie together, away from the wrap
        {
            const float* const p = buf + b;
            return w0 * p[1] + w1 * p[0] + w2 * p[-1] + w3 * p[-2];
        }
        // Masking wraps negative indices too: with a mask of 1023, index -1 becomes 1023.
        return w0 * buf[(b + 1) & mask] + w1 * buf[b & mask] + w2 * buf[(b - 1) & mask] + w3 * buf[(b - 2) & mask];
    }
};

// The delay counts back from writeIndex. Callers that have already advanced the index need a delay
// of at least 2, so that the newest tap, writeIndex - i + 1, is a sample already written.
inline float lagrangeRead (const float* buf, int writeIndex, float delay, int mask) noexcept
{
    // A delay of 10.25 gives the base writeIndex - 10 and t = 0.25, a quarter of the way toward
    // the older sample writeIndex - 11.
    const int i = (int) delay;
    return Lagrange (delay - (float) i).read (buf, writeIndex - i, mask);
}

/** One sample of both resonator banks; the sum runs in four lanes of four modes each. */
template <bool Driven>
inline float modalStep (Engine::ModalBank& m, float input) noexcept
{
    // Float addition depends on its order, so the sums are kept per lane as a vector register
    // would keep them, which lets this give the same totals as the vector path of runModal.
    float acc[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    // maxModes has to be a multiple of four, or the inner loop would run past the last mode.
    for (int j = 0; j < Engine::maxModes; j += 4)
    {
        for (int l = 0; l < 4; ++l)
        {
            const int q = j + l;
            // A two-pole recursion from the last two outputs. Bank A has no input term, so it
            // rings from the state in y1A and y2A and stays silent if both are zero.
            const float ya = m.c1A[q] * m.y1A[q] - m.c2A[q] * m.y2A[q];
            m.y2A[q] = m.y1A[q];
            m.y1A[q] = ya;
            float c = ya * m.gainA[q];
            if (Driven)
            {
                // Bank B is the same recursion with the input added. Without Driven it is neither
                // stepped nor heard, so its state stays frozen instead of ringing on.
                const float yb = m.c1B[q] * m.y1B[q] - m.c2B[q] * m.y2B[q] + m.inB[q] * input;
                m.y2B[q] = m.y1B[q];
                m.y1B[q] = yb;
                c = ya * m.gainA[q] + yb * m.gainB[q];
            }
            acc[l] += c;
        }
    }
    // Lanes are added in pairs, 0 + 1 and 2 + 3, as runModal does after copying its register out.
    return (acc[0] + acc[1]) + (acc[2] + acc[3]);
}

/** Lanes' per-sample buffers interleave the voices of a group: sample i of a lane is at [i * laneStride]. */
constexpr int laneStride = Engine::maxLanes;

/** What the voices running one operator side by side share. */
struct OpShared
{
    EnvCoefs env;
    // Depth of the amp cut: the kernels scale the amplitude by 1 - ams * cut, so 0 ignores the cut
    // buffer.
    float ams;
    // Feedback depth. The kernels use (y1 + y2) * selfAmount / 4, half the mean of the last two
    // outputs: with both at 1 and a depth of 1, a wave is shifted by 0.5 cycle.
    float selfAmount;
    // Number of samples in the stretch.
    int count;
};

/** One voice's part in a block kernel. */
struct Lane
{
    Engine::Voice* v;
    // Read as cycles of phase by the wave kernels, as string input and delay bend by the pluck
    // kernels, and as excitation by the modal kernel.
    const float* pm;  // phase modulation per sample
    const float* cut; // matrix-LFO amp cut per sample
    float* mod;       // modulation outputs
    // Written by runPluck alone, with the signal before its output filter; the wave and modal
    // kernels write just mod.
    float* sig;       // signal outputs (to the path)
    int index;        // place in the group
};

// The block kernels run one operator slot for N voices at once, sample by sample with the
// voices interleaved, so that the voices' independent dependency chains overlap.

/** Steady: every lane's amplitude stays constant over the stretch. Mod: the operator is modulated. */
template <int N, bool Self, bool Filter, bool Mod, bool Steady>
void runWave (const Lane* lanes, int s, const OpShared& op) noexcept
{
    // Steady requires a settled envelope, a zero ownAmpStep and an unchanging cut in each lane,
    // because the amplitude is then computed once from the first sample and reused.
    const float* table[N];
    uint32_t ph[N], inc[N];
    float y1[N], y2[N], own[N], ownStep[N], level[N], gain[N], steadyAmp[N];
    Envelope env[N];
    bool held[N];
    Svf f[N];
    const EnvCoefs ec = op.env;
    const float ams = op.ams, selfAmount = op.selfAmount * 0.25f;

    for (int l = 0; l < N; ++l)
    {
        const auto& v = *lanes[l].v;
        table[l] = v.table[s];
        // Needs the stored phase to be below 1. The write-back at the end guarantees this, as the
        // largest ph is 2^32 - 1.
        ph[l] = (uint32_t) (v.phase[s] * phaseScale);
        inc[l] = v.phaseStep[s];
        y1[l] = v.y1[s];
        y2[l] = v.y2[s];
        own[l] = v.ownAmp[s];
        ownStep[l] = v.ownAmpStep[s];
        level[l] = v.level[s];
        gain[l] = v.wfGain[s];
        env[l] = v.env[s];
        // Tested once per stretch: nothing here changes the stage of a settled envelope, so its
        // level can be reused without stepping. A lane that settles midway just goes on stepping
        // to the same value.
        held[l] = env[l].settled (ec);
        steadyAmp[l] = (1.0f - ams * lanes[l].cut[0]) * env[l].level * own[l];
        if (Filter)
            f[l] = v.wfFilter[s];
    }

    for (int i = 0; i < op.count; ++i)
    {
        for (int l = 0; l < N; ++l)
        {
            float amp;
            if (Steady)
            {
                amp = steadyAmp[l];
            }
            else
            {
                // The ramp moves before it is used, so sample 0 already includes one step and the
                // stretch ends at start + count * step.
                own[l] += ownStep[l];
                const float e = held[l] ? env[l].level : env[l].step (ec);
                amp = (1.0f - ams * lanes[l].cut[i * laneStride]) * e * own[l];
            }
            // Feedback reaches the wave through the Mod branch below, which is why runWaveOf pairs
            // Self with Mod.
            const float fb = Self ? (y1[l] + y2[l]) * selfAmount : 0.0f;
            const float w = readWave (table[l], Mod ? ph[l] + phaseOffset (lanes[l].pm[i * laneStride] + fb) : ph[l]);
            // Advancing after the read makes the first sample use the stored phase. Unsigned
            // overflow is the wrap to the next cycle.
            ph[l] += inc[l];
            float out;
            if (Filter)
            {
                f[l].step (w);
                out = amp * gain[l] * f[l].low * level[l];
            }
            else
            {
                out = amp * w * level[l];
            }
            // y2 must take the old y1 before it is replaced. Both hold the output after amplitude
            // and level, so the feedback fades along with the envelope.
            y2[l] = y1[l];
            y1[l] = out;
            lanes[l].mod[i * laneStride] = out;
        }
    }

    for (int l = 0; l < N; ++l)
    {
        auto& v = *lanes[l].v;
        // Dividing by 2^32 is exact in double and gives a phase below 1.
        v.phase[s] = (double) ph[l] / phaseScale;
        v.out[s] = y1[l];
        v.y1[s] = y1[l];
        v.y2[s] = y2[l];
        v.ownAmp[s] = own[l];
        v.env[s] = env[l];
        if (Filter)
            v.wfFilter[s] = f[l];
    }
}

/** Mod: something feeds the string (modulators or feedback); without, the output tap stays put. */
template <int N, bool Self, bool Mod>
void runPluck (const Lane* lanes, int s, const OpShared& op, int stringLen, int mask) noexcept
{
    float* buf[N];
    int w[N], di[N], ti[N];
    Lagrange tapRead[N] = {};
    float y1[N], y2[N], own[N], ownStep[N], level[N], loop[N], coef[N], loopGain[N], excite[N], inputGain[N],
        period[N];
    Lagrange loopRead[N] = {};
    Envelope env[N];
    bool held[N];
    Svf f[N];
    const EnvCoefs ec = op.env;
    const float ams = op.ams, selfAmount = op.selfAmount * 0.25f;

    for (int l = 0; l < N; ++l)
    {
        auto& v = *lanes[l].v;
        buf[l] = v.string + (size_t) s * (size_t) stringLen;
        w[l] = v.writeIndex[s];
        di[l] = (int) v.readDelay[s];
        loopRead[l] = Lagrange (v.readDelay[s] - (float) di[l]);
        y1[l] = v.y1[s];
        y2[l] = v.y2[s];
        own[l] = v.ownAmp[s];
        ownStep[l] = v.ownAmpStep[s];
        level[l] = v.level[s];
        loop[l] = v.loopState[s];
        coef[l] = v.loopCoef[s];
        loopGain[l] = v.loopGain[s];
        excite[l] = v.excite[s];
        inputGain[l] = v.inputGain[s];
        period[l] = v.period[s];
        const float tap = std::max (2.0f, period[l] * (1.0f + clampTo (0.0f, -0.95f, 0.95f)));
        ti[l] = (int) tap;
        tapRead[l] = Lagrange (tap - (float) ti[l]);
        env[l] = v.env[s];
        held[l] = env[l].settled (ec);
        f[l] = v.pluckFilter[s];
        v.stringDirty[s] = true;
    }

    for (int i = 0; i < op.count; ++i)
    {
        for (int l = 0; l < N; ++l)
        {
            own[l] += ownStep[l];
            const float e = held[l] ? env[l].level : env[l].step (ec);
            const float amp = (1.0f - ams * lanes[l].cut[i * laneStride]) * e * own[l];
            const float fb = Self ? (y1[l] + y2[l]) * selfAmount : 0.0f;
            const float pm = lanes[l].pm[i * laneStride];

            const float y = loopRead[l].read (buf[l], w[l] - di[l], mask);
            loop[l] += (y - loop[l]) * coef[l];
            if (Mod)
                buf[l][w[l]] = clampTo (loop[l] * loopGain[l] + excite[l] * pm * inputGain[l], -4.0f, 4.0f);
            else
                buf[l][w[l]] = clampTo (loop[l] * loopGain[l], -4.0f, 4.0f);
            w[l] = (w[l] + 1) & mask;

            float z;
            if (Mod)
            {
                const float bendBy = clampTo ((1.0f - excite[l]) * pm + fb, -0.95f, 0.95f);
                z = lagrangeRead (buf[l], w[l], std::max (2.0f, period[l] * (1.0f + bendBy)), mask);
            }
            else
            {
                z = tapRead[l].read (buf[l], w[l] - ti[l], mask);
            }
            const float r = amp * z * level[l];
            f[l].step (r);
            y2[l] = y1[l];
            y1[l] = f[l].low;
            lanes[l].mod[i * laneStride] = f[l].low;
            lanes[l].sig[i * laneStride] = r;
        }
    }

    for (int l = 0; l < N; ++l)
    {
        auto& v = *lanes[l].v;
        v.writeIndex[s] = w[l];
        v.loopState[s] = loop[l];
        v.out[s] = y1[l];
        v.y1[s] = y1[l];
        v.y2[s] = y2[l];
        v.ownAmp[s] = own[l];
        v.env[s] = env[l];
        v.pluckFilter[s] = f[l];
    }
}

#if ORB_ENGINE_SSE2
/** phaseOffset in four lanes, shortened where the result is the same: below 1 in size (the usual case) the
    whole part is 0 and the clamp changes nothing; beyond 2^23 (and NaN, which the clamp takes to -1e9) the
    fraction is 0; and the fraction (below 1) is scaled by 2^31 in its exponent (a subnormal one gives 0 either way). */
inline __m128i phaseOffset4 (__m128 cycles) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f), whole = _mm_set1_ps (8388608.0f);
    const __m128 size = _mm_and_ps (cycles, _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF)));
    __m128 fraction = cycles;
    if (_mm_movemask_ps (_mm_cmplt_ps (size, one)) != 15)
    {
        const __m128 small = _mm_cmplt_ps (size, whole);
        fraction = _mm_and_ps (small, _mm_sub_ps (cycles, _mm_cvtepi32_ps (_mm_cvttps_epi32 (cycles))));
    }
    const __m128i scaled = _mm_add_epi32 (_mm_castps_si128 (fraction), _mm_set1_epi32 (31 << 23));
    return _mm_slli_epi32 (_mm_cvttps_epi32 (_mm_castsi128_ps (scaled)), 1);
}

/** Four taps of a lane's string, for a Lagrange read at base b: b + 1, b, b - 1, b - 2. */
inline void stringTaps (const float* buf, int b, int mask, float* t) noexcept
{
    if (b >= 2 && b < mask)
    {
        const float* const p = buf + b;
        t[0] = p[1];
        t[1] = p[0];
        t[2] = p[-1];
        t[3] = p[-2];
    }
    else
    {
        t[0] = buf[(b + 1) & mask];
        t[1] = buf[b & mask];
        t[2] = buf[(b - 1) & mask];
        t[3] = buf[(b - 2) & mask];
    }
}

/** Lagrange weights in four lanes (the same operations as Lagrange). */
inline void lagrange4 (__m128 t, __m128* w) noexcept
{
    // -0.0f has just the sign bit set, so XOR with it negates a lane exactly as the scalar unary
    // minus does, zeros included.
    const __m128 one = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f), half = _mm_set1_ps (0.5f),
                 sixth = _mm_set1_ps (1.0f / 6.0f), minus = _mm_set1_ps (-0.0f);
    const __m128 a = _mm_add_ps (t, one), b = _mm_sub_ps (t, one), c = _mm_sub_ps (t, two);
    const __m128 tb = _mm_mul_ps (t, b);
    // The multiplications run in the order Lagrange evaluates them; regrouping them would change
    // the rounding and part the two kernels.
    w[0] = _mm_mul_ps (_mm_mul_ps (_mm_xor_ps (tb, minus), c), sixth);
    w[1] = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (a, b), c), half);
    w[2] = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_xor_ps (a, minus), t), c), half);
    w[3] = _mm_mul_ps (_mm_mul_ps (a, tb), sixth);
}

/** A Lagrange read in four lanes, one string each, at bases b[l]. */
inline __m128 read4 (float* const* buf, const int* b, int mask, const __m128* w) noexcept
{
    // SSE2 has no gather instruction, so the taps are collected one string per row and then turned
    // into one register per tap.
    alignas (16) float t[4][4];
    for (int l = 0; l < 4; ++l)
        stringTaps (buf[l], b[l], mask, t[l]);
    const __m128 t0 = _mm_setr_ps (t[0][0], t[1][0], t[2][0], t[3][0]);
    const __m128 t1 = _mm_setr_ps (t[0][1], t[1][1], t[2][1], t[3][1]);
    const __m128 t2 = _mm_setr_ps (t[0][2], t[1][2], t[2][2], t[3][2]);
    const __m128 t3 = _mm_setr_ps (t[0][3], t[1][3], t[2][3], t[3][3]);
    // Added from left to right like the scalar read, for the same rounding.
    return _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (w[0], t0), _mm_mul_ps (w[1], t1)), _mm_mul_ps (w[2], t2)),
                       _mm_mul_ps (w[3], t3));
}

/** runPluck for four lanes that all run, with the voices in the lanes of SSE registers. */
template <bool Self, bool Mod, bool Steady>
void runPluckSse (Engine::Voice* const* voices, int s, const OpShared& op, const float* pmIn, const float* cutIn,
                  float* modOut, float* sigOut, int stringLen, int mask) noexcept
{
    // Buffers hold four floats per sample, one per voice. pmIn (when Mod), modOut and sigOut must
    // be aligned to 16 bytes, because the aligned loads and stores used on them require it.
    constexpr int N = 4;
    float* buf[N];
    alignas (16) int w[N], di[N], ti[N], b[N];
    alignas (16) float y1a[N], y2a[N], own[N], ownStep[N], levela[N], loopa[N], coefa[N], gaina[N], excitea[N],
        inputa[N], perioda[N], readt[N], tapt[N], steadyAmp[N], ampa[N];
    Envelope env[N];
    bool held[N];
    const Svf* filters[N];
    const EnvCoefs ec = op.env;
    const float ams = op.ams;

    for (int l = 0; l < N; ++l)
    {
        auto& v = *voices[l];
        buf[l] = v.string + (size_t) s * (size_t) stringLen;
        w[l] = v.writeIndex[s];
        di[l] = (int) v.readDelay[s];
        readt[l] = v.readDelay[s] - (float) di[l];
        y1a[l] = v.y1[s];
        y2a[l] = v.y2[s];
        own[l] = v.ownAmp[s];
        ownStep[l] = v.ownAmpStep[s];
        levela[l] = v.level[s];
        loopa[l] = v.loopState[s];
        coefa[l] = v.loopCoef[s];
        gaina[l] = v.loopGain[s];
        excitea[l] = v.excite[s];
        inputa[l] = v.inputGain[s];
        perioda[l] = v.period[s];
        const float tap = std::max (2.0f, perioda[l] * (1.0f + clampTo (0.0f, -0.95f, 0.95f)));
        ti[l] = (int) tap;
        tapt[l] = tap - (float) ti[l];
        env[l] = v.env[s];
        held[l] = env[l].settled (ec);
        // Takes the cut of the first sample only, which is valid under Steady because the cut must
        // not change there.
        steadyAmp[l] = (1.0f - ams * cutIn[l]) * env[l].level * own[l];
        filters[l] = &v.pluckFilter[s];
        v.stringDirty[s] = true;
    }

    __m128 loopWeights[4], tapWeights[4];
    // Both delays stay fixed for the stretch, so these weights are reused for each sample; a
    // modulated output tap computes its own in the loop.
    lagrange4 (_mm_load_ps (readt), loopWeights);
    lagrange4 (_mm_load_ps (tapt), tapWeights);
    __m128 y1 = _mm_load_ps (y1a), y2 = _mm_load_ps (y2a), loop = _mm_load_ps (loopa);
    const __m128 level = _mm_load_ps (levela), coef = _mm_load_ps (coefa), loopGain = _mm_load_ps (gaina),
                 excite = _mm_load_ps (excitea), inputGain = _mm_load_ps (inputa), period = _mm_load_ps (perioda);
    const __m128 selfAmount = _mm_set1_ps (op.selfAmount * 0.25f), one = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f),
                 lo4 = _mm_set1_ps (-4.0f), hi4 = _mm_set1_ps (4.0f), loBend = _mm_set1_ps (-0.95f),
                 hiBend = _mm_set1_ps (0.95f);
    __m128 amp = _mm_load_ps (steadyAmp);
    Svf4 f;
    f.load (filters);
    alignas (16) float x[N];

    for (int i = 0; i < op.count; ++i)
    {
        // Envelopes step one lane at a time, as their stages may differ; just the finished
        // amplitudes go into a register.
        if (! Steady)
        {
            for (int l = 0; l < N; ++l)
            {
                own[l] += ownStep[l];
                const float e = held[l] ? env[l].level : env[l].step (ec);
                ampa[l] = (1.0f - ams * cutIn[i * N + l]) * e * own[l];
            }
            amp = _mm_load_ps (ampa);
        }
        // Without Mod the buffer is never read, so pmIn need not hold anything.
        const __m128 pm = Mod ? _mm_load_ps (pmIn + i * N) : _mm_setzero_ps();
        const __m128 fb = Self ? _mm_mul_ps (_mm_add_ps (y1, y2), selfAmount) : _mm_setzero_ps();

        // Bases come from the index before it advances, as the loop read precedes the write.
        for (int l = 0; l < N; ++l)
            b[l] = w[l] - di[l];
        const __m128 y = read4 (buf, b, mask, loopWeights);
        loop = _mm_add_ps (loop, _mm_mul_ps (_mm_sub_ps (y, loop), coef));
        __m128 into = _mm_mul_ps (loop, loopGain);
        if (Mod)
            into = _mm_add_ps (into, _mm_mul_ps (_mm_mul_ps (excite, pm), inputGain));
        // Max before min, with the limit as second operand: the SSE instruction returns that
        // operand for NaN, so NaN becomes -4 as in clampTo.
        _mm_store_ps (x, _mm_min_ps (_mm_max_ps (into, lo4), hi4));
        // Each voice has its own string and write position, so the four samples are stored
        // separately.
        for (int l = 0; l < N; ++l)
        {
            buf[l][w[l]] = x[l];
            w[l] = (w[l] + 1) & mask;
        }

        __m128 z;
        if (Mod)
        {
            __m128 bendBy = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, excite), pm), fb);
            bendBy = _mm_min_ps (_mm_max_ps (bendBy, loBend), hiBend);
            // The 2 is the second operand so that a NaN delay becomes 2, as std::max with 2.0f
            // first gives in the scalar kernel.
            const __m128 delay = _mm_max_ps (_mm_mul_ps (period, _mm_add_ps (one, bendBy)), two);
            // Truncates toward zero like the scalar int cast; the delay is at least 2 here, so the
            // remainder is a fraction from 0 up to 1.
            const __m128i whole = _mm_cvttps_epi32 (delay);
            __m128 weights[4];
            lagrange4 (_mm_sub_ps (delay, _mm_cvtepi32_ps (whole)), weights);
            alignas (16) int wi[N];
            _mm_store_si128 ((__m128i*) wi, whole);
            for (int l = 0; l < N; ++l)
                b[l] = w[l] - wi[l];
            z = read4 (buf, b, mask, weights);
        }
        else
        {
            for (int l = 0; l < N; ++l)
                b[l] = w[l] - ti[l];
            z = read4 (buf, b, mask, tapWeights);
        }
        const __m128 r = _mm_mul_ps (_mm_mul_ps (amp, z), level);
        // r goes to the signal output as it is, and the filtered low output goes to modulation and
        // feedback.
        f.step (r);
        y2 = y1;
        y1 = f.low;
        _mm_store_ps (modOut + i * N, f.low);
        _mm_store_ps (sigOut + i * N, r);
    }

    _mm_store_ps (y1a, y1);
    _mm_store_ps (y2a, y2);
    _mm_store_ps (loopa, loop);
    Svf* filtersOut[N];
    for (int l = 0; l < N; ++l)
        filtersOut[l] = &voices[l]->pluckFilter[s];
    f.store (filtersOut);
    for (int l = 0; l < N; ++l)
    {
        auto& v = *voices[l];
        v.writeIndex[s] = w[l];
        v.loopState[s] = loopa[l];
        v.out[s] = y1a[l];
        v.y1[s] = y1a[l];
        v.y2[s] = y2a[l];
        // Under Steady neither value has changed, so the stored ones stay as they are.
        if (! Steady)
        {
            v.ownAmp[s] = own[l];
            v.env[s] = env[l];
        }
    }
}

inline void runPluckGroup (bool self, bool mod, bool steady, Engine::Voice* const* voices, int s, const OpShared& op,
                           const float* pm, const float* cut, float* out, float* sig, int stringLen, int mask) noexcept
{
    // Feedback acts through the bend of the modulated path, so self is tested first and implies
    // Mod. The pm buffer is then read even if mod is false and must hold valid values.
    if (self)
        steady ? runPluckSse<true, true, true> (voices, s, op, pm, cut, out, sig, stringLen, mask)
               : runPluckSse<true, true, false> (voices, s, op, pm, cut, out, sig, stringLen, mask);
    else if (mod)
        steady ? runPluckSse<false, true, true> (voices, s, op, pm, cut, out, sig, stringLen, mask)
               : runPluckSse<false, true, false> (voices, s, op, pm, cut, out, sig, stringLen, mask);
    else
        steady ? runPluckSse<false, false, true> (voices, s, op, pm, cut, out, sig, stringLen, mask)
               : runPluckSse<false, false, false> (voices, s, op, pm, cut, out, sig, stringLen, mask);
}
#endif

/** Modal operators have sixteen independent resonators each, so they run one voice at a time,
    four modes to a vector register where registers hold four floats (the same lanes as modalStep). */
template <bool Self, bool Driven>
ORB_INLINE void runModal (const Lane& lane, int s, const OpShared& op) noexcept
{
    auto& v = *lane.v;
    auto& m = v.modal[s];
    float y1 = v.y1[s], y2 = v.y2[s], own = v.ownAmp[s];
    const float ownStep = v.ownAmpStep[s], level = v.level[s];
    const EnvCoefs ec = op.env;
    const float selfAmount = op.selfAmount * 0.25f;
    Envelope env = v.env[s];
    const bool held = env.settled (ec);

    using Vec = juce::dsp::SIMDRegister<float>;
    if constexpr (Vec::SIMDNumElements == 4)
    {
        constexpr int groups = Engine::maxModes / 4;
        Vec ya1[groups], ya2[groups], yb1[groups], yb2[groups];
        for (int q = 0; q < groups; ++q)
        {
            ya1[q] = Vec::fromRawArray (m.y1A + 4 * q);
            ya2[q] = Vec::fromRawArray (m.y2A + 4 * q);
            if (Driven)
            {
                yb1[q] = Vec::fromRawArray (m.y1B + 4 * q);
                yb2[q] = Vec::fromRawArray (m.y2B + 4 * q);
            }
        }

        for (int i = 0; i < op.count; ++i)
        {
            own += ownStep;
            const float e = held ? env.level : env.step (ec);
            const float amp = (1.0f - op.ams * lane.cut[i * laneStride]) * e * own;
            const float fb = Self ? (y1 + y2) * selfAmount : 0.0f;
            const Vec input = Vec::expand (clampTo (lane.pm[i * laneStride] + fb, -4.0f, 4.0f));

            Vec acc = Vec::expand (0.0f);
            for (int q = 0; q < groups; ++q)
            {
                const Vec ya = Vec::fromRawArray (m.c1A + 4 * q) * ya1[q] - Vec::fromRawArray (m.c2A + 4 * q) * ya2[q];
                ya2[q] = ya1[q];
                ya1[q] = ya;
                if (Driven)
                {
                    const Vec yb = Vec::fromRawArray (m.c1B + 4 * q) * yb1[q] - Vec::fromRawArray (m.c2B + 4 * q) * yb2[q]
                                   + Vec::fromRawArray (m.inB + 4 * q) * input;
                    yb2[q] = yb1[q];
                    yb1[q] = yb;
                    acc = acc + (ya * Vec::fromRawArray (m.gainA + 4 * q) + yb * Vec::fromRawArray (m.gainB + 4 * q));
                }
                else
                {
                    acc = acc + ya * Vec::fromRawArray (m.gainA + 4 * q);
                }
            }
            alignas (16) float lanes4[4];
            acc.copyToRawArray (lanes4);
            const float out = amp * ((lanes4[0] + lanes4[1]) + (lanes4[2] + lanes4[3])) * level;
            y2 = y1;
            y1 = out;
            lane.mod[i * laneStride] = out;
        }

        for (int q = 0; q < groups; ++q)
        {
            ya1[q].copyToRawArray (m.y1A + 4 * q);
            ya2[q].copyToRawArray (m.y2A + 4 * q);
            if (Driven)
            {
                yb1[q].copyToRawArray (m.y1B + 4 * q);
                yb2[q].copyToRawArray (m.y2B + 4 * q);
            }
        }
    }
    else
    {
        for (int i = 0; i < op.count; ++i)
        {
            own += ownStep;
            const float e = held ? env.level : env.step (ec);
            const float amp = (1.0f - op.ams * lane.cut[i * laneStride]) * e * own;
            const float fb = Self ? (y1 + y2) * selfAmount : 0.0f;
            const float input = clampTo (lane.pm[i * laneStride] + fb, -4.0f, 4.0f);
            const float out = amp * modalStep<Driven> (m, input) * level;
            y2 = y1;
            y1 = out;
            lane.mod[i * laneStride] = out;
        }
    }

    v.out[s] = y1;
    v.y1[s] = y1;
    v.y2[s] = y2;
    v.ownAmp[s] = own;
    v.env[s] = env;
    if (Driven)
        v.drivenDirty[s] = true;
}

/** How the lanes' amplitudes move over the stretch. */
enum AmpMode
{
    moving,   // lane by lane: envelope stages differ
    steady,   // constant in every lane
    decaying, // every lane's envelope in its decay stage
    releasing // every lane's envelope in its release stage
};

#if ORB_ENGINE_SSE2
/** runWave for a group of four voices, one to each lane of the SSE registers, with the same operations
    lane by lane as the scalar kernel. Buffers are interleaved by lane. A lane that does not run reads
    `anyTable`, writes nothing back, and leaves junk in its outputs for the caller to overwrite. */
template <bool Self, bool Filter, bool Mod, int Amp>
void runWaveSse (Engine::Voice* const* voices, const bool* runs, int s, const OpShared& op, const float* pmIn,
                 const float* cutIn, float* modOut, const float* anyTable) noexcept
{
    constexpr int N = 4;
    const float* table[N];
    alignas (16) uint32_t phase[N], step[N];
    alignas (16) float y1a[N], y2a[N], levela[N], gaina[N], steadyAmp[N], own[N], ownStep[N];
    Svf* filters[N] = {}; // lanes that do not run stand for a fresh filter
    Envelope env[N];
    bool held[N];
    const EnvCoefs ec = op.env;
    const float ams = op.ams;

    for (int l = 0; l < N; ++l)
    {
        const bool real = runs[l];
        if (real)
        {
            const auto& v = *voices[l];
            table[l] = v.table[s];
            phase[l] = (uint32_t) (v.phase[s] * phaseScale);
            step[l] = v.phaseStep[s];
            y1a[l] = v.y1[s];
            y2a[l] = v.y2[s];
            own[l] = v.ownAmp[s];
            ownStep[l] = v.ownAmpStep[s];
            levela[l] = v.level[s];
            gaina[l] = v.wfGain[s];
            env[l] = v.env[s];
            held[l] = env[l].settled (ec);
            steadyAmp[l] = (1.0f - ams * cutIn[l]) * env[l].level * own[l];
            filters[l] = &voices[l]->wfFilter[s];
        }
        else
        {
            table[l] = anyTable;
            phase[l] = step[l] = 0u;
            y1a[l] = y2a[l] = own[l] = ownStep[l] = levela[l] = gaina[l] = steadyAmp[l] = 0.0f;
            env[l] = Envelope();
            held[l] = true;
        }
    }

    __m128i ph = _mm_load_si128 ((const __m128i*) phase);
    const __m128i inc = _mm_load_si128 ((const __m128i*) step);
    __m128 y1 = _mm_load_ps (y1a), y2 = _mm_load_ps (y2a);
    const __m128 level = _mm_load_ps (levela), gain = _mm_load_ps (gaina);
    Svf4 filter;
    if (Filter)
        filter.load (filters);
    __m128 amp = _mm_load_ps (steadyAmp);
    alignas (16) float levels[N];
    for (int l = 0; l < N; ++l)
        levels[l] = env[l].level;
    __m128 envLevel = _mm_load_ps (levels), ownAmp = _mm_load_ps (own);
    const __m128 ownInc = _mm_load_ps (ownStep), sustain = _mm_set1_ps (ec.sustain), decay = _mm_set1_ps (ec.decayCoef);
    const __m128 release = _mm_set1_ps (ec.releaseCoef), floor = _mm_set1_ps (1.0e-4f), silence = _mm_set1_ps (ec.silence);
    const __m128 one = _mm_set1_ps (1.0f), amsV = _mm_set1_ps (ams);
    const __m128 selfAmount = _mm_set1_ps (op.selfAmount * 0.25f);
    const __m128 fracScale = _mm_set1_ps (1.0f / 2097152.0f);
    const __m128i fracMask = _mm_set1_epi32 (0x1FFFFF);
    alignas (16) float ampa[N];
    alignas (16) int32_t index[N];

    for (int i = 0; i < op.count; ++i)
    {
        if (Amp == moving)
        {
            for (int l = 0; l < N; ++l)
            {
                own[l] += ownStep[l];
                const float e = held[l] ? env[l].level : env[l].step (ec);
                ampa[l] = (1.0f - ams * cutIn[i * N + l]) * e * own[l];
            }
            amp = _mm_load_ps (ampa);
        }
        else if (Amp == decaying)
        {
            ownAmp = _mm_add_ps (ownAmp, ownInc);
            envLevel = _mm_add_ps (sustain, _mm_mul_ps (_mm_sub_ps (envLevel, sustain), decay));
            envLevel = _mm_andnot_ps (_mm_cmplt_ps (envLevel, silence), envLevel);
            amp = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (one, _mm_mul_ps (amsV, _mm_load_ps (cutIn + i * N))), envLevel), ownAmp);
        }
        else if (Amp == releasing)
        {
            // Envelope::step's release: below 1e-4 the level is 0 (and the stage idle, set afterwards), and stays so.
            ownAmp = _mm_add_ps (ownAmp, ownInc);
            envLevel = _mm_mul_ps (envLevel, release);
            envLevel = _mm_andnot_ps (_mm_cmplt_ps (envLevel, floor), envLevel);
            amp = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (one, _mm_mul_ps (amsV, _mm_load_ps (cutIn + i * N))), envLevel), ownAmp);
        }

        __m128i x = ph;
        if (Mod)
        {
            __m128 c = _mm_load_ps (pmIn + i * N);
            if (Self)
                c = _mm_add_ps (c, _mm_mul_ps (_mm_add_ps (y1, y2), selfAmount));
            x = _mm_add_epi32 (x, phaseOffset4 (c));
        }
        _mm_store_si128 ((__m128i*) index, _mm_srli_epi32 (x, 21));
        const __m128 t = _mm_mul_ps (_mm_cvtepi32_ps (_mm_and_si128 (x, fracMask)), fracScale);
        const float* p0 = table[0] + index[0];
        const float* p1 = table[1] + index[1];
        const float* p2 = table[2] + index[2];
        const float* p3 = table[3] + index[3];
        const __m128 a = _mm_setr_ps (p0[0], p1[0], p2[0], p3[0]);
        const __m128 b = _mm_setr_ps (p0[1], p1[1], p2[1], p3[1]);
        const __m128 w = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), t));
        ph = _mm_add_epi32 (ph, inc);

        __m128 out;
        if (Filter)
        {
            filter.step (w);
            out = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (amp, gain), filter.low), level);
        }
        else
        {
            out = _mm_mul_ps (_mm_mul_ps (amp, w), level);
        }
        y2 = y1;
        y1 = out;
        _mm_store_ps (modOut + i * N, out);
    }

    _mm_store_si128 ((__m128i*) phase, ph);
    if (Amp == decaying || Amp == releasing)
    {
        _mm_store_ps (levels, envLevel);
        _mm_store_ps (own, ownAmp);
    }
    _mm_store_ps (y1a, y1);
    _mm_store_ps (y2a, y2);
    if (Filter)
        filter.store (filters);
    for (int l = 0; l < N; ++l)
    {
        if (! runs[l])
            continue;
        auto& v = *voices[l];
        v.phase[s] = (double) phase[l] / phaseScale;
        v.out[s] = y1a[l];
        v.y1[s] = y1a[l];
        v.y2[s] = y2a[l];
        if (Amp == moving)
        {
            v.ownAmp[s] = own[l];
            v.env[s] = env[l];
        }
        else if (Amp == decaying)
        {
            v.ownAmp[s] = own[l];
            v.env[s].level = levels[l];
        }
        else if (Amp == releasing)
        {
            v.ownAmp[s] = own[l];
            v.env[s].level = levels[l];
            if (levels[l] == 0.0f)
                v.env[s].stage = Envelope::Idle;
        }
    }
}

template <bool Self, bool Filter, bool Mod>
void runWaveAmp (int amp, Engine::Voice* const* voices, const bool* runs, int s, const OpShared& op, const float* pm,
                 const float* cut, float* out, const float* anyTable) noexcept
{
    // Any value other than the three special modes falls back to moving, which is right for every
    // mix of envelopes.
    switch (amp)
    {
        case steady: runWaveSse<Self, Filter, Mod, steady> (voices, runs, s, op, pm, cut, out, anyTable); break;
        case decaying: runWaveSse<Self, Filter, Mod, decaying> (voices, runs, s, op, pm, cut, out, anyTable); break;
        case releasing: runWaveSse<Self, Filter, Mod, releasing> (voices, runs, s, op, pm, cut, out, anyTable); break;
        default: runWaveSse<Self, Filter, Mod, moving> (voices, runs, s, op, pm, cut, out, anyTable); break;
    }
}

template <bool Filter>
void runWaveGroup (bool self, bool mod, int amp, Engine::Voice* const* voices, const bool* runs, int s,
                   const OpShared& op, const float* pm, const float* cut, float* out, const float* anyTable) noexcept
{
    // self goes first and forces Mod, since the feedback is added to the phase modulation. pm must
    // therefore be filled even when mod is false.
    if (self)
        runWaveAmp<true, Filter, true> (amp, voices, runs, s, op, pm, cut, out, anyTable);
    else if (mod)
        runWaveAmp<false, Filter, true> (amp, voices, runs, s, op, pm, cut, out, anyTable);
    else
        runWaveAmp<false, Filter, false> (amp, voices, runs, s, op, pm, cut, out, anyTable);
}
#endif

/** One lane of a wide kernel's records filled from operator s of voice v, whose matrix-LFO cut is cut. */
template <typename Lanes>
inline void loadWideLane (Lanes& w, int j, const Engine::Voice& v, int s, const OpShared& op, float cut) noexcept
{
    w.table[j] = v.table[s];
    w.phase[j] = (uint32_t) (v.phase[s] * phaseScale);
    w.step[j] = v.phaseStep[s];
    w.level[j] = v.level[s];
    w.amp[j] = (1.0f - op.ams * cut) * v.env[s].level * v.ownAmp[s];
    w.env[j] = v.env[s].level;
    w.own[j] = v.ownAmp[s];
    w.ownStep[j] = v.ownAmpStep[s];
}

/** A lane that computes zeros. */
template <typename Lanes>
inline void clearWideLane (Lanes& w, int j, const float* anyTable) noexcept
{
    w.table[j] = anyTable;
    w.phase[j] = w.step[j] = 0u;
    w.level[j] = w.amp[j] = w.env[j] = w.own[j] = w.ownStep[j] = 0.0f;
}
/** runWaveSse for a wave operator without self-feedback or filter whose lanes' amplitudes do not move lane by
    lane, through the wide kernel: the same outputs and state. With a sum, every output is also added into it;
    the phase modulation is pmScale times pm. */
inline void runWaveWideGroup (bool mod, int amp, Engine::Voice* const* voices, const bool* runs, int s,
                              const OpShared& op, const float* pm, const float* cut, float* out,
                              const float* anyTable, float* sum = nullptr, float pmScale = 1.0f) noexcept
{
    WaveLanes w;
    float y1[4] = {};
    for (int l = 0; l < 4; ++l)
    {
        if (! runs[l])
        {
            clearWideLane (w, l, anyTable);
            continue;
        }
        const auto& v = *voices[l];
        loadWideLane (w, l, v, s, op, cut[l]);
        y1[l] = v.y1[s];
    }
    w.sustain = op.env.sustain;
    w.decayCoef = op.env.decayCoef;
    w.releaseCoef = op.env.releaseCoef;
    w.silence = op.env.silence;
    w.ams = op.ams;
    w.pm = mod ? pm : nullptr;
    w.pmScale = pmScale;
    w.cut = cut;
    w.out = out;
    w.sum = sum;
    w.count = op.count;
    w.mode = amp == decaying ? WaveLanes::decaying : (amp == releasing ? WaveLanes::releasing : WaveLanes::steady);
    runWaveWide (w);

    const int count = op.count;
    for (int l = 0; l < 4; ++l)
    {
        if (! runs[l])
            continue;
        auto& v = *voices[l];
        v.phase[s] = (double) (uint32_t) (w.phase[l] + w.step[l] * (uint32_t) count) / phaseScale;
        v.y2[s] = count >= 2 ? out[(count - 2) * 4 + l] : y1[l];
        v.y1[s] = v.out[s] = out[(count - 1) * 4 + l];
        if (amp != steady)
        {
            v.ownAmp[s] = w.own[l];
            v.env[s].level = w.env[l];
            if (amp == releasing && w.env[l] == 0.0f)
                v.env[s].stage = Envelope::Idle;
        }
    }
}

/** runWaveSse for a feedback wave operator without filter in two full groups at once, through the wide kernel:
    the same outputs and state as two runs of it. Null phase modulation (both) stands for zeros. */
inline void runSelfWidePair (int amp, Engine::Voice* const* const* groups, const bool (*runs)[4], int s,
                             const OpShared& op, const float* pm0, const float* pm1, const float* cut0,
                             const float* cut1, float* out0, float* out1, const float* const* anyTable) noexcept
{
    SelfLanes w;
    for (int j = 0; j < 8; ++j)
    {
        const int g = j / 4, l = j % 4;
        if (! runs[g][l])
        {
            clearWideLane (w, j, anyTable[g]);
            w.y1[j] = w.y2[j] = 0.0f;
            continue;
        }
        const auto& v = *groups[g][l];
        loadWideLane (w, j, v, s, op, (g == 0 ? cut0 : cut1)[l]);
        w.y1[j] = v.y1[s];
        w.y2[j] = v.y2[s];
    }
    w.sustain = op.env.sustain;
    w.decayCoef = op.env.decayCoef;
    w.releaseCoef = op.env.releaseCoef;
    w.silence = op.env.silence;
    w.ams = op.ams;
    w.selfAmount = op.selfAmount * 0.25f;
    w.pm[0] = pm0;
    w.pm[1] = pm1;
    w.cut[0] = cut0;
    w.cut[1] = cut1;
    w.out[0] = out0;
    w.out[1] = out1;
    w.count = op.count;
    w.mode = amp == decaying ? WaveLanes::decaying : (amp == releasing ? WaveLanes::releasing : WaveLanes::steady);
    runSelfWide (w);

    for (int j = 0; j < 8; ++j)
    {
        const int g = j / 4, l = j % 4;
        if (! runs[g][l])
            continue;
        auto& v = *groups[g][l];
        v.phase[s] = (double) w.phase[j] / phaseScale;
        v.out[s] = v.y1[s] = w.y1[j];
        v.y2[s] = w.y2[j];
        if (amp != steady)
        {
            v.ownAmp[s] = w.own[j];
            v.env[s].level = w.env[j];
            if (amp == releasing && w.env[j] == 0.0f)
                v.env[s].stage = Envelope::Idle;
        }
    }
}

template <int N, bool Filter>
void runWaveOf (bool self, bool mod, bool steady, const Lane* lanes, int s, const OpShared& op) noexcept
{
    // The same choice as in runWaveGroup: self without modulation still takes the Mod instance and
    // reads the lanes' pm buffers.
    if (self)
        steady ? runWave<N, true, Filter, true, true> (lanes, s, op) : runWave<N, true, Filter, true, false> (lanes, s, op);
    else if (mod)
        steady ? runWave<N, false, Filter, true, true> (lanes, s, op) : runWave<N, false, Filter, true, false> (lanes, s, op);
    else
        steady ? runWave<N, false, Filter, false, true> (lanes, s, op) : runWave<N, false, Filter, false, false> (lanes, s, op);
}

template <int N>
void runLanes (int type, bool self, bool mod, bool steady, const Lane* lanes, int s, const OpShared& op, int stringLen,
               int mask) noexcept
{
    // steady matters to the wave types only; runPluck always steps the amplitude, which gives the
    // same values when nothing moves.
    switch (type)
    {
        case WaveFilter:
            runWaveOf<N, true> (self, mod, steady, lanes, s, op);
            break;
        case Pluck:
            if (self)
                runPluck<N, true, true> (lanes, s, op, stringLen, mask);
            else if (mod)
                runPluck<N, false, true> (lanes, s, op, stringLen, mask);
            else
                runPluck<N, false, false> (lanes, s, op, stringLen, mask);
            break;
        // Any type without a case of its own is rendered as an unfiltered wave.
        case Wave:
        default:
            runWaveOf<N, false> (self, mod, steady, lanes, s, op);
            break;
    }
}

/** True when nothing of the operator can be heard or modulate: its envelope holds 0 (ended, or silent in a
    decay towards 0) and its outputs are 0. Only a wave operator is silent before its envelope has ended:
    the other types' state moves on without amplitude. */
inline bool silentOperator (const Engine::Voice& v, int s, int type, const EnvCoefs& c) noexcept
{
    const auto& e = v.env[s];
    if (e.level != 0.0f || ! e.settled (c) || v.out[s] != 0.0f || v.y1[s] != 0.0f || v.y2[s] != 0.0f)
        return false;
    if (! e.idle())
        return type == Wave;
    return type != Pluck || (v.pluckFilter[s].ic1 == 0.0f && v.pluckFilter[s].ic2 == 0.0f);
}

/** A silent operator does no work, but a wave operator's phase moves on as if it had run count samples. */
inline void skipSilent (Engine::Voice& v, int s, int type, int count) noexcept
{
    if (type != Wave && type != WaveFilter)
        return;
    const uint32_t ph = (uint32_t) (v.phase[s] * phaseScale);
    v.phase[s] = (double) (uint32_t) (ph + v.phaseStep[s] * (uint32_t) count) / phaseScale;
}
} // namespace
} // namespace Orb
