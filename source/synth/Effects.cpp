/*
 * Runs one audio effect at a time over a stereo block, in place. FxSlot::prepare sizes the buffers
 * of all effects for the sample rate and has to come first; process then resets the state through
 * resetFor when the effect type changes and runs the chosen effect, either in its own switch or in
 * processCompressor, processChorus or processReverb. Filters, phases, envelopes and ring positions
 * live in FxSlot's members, so an effect carries on smoothly from one block to the next. Chorus
 * and reverb do their arithmetic on Four, and the chorus passes whole groups of eight samples to
 * chorusEight where the processor allows it.
 */
#include "synth/Effects.h"

#include "synth/ChorusEight.h"

#include "synth/Vocabulary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #include <xmmintrin.h>
 // Selects the SSE body of Four. The second test is there because Microsoft's compiler does not
 // define __SSE2__, although every x64 processor has SSE2.
 #define ORB_FX_SSE2 1
#else
 #define ORB_FX_SSE2 0
#endif

namespace Orb
{
namespace
{
/** Four floats worked on side by side (in one SSE register where there is one). Every operation is the
    plain float operation in each lane, so results are the same with or without SSE. */
struct Four
{
#if ORB_FX_SSE2
    __m128 v;

    // Loads and stores here make no demand on alignment, so callers can pass any position inside a
    // delay line or an audio block.
    static Four load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    static Four all (float x) noexcept { return { _mm_set1_ps (x) }; }
    static Four of (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }

    /** Whole parts (of values 0 <= v < 2^31) and fractions, as (uint32_t) v and v - (float) that. */
    Four split (uint32_t* whole) const noexcept
    {
        // The conversion truncates to a signed 32-bit integer, which is where the limit of 2^31
        // comes from. For values from 0 up, truncating is the same as rounding down, so the
        // fraction lies in 0..1.
        const __m128i w = _mm_cvttps_epi32 (v);
        _mm_storeu_si128 ((__m128i*) whole, w);
        return { _mm_sub_ps (v, _mm_cvtepi32_ps (w)) };
    }

    /** The fraction of v (values 0 <= v < 2^31), with (first + l * step - whole part) & mask in from[l]: where a read
        that far back starts. */
    Four back (uint32_t first, uint32_t step, uint32_t mask, uint32_t* from) const noexcept
    {
        const __m128i w = _mm_cvttps_epi32 (v);
        // 0 - step is all ones for a step of 1 and zero for a step of 0, so the mask either keeps
        // lane numbers 0 to 3 or clears them. This form therefore takes only those two steps: 1
        // for lanes that are successive samples (the chorus), 0 for lanes that are separate lines
        // at one moment (the reverb).
        const __m128i lanes = _mm_and_si128 (_mm_setr_epi32 (0, 1, 2, 3), _mm_set1_epi32 ((int) (0u - step)));
        const __m128i now = _mm_add_epi32 (_mm_set1_epi32 ((int) first), lanes);
        // A read before the start of the ring wraps by unsigned arithmetic and the mask: first 2,
        // whole part 5 and mask 7 give (2 - 5) & 7 = 5. The mask has to be a power of two less
        // one, or all ones to leave the position unwrapped.
        _mm_storeu_si128 ((__m128i*) from, _mm_and_si128 (_mm_sub_epi32 (now, w), _mm_set1_epi32 ((int) mask)));
        return { _mm_sub_ps (v, _mm_cvtepi32_ps (w)) };
    }

    /** p[at[l] & mask] in each lane l. */
    static Four gather (const float* p, const uint32_t* at, uint32_t offset, uint32_t mask) noexcept
    {
        return { _mm_setr_ps (p[(at[0] + offset) & mask], p[(at[1] + offset) & mask], p[(at[2] + offset) & mask],
                              p[(at[3] + offset) & mask]) };
    }

    /** The four floats from p[from[l]] on of each lane l, turned so that out[j] holds p[from[l] + j] in lane l. */
    static void window (const float* p, const uint32_t* from, Four* out) noexcept
    {
        // No masking happens here: each lane reads from[l] to from[l] + 3, so the buffer must hold
        // three valid floats past the largest start. The chorus lines provide them through
        // chorusGuard.
        __m128 a = _mm_loadu_ps (p + from[0]), b = _mm_loadu_ps (p + from[1]), c = _mm_loadu_ps (p + from[2]),
               d = _mm_loadu_ps (p + from[3]);
        _MM_TRANSPOSE4_PS (a, b, c, d);
        out[0].v = a;
        out[1].v = b;
        out[2].v = c;
        out[3].v = d;
    }

    /** Rows to columns: afterwards r[j] holds, lane by lane, what lane j of each row held. */
    static void transpose (Four* r) noexcept { _MM_TRANSPOSE4_PS (r[0].v, r[1].v, r[2].v, r[3].v); }

    friend Four operator+ (Four a, Four b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Four operator- (Four a, Four b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Four operator* (Four a, Four b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }

    /** (v0 + v1, v0 - v1, v2 + v3, v2 - v3) */
    Four pairSums() const noexcept
    {
        // a becomes (v0, v0, v2, v2) and b (v1, v1, v3, v3); flipping the sign of b in lanes 1 and
        // 3 turns one addition into both sums and differences. (1, 2, 3, 4) gives (3, -1, 7, -1).
        const __m128 a = _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 2, 0, 0));
        const __m128 b = _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 1, 1));
        return { _mm_add_ps (a, _mm_xor_ps (b, _mm_setr_ps (0.0f, -0.0f, 0.0f, -0.0f))) }; // a + -b is a - b exactly
    }

    /** (v0 + v2, v1 + v3, v0 - v2, v1 - v3) */
    Four halfSums() const noexcept
    {
        // Applied after pairSums this completes a four-point Hadamard transform: (3, -1, 7, -1)
        // becomes (10, -2, -4, 0), the sign patterns of 1, 2, 3, 4 added up.
        const __m128 a = _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 1, 0));
        const __m128 b = _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 2, 3, 2));
        return { _mm_add_ps (a, _mm_xor_ps (b, _mm_setr_ps (0.0f, 0.0f, -0.0f, -0.0f))) };
    }

    /** sin (2 pi v) of a phase in cycles, to within about an ulp: folded to a quarter cycle, then odd polynomial. */
    Four sinCycles() const noexcept
    {
        const __m128 r = _mm_sub_ps (v, _mm_cvtepi32_ps (_mm_cvtps_epi32 (v))); // -0.5..0.5, exactly
        const __m128 y = _mm_add_ps (r, r);
        const __m128 sign = _mm_and_ps (y, _mm_set1_ps (-0.0f));
        __m128 a = _mm_xor_ps (y, sign);
        // Beyond a quarter cycle the sine mirrors itself, so a is replaced by 1 - a to stay in the
        // range of the fit. For v = 0.7, r is -0.3, a is 0.6 and folds to 0.4, and the sign put
        // back at the end gives -0.951.
        const __m128 far = _mm_cmpgt_ps (a, _mm_set1_ps (0.5f));
        a = _mm_or_ps (_mm_and_ps (far, _mm_sub_ps (_mm_set1_ps (1.0f), a)), _mm_andnot_ps (far, a));
        const __m128 u = _mm_mul_ps (a, a);
        // Horner's scheme from the highest coefficient down. The scalar branch and the eight-lane
        // sinCycles take the same multiplications and additions in the same order, which matching
        // results depend on; regrouping one of them would change its rounding.
        __m128 p = _mm_set1_ps (sinCoefs[0]);
        for (int k = 1; k < 6; ++k)
            p = _mm_add_ps (_mm_mul_ps (p, u), _mm_set1_ps (sinCoefs[k]));
        return { _mm_xor_ps (_mm_mul_ps (a, p), sign) };
    }
