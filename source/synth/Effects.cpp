#include "synth/Effects.h"

#include "synth/Vocabulary.h"

#include <algorithm>
#include <cmath>

namespace Orb
{
namespace
{
constexpr float twoPi = 6.28318530717958647692f;
constexpr float pi = 3.14159265358979323846f;

// Reverb feedback lines: nominal length, buffer maximum (ms) and modulation rate (Hz).
constexpr float lineLengthMs[8] = { 13.7f, 17.9f, 22.3f, 26.1f, 30.7f, 35.3f, 41.1f, 47.9f };
constexpr float lineMaxMs[8] = { 21.9f, 28.2f, 34.8f, 40.5f, 47.4f, 54.3f, 63.0f, 73.2f };
constexpr float lineModHz[8] = { 0.31f, 0.43f, 0.53f, 0.67f, 0.79f, 0.91f, 1.07f, 1.21f };

// Diffusion allpass lengths at 44.1 kHz: left chain, then right chain, each in processing order.
constexpr int allPassLengths[8] = { 142, 107, 379, 277, 149, 113, 397, 263 };
constexpr float allPassGains[4] = { 0.7f, 0.7f, 0.6f, 0.6f };

// Chorus tap base delays (ms) and jitter phase offsets (cycles).
constexpr float chorusBaseMs[3] = { 6.0f, 7.7f, 9.1f };
constexpr float chorusJitterOffset[3] = { 0.0f, 0.37f, 0.74f };

uint32_t powerOfTwoAtLeast (double n)
{
    uint32_t len = 1;
    while ((double) len < n && len < (1u << 30))
        len <<= 1;
    return len;
}

void clear (std::vector<float>& v) { std::fill (v.begin(), v.end(), 0.0f); }

float mixed (float dry, float wet, float mix) { return dry * (1.0f - mix) + mix * wet; }

// Nearest integer, halves away from zero.
float nearest (float v) { return std::trunc (v + std::copysign (0.49999997f, v)); }

// Catmull-Rom read of a line at a fractional delay behind write index w.
float readCubic (const std::vector<float>& line, uint32_t mask, uint32_t w, float delay)
{
    const auto i = (uint32_t) delay;
    const float t = delay - (float) i;
    const float ym1 = line[(w - i + 1) & mask];
    const float y0 = line[(w - i) & mask];
    const float y1 = line[(w - i - 1) & mask];
    const float y2 = line[(w - i - 2) & mask];
    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
    return ((c3 * t + c2) * t + c1) * t + y0;
}
} // namespace

void FxSlot::prepare (double newRate)
{
    sampleRate = newRate > 0.0 && std::isfinite (newRate) ? newRate : 48000.0;
    const double sr = sampleRate;

    const auto shortLen = powerOfTwoAtLeast (std::ceil (0.03 * sr));
    chorusLeft.assign (shortLen, 0.0f);
    chorusRight.assign (shortLen, 0.0f);
    chorusMask = shortLen - 1;
    preLeft.assign (shortLen, 0.0f);
    preRight.assign (shortLen, 0.0f);
    preMask = shortLen - 1;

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
        const double step = 2.0 * 3.14159265358979323846 * lineModHz[k] / sr;
        line.rotCos = (float) std::cos (step);
        line.rotSin = (float) std::sin (step);

        const auto apLen = std::max (1L, std::lround (allPassLengths[k] * sr / 44100.0));
        allPasses[(size_t) k].buffer.assign ((size_t) apLen, 0.0f);
    }

