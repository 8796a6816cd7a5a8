// The engine's wave kernel two samples at a time in AVX2 registers, chosen at run time where the processor has
// them. Samples of a wave operator without self-feedback or filter depend on each other only through the phase
// and the envelope, which both step the same way for every sample, so each lane does the plain float operations
// of the four-lane kernel in the same order (no fused multiply-add) and the results are the same.
#include "synth/EngineWide.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
 #include <immintrin.h>
 #define ORB_ENGINE_WIDE 1
 #define ORB_AVX2 __attribute__ ((target ("avx2"), always_inline)) inline
#else
 #define ORB_ENGINE_WIDE 0
#endif

namespace Orb
{
#if ORB_ENGINE_WIDE
namespace
{
/** Four lanes' values in both halves: sample i in the low half, sample i + 1 in the high half. */
ORB_AVX2 __m256 twice (const float* x) noexcept
{
    const __m128 v = _mm_loadu_ps (x);
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (v), v, 1);
}

/** Four lanes' values in the low half, zeros in the high half (a lone last sample). */
ORB_AVX2 __m256 low (const float* x) noexcept
{
    return _mm256_insertf128_ps (_mm256_setzero_ps(), _mm_loadu_ps (x), 0);
}

/** phaseOffset in eight lanes, with the four-lane kernel's shortcuts (phaseOffset4): the same results. */
ORB_AVX2 __m256i phaseOffset8 (__m256 cycles) noexcept
{
    const __m256 one = _mm256_set1_ps (1.0f), whole = _mm256_set1_ps (8388608.0f);
    const __m256 size = _mm256_and_ps (cycles, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7FFFFFFF)));
    __m256 fraction = cycles;
    if (_mm256_movemask_ps (_mm256_cmp_ps (size, one, _CMP_LT_OQ)) != 255)
    {
        const __m256 small = _mm256_cmp_ps (size, whole, _CMP_LT_OQ);
        fraction = _mm256_and_ps (small, _mm256_sub_ps (cycles, _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (cycles))));
    }
    const __m256i scaled = _mm256_add_epi32 (_mm256_castps_si256 (fraction), _mm256_set1_epi32 (31 << 23));
    return _mm256_slli_epi32 (_mm256_cvttps_epi32 (_mm256_castsi256_ps (scaled)), 1);
}

/** Each of eight lanes' two neighbouring wave samples at its index: a gets the first, b the second. */
ORB_AVX2 void samplePairs (const float* const* table, const int32_t* index, __m256& a, __m256& b) noexcept
{
    const auto two = [table, index] (int l) noexcept
    {
        const __m128 low = _mm_loadl_pi (_mm_setzero_ps(), (const __m64*) (table[l] + index[l]));
        return _mm_loadh_pi (low, (const __m64*) (table[l + 1] + index[l + 1]));
    };
    const __m256 first = _mm256_insertf128_ps (_mm256_castps128_ps256 (two (0)), two (4), 1);  // lanes 0, 1, 4, 5
    const __m256 second = _mm256_insertf128_ps (_mm256_castps128_ps256 (two (2)), two (6), 1); // lanes 2, 3, 6, 7
    a = _mm256_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0));
    b = _mm256_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1));
}

/** Two groups' four lanes side by side. */
ORB_AVX2 __m256 both (const float* first, const float* second) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (first)), _mm_loadu_ps (second), 1);
}

/** One step of every lane's envelope, as Envelope::step's decay (with its silence) or release does it. */
template <int Mode>
ORB_AVX2 __m256 envelopeStep (__m256 e, __m256 sustain, __m256 decay, __m256 silence, __m256 release, __m256 floor) noexcept
{
    if (Mode == WaveLanes::decaying)
    {
        e = _mm256_add_ps (sustain, _mm256_mul_ps (_mm256_sub_ps (e, sustain), decay));
        return _mm256_andnot_ps (_mm256_cmp_ps (e, silence, _CMP_LT_OQ), e);
    }
    e = _mm256_mul_ps (e, release);
    return _mm256_andnot_ps (_mm256_cmp_ps (e, floor, _CMP_LT_OQ), e);
}