#else
    float v[4];

    static Four load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    static Four all (float x) noexcept { return { { x, x, x, x } }; }
    static Four of (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    void store (float* p) const noexcept { std::memcpy (p, v, sizeof (v)); }

    Four split (uint32_t* whole) const noexcept
    {
        Four fraction;
        for (int l = 0; l < 4; ++l)
        {
            whole[l] = (uint32_t) v[l];
            fraction.v[l] = v[l] - (float) whole[l];
        }
        return fraction;
    }

    // Counterpart of the SSE back: subtraction wraps in unsigned arithmetic before the mask is
    // applied, so whole parts larger than the position are allowed.
    Four back (uint32_t first, uint32_t step, uint32_t mask, uint32_t* from) const noexcept
    {
        uint32_t whole[4];
        const Four fraction = split (whole);
        for (int l = 0; l < 4; ++l)
            from[l] = (first + (uint32_t) l * step - whole[l]) & mask;
        return fraction;
    }

    static Four gather (const float* p, const uint32_t* at, uint32_t offset, uint32_t mask) noexcept
    {
        return { { p[(at[0] + offset) & mask], p[(at[1] + offset) & mask], p[(at[2] + offset) & mask],
                   p[(at[3] + offset) & mask] } };
    }

    static void window (const float* p, const uint32_t* from, Four* out) noexcept
    {
        for (int j = 0; j < 4; ++j)
            for (int l = 0; l < 4; ++l)
                out[j].v[l] = p[from[l] + (uint32_t) j];
    }

    static void transpose (Four* r) noexcept
    {
        // Starting at j + 1 swaps each pair across the diagonal once. Starting at 0 would swap
        // each pair twice and leave the rows as they were.
        for (int j = 0; j < 4; ++j)
            for (int l = j + 1; l < 4; ++l)
                std::swap (r[j].v[l], r[l].v[j]);
    }

    friend Four operator+ (Four a, Four b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } }; }
    friend Four operator- (Four a, Four b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] } }; }
    friend Four operator* (Four a, Four b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] } }; }
    Four pairSums() const noexcept { return { { v[0] + v[1], v[0] - v[1], v[2] + v[3], v[2] - v[3] } }; }
    Four halfSums() const noexcept { return { { v[0] + v[2], v[1] + v[3], v[0] - v[2], v[1] - v[3] } }; }

    Four sinCycles() const noexcept
    {
        Four out;
        for (int l = 0; l < 4; ++l)
        {
            // nearbyint follows the current rounding mode, as the SSE conversion does, so phases
            // exactly halfway between two integers go the same way in both branches.
            const float y = 2.0f * (v[l] - std::nearbyint (v[l]));
            float a = std::fabs (y);
            a = a > 0.5f ? 1.0f - a : a;
            const float u = a * a;
            float p = sinCoefs[0];
            for (int k = 1; k < 6; ++k)
                p = p * u + sinCoefs[k];
            out.v[l] = std::copysign (a * p, y);
        }
        return out;
    }
#endif

    static constexpr const float* sinCoefs = chorusSineCoefs;
};

constexpr float twoPi = 6.28318530717958647692f;
constexpr float pi = 3.14159265358979323846f;

// Reverb feedback lines: nominal length, buffer maximum (ms) and modulation rate (Hz).
constexpr float lineLengthMs[8] = { 13.7f, 17.9f, 22.3f, 26.1f, 30.7f, 35.3f, 41.1f, 47.9f };
// The longest reach is 1.5 times the nominal length (size at p1 = 1) plus 0.7 ms of modulation.
// For the first line that is 13.7 * 1.5 + 0.7 = 21.25 ms, within 21.9; raising a length, the size
// range or the modulation depth means raising these too.
constexpr float lineMaxMs[8] = { 21.9f, 28.2f, 34.8f, 40.5f, 47.4f, 54.3f, 63.0f, 73.2f };
// Each line has its own rate, so the delays do not move in step.
constexpr float lineModHz[8] = { 0.31f, 0.43f, 0.53f, 0.67f, 0.79f, 0.91f, 1.07f, 1.21f };

// Diffusion allpass lengths at 44.1 kHz: left chain, then right chain, each in processing order.
constexpr int allPassLengths[8] = { 142, 107, 379, 277, 149, 113, 397, 263 };
// Indexed by position in the chain and shared by both channels, whereas allPassLengths is indexed
// by channel * 4 + position.
constexpr float allPassGains[4] = { 0.7f, 0.7f, 0.6f, 0.6f };

// Chorus tap base delays (ms) and jitter phase offsets (cycles).
constexpr float chorusBaseMs[3] = { 6.0f, 7.7f, 9.1f };
constexpr float chorusJitterOffset[3] = { 0.0f, 0.37f, 0.74f };

// The chorus lines repeat their first samples past the end, so that four neighbours are one read.
constexpr uint32_t chorusGuard = 3;

// Ring lengths are powers of two so that position & (length - 1) wraps them. 1440 gives 2048;
// values up to 1 give 1, and growth stops at 2^30, before the shift could overflow.
uint32_t powerOfTwoAtLeast (double n)
{
    uint32_t len = 1;
    while ((double) len < n && len < (1u << 30))
        len <<= 1;
    return len;
}

// Zeroes the contents and keeps the size, so no memory is allocated when resetFor calls this from
// process.
void clear (std::vector<float>& v) { std::fill (v.begin(), v.end(), 0.0f); }

float mixed (float dry, float wet, float mix) { return dry * (1.0f - mix) + mix * wet; }

// Nearest integer, halves away from zero.
float nearest (float v) { return std::trunc (v + std::copysign (0.49999997f, v)); }

} // namespace

