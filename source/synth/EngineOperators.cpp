#include "synth/Engine.h"

#include "synth/Vocabulary.h"
#include "synth/WaveBank.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace Orb
{
namespace
{
constexpr float pi = 3.14159265358979f;

inline float lfoRate (bool sync, float rate, float beats, double bpm) noexcept
{
    return sync ? (float) ((bpm / 60.0) / std::max ((double) beats, 0.01)) : rate;
}

inline float delayFade (float time, float delay) noexcept
{
    if (delay <= 0.001f)
        return 1.0f;
    return juce::jlimit (0.0f, 1.0f, (time - delay * 0.5f) / (delay * 0.5f));
}

constexpr double phaseScale = 4294967296.0; // one cycle of a 32-bit fixed-point phase

/** A phase offset in cycles as a 32-bit fixed-point step; wrapping gives x - floor(x) also for negative offsets. */
inline uint32_t phaseOffset (float cycles) noexcept
{
    const float c = std::max (-1.0e9f, std::min (cycles, 1.0e9f));
    return (uint32_t) (int64_t) (c * 4294967296.0f);
}

/** The wave at a fixed-point phase, linearly interpolated (the table's guard sample removes the wrap). */
inline float readWave (const float* table, uint32_t x) noexcept
{
    const float* const p = table + (x >> 21);
    const float t = (float) (int) (x & 0x1FFFFFu) * (1.0f / 2097152.0f);
    return p[0] + (p[1] - p[0]) * t;
}

/** The four weights of a Lagrange read at fractional delay t, for taps b + 1, b, b - 1, b - 2. */
struct Lagrange
{
    float w0 = 0.0f, w1 = 0.0f, w2 = 0.0f, w3 = 0.0f;

    Lagrange() = default;

    explicit Lagrange (float t) noexcept
        : w0 (-t * (t - 1.0f) * (t - 2.0f) / 6.0f),
          w1 ((t + 1.0f) * (t - 1.0f) * (t - 2.0f) / 2.0f),
          w2 (-(t + 1.0f) * t * (t - 2.0f) / 2.0f),
          w3 ((t + 1.0f) * t * (t - 1.0f) / 6.0f)
    {
    }

    float read (const float* buf, int b, int mask) const noexcept
    {
        return w0 * buf[(b + 1) & mask] + w1 * buf[b & mask] + w2 * buf[(b - 1) & mask] + w3 * buf[(b - 2) & mask];
    }
};

inline float lagrangeRead (const float* buf, int writeIndex, float delay, int mask) noexcept
{
    const int i = (int) delay;
    return Lagrange (delay - (float) i).read (buf, writeIndex - i, mask);
}

/** One sample of both resonator banks; the sum runs in four lanes of four modes each. */
template <bool Driven>
inline float modalStep (Engine::ModalBank& m, float input) noexcept
{
    float acc[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    for (int j = 0; j < Engine::maxModes; j += 4)
    {
        for (int l = 0; l < 4; ++l)
        {
            const int q = j + l;
            const float ya = m.c1A[q] * m.y1A[q] - m.c2A[q] * m.y2A[q];
            m.y2A[q] = m.y1A[q];
            m.y1A[q] = ya;
            float c = ya * m.gainA[q];
            if (Driven)
            {
                const float yb = m.c1B[q] * m.y1B[q] - m.c2B[q] * m.y2B[q] + m.inB[q] * input;
                m.y2B[q] = m.y1B[q];
                m.y1B[q] = yb;
                c = ya * m.gainA[q] + yb * m.gainB[q];
            }
            acc[l] += c;
        }
    }
    return (acc[0] + acc[1]) + (acc[2] + acc[3]);
}

/** What the voices running one operator side by side share. */
struct OpShared
{
    EnvCoefs env;
    float ams;
    float selfAmount;
    int count;
};

/** One voice's part in a block kernel. */
struct Lane
{
    Engine::Voice* v;
    const float* pm;  // phase modulation per sample
    const float* cut; // matrix-LFO amp cut per sample
    float* mod;       // modulation outputs
    float* sig;       // signal outputs (to the path)
    int index;        // place in the group
};

// The block kernels run one operator slot for N voices at once, sample by sample with the
// voices interleaved, so that the voices' independent dependency chains overlap.

/** Steady: every lane's amplitude stays constant over the stretch. Mod: the operator is modulated. */
template <int N, bool Self, bool Filter, bool Mod, bool Steady>
void runWave (const Lane* lanes, int s, const OpShared& op) noexcept
{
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
        ph[l] = (uint32_t) (v.phase[s] * phaseScale);
        inc[l] = v.phaseStep[s];
        y1[l] = v.y1[s];
        y2[l] = v.y2[s];
        own[l] = v.ownAmp[s];
        ownStep[l] = v.ownAmpStep[s];
        level[l] = v.level[s];
        gain[l] = v.wfGain[s];
        env[l] = v.env[s];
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
                own[l] += ownStep[l];
                const float e = held[l] ? env[l].level : env[l].step (ec);
                amp = (1.0f - ams * lanes[l].cut[i]) * e * own[l];
            }
            const float fb = Self ? (y1[l] + y2[l]) * selfAmount : 0.0f;
            const float w = readWave (table[l], Mod ? ph[l] + phaseOffset (lanes[l].pm[i] + fb) : ph[l]);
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
            y2[l] = y1[l];
            y1[l] = out;
            lanes[l].mod[i] = out;
        }
    }

    for (int l = 0; l < N; ++l)
    {
        auto& v = *lanes[l].v;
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
        const float tap = std::max (2.0f, period[l] * (1.0f + juce::jlimit (-0.95f, 0.95f, 0.0f)));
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
            const float amp = (1.0f - ams * lanes[l].cut[i]) * e * own[l];
            const float fb = Self ? (y1[l] + y2[l]) * selfAmount : 0.0f;
            const float pm = lanes[l].pm[i];

            const float y = loopRead[l].read (buf[l], w[l] - di[l], mask);
            loop[l] += (y - loop[l]) * coef[l];
            if (Mod)
                buf[l][w[l]] = juce::jlimit (-4.0f, 4.0f, loop[l] * loopGain[l] + excite[l] * pm * inputGain[l]);
            else
                buf[l][w[l]] = juce::jlimit (-4.0f, 4.0f, loop[l] * loopGain[l]);
            w[l] = (w[l] + 1) & mask;

            float z;
            if (Mod)
            {
                const float bendBy = juce::jlimit (-0.95f, 0.95f, (1.0f - excite[l]) * pm + fb);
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
            lanes[l].mod[i] = f[l].low;
            lanes[l].sig[i] = r;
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

/** Modal operators have sixteen independent resonators each, so they run one voice at a time,
    four modes to a vector register where registers hold four floats (the same lanes as modalStep). */
template <bool Self, bool Driven>
void runModal (const Lane& lane, int s, const OpShared& op) noexcept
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
            const float amp = (1.0f - op.ams * lane.cut[i]) * e * own;
            const float fb = Self ? (y1 + y2) * selfAmount : 0.0f;
            const Vec input = Vec::expand (juce::jlimit (-4.0f, 4.0f, lane.pm[i] + fb));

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
            lane.mod[i] = out;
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
            const float amp = (1.0f - op.ams * lane.cut[i]) * e * own;
            const float fb = Self ? (y1 + y2) * selfAmount : 0.0f;
            const float input = juce::jlimit (-4.0f, 4.0f, lane.pm[i] + fb);
            const float out = amp * modalStep<Driven> (m, input) * level;
            y2 = y1;
            y1 = out;
            lane.mod[i] = out;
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

template <int N, bool Filter>
void runWaveOf (bool self, bool mod, bool steady, const Lane* lanes, int s, const OpShared& op) noexcept
{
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
        case Wave:
        default:
            runWaveOf<N, false> (self, mod, steady, lanes, s, op);
            break;
    }
}

/** True when the operator's envelope has ended and nothing of it can still be heard or modulate. */
bool silentOperator (const Engine::Voice& v, int s, int type) noexcept
{
    if (! v.env[s].idle() || v.env[s].level != 0.0f || v.out[s] != 0.0f || v.y1[s] != 0.0f || v.y2[s] != 0.0f)
        return false;
    return type != Pluck || (v.pluckFilter[s].ic1 == 0.0f && v.pluckFilter[s].ic2 == 0.0f);
}
} // namespace

void Engine::advanceLfo (Voice& v, const Settings& settings, float dt) noexcept
{
    const auto& ml = settings.mlfo;
    v.mlfoPhase += lfoRate (ml.sync, ml.rate, ml.beats, settings.bpm) * dt;
    if (v.mlfoPhase >= 1.0f)
    {
        v.mlfoPhase = fractionOf (v.mlfoPhase);
        v.mlfoHeld = nextRandom();
    }
    v.mlfoTime += dt;

    const float value = matrixLfoShape (ml.wave, v.mlfoPhase, v.mlfoHeld) * delayFade (v.mlfoTime, ml.delay);
    v.mlfoValue = value;

    const float pitchDepth = juce::jlimit (0.0f, 24.0f, ml.pmd + wheel * ml.wpmd + pressure * ml.apmd);
    v.mlfoPitch = pitchDepth * value;

    const float ampDepth = juce::jlimit (0.0f, 1.0f, ml.amd + wheel * ml.wamd + pressure * ml.aamd);
    v.ampCutTarget = (1.0f - value) * 0.5f * ampDepth;

    if (dt <= 0.0f)
    {
        v.ampCut = v.ampCutTarget;
        v.ampCutStep = 0.0f;
    }
    else
    {
        v.ampCutStep = (v.ampCutTarget - v.ampCut) / (float) controlPeriod;
    }
}

void Engine::advanceOwnLfos (Voice& v, const Settings& settings, const Routing& routing, float dt) noexcept
{
    v.ownTime += dt;
    for (int s = 0; s < numSlots; ++s)
    {
        const auto& slot = routing.slots[s];
        const auto& d = settings.def[slot.def & 7];
        if (! slot.used || ! (d.lp > 0.0f || d.la > 0.0f || d.lt > 0.0f))
        {
            v.ownValue[s] = 0.0f;
            v.ownAmp[s] = 1.0f;
            v.ownAmpStep[s] = 0.0f;
            continue;
        }

        v.ownPhase[s] += lfoRate (d.lsync, d.lr, d.lbeats, settings.bpm) * dt;
        if (v.ownPhase[s] >= 1.0f)
        {
            v.ownPhase[s] = fractionOf (v.ownPhase[s]);
            v.ownHeld[s] = nextRandom();
        }

        const float value = matrixLfoShape (d.lw, v.ownPhase[s], v.ownHeld[s]) * delayFade (v.ownTime, d.ld);
        v.ownValue[s] = value;
        const float target = 1.0f - 0.5f * d.la * (1.0f - value);
        if (dt <= 0.0f)
        {
            v.ownAmp[s] = target;
            v.ownAmpStep[s] = 0.0f;
        }
        else
        {
            v.ownAmpStep[s] = (target - v.ownAmp[s]) / (float) controlPeriod;
        }
    }
}

void Engine::updateTables (Voice& v, const Settings& settings, const Routing& routing) noexcept
{
    const auto& bank = OpWaveBank::get();
    const float sr = (float) sampleRate;
    const bool cached = shortcuts;

    for (int s = 0; s < numSlots; ++s)
    {
        const auto& slot = routing.slots[s];
        if (! slot.used)
        {
            v.level[s] = 0.0f;
            v.table[s] = nullptr;
            continue;
        }

        const auto& d = settings.def[slot.def & 7];
        const auto& in = settings.inst[s];
        auto& c = v.cache[s];

        const float pitchExp = ((v.mlfoPitch * d.pms + d.lp * v.ownValue[s]) * 100.0f + in.detune) / 1200.0f;
        if (! cached || pitchExp != c.pitchExp)
        {
            c.pitchExp = pitchExp;
            c.pitchFactor = std::exp2 (pitchExp);
        }
        const float f = v.freqHz * d.ratio * in.rmul * c.pitchFactor;
        const int wave = juce::jlimit (0, OpWaveBank::numWaves - 1, d.wave);
        if (! cached || f != c.tableF || wave != c.tableWave || v.table[s] == nullptr)
        {
            c.tableF = f;
            c.tableWave = wave;
            v.inc[s] = (double) f / sampleRate;
            v.phaseStep[s] = (uint32_t) (int64_t) std::llround (fractionOf (v.inc[s]) * phaseScale);
            v.table[s] = bank.table (wave) + OpWaveBank::mipFor (f, sr) * OpWaveBank::mipSize;
        }
        v.level[s] = (d.vel * v.velocity + 1.0f - d.vel) * d.level * in.trim;

        const float tone = d.cms * v.mlfoValue + d.lt * v.ownValue[s];

        if (d.type == WaveFilter)
        {
            const float toneExp = 7.0f * d.c1 + 6.0f * d.c3 * v.env[s].level + 4.0f * d.cms * v.mlfoValue
                                  + 4.0f * d.lt * v.ownValue[s];
            if (! cached || f != c.toneF || toneExp != c.toneExp || d.c2 != c.toneC2)
            {
                c.toneF = f;
                c.toneExp = toneExp;
                c.toneC2 = d.c2;
                const float fc = juce::jlimit (10.0f, 0.45f * sr, f * std::exp2 (toneExp));
                const float k = 2.0f - 1.9f * d.c2;
                v.wfFilter[s].setCoefs (std::tan (pi * fc / sr), k);
                v.wfGain[s] = 1.0f / ((1.0f / k - 0.5f) * 0.25f + 1.0f);
            }
        }
        else if (d.type == Pluck)
        {
            const float brightness = d.c1 + 0.5f * tone;
            if (! cached || f != c.pluckF || brightness != c.pluckB || d.c2 != c.pluckC2)
            {
                c.pluckF = f;
                c.pluckB = brightness;
                c.pluckC2 = d.c2;

                float fp = std::min (f, sr / 6.0f);
                for (int i = 0; i < 64 && fp < 30.0f; ++i)
                    fp *= 2.0f;
                fp = std::max (fp, 30.0f);

                const float h = brightness < 0.0f ? 0.2f : 0.2f + 0.8f * std::min (brightness, 1.0f);
                const float w = 2.0f * pi * fp / sr;
                const float x = 1.0f - (1.0f - h) * std::cos (w);
                const float y = (1.0f - h) * std::sin (w);
                const float lag = std::atan2 (y, x);
                const float mag = h / std::sqrt (x * x + y * y);

                v.period[s] = sr / fp;
                v.readDelay[s] = std::max (sr / fp - lag / w, 2.0f);
                const float decay = std::pow (10.0f, -3.0f / (0.05f * std::pow (200.0f, d.c2) * fp));
                v.loopGain[s] = std::min (decay / mag, 0.9995f);
                v.loopCoef[s] = h;
                v.inputGain[s] = std::max (2.0f * (1.0f - v.loopGain[s] * mag), 0.01f);

                const float fc = juce::jlimit (10.0f, 0.45f * sr, std::min (16.0f * fp, 0.35f * sr));
                v.pluckFilter[s].setCoefs (std::tan (pi * fc / sr), 1.414f);
            }
            v.excite[s] = d.c3;
        }
        else if (d.type == Modal)
        {
            const int mat = juce::jlimit (0, numMaterials - 1, d.mat);
            const float spread = juce::jlimit (0.0f, 1.0f, d.c3 + 0.5f * tone) + 0.5f;
            if (! cached || f != c.modalF || spread != c.modalS || d.c1 != c.modalC1 || d.c2 != c.modalC2
                || mat != c.modalMat)
            {
                c.modalF = f;
                c.modalS = spread;
                c.modalC1 = d.c1;
                c.modalC2 = d.c2;
                c.modalMat = mat;

                const auto& material = materials[mat];
                auto& m = v.modal[s];
                m.modeCount = std::min ((int) material.ratios.size(), maxModes);

                float largest = 0.0f;
                for (float g : material.gains)
                    largest = std::max (largest, g);
                if (largest <= 0.0f)
                    largest = 1.0f;

                const float u = std::pow (200.0f, d.c1);
                float energy = 0.0f;
                for (int j = 0; j < maxModes; ++j)
                {
                    if (j >= m.modeCount)
                    {
                        m.c1A[j] = m.c2A[j] = m.gainA[j] = m.sinA[j] = 0.0f;
                        m.c1B[j] = m.c2B[j] = m.inB[j] = m.gainB[j] = 0.0f;
                        continue;
                    }
                    const float gain = j < (int) material.gains.size() ? material.gains[(size_t) j] : 0.0f;
                    const float r = std::max ((material.ratios[(size_t) j] - 1.0f) * spread + 1.0f, 0.1f);
                    const float t = std::max (0.05f * u * std::pow (r, -2.0f * d.c2), 0.005f);
                    const float rho = std::pow (10.0f, -3.0f / (t * sr));
                    const float fm = r * f;
                    const bool inRange = fm > 20.0f && fm < 0.45f * sr;
                    const float w = 2.0f * pi * (fm < 20.0f ? 20.0f : std::min (fm, 0.45f * sr)) / sr;
                    const float cw = std::cos (w), sw = std::sin (w);

                    m.c1A[j] = 2.0f * rho * cw;
                    m.c2A[j] = rho * rho;
                    m.sinA[j] = sw;
                    m.gainA[j] = inRange ? gain : 0.0f;
                    energy += m.gainA[j] * m.gainA[j];

                    const float radius = fm > 20.0f ? std::exp (-pi * (fm / 3.0f) / sr) : std::exp (-20.94395f / sr);
                    m.c1B[j] = 2.0f * radius * cw;
                    m.c2B[j] = radius * radius;
                    m.inB[j] = 2.0f * (1.0f - radius) * sw;
                    m.gainB[j] = inRange ? gain / largest : 0.0f;
                }
                const float norm = std::sqrt (1.0e-9f + energy);
                for (int j = 0; j < m.modeCount; ++j)
                    m.gainA[j] /= norm;
            }
        }
    }
}

float Engine::tickOperator (Voice& v, int s, int type, float pm, float fb, float amp) noexcept
{
    switch (type)
    {
        case Pluck:
        {
            float* const buf = v.string + (size_t) s * (size_t) stringLen;
            int w = v.writeIndex[s];
            const float y = lagrangeRead (buf, w, v.readDelay[s], stringMask);
            v.loopState[s] += (y - v.loopState[s]) * v.loopCoef[s];
            buf[w] = juce::jlimit (-4.0f, 4.0f, v.loopState[s] * v.loopGain[s] + v.excite[s] * pm * v.inputGain[s]);
            w = (w + 1) & stringMask;
            v.writeIndex[s] = w;
            v.stringDirty[s] = true;

            const float bendBy = juce::jlimit (-0.95f, 0.95f, (1.0f - v.excite[s]) * pm + fb);
            const float z = lagrangeRead (buf, w, std::max (2.0f, v.period[s] * (1.0f + bendBy)), stringMask);
            const float r = amp * z * v.level[s];
            v.pluckFilter[s].step (r);
            return r;
        }
        case Modal:
        {
            v.drivenDirty[s] = true;
            return amp * modalStep<true> (v.modal[s], juce::jlimit (-4.0f, 4.0f, pm + fb)) * v.level[s];
        }
        case WaveFilter:
        case Wave:
        default:
        {
            const uint32_t ph = (uint32_t) (v.phase[s] * phaseScale);
            const float w = readWave (v.table[s], ph + phaseOffset (pm + fb));
            v.phase[s] = (double) (uint32_t) (ph + v.phaseStep[s]) / phaseScale;
            if (type != WaveFilter)
                return amp * w * v.level[s];
            v.wfFilter[s].step (w);
            return amp * v.wfGain[s] * v.wfFilter[s].low * v.level[s];
        }
    }
}

void Engine::runOperators (Voice* const* group, int n, int count, const Settings& settings, const Routing& routing,
                           PathInputs* pathIn) noexcept
{
    float cut[maxLanes][controlPeriod];
    for (int l = 0; l < n; ++l)
    {
        auto& v = *group[l];
        for (int i = 0; i < count; ++i)
        {
            if (v.ampCutStep != 0.0f)
            {
                v.ampCut += v.ampCutStep;
                if ((v.ampCutStep > 0.0f && v.ampCut >= v.ampCutTarget)
                    || (v.ampCutStep < 0.0f && v.ampCut <= v.ampCutTarget))
                {
                    v.ampCut = v.ampCutTarget;
                    v.ampCutStep = 0.0f;
                }
            }
            cut[l][i] = v.ampCut;
        }
    }

    const int numOrder = juce::jlimit (0, numSlots, routing.numOrder);

    if (! (shortcuts && plan.acyclic))
    {
        // One sample at a time through the whole matrix: a modulator later in the order gives its previous sample.
        for (int l = 0; l < n; ++l)
        {
            auto& v = *group[l];
            for (int i = 0; i < count; ++i)
            {
                for (int k = 0; k < numOrder; ++k)
                {
                    const int s = routing.order[(size_t) k] & 15;
                    if (v.table[s] == nullptr)
                        continue;
                    const int type = plan.type[s];
                    if (shortcuts && silentOperator (v, s, type))
                        continue;
                    const auto& slot = routing.slots[(size_t) s];
                    const auto& d = settings.def[(size_t) (slot.def & 7)];

                    v.ownAmp[s] += v.ownAmpStep[s];
                    const float e = v.env[s].step (opEnv[s]);
                    const float amp = (1.0f - d.ams * cut[l][i]) * e * v.ownAmp[s];
                    float pm = 0.0f;
                    for (int j = 0; j < slot.numMods; ++j)
                        pm += plan.modAmount[s][j] * v.out[slot.modSrc[(size_t) j] & 15];
                    const float fb = slot.selfLink >= 0 ? (v.y1[s] + v.y2[s]) * (plan.selfAmount[s] * 0.25f) : 0.0f;

                    const float out = tickOperator (v, s, type, pm, fb, amp);
                    const float mod = type == Pluck ? v.pluckFilter[s].low : out;
                    v.out[s] = mod;
                    v.y2[s] = v.y1[s];
                    v.y1[s] = mod;
                    if (slot.out >= 0)
                        pathIn[l][slot.out & 3][i] += out;
                }
            }
        }
        return;
    }

    // No cycles: each operator runs over the whole stretch after its modulators, for all voices of the group.
    float mods[maxLanes][numSlots][controlPeriod];
    float sig[maxLanes][controlPeriod];
    float pm[maxLanes][controlPeriod];
    Lane lanes[maxLanes];

    for (int k = 0; k < numOrder; ++k)
    {
        const int s = routing.order[(size_t) k] & 15;
        const auto& slot = routing.slots[(size_t) s];
        const int type = plan.type[s];
        const bool self = slot.selfLink >= 0;
        const OpShared op { opEnv[s], settings.def[(size_t) (slot.def & 7)].ams, plan.selfAmount[s], count };

        int running = 0;
        for (int l = 0; l < n; ++l)
        {
            auto& v = *group[l];
            float* const mod = mods[l][s];
            if (v.table[s] == nullptr || silentOperator (v, s, type))
            {
                std::fill_n (mod, count, v.out[s]);
                continue;
            }

            float* const p = pm[l];
            std::fill_n (p, count, 0.0f);
            for (int j = 0; j < slot.numMods; ++j)
            {
                const float amount = plan.modAmount[s][j];
                const float* src = mods[l][slot.modSrc[(size_t) j] & 15];
                for (int i = 0; i < count; ++i)
                    p[i] += amount * src[i];
            }
            lanes[running++] = Lane { &v, p, cut[l], mod, type == Pluck ? sig[l] : mod, l };
        }
        if (running == 0)
            continue;

        if (type == Modal)
        {
            for (int l = 0; l < running; ++l)
            {
                const bool driven = slot.numMods > 0 || self || lanes[l].v->drivenDirty[s];
                if (self)
                    runModal<true, true> (lanes[l], s, op);
                else if (driven)
                    runModal<false, true> (lanes[l], s, op);
                else
                    runModal<false, false> (lanes[l], s, op);
            }
        }
        else
        {
            // Steady when no lane's amplitude can move: envelope settled, own LFO still, no matrix-LFO cut moving.
            bool steady = true;
            for (int r = 0; r < running && steady; ++r)
            {
                const auto& v = *lanes[r].v;
                steady = v.env[s].settled (op.env) && v.ownAmpStep[s] == 0.0f
                         && (op.ams == 0.0f || lanes[r].cut[0] == lanes[r].cut[count - 1]);
            }
            const bool mod = self || slot.numMods > 0;
            switch (running)
            {
                case 1: runLanes<1> (type, self, mod, steady, lanes, s, op, stringLen, stringMask); break;
                case 2: runLanes<2> (type, self, mod, steady, lanes, s, op, stringLen, stringMask); break;
                case 3: runLanes<3> (type, self, mod, steady, lanes, s, op, stringLen, stringMask); break;
                default: runLanes<4> (type, self, mod, steady, lanes, s, op, stringLen, stringMask); break;
            }
        }

        if (slot.out >= 0)
        {
            for (int r = 0; r < running; ++r)
            {
                float* const dst = pathIn[lanes[r].index][slot.out & 3];
                for (int i = 0; i < count; ++i)
                    dst[i] += lanes[r].sig[i];
            }
        }
    }
}
} // namespace Orb
