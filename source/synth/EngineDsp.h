#pragma once

#include <cmath>

namespace Orb
{
/** Coefficients of one four-stage envelope at its update rate. */
struct EnvCoefs
{
    float attackInc = 1.0f;
    float decayCoef = 0.0f;
    float sustain = 1.0f;
    float releaseCoef = 0.0f;
    /** A decay that falls below this level holds 0 from there on, as silent (0: never). Only operator
        envelopes decaying towards a sustain of 0 set it: the path kernels do not look at it. */
    float silence = 0.0f;

    /** From times in seconds, at `rate` updates per second. */
    static EnvCoefs make (float attack, float decay, float sustain, float release, double rate) noexcept
    {
        EnvCoefs c;
        c.attackInc = (float) (1.0 / std::fmax ((double) attack * rate, 1.0));
        c.decayCoef = (float) std::exp (-4.6 / std::fmax ((double) decay * rate, 1.0));
        c.sustain = sustain;
        c.releaseCoef = (float) std::exp (-4.6 / std::fmax ((double) release * rate, 1.0));
        return c;
    }
};

/** Four-stage envelope: 0 idle, 1 attack, 2 decay and sustain, 3 release. */
struct Envelope
{
    enum Stage { Idle = 0, Attack, Decay, Release };

    int stage = Idle;
    float level = 0.0f;

    /** Gate on: attacks from wherever the level is. */
    void start() noexcept { stage = Attack; }

    /** Gate off: every envelope that is not idle goes to release. */
    void release() noexcept
    {
        if (stage != Idle)
            stage = Release;
    }

    bool idle() const noexcept { return stage == Idle; }

    /** True when a step cannot change the level any more: idle, or decayed onto its fixed point
        (which lies at the sustain level or within rounding of it). */
    bool settled (const EnvCoefs& c) const noexcept
    {
        return stage == Idle || (stage == Decay && c.sustain + (level - c.sustain) * c.decayCoef == level);
    }

    /** Steps n times (a settled envelope no more: its steps change nothing). */
    void advance (const EnvCoefs& c, int n) noexcept
    {
        for (int i = 0; i < n && ! settled (c); ++i)
            step (c);
    }

    float step (const EnvCoefs& c) noexcept
    {
        switch (stage)
        {
            case Attack:
                level += c.attackInc;
                if (level >= 1.0f)
                {
                    level = 1.0f;
                    stage = Decay;
                }
                break;
            case Decay:
                level = c.sustain + (level - c.sustain) * c.decayCoef;
                if (level < c.silence)
                    level = 0.0f;
                break;
            case Release:
                level *= c.releaseCoef;
                if (level < 1.0e-4f)
                {
                    level = 0.0f;
                    stage = Idle;
                }
                break;
            default:
                break;
        }
        return level;
    }
};

/** The trapezoidal state-variable filter that serves every filter of the engine. */
struct Svf
{
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;
    float ic1 = 0.0f, ic2 = 0.0f;
    float low = 0.0f, band = 0.0f, high = 0.0f;

    /** g = tan(pi * fc / sampleRate); k = 1 / Q. */
    void setCoefs (float g, float damping) noexcept
    {
        k = damping;
        a1 = 1.0f / (1.0f + g * (g + damping));
        a2 = g * a1;
        a3 = g * a2;
    }

    void clear() noexcept { ic1 = ic2 = low = band = high = 0.0f; }

    void step (float x) noexcept
    {
        const float d = x - ic2;
        band = a1 * ic1 + a2 * d;
        low = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        high = x - k * band - low;
    }
};

/** tanh to within 4e-7, never beyond +-1: a rational approximation on +-7.9 (where tanh reaches 1 in floats).
    The clamps are written as SSE's min and max behave (NaN gives the bound), so a four-lane version can
    compute exactly the same values. */
inline float fastTanh (float x) noexcept
{
    if (std::fabs (x) < 0.0004f)
        return x;
    float c = x < 7.90531110763549805f ? x : 7.90531110763549805f;
    c = c > -7.90531110763549805f ? c : -7.90531110763549805f;
    const float x2 = c * c;
    float p = x2 * -2.76076847742355e-16f + 2.00018790482477e-13f;
    p = x2 * p + -8.60467152213735e-11f;
    p = x2 * p + 5.12229709037114e-08f;
    p = x2 * p + 1.48572235717979e-05f;
    p = x2 * p + 6.37261928875436e-04f;
    p = x2 * p + 4.89352455891786e-03f;
    float q = x2 * 1.19825839466702e-06f + 1.18534705686654e-04f;
    q = x2 * q + 2.26843463243900e-03f;
    q = x2 * q + 4.89352518554385e-03f;
    float r = c * p / q;
    r = r < 1.0f ? r : 1.0f;
    return r > -1.0f ? r : -1.0f;
}

/** x - floor(x) in single precision; 0 for values too large to have a fraction (and for NaN). */
inline float fractionOf (float x) noexcept
{
    if (! (std::fabs (x) < 8388608.0f))
        return 0.0f;
    float whole = (float) (int) x;
    if (whole > x)
        whole -= 1.0f;
    return x - whole;
}

/** x - floor(x) in double precision. */
inline double fractionOf (double x) noexcept
{
    if (x >= 0.0 && x < 1.0)
        return x;
    if (x >= 1.0 && x < 2.0)
        return x - 1.0;
    if (! (std::fabs (x) < 4.0e15))
        return 0.0;
    return x - std::floor (x);
}

/** The shapes of the matrix LFO and the operators' own LFOs (the order of matrixLfoShapeNames). */
inline float matrixLfoShape (int shape, float p, float held) noexcept
{
    switch (shape)
    {
        case 0: return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
        case 1: return 1.0f - 2.0f * p;
        case 2: return 2.0f * p - 1.0f;
        case 3: return p < 0.5f ? 1.0f : -1.0f;
        case 4: return std::sin (6.2831853f * p);
        default: return held;
    }
}

/** The shapes of the output paths' LFOs (the order of lfoShapeNames). */
inline float pathLfoShape (int shape, float p, float held, float start, float target) noexcept
{
    switch (shape)
    {
        case 0: return std::sin (6.2831853f * p);
        case 1: return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
        case 2: return 2.0f * p - 1.0f;
        case 3: return p < 0.5f ? 1.0f : -1.0f;
        case 4: return held;
        default: return start + (target - start) * p * p * (3.0f - 2.0f * p);
    }
}
} // namespace Orb