// Allocates the buffers for every effect, whichever is in use, so that a later change of type
// during process only has to clear memory.
void FxSlot::prepare (double newRate)
{
    // Zero, negative, infinite and NaN rates all fall back to 48000, which keeps the divisions by
    // the rate and the buffer sizes below finite.
    sampleRate = newRate > 0.0 && std::isfinite (newRate) ? newRate : 48000.0;
    const double sr = sampleRate;

    // 30 ms covers the longest chorus tap, 9.1 + 6.4 + 0.06 = 15.56 ms, and the reverb's longest
    // pre-delay, 20 ms. At 48 kHz it is 1440 samples, rounded up to 2048.
    const auto shortLen = powerOfTwoAtLeast (std::ceil (0.03 * sr));
    chorusLeft.assign (shortLen + chorusGuard, 0.0f);
    chorusRight.assign (shortLen + chorusGuard, 0.0f);
    chorusMask = shortLen - 1;
    chorusWide = chorusEightAvailable();
    preLeft.assign (shortLen, 0.0f);
    preRight.assign (shortLen, 0.0f);
    preMask = shortLen - 1;

    // 2.1 seconds at 48 kHz is 100800 samples, rounded up to 131072. process clamps the requested
    // time to what this ring can hold.
    const auto delayLen = powerOfTwoAtLeast (2.1 * sr);
    delayLeft.assign (delayLen, 0.0f);
    delayRight.assign (delayLen, 0.0f);
    delayMask = delayLen - 1;

    for (int k = 0; k < 8; ++k)
    {
        auto& line = lines[(size_t) k];
        const auto len = powerOfTwoAtLeast (std::ceil (lineMaxMs[k] * sr / 1000.0 + 4.0));
        line.buffer.assign (len, 0.0f);
        line.mask = len - 1;
        // The angle a line's modulator turns per sample. processReverb rotates a (cos, sin) pair
        // by this fixed step, which saves a sine call per line and sample.
        const double step = 2.0 * 3.14159265358979323846 * lineModHz[k] / sr;
        line.rotCos = (float) std::cos (step);
        line.rotSin = (float) std::sin (step);

        // These lengths are scaled from 44.1 kHz and need not be powers of two: 142 becomes 155 at
        // 48 kHz. The minimum of 1 keeps every buffer non-empty, and processReverb relies on that
        // to make progress through a block.
        const auto apLen = std::max (1L, std::lround (allPassLengths[k] * sr / 44100.0));
        allPasses[(size_t) k].buffer.assign ((size_t) apLen, 0.0f);
    }

    // Leaves currentType at -1, so the first effect to run differs from it and goes through its
    // own reset.
    resetFor (-1);
}

// Puts all running state back to its start whatever the type, since that is cheap, and leaves the
// long buffers to the switch below.
void FxSlot::resetFor (int type)
{
    currentType = type;

    onePole = {};

    chorusWrite = 0;
    chorusSweep = 0.0;
    chorusJitter = 0.0;

    phaserStages = {};
    phaserPhase = 0.0;
    phaserFeedback = {};

    delayWrite = 0;
    // Zero marks the smoothed time as not set yet: process then jumps straight to the target
    // instead of gliding up from nothing. sizeSmoothed works the same way in processReverb.
    delaySmoothed = 0.0;

    crushCountdown = 0;
    crushHeldLeft = crushHeldRight = 0.0f;

    compEnv = 0.0f;

    for (int k = 0; k < 8; ++k)
    {
        auto& line = lines[(size_t) k];
        line.loss = 0.0f;
        line.modCos = std::cos (0.7f * (float) k);
        line.modSin = std::sin (0.7f * (float) k);
        allPasses[(size_t) k].index = 0;
    }
    reverbCounter = 0;
    sizeSmoothed = 0.0f;
    inputLowPass = {};
    dampLowPass = {};

    // Only this type's buffers are read until the next change of type, which clears that type's own.
    switch (type)
    {
        case FxType::Chorus:
            clear (chorusLeft);
            clear (chorusRight);
            break;
        case FxType::Delay:
            clear (delayLeft);
            clear (delayRight);
            break;
        case FxType::Reverb:
            for (int k = 0; k < 8; ++k)
            {
                clear (lines[(size_t) k].buffer);
                clear (allPasses[(size_t) k].buffer);
            }
            clear (preLeft);
            clear (preRight);
            break;
        default:
            break;
    }
}