template <bool Mod, bool Sum, int Mode>
__attribute__ ((target ("avx2"))) void runPairs (WaveLanes& w) noexcept
{
    const int count = w.count;
    alignas (32) uint32_t phase[8], step2[8];
    const float* table[8];
    for (int l = 0; l < 4; ++l)
    {
        table[l] = table[l + 4] = w.table[l];
        phase[l] = w.phase[l];
        phase[l + 4] = w.phase[l] + w.step[l];
        step2[l] = step2[l + 4] = w.step[l] + w.step[l];
    }
    const __m256i inc = _mm256_load_si256 ((const __m256i*) step2);
    __m256i ph = _mm256_load_si256 ((const __m256i*) phase);
    const __m256 level = twice (w.level);

    const __m256 sustain = _mm256_set1_ps (w.sustain), decay = _mm256_set1_ps (w.decayCoef),
                 silence = _mm256_set1_ps (w.silence), release = _mm256_set1_ps (w.releaseCoef),
                 floor = _mm256_set1_ps (1.0e-4f), one = _mm256_set1_ps (1.0f), ams = _mm256_set1_ps (w.ams),
                 pmScale = _mm256_set1_ps (w.pmScale);
    const __m256 ownStep = twice (w.ownStep);

    // The envelope and own-LFO amplitude of samples 0 and 1; each pair moves on by two steps.
    __m256 env = _mm256_setzero_ps(), own = _mm256_setzero_ps(), amp = twice (w.amp);
    if (Mode != WaveLanes::steady)
    {
        const __m256 start = twice (w.env), ownStart = twice (w.own);
        const __m256 first = envelopeStep<Mode> (start, sustain, decay, silence, release, floor);
        const __m256 second = envelopeStep<Mode> (first, sustain, decay, silence, release, floor);
        env = _mm256_blend_ps (first, second, 0xF0);
        const __m256 ownFirst = _mm256_add_ps (ownStart, ownStep);
        own = _mm256_blend_ps (ownFirst, _mm256_add_ps (ownFirst, ownStep), 0xF0);
    }
    __m256 lastEnv = env, lastOwn = own;

    const __m256 fracScale = _mm256_set1_ps (1.0f / 2097152.0f);
    const __m256i fracMask = _mm256_set1_epi32 (0x1FFFFF);

    for (int i = 0; i < count; i += 2)
    {
        const bool pair = i + 1 < count;
        if (Mode != WaveLanes::steady)
        {
            const __m256 cut = pair ? _mm256_loadu_ps (w.cut + i * 4) : low (w.cut + i * 4);
            amp = _mm256_mul_ps (_mm256_mul_ps (_mm256_sub_ps (one, _mm256_mul_ps (ams, cut)), env), own);
        }

        __m256i x = ph;
        if (Mod)
        {
            const __m256 c = _mm256_mul_ps (pmScale, pair ? _mm256_loadu_ps (w.pm + i * 4) : low (w.pm + i * 4));
            x = _mm256_add_epi32 (x, phaseOffset8 (c));
        }
        alignas (32) int32_t index[8];
        _mm256_store_si256 ((__m256i*) index, _mm256_srli_epi32 (x, 21));
        __m256 a, b;
        samplePairs (table, index, a, b);
        const __m256 t = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_and_si256 (x, fracMask)), fracScale);
        const __m256 wave = _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), t));
        ph = _mm256_add_epi32 (ph, inc);

        const __m256 out = _mm256_mul_ps (_mm256_mul_ps (amp, wave), level);
        if (pair)
        {
            _mm256_storeu_ps (w.out + i * 4, out);
            if (Sum)
                _mm256_storeu_ps (w.sum + i * 4, _mm256_add_ps (_mm256_loadu_ps (w.sum + i * 4), out));
        }
        else
        {
            _mm_storeu_ps (w.out + i * 4, _mm256_castps256_ps128 (out));
            if (Sum)
                _mm_storeu_ps (w.sum + i * 4, _mm_add_ps (_mm_loadu_ps (w.sum + i * 4), _mm256_castps256_ps128 (out)));
        }

        if (Mode != WaveLanes::steady)
        {
            lastEnv = env;
            lastOwn = own;
            env = envelopeStep<Mode> (envelopeStep<Mode> (env, sustain, decay, silence, release, floor), sustain, decay,
                                      silence, release, floor);
            own = _mm256_add_ps (_mm256_add_ps (own, ownStep), ownStep);
        }
    }

    if (Mode != WaveLanes::steady && count > 0)
    {
        // The last sample's values: the high half after a whole pair, the low half after a lone sample.
        alignas (32) float e[8], o[8];
        _mm256_store_ps (e, lastEnv);
        _mm256_store_ps (o, lastOwn);
        const int half = count % 2 == 0 ? 4 : 0;
        for (int l = 0; l < 4; ++l)
        {
            w.env[l] = e[half + l];
            w.own[l] = o[half + l];
        }
    }
}