    resetFor (-1);
}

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
    if (fx.type == FxType::None)
    {
        currentType = 0;
        return;
    }
    if (delayLeft.empty() || n <= 0)
        return; // not prepared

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
            const float g = 1.0f + 24.0f * fx.p1;
            const float norm = 1.0f / (1.0f + 0.12f * g);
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
            const double inc = 0.05 * std::pow (80.0, (double) fx.p1) / sampleRate;
            const float depth = 5.0f * fx.p2;
            const float fb = 0.85f * fx.p3;
            const float cap = 0.45f * sr;
            for (int i = 0; i < n; ++i)
            {
                phaserPhase += inc;
                if (phaserPhase > 1.0)
                    phaserPhase -= 1.0;

                const float sweep = 0.5f * std::sin (twoPi * (float) phaserPhase) + 0.5f;
                const float f = std::min (200.0f * std::exp2 (sweep * depth), cap);
                const float t = std::tan (pi * f / sr);
                const float a = (1.0f - t) / (1.0f + t);

                float* io[2] = { left + i, right + i };
                for (size_t ch = 0; ch < 2; ++ch)
                {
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
            const double target = std::clamp ((double) (fx.seconds * sr), 1.0, (double) (delayMask - 2));
            const float fb = 0.92f * fx.p2;
            const float pp = fx.p3;
            for (int i = 0; i < n; ++i)
            {
                if (delaySmoothed <= 0.0)
                    delaySmoothed = target;
                else
                    delaySmoothed += (target - delaySmoothed) * 0.0005;

                const auto whole = (uint32_t) delaySmoothed;
                const auto frac = (float) (delaySmoothed - (double) whole);
                const uint32_t i0 = (delayWrite - whole) & delayMask;
                const uint32_t i1 = (delayWrite - whole - 1) & delayMask;
                const float yL = delayLeft[i0] * (1.0f - frac) + delayLeft[i1] * frac;
                const float yR = delayRight[i0] * (1.0f - frac) + delayRight[i1] * frac;

                const float xL = left[i], xR = right[i];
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
            const int bits = std::clamp ((int) std::lround (16.0f - 14.0f * fx.p1), 2, 16);
            const float q = (float) (1 << (bits - 1));
            const float invQ = 1.0f / q;
            const int hold = std::max (0, (int) std::lround (31.0f * fx.p2));
            for (int i = 0; i < n; ++i)
            {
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
            const float e = (2.0f * fx.p1 - 1.0f) * 0.85f;
            const float k = 1.0f - std::exp (-twoPi * 800.0f / sr);
            float* io[2] = { left, right };
            for (size_t ch = 0; ch < 2; ++ch)
            {
                float s = onePole[ch];
                float* x = io[ch];
                for (int i = 0; i < n; ++i)
                {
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
    const float boost = 30.0f * fx.p1;
    const float slope = 1.0f - 1.0f / (7.0f * fx.p1 + 1.0f);
    const float attackMs = 0.1f * std::pow (500.0f, fx.p2);
    const float releaseMs = 20.0f * std::pow (50.0f, fx.p3);
    const float attack = 1.0f - std::exp (-1000.0f / (attackMs * sr));
    const float release = 1.0f - std::exp (-1000.0f / (releaseMs * sr));
    const float makeUp = 0.75f * boost * slope;

    for (int i = 0; i < n; ++i)
    {
        const float xL = left[i], xR = right[i];
        const float peak = std::max ({ std::abs (xL), std::abs (xR), 1.0e-6f });
        const float level = 20.0f * std::log10 (peak) + boost;

        float target = 0.0f;
        if (level >= 3.0f)
            target = slope * level;
        else if (level > -3.0f)
            target = slope * (level + 3.0f) * (level + 3.0f) / 12.0f;

        compEnv += (target > compEnv ? attack : release) * (target - compEnv);

        const float gain = std::exp ((makeUp - compEnv) * 0.11512925f);
        left[i] = xL * (1.0f - mix) + xL * gain * mix;
        right[i] = xR * (1.0f - mix) + xR * gain * mix;
    }
}

void FxSlot::processChorus (float* left, float* right, int n, const FxSettings& fx)
{
    const float sr = (float) sampleRate;
    const float msToSamples = sr / 1000.0f;
    const float mix = fx.mix;
    const double sweepInc = 0.05 * std::pow (100.0, (double) fx.p1) / sampleRate;
    const double jitterInc = 3.3 / sampleRate;
    const float depth = (6.0f * fx.p2 + 0.4f) * msToSamples;
    const float jitterDepth = 0.06f * msToSamples;
    const float spread = twoPi * fx.p3 / 6.0f;

    float base[3], tapCos[3], tapSin[3], jitCos[3], jitSin[3];
    for (int j = 0; j < 3; ++j)
    {
        base[j] = chorusBaseMs[j] * msToSamples;
        tapCos[j] = std::cos (twoPi * (float) j / 3.0f);
        tapSin[j] = std::sin (twoPi * (float) j / 3.0f);
        jitCos[j] = std::cos (twoPi * chorusJitterOffset[j]);
        jitSin[j] = std::sin (twoPi * chorusJitterOffset[j]);
    }

    uint32_t w = chorusWrite;
    for (int i = 0; i < n; ++i)
    {
        const float xL = left[i], xR = right[i];
        chorusLeft[w] = xL;
        chorusRight[w] = xR;

        chorusSweep += sweepInc;
        if (chorusSweep >= 1.0)
            chorusSweep -= 1.0;
        chorusJitter += jitterInc;
        if (chorusJitter >= 1.0)
            chorusJitter -= 1.0;

        // Six sines per sample; the taps' fixed phase offsets come in by angle addition.
        const float pAngle = twoPi * (float) chorusSweep;
        const float sinP = std::sin (pAngle), cosP = std::cos (pAngle);
        const float sinPo = std::sin (pAngle + spread), cosPo = std::cos (pAngle + spread);
        const float qAngle = twoPi * (float) chorusJitter;
        const float sinQ = std::sin (qAngle), cosQ = std::cos (qAngle);

        float wetL = 0.0f, wetR = 0.0f;
        for (int j = 0; j < 3; ++j)
        {
            const float jitter = jitterDepth * (sinQ * jitCos[j] + cosQ * jitSin[j]);
            const float sweepL = sinP * tapCos[j] + cosP * tapSin[j];
            const float sweepR = sinPo * tapCos[j] + cosPo * tapSin[j];
            const float delayL = base[j] + depth * (0.5f + 0.5f * sweepL) + jitter;
            const float delayR = base[j] + depth * (0.5f + 0.5f * sweepR) - jitter;
            wetL += readCubic (chorusLeft, chorusMask, w, delayL);
            wetR += readCubic (chorusRight, chorusMask, w, delayR);
        }

        left[i] = mixed (xL, 0.52f * wetL, mix);
        right[i] = mixed (xR, 0.52f * wetR, mix);
        w = (w + 1) & chorusMask;
    }
    chorusWrite = w;
}

void FxSlot::processReverb (float* left, float* right, int n, const FxSettings& fx)
{
    const float sr = (float) sampleRate;
    const float msToSamples = sr / 1000.0f;
    const float mix = fx.mix;
    const float width = fx.p3;

    const float size = 0.6f + 0.9f * fx.p1;
    const float rt = 0.25f * std::pow (24.0f, fx.p1);
    const float rtHigh = rt * (0.92f * std::pow (1.0f - fx.p2, 2.5f) + 0.08f);

    const float corner = std::min (12000.0f * std::pow (0.2f, fx.p2), 0.45f * sr);
    const float kDamp = 1.0f - std::exp (-twoPi * corner / sr);
    const float kHighPass = 1.0f - std::exp (-twoPi * 100.0f / sr);
    const float kSize = 1.0f - std::exp (-1.0f / (0.15f * sr));

    const float pre = std::clamp ((4.0f + 16.0f * fx.p1) * msToSamples, 1.0f, (float) preMask);
    const auto preDelay = (uint32_t) pre;

    if (sizeSmoothed <= 0.0f)
        sizeSmoothed = size;

    float lengths[8], gainLow[8], coef[8];
    for (int k = 0; k < 8; ++k)
    {
        lengths[k] = lineLengthMs[k] * msToSamples;
        const float gL = std::pow (10.0f, -3.0f * lengths[k] * size / (rt * sr));
        const float gH = std::pow (10.0f, -3.0f * lengths[k] * size / (rtHigh * sr));
        gainLow[k] = gL;
        coef[k] = (gL - gH) / (gL + gH);

        auto& line = lines[(size_t) k];
        const float fix = 1.5f - 0.5f * (line.modCos * line.modCos + line.modSin * line.modSin);
        line.modCos *= fix;
        line.modSin *= fix;
    }
    const float modDepth = 0.35f * msToSamples;

    uint32_t c = reverbCounter;
    float s = sizeSmoothed;
    for (int i = 0; i < n; ++i)
    {
        s += (size - s) * kSize;

        const float x[2] = { left[i], right[i] };
        float diffused[2];
        for (size_t ch = 0; ch < 2; ++ch)
        {
            inputLowPass[ch] += (x[ch] - inputLowPass[ch]) * kHighPass;
            const float h = x[ch] - inputLowPass[ch];
            dampLowPass[ch] += (h - dampLowPass[ch]) * kDamp;

            auto& preLine = ch == 0 ? preLeft : preRight;
            preLine[c & preMask] = dampLowPass[ch];
            float v = preLine[(c - preDelay) & preMask];

            for (size_t a = 0; a < 4; ++a)
            {
                auto& ap = allPasses[ch * 4 + a];
                const float g = allPassGains[a];
                const float y = -g * v + ap.buffer[(size_t) ap.index];
                ap.buffer[(size_t) ap.index] = v + g * y;
                if (++ap.index >= (int) ap.buffer.size())
                    ap.index = 0;
                v = y;
            }
            diffused[ch] = v;
        }

        float raw[8], o[8];
        for (int k = 0; k < 8; ++k)
        {
            auto& line = lines[(size_t) k];
            const float mc = line.modCos * line.rotCos - line.modSin * line.rotSin;
            line.modSin = line.modSin * line.rotCos + line.modCos * line.rotSin;
            line.modCos = mc;

            const float delay = lengths[k] * s + (1.0f + line.modSin) * modDepth;
            const auto whole = (uint32_t) delay;
            const float t = delay - (float) whole;
            raw[k] = (1.0f - t) * line.buffer[(c - whole) & line.mask] + t * line.buffer[(c - whole - 1) & line.mask];

            const float z = (1.0f - coef[k]) * raw[k] + coef[k] * line.loss;
            line.loss = z;
            o[k] = gainLow[k] * z;
        }

        const float tapA = raw[0] + raw[2] + raw[4] + raw[6] + 0.3f * diffused[0];
        const float tapB = raw[1] + raw[3] + raw[5] + raw[7] + 0.3f * diffused[1];

        for (int h = 1; h < 8; h <<= 1)
            for (int j = 0; j < 8; j += h << 1)
                for (int k = j; k < j + h; ++k)
                {
                    const float a = o[k], b = o[k + h];
                    o[k] = a + b;
                    o[k + h] = a - b;
                }

        const float eL = 0.35f * diffused[0], eR = 0.35f * diffused[1];
        const float feed[8] = { eL, eR, -eL, -eR, eL, eR, -eL, -eR };
        for (int j = 0; j < 8; ++j)
        {
            auto& line = lines[(size_t) j];
            line.buffer[c & line.mask] = o[j] * 0.353553385f + feed[j];
        }

        const float sum = 0.35f * (tapA + tapB);
        const float diff = 0.35f * width * (tapA - tapB);
        left[i] = mixed (x[0], sum + diff, mix);
        right[i] = mixed (x[1], sum - diff, mix);
        ++c;
    }
    reverbCounter = c;
    sizeSmoothed = s;
}
} // namespace Orb