void FxSlot::process (float* left, float* right, int n, const FxSettings& fx)
{
    // An empty slot leaves the audio alone but still records the change, so an effect of another
    // type number that returns later is reset instead of resuming with its old tail.
    if (fx.type == FxType::None)
    {
        currentType = 0;
        return;
    }
    if (delayLeft.empty() || n <= 0)
        return; // not prepared

    // Has to precede the switch, because the effects below assume that state and buffers belong to
    // their own type.
    if (fx.type != currentType)
        resetFor (fx.type);

    const float sr = (float) sampleRate;
    const float mix = fx.mix;

    switch (fx.type)
    {
        case FxType::Compressor: processCompressor (left, right, n, fx); return;
        case FxType::Reverb: processReverb (left, right, n, fx); return;
        case FxType::Chorus: processChorus (left, right, n, fx); return;

        case FxType::Drive:
        {
            // The gain into tanh runs from 1 to 25 as p1 goes from 0 to 1, and norm takes level
            // back as it rises: 1 / 1.12 = 0.89 at the lowest setting, 1 / 4 = 0.25 at the
            // highest.
            const float g = 1.0f + 24.0f * fx.p1;
            const float norm = 1.0f / (1.0f + 0.12f * g);
            // Coefficient of a one-pole low-pass whose corner runs from 400 Hz at p2 = 0 to 16 kHz
            // at p2 = 1, in equal ratios. The filter follows the tanh, so it softens the harmonics
            // the distortion adds.
            const float k = 1.0f - std::exp (-twoPi * 400.0f * std::pow (40.0f, fx.p2) / sr);
            for (int i = 0; i < n; ++i)
            {
                onePole[0] += (std::tanh (g * left[i]) * norm - onePole[0]) * k;
                onePole[1] += (std::tanh (g * right[i]) * norm - onePole[1]) * k;
                left[i] = mixed (left[i], onePole[0], mix);
                right[i] = mixed (right[i], onePole[1], mix);
            }
            return;
        }

        case FxType::Phaser:
        {
            // The sweep rate goes from 0.05 Hz at p1 = 0 to 4 Hz at p1 = 1. The phase is kept in
            // double because the step per sample is tiny beside the phase itself.
            const double inc = 0.05 * std::pow (80.0, (double) fx.p1) / sampleRate;
            const float depth = 5.0f * fx.p2;
            const float fb = 0.85f * fx.p3;
            // depth counts octaves above 200 Hz, so at its full 5 the sweep peaks at 6400 Hz. The
            // cap keeps the frequency below half the sample rate, where the tangent below would
            // run off to infinity.
            const float cap = 0.45f * sr;
            for (int i = 0; i < n; ++i)
            {
                phaserPhase += inc;
                if (phaserPhase > 1.0)
                    phaserPhase -= 1.0;

                const float sweep = 0.5f * std::sin (twoPi * (float) phaserPhase) + 0.5f;
                const float f = std::min (200.0f * std::exp2 (sweep * depth), cap);
                const float t = std::tan (pi * f / sr);
                // One coefficient serves all stages of both channels. Each stage is a first-order
                // allpass that passes every frequency at equal level and turns the phase by 90
                // degrees at f.
                const float a = (1.0f - t) / (1.0f + t);

                float* io[2] = { left + i, right + i };
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    // The last stage's output from the previous sample is fed back. The allpasses
                    // do not change level, so the factor of at most 0.85 (p3 = 1) is what keeps
                    // this loop decaying.
                    float u = *io[ch] + fb * phaserFeedback[ch];
                    for (auto& st : phaserStages[ch])
                    {
                        const float y = a * st.out + st.in - a * u;
                        st.in = u;
                        st.out = y;
                        u = y;
                    }
                    phaserFeedback[ch] = u;
                    *io[ch] = mixed (*io[ch], u, mix);
                }
            }
            return;
        }

        case FxType::Delay:
        {
            // At least one sample back, so a read never lands on the slot about to be written; at
            // most delayMask - 2, so the older neighbour, one sample further, still lies inside
            // the ring.
            const double target = std::clamp ((double) (fx.seconds * sr), 1.0, (double) (delayMask - 2));
            const float fb = 0.92f * fx.p2;
            const float pp = fx.p3;
            for (int i = 0; i < n; ++i)
            {
                // The first sample after a reset takes the target at once. Later changes close
                // 0.0005 of the gap per sample, a time constant of about 2000 samples or 42 ms at
                // 48 kHz, which glides the pitch instead of clicking.
                if (delaySmoothed <= 0.0)
                    delaySmoothed = target;
                else
                    delaySmoothed += (target - delaySmoothed) * 0.0005;

                const auto whole = (uint32_t) delaySmoothed;
                // The whole part comes off in double before narrowing. Near 96000 a float can only
                // step by 1/128, which would make the fraction coarse.
                const auto frac = (float) (delaySmoothed - (double) whole);
                const uint32_t i0 = (delayWrite - whole) & delayMask;
                const uint32_t i1 = (delayWrite - whole - 1) & delayMask;
                const float yL = delayLeft[i0] * (1.0f - frac) + delayLeft[i1] * frac;
                const float yR = delayRight[i0] * (1.0f - frac) + delayRight[i1] * frac;

                const float xL = left[i], xR = right[i];
                // pp crosses the channels over. At 0 each line gets its own input and its own
                // echo; at 1 the left line gets half of both inputs plus the right echo, the right
                // line gets only the left echo, and so repeats alternate between the sides.
                delayLeft[delayWrite] = (yL * (1.0f - pp) + pp * yR) * fb + xL * (1.0f - 0.5f * pp) + 0.5f * pp * xR;
                delayRight[delayWrite] = xR * (1.0f - pp) + (yR * (1.0f - pp) + pp * yL) * fb;
                delayWrite = (delayWrite + 1) & delayMask;

                left[i] = mixed (xL, yL, mix);
                right[i] = mixed (xR, yR, mix);
            }
            return;
        }

        case FxType::BitCrusher:
        {
            // p1 lowers the resolution from 16 bits at 0 through 9 at 0.5 to 2 at 1. With 2 bits q
            // is 2, so samples land on multiples of 0.5.
            const int bits = std::clamp ((int) std::lround (16.0f - 14.0f * fx.p1), 2, 16);
            const float q = (float) (1 << (bits - 1));
            const float invQ = 1.0f / q;
            const int hold = std::max (0, (int) std::lround (31.0f * fx.p2));
            for (int i = 0; i < n; ++i)
            {
                // A captured pair is used for its own sample and then for hold more, so it lasts
                // hold + 1 samples: none are skipped at p2 = 0, and one in 32 is captured at p2 =
                // 1. The countdown carries over between blocks.
                if (crushCountdown <= 0)
                {
                    crushHeldLeft = nearest (left[i] * q) * invQ;
                    crushHeldRight = nearest (right[i] * q) * invQ;
                    crushCountdown = hold;
                }
                else
                {
                    --crushCountdown;
                }
                left[i] = mixed (left[i], crushHeldLeft, mix);
                right[i] = mixed (right[i], crushHeldRight, mix);
            }
            return;
        }

        case FxType::TiltEq:
        {
            // e tilts between -0.85 and 0.85. At p1 = 0.5 it is 0 and the bands add back to the
            // input; at p1 = 1 the highs are multiplied by 1.85 and the lows by 0.15.
            const float e = (2.0f * fx.p1 - 1.0f) * 0.85f;
            const float k = 1.0f - std::exp (-twoPi * 800.0f / sr);
            float* io[2] = { left, right };
            for (size_t ch = 0; ch < 2; ++ch)
            {
                float s = onePole[ch];
                float* x = io[ch];
                for (int i = 0; i < n; ++i)
                {
                    // s follows the part below about 800 Hz and x - s is the rest, so the two
                    // bands sum to the input by construction. s must be updated before x[i] is
                    // overwritten.
                    s += (x[i] - s) * k;
                    x[i] = mixed (x[i], (x[i] - s) * (1.0f + e) + s * (1.0f - e), mix);
                }
                onePole[ch] = s;
            }
            return;
        }

        default:
            return; // unknown types pass the input through as their own wet signal
    }
}

void FxSlot::processCompressor (float* left, float* right, int n, const FxSettings& fx)
{
    const float sr = (float) sampleRate;
    const float mix = fx.mix;
    // The boost raises only the measured level against a fixed threshold at 0 dB; the audio itself
    // receives makeUp and the reduction.
    const float boost = 30.0f * fx.p1;
    // 7 p1 + 1 is the compression ratio, from 1 to 8. slope is the share of each decibel above the
    // threshold that is removed: 0 at a ratio of 1, 0.875 at 8.
    const float slope = 1.0f - 1.0f / (7.0f * fx.p1 + 1.0f);
    // Attack runs from 0.1 to 50 ms and release from 20 to 1000 ms, both in equal ratios over the
    // control's range. The coefficients below turn these times into a step per sample.
    const float attackMs = 0.1f * std::pow (500.0f, fx.p2);
    const float releaseMs = 20.0f * std::pow (50.0f, fx.p3);
    const float attack = 1.0f - std::exp (-1000.0f / (attackMs * sr));
    const float release = 1.0f - std::exp (-1000.0f / (releaseMs * sr));
    const float makeUp = 0.75f * boost * slope;

    for (int i = 0; i < n; ++i)
    {
        const float xL = left[i], xR = right[i];
        // Both channels share one peak and so one gain, which keeps the stereo image still. The
        // floor of 1e-6, or -120 dB, keeps silence out of the logarithm.
        const float peak = std::max ({ std::abs (xL), std::abs (xR), 1.0e-6f });
        const float level = 20.0f * std::log10 (peak) + boost;

        float target = 0.0f;
        // A soft knee 6 dB wide. Its curve starts at 0 for a level of -3 and reaches slope * 36 /
        // 12 = 3 * slope at +3, exactly where the straight line takes over, so the reduction has
        // no jump.
        if (level >= 3.0f)
            target = slope * level;
        else if (level > -3.0f)
            target = slope * (level + 3.0f) * (level + 3.0f) / 12.0f;

        // compEnv is the reduction in decibels, so a rising target uses the attack speed and a
        // falling one the release speed.
        compEnv += (target > compEnv ? attack : release) * (target - compEnv);

        // The factor is ln (10) / 20 and turns decibels into a gain: 20 dB gives exp (2.3026) =
        // 10.
        const float gain = std::exp ((makeUp - compEnv) * 0.11512925f);
        left[i] = xL * (1.0f - mix) + xL * gain * mix;
        right[i] = xR * (1.0f - mix) + xR * gain * mix;
    }
}