template <bool Mod, int Mode>
__attribute__ ((target ("avx2"))) void runSelf (SelfLanes& w) noexcept
{
    __m256i ph = _mm256_loadu_si256 ((const __m256i*) w.phase);
    const __m256i inc = _mm256_loadu_si256 ((const __m256i*) w.step);
    const __m256 level = _mm256_loadu_ps (w.level), ownStep = _mm256_loadu_ps (w.ownStep);
    __m256 amp = _mm256_loadu_ps (w.amp), env = _mm256_loadu_ps (w.env), own = _mm256_loadu_ps (w.own),
           y1 = _mm256_loadu_ps (w.y1), y2 = _mm256_loadu_ps (w.y2);
    const __m256 sustain = _mm256_set1_ps (w.sustain), decay = _mm256_set1_ps (w.decayCoef),
                 silence = _mm256_set1_ps (w.silence), release = _mm256_set1_ps (w.releaseCoef),
                 floor = _mm256_set1_ps (1.0e-4f), one = _mm256_set1_ps (1.0f), ams = _mm256_set1_ps (w.ams),
                 selfAmount = _mm256_set1_ps (w.selfAmount), fracScale = _mm256_set1_ps (1.0f / 2097152.0f);
    const __m256i fracMask = _mm256_set1_epi32 (0x1FFFFF);

    for (int i = 0; i < w.count; ++i)
    {
        if (Mode != WaveLanes::steady)
        {
            own = _mm256_add_ps (own, ownStep);
            env = envelopeStep<Mode> (env, sustain, decay, silence, release, floor);
            const __m256 cut = both (w.cut[0] + i * 4, w.cut[1] + i * 4);
            amp = _mm256_mul_ps (_mm256_mul_ps (_mm256_sub_ps (one, _mm256_mul_ps (ams, cut)), env), own);
        }
        // Without modulators the feedback alone: 0 + x is x, but for the sign of a zero, which phaseOffset8 drops.
        const __m256 fb = _mm256_mul_ps (_mm256_add_ps (y1, y2), selfAmount);
        const __m256 c = Mod ? _mm256_add_ps (both (w.pm[0] + i * 4, w.pm[1] + i * 4), fb) : fb;
        const __m256i x = _mm256_add_epi32 (ph, phaseOffset8 (c));
        alignas (32) int32_t index[8];
        _mm256_store_si256 ((__m256i*) index, _mm256_srli_epi32 (x, 21));
        __m256 a, b;
        samplePairs (w.table, index, a, b);
        const __m256 t = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_and_si256 (x, fracMask)), fracScale);
        const __m256 wave = _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), t));
        ph = _mm256_add_epi32 (ph, inc);

        const __m256 out = _mm256_mul_ps (_mm256_mul_ps (amp, wave), level);
        y2 = y1;
        y1 = out;
        _mm_storeu_ps (w.out[0] + i * 4, _mm256_castps256_ps128 (out));
        _mm_storeu_ps (w.out[1] + i * 4, _mm256_extractf128_ps (out, 1));
    }

    _mm256_storeu_si256 ((__m256i*) w.phase, ph);
    _mm256_storeu_ps (w.env, env);
    _mm256_storeu_ps (w.own, own);
    _mm256_storeu_ps (w.y1, y1);
    _mm256_storeu_ps (w.y2, y2);
}

template <bool Mod, bool Sum>
void runMode (WaveLanes& w) noexcept
{
    switch (w.mode)
    {
        case WaveLanes::decaying: runPairs<Mod, Sum, WaveLanes::decaying> (w); break;
        case WaveLanes::releasing: runPairs<Mod, Sum, WaveLanes::releasing> (w); break;
        default: runPairs<Mod, Sum, WaveLanes::steady> (w); break;
    }
}

template <bool Mod>
void runSelfMode (SelfLanes& w) noexcept
{
    switch (w.mode)
    {
        case WaveLanes::decaying: runSelf<Mod, WaveLanes::decaying> (w); break;
        case WaveLanes::releasing: runSelf<Mod, WaveLanes::releasing> (w); break;
        default: runSelf<Mod, WaveLanes::steady> (w); break;
    }
}
} // namespace

bool wideKernelsAvailable() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}

void runWaveWide (WaveLanes& w) noexcept
{
    if (w.pm != nullptr)
        w.sum != nullptr ? runMode<true, true> (w) : runMode<true, false> (w);
    else
        w.sum != nullptr ? runMode<false, true> (w) : runMode<false, false> (w);
}

void runSelfWide (SelfLanes& w) noexcept
{
    if (w.pm[0] != nullptr)
        runSelfMode<true> (w);
    else
        runSelfMode<false> (w);
}
#else
bool wideKernelsAvailable() noexcept { return false; }

void runWaveWide (WaveLanes&) noexcept {}

void runSelfWide (SelfLanes&) noexcept {}
#endif
} // namespace Orb