void FxSlot::processChorus (float* left, float* right, int n, const FxSettings& fx)
{
    const float sr = (float) sampleRate;
    const float msToSamples = sr / 1000.0f;
    // The sweep rate runs from 0.05 Hz at p1 = 0 to 5 Hz at p1 = 1. The small jitter has its own
    // fixed rate of 3.3 Hz.
    const double sweepInc = 0.05 * std::pow (100.0, (double) fx.p1) / sampleRate;
    const double jitterInc = 3.3 / sampleRate;
    const float spread = fx.p3 / 6.0f; // of a cycle
    // The sweep spans 0.4 to 6.4 ms on top of each tap's base delay; jitter adds or takes away at
    // most 0.06 ms.
    const float depthSamples = (6.0f * fx.p2 + 0.4f) * msToSamples, jitterSamples = 0.06f * msToSamples;
    const Four depth = Four::all (depthSamples), jitterDepth = Four::all (jitterSamples);
    const Four half = Four::all (0.5f), mix = Four::all (fx.mix), dry = Four::all (1.0f - fx.mix), gain = Four::all (0.52f);

    float base[3], tapCos[3], tapSin[3], jitCos[3], jitSin[3];
    for (int j = 0; j < 3; ++j)
    {
        base[j] = chorusBaseMs[j] * msToSamples;
        tapCos[j] = std::cos (twoPi * (float) j / 3.0f);
        tapSin[j] = std::sin (twoPi * (float) j / 3.0f);
        jitCos[j] = std::cos (twoPi * chorusJitterOffset[j]);
        jitSin[j] = std::sin (twoPi * chorusJitterOffset[j]);
    }

    // Four samples side by side: each lane does exactly the steps of one sample. Every tap reaches at least
    // 5.94 ms (a whole sample at any usable rate) back, so four inputs can be written before any of them is read.
    const int step = 0.00594f * sr >= 1.0f ? 4 : 1;
    float* const lines[2] = { chorusLeft.data(), chorusRight.data() };

    // Eight at a time as well, where every read stays clear of the seven samples written ahead of its own.
    const bool wide = chorusWide && step == 4
                      && base[2] + depthSamples + jitterSamples + 12.0f < (float) chorusMask;
    float* const io[2] = { left, right };
    const uint32_t mask = chorusMask;
    uint32_t w = chorusWrite;
    // The phases accumulate in double: at 0.05 Hz and 48 kHz a step is about 1e-6 of a cycle, so
    // small that rounding in a float near 1 would noticeably alter the rate.
    double sweepPhase = chorusSweep, jitterPhase = chorusJitter;
    constexpr int span = 64;
    // Four spare zeros follow the span because sines are loaded four at a time. With a step of 1
    // the last load starts at 63 and reads up to index 66.
    alignas (16) float p[span + 4] = {}, q[span + 4] = {};

    for (int start = 0; start < n; start += span)
    {
        const int m = std::min (span, n - start);
        for (int k = 0; k < m; ++k)
        {
            // The phases come one after another, each from the last, so they are computed ahead of
            // the parallel work; each sample uses the phase after its own step.
            sweepPhase += sweepInc;
            if (sweepPhase >= 1.0)
                sweepPhase -= 1.0;
            jitterPhase += jitterInc;
            if (jitterPhase >= 1.0)
                jitterPhase -= 1.0;
            p[k] = (float) sweepPhase;
            q[k] = (float) jitterPhase;
        }

        int i = 0;
        if (wide)
        {
            ChorusSpan job;
            job.sweep = p;
            job.jitter = q;
            job.io[0] = left + start;
            job.io[1] = right + start;
            job.lines[0] = lines[0];
            job.lines[1] = lines[1];
            job.mask = mask;
            job.guard = chorusGuard;
            job.spread = spread;
            job.depth = depthSamples;
            job.jitterDepth = jitterSamples;
            job.mix = fx.mix;
            job.base = base;
            job.tapCos = tapCos;
            job.tapSin = tapSin;
            job.jitCos = jitCos;
            job.jitSin = jitSin;
            // Whole groups of eight are done here and w is moved on; the loop below takes the
            // rest. A span of 36 samples leaves i at 32 and one group of four.
            i = chorusEight (job, m, w);
        }
        for (; i < m; i += step)
        {
            // A last group may be short. Its unused lanes run on zeros and are dropped when the
            // output is copied back.
            const int count = std::min (step, m - i);
            alignas (16) float x[2][4] = {};
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < count; ++k)
                {
                    x[ch][k] = io[ch][start + i + k];
                    const uint32_t at = (w + (uint32_t) k) & mask;
                    lines[ch][at] = x[ch][k];
                    if (at < chorusGuard)
                        lines[ch][at + mask + 1] = x[ch][k];
                }

            // Six sines per sample: of the sweep, of the sweep with the spread offset, of the jitter.
            const Four sweep = Four::load (p + i), jit = Four::load (q + i), quarter = Four::all (0.25f);
            // The right channel sweeps ahead of the left by spread, at most a sixth of a cycle.
            const Four offset = sweep + Four::all (spread);
            const Four sweepSin[2] = { sweep.sinCycles(), offset.sinCycles() };
            const Four sweepCos[2] = { (sweep + quarter).sinCycles(), (offset + quarter).sinCycles() };
            const Four jitterSin = jit.sinCycles(), jitterCos = (jit + quarter).sinCycles();

            // The taps' fixed phase offsets come in by angle addition.
            Four jitter[3];
            for (int j = 0; j < 3; ++j)
                jitter[j] = jitterDepth * (jitterSin * Four::all (jitCos[j]) + jitterCos * Four::all (jitSin[j]));

            for (int ch = 0; ch < 2; ++ch)
            {
                Four wet = Four::all (0.0f);
                for (int j = 0; j < 3; ++j)
                {
                    // sin (a + b) = sin a cos b + cos a sin b, with b a third of a cycle per tap.
                    // One sine and one cosine per channel thus serve all three taps.
                    const Four swing = sweepSin[ch] * Four::all (tapCos[j]) + sweepCos[ch] * Four::all (tapSin[j]);
                    const Four centre = Four::all (base[j]) + depth * (half + half * swing);
                    // Jitter moves the two channels in opposite directions, so it widens the image
                    // as well as loosening the taps.
                    const Four delay = ch == 0 ? centre + jitter[j] : centre - jitter[j];

                    // Catmull-Rom read of the four neighbours, oldest first.
                    alignas (16) uint32_t at[4];
                    const Four t = delay.back (w - 2u, 1u, mask, at); // the oldest of each lane's four neighbours
                    Four near[4];
                    Four::window (lines[ch], at, near);
                    // With a delay of 300.25 samples at position 1000, near holds samples 698 to
                    // 701: a0 is 300 back, a1 is 301 back and t is 0.25. m1, the newest, is 299
                    // back.
                    const Four a2 = near[0], a1 = near[1], a0 = near[2], m1 = near[3];
                    // The cubic is a0 at t = 0 and a1 at t = 1, where the coefficients add up to
                    // a1, so the read is continuous as a delay drifts across whole samples.
                    const Four c1 = half * (a1 - m1);
                    const Four c2 = m1 - Four::all (2.5f) * a0 + Four::all (2.0f) * a1 - half * a2;
                    const Four c3 = Four::all (1.5f) * (a0 - a1) + half * (a2 - m1);
                    wet = wet + (((c3 * t + c2) * t + c1) * t + a0);
                }

                alignas (16) float out[4];
                (Four::load (x[ch]) * dry + mix * (gain * wet)).store (out);
                for (int k = 0; k < count; ++k)
                    io[ch][start + i + k] = out[k];
            }
            w = (w + (uint32_t) count) & mask;
        }
    }
    chorusWrite = w;
    chorusSweep = sweepPhase;
    chorusJitter = jitterPhase;
}

void FxSlot::processReverb (float* left, float* right, int n, const FxSettings& fx)
{
    const float sr = (float) sampleRate;
    const float msToSamples = sr / 1000.0f;
    const float mix = fx.mix;
    const float width = fx.p3;

    // p1 moves two things together: the line lengths, scaled by 0.6 to 1.5, and the decay time,
    // from 0.25 to 6 seconds.
    const float size = 0.6f + 0.9f * fx.p1;
    const float rt = 0.25f * std::pow (24.0f, fx.p1);
    // High frequencies decay in rt at p2 = 0 and in only 0.08 of it at p2 = 1. The constant 0.08
    // also keeps the divisor in gH above zero.
    const float rtHigh = rt * (0.92f * std::pow (1.0f - fx.p2, 2.5f) + 0.08f);

    const float corner = std::min (12000.0f * std::pow (0.2f, fx.p2), 0.45f * sr);
    const float kDamp = 1.0f - std::exp (-twoPi * corner / sr);
    const float kHighPass = 1.0f - std::exp (-twoPi * 100.0f / sr);
    const float kSize = 1.0f - std::exp (-1.0f / (0.15f * sr));

    // The pre-delay grows from 4 to 20 ms with p1. At least 1 keeps the read behind the write, and
    // the upper limit keeps it within the ring.
    const float pre = std::clamp ((4.0f + 16.0f * fx.p1) * msToSamples, 1.0f, (float) preMask);
    const auto preDelay = (uint32_t) pre;

    if (sizeSmoothed <= 0.0f)
        sizeSmoothed = size;

    // The eight lines' state in local arrays, worked on four lines at a time.
    alignas (16) float lengths[8], gainLow[8], coef[8], keep[8], modCos[8], modSin[8], rotCos[8], rotSin[8], loss[8];
    float* buffers[8];
    uint32_t masks[8];
    for (int k = 0; k < 8; ++k)
    {
        lengths[k] = lineLengthMs[k] * msToSamples;
        // Loss per pass for a fall of 60 dB in rt seconds: a 13.7 ms line with size 1 and rt 1
        // gets 10^(-3 * 0.0137) = 0.91. Longer lines lose more per pass, so all decay at the same
        // speed.
        const float gL = std::pow (10.0f, -3.0f * lengths[k] * size / (rt * sr));
        const float gH = std::pow (10.0f, -3.0f * lengths[k] * size / (rtHigh * sr));
        gainLow[k] = gL;
        // The filter keep * in + coef * last passes 1 at zero frequency and (1 - coef) / (1 +
        // coef) = gH / gL at half the sample rate. Multiplied by gainLow, that gives gL for the
        // lows and gH for the highs.
        coef[k] = (gL - gH) / (gL + gH);
        keep[k] = 1.0f - coef[k];

        auto& line = lines[(size_t) k];
        // Rounding slowly changes the length of a rotating pair, so one correction per call pulls
        // it back to 1: a length of 1.001 becomes 0.9999985.
        const float fix = 1.5f - 0.5f * (line.modCos * line.modCos + line.modSin * line.modSin);
        modCos[k] = line.modCos * fix;
        modSin[k] = line.modSin * fix;
        rotCos[k] = line.rotCos;
        rotSin[k] = line.rotSin;
        loss[k] = line.loss;
        buffers[k] = line.buffer.data();
        masks[k] = line.mask;
    }
    const float modDepth = 0.35f * msToSamples;

    Four mCos[2], mSin[2], lossState[2];
    Four rCos[2], rSin[2], length4[2], keep4[2], coef4[2], gain4[2];
    for (int g = 0; g < 2; ++g)
    {
        mCos[g] = Four::load (modCos + 4 * g);
        mSin[g] = Four::load (modSin + 4 * g);
        lossState[g] = Four::load (loss + 4 * g);
        rCos[g] = Four::load (rotCos + 4 * g);
        rSin[g] = Four::load (rotSin + 4 * g);
        length4[g] = Four::load (lengths + 4 * g);
        keep4[g] = Four::load (keep + 4 * g);
        coef4[g] = Four::load (coef + 4 * g);
        gain4[g] = Four::load (gainLow + 4 * g);
    }
    // norm is 1 / sqrt (8). With it the eight-point Hadamard mix keeps the total energy, so the
    // loop's decay is set by the loss filters alone.
    const Four one = Four::all (1.0f), modDepth4 = Four::all (modDepth), norm = Four::all (0.353553385f);

    float* apBuffer[8];
    int apIndex[8], apLength[8];
    for (int k = 0; k < 8; ++k)
    {
        apBuffer[k] = allPasses[(size_t) k].buffer.data();
        apIndex[k] = allPasses[(size_t) k].index;
        apLength[k] = (int) allPasses[(size_t) k].buffer.size();
    }
    float* const preLines[2] = { preLeft.data(), preRight.data() };
    float lowPass[2] = { inputLowPass[0], inputLowPass[1] };
    float damp[2] = { dampLowPass[0], dampLowPass[1] };

    // Spans no longer than the shortest allpass: within one, every allpass reads only samples held before it, so
    // the input stage runs ahead over the span, the allpasses four samples at a time.
    int shortest = apLength[0];
    for (int k = 1; k < 8; ++k)
        shortest = std::min (shortest, apLength[k]);
    constexpr int span = 64;
    // Usually 64; at 8 kHz the shortest allpass is 19 samples and the span shrinks to that.
    // prepare's minimum length of 1 keeps it above zero, so the loop below advances.
    const int spanLength = std::min (span, shortest);
    alignas (16) float sizes[span], diffusedSpan[2][span];

    // c counts samples without wrapping to any one line. Each line applies its own mask, and
    // overflow at 2^32 does no harm because all ring lengths are powers of two.
    uint32_t c = reverbCounter;
    float s = sizeSmoothed;
    for (int start = 0; start < n; start += spanLength)
    {
        const int m = std::min (spanLength, n - start);
        // Every recursion of the span in one loop, so that they run side by side: the size's smoothing, both
        // channels' input filters, the lines' modulation phasors (and so where every line reads).
        alignas (16) float frac[2][span][4];
        alignas (16) uint32_t from[2][span][4];
        {
            const float* const xL = left + start;
            const float* const xR = right + start;
            float* const preL = preLines[0];
            float* const preR = preLines[1];
            float lpL = lowPass[0], dpL = damp[0], lpR = lowPass[1], dpR = damp[1];
            for (int i = 0; i < m; ++i)
            {
                s += (size - s) * kSize;
                sizes[i] = s;

                // The input minus its part below 100 Hz leaves a high-pass, which keeps rumble out
                // of the tank; the second filter then takes off the highs above corner.
                lpL += (xL[i] - lpL) * kHighPass;
                lpR += (xR[i] - lpR) * kHighPass;
                const float hL = xL[i] - lpL, hR = xR[i] - lpR;
                dpL += (hL - dpL) * kDamp;
                dpR += (hR - dpR) * kDamp;
                const uint32_t now = c + (uint32_t) i;
                preL[now & preMask] = dpL;
                preR[now & preMask] = dpR;
                diffusedSpan[0][i] = preL[(now - preDelay) & preMask];
                diffusedSpan[1][i] = preR[(now - preDelay) & preMask];

                const Four s4 = Four::all (s);
                for (int g = 0; g < 2; ++g)
                {
                    // Rotates each phasor by its fixed step. The new cosine waits in mc because
                    // the sine on the next line still needs the old one.
                    const Four mc = mCos[g] * rCos[g] - mSin[g] * rSin[g];
                    mSin[g] = mSin[g] * rCos[g] + mCos[g] * rSin[g];
                    mCos[g] = mc;
                    (length4[g] * s4 + (one + mSin[g]) * modDepth4).back (now, 0u, ~0u, from[g][i]).store (frac[g][i]);
                }
            }
            lowPass[0] = lpL;
            damp[0] = dpL;
            lowPass[1] = lpR;
            damp[1] = dpR;
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            float* const v = diffusedSpan[ch];
            for (int a = 0; a < 4; ++a)
            {
                const int k = ch * 4 + a;
                const float g = allPassGains[a];
                const Four gain = Four::all (g), minusGain = Four::all (-g);
                float* const buffer = apBuffer[k];
                int index = apIndex[k];
                for (int i = 0; i < m;)
                {
                    // A run stops at the end of the span or of the ring, whichever is nearer. With
                    // length 155, index 150 and 64 samples to do, the runs are 5 and 59, so the
                    // inner loops need no wrapping.
                    const int run = std::min (m - i, apLength[k] - index);
                    float* const held = buffer + index;
                    float* const io = v + i;
                    int j = 0;
                    for (; j + 4 <= run; j += 4)
                    {
                        // The allpass gives y = held - g * in and stores in + g * y in the slot
                        // just read, where it is found again one full length later.
                        const Four in = Four::load (io + j);
                        const Four y = minusGain * in + Four::load (held + j);
                        (in + gain * y).store (held + j);
                        y.store (io + j);
                    }
                    for (; j < run; ++j)
                    {
                        const float y = -g * io[j] + held[j];
                        held[j] = io[j] + g * y;
                        io[j] = y;
                    }
                    i += run;
                    index += run;
                    if (index >= apLength[k])
                        index = 0;
                }
                apIndex[k] = index;
            }
        }

        // Where every line reaches further back than the span is long (and stays inside its buffer), no read of the
        // span sees a write of it: the reads all come first, a line four samples at a time.
        float sizeLow = sizes[0], sizeHigh = sizes[0];
        for (int i = 1; i < m; ++i)
        {
            sizeLow = std::min (sizeLow, sizes[i]);
            sizeHigh = std::max (sizeHigh, sizes[i]);
        }
        bool ahead = lengths[0] * sizeLow - modDepth >= (float) (m + 1);
        // Modulation adds up to twice modDepth and interpolation one more sample; a line reaching
        // past its mask would wrap round onto newer samples.
        for (int k = 0; k < 8; ++k)
            ahead = ahead && lengths[k] * sizeHigh + 3.0f * modDepth + 2.0f < (float) masks[k];

        if (ahead)
        {
            alignas (16) float raw[8][span];
            const int quads = m & ~3;
            for (int g = 0; g < 2; ++g)
            {
                for (int i = 0; i < quads; i += 4)
                {
                    // frac is stored sample by sample with lines in the lanes; turning it gives
                    // one line per row, so four successive samples of a line can be read at once.
                    Four t[4] = { Four::load (frac[g][i]), Four::load (frac[g][i + 1]), Four::load (frac[g][i + 2]),
                                  Four::load (frac[g][i + 3]) };
                    Four::transpose (t);
                    for (int j = 0; j < 4; ++j)
                    {
                        const int k = 4 * g + j;
                        const float* const b = buffers[k];
                        const uint32_t mask = masks[k];
                        const uint32_t at = from[g][i][j], before = (at - 1u) & mask;
                        // Four reads are adjacent only while the whole part of the delay stays the
                        // same, and they touch five samples from before on. The last test keeps
                        // those inside the ring; otherwise each sample is fetched with its own
                        // mask.
                        if (from[g][i + 1][j] == at + 1u && from[g][i + 2][j] == at + 2u && from[g][i + 3][j] == at + 3u
                            && before + 4u <= mask)
                        {
                            ((one - t[j]) * Four::load (b + before + 1) + t[j] * Four::load (b + before)).store (raw[k] + i);
                        }
                        else
                        {
                            for (int q = 0; q < 4; ++q)
                            {
                                const uint32_t a = from[g][i + q][j];
                                const float tq = frac[g][i + q][j];
                                raw[k][i + q] = (1.0f - tq) * b[a & mask] + tq * b[(a - 1u) & mask];
                            }
                        }
                    }
                }
                for (int i = quads; i < m; ++i)
                    for (int j = 0; j < 4; ++j)
                    {
                        const int k = 4 * g + j;
                        const uint32_t a = from[g][i][j];
                        const float tq = frac[g][i][j];
                        raw[k][i] = (1.0f - tq) * buffers[k][a & masks[k]] + tq * buffers[k][(a - 1u) & masks[k]];
                    }
            }

            // Loss filters and the Hadamard mix sample by sample, four lines side by side; then the writes, a
            // line four samples at a time.
            for (int i = 0; i < m; i += 4)
            {
                const int count = std::min (4, m - i);
                Four r[2][4], w[2][4];
                for (int g = 0; g < 2; ++g)
                {
                    if (count == 4)
                    {
                        for (int j = 0; j < 4; ++j)
                            r[g][j] = Four::load (raw[4 * g + j] + i);
                        Four::transpose (r[g]);
                    }
                    else
                    {
                        // raw holds nothing past m, so a short last group picks its values singly
                        // instead of loading four.
                        for (int q = 0; q < count; ++q)
                            r[g][q] = Four::of (raw[4 * g][i + q], raw[4 * g + 1][i + q], raw[4 * g + 2][i + q],
                                                raw[4 * g + 3][i + q]);
                    }
                }
                for (int q = 0; q < count; ++q)
                {
                    Four o[2];
                    for (int g = 0; g < 2; ++g)
                    {
                        // Each sample's filter needs the one before it, so this step cannot run
                        // across time; it runs across lines instead.
                        const Four z = keep4[g] * r[g][q] + coef4[g] * lossState[g];
                        lossState[g] = z;
                        o[g] = gain4[g] * z;
                    }
                    // Pairs and halves transform each group of four, and a + b and a - b below
                    // complete the transform over all eight lines.
                    const Four a = o[0].pairSums().halfSums(), b = o[1].pairSums().halfSums();
                    const float eL = 0.35f * diffusedSpan[0][i + q], eR = 0.35f * diffusedSpan[1][i + q];
                    // The input enters with alternating channels and signs, so it adds up to zero
                    // within each group of four when left and right are counted separately.
                    const Four feed = Four::of (eL, eR, -eL, -eR);
                    w[0][q] = (a + b) * norm + feed;
                    w[1][q] = (a - b) * norm + feed;
                }
                for (int g = 0; g < 2; ++g)
                {
                    if (count == 4)
                        Four::transpose (w[g]);
                    for (int j = 0; j < 4; ++j)
                    {
                        const int k = 4 * g + j;
                        float* const b = buffers[k];
                        const uint32_t at = (c + (uint32_t) i) & masks[k];
                        if (count == 4 && at + 4u <= masks[k] + 1u)
                        {
                            w[g][j].store (b + at);
                        }
                        else
                        {
                            alignas (16) float values[4][4];
                            for (int q = 0; q < count; ++q) // the rows past count hold nothing
                                w[g][q].store (values[q]);
                            // A full group was turned, so its rows are lines; a short one was not,
                            // so its rows are samples. Masking each index handles the wrap at the
                            // end of the ring.
                            for (int q = 0; q < count; ++q)
                                b[(c + (uint32_t) (i + q)) & masks[k]] = count == 4 ? values[j][q] : values[q][j];
                        }
                    }
                }
            }

            for (int i = 0; i < m; ++i)
            {
                // Even lines feed one side and odd lines the other, taken before the loss filters.
                // With width at 0 both outputs equal sum; at 1 the left is 0.7 * tapA and the
                // right 0.7 * tapB.
                const float tapA = raw[0][i] + raw[2][i] + raw[4][i] + raw[6][i] + 0.3f * diffusedSpan[0][i];
                const float tapB = raw[1][i] + raw[3][i] + raw[5][i] + raw[7][i] + 0.3f * diffusedSpan[1][i];
                const float sum = 0.35f * (tapA + tapB);
                const float diff = 0.35f * width * (tapA - tapB);
                left[start + i] = mixed (left[start + i], sum + diff, mix);
                right[start + i] = mixed (right[start + i], sum - diff, mix);
            }
            c += (uint32_t) m;
            continue;
        }

        // Used when a line is too short or reaches too far for the block form, as at very low
        // rates. Reading and writing alternate sample by sample, so a read can see what this same
        // span wrote.
        for (int i = 0; i < m; ++i)
        {
            const float x[2] = { left[start + i], right[start + i] };
            const float diffused[2] = { diffusedSpan[0][i], diffusedSpan[1][i] };

            alignas (16) float raw[8], written[8];
            Four o[2];
            for (int g = 0; g < 2; ++g)
            {
                const float* const* const b = buffers + 4 * g;
                const uint32_t* const bm = masks + 4 * g;
                const uint32_t* const at = from[g][i];
                const Four tt = Four::load (frac[g][i]);
                const Four r0 = Four::of (b[0][at[0] & bm[0]], b[1][at[1] & bm[1]], b[2][at[2] & bm[2]], b[3][at[3] & bm[3]]);
                const Four r1 = Four::of (b[0][(at[0] - 1) & bm[0]], b[1][(at[1] - 1) & bm[1]], b[2][(at[2] - 1) & bm[2]],
                                          b[3][(at[3] - 1) & bm[3]]);
                const Four r = (one - tt) * r0 + tt * r1;
                r.store (raw + 4 * g);

                const Four z = keep4[g] * r + coef4[g] * lossState[g];
                lossState[g] = z;
                o[g] = gain4[g] * z;
            }

            const float tapA = raw[0] + raw[2] + raw[4] + raw[6] + 0.3f * diffused[0];
            const float tapB = raw[1] + raw[3] + raw[5] + raw[7] + 0.3f * diffused[1];

            // Hadamard butterflies in natural order: pairs, then halves of each four, then the two fours.
            const Four a = o[0].pairSums().halfSums(), b = o[1].pairSums().halfSums();
            const float eL = 0.35f * diffused[0], eR = 0.35f * diffused[1];
            const Four feed = Four::of (eL, eR, -eL, -eR);
            ((a + b) * norm + feed).store (written);
            ((a - b) * norm + feed).store (written + 4);
            // Writes come after all eight reads of this sample, since every line's new input
            // depends on every line's output.
            for (int k = 0; k < 8; ++k)
                buffers[k][c & masks[k]] = written[k];

            const float sum = 0.35f * (tapA + tapB);
            const float diff = 0.35f * width * (tapA - tapB);
            left[start + i] = mixed (x[0], sum + diff, mix);
            right[start + i] = mixed (x[1], sum - diff, mix);
            ++c;
        }
    }

    // Copies the working state back so that the next block continues from here. The phasors are
    // stored uncorrected; the next call rescales them when it loads them.
    for (int g = 0; g < 2; ++g)
    {
        mCos[g].store (modCos + 4 * g);
        mSin[g].store (modSin + 4 * g);
        lossState[g].store (loss + 4 * g);
    }
    for (int k = 0; k < 8; ++k)
    {
        auto& line = lines[(size_t) k];
        line.modCos = modCos[k];
        line.modSin = modSin[k];
        line.loss = loss[k];
        allPasses[(size_t) k].index = apIndex[k];
    }
    inputLowPass = { lowPass[0], lowPass[1] };
    dampLowPass = { damp[0], damp[1] };
    reverbCounter = c;
    sizeSmoothed = s;
}
} // namespace Orb
