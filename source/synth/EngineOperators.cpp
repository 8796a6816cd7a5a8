/*
 * Prepares the operators of each voice at control rate and then runs them over a stretch of
 * samples. The two LFO methods leave pitch, tone and amplitude values in the voice, which
 * updateTables turns into table pointers, phase steps and filter coefficients, so they have to
 * come first. runOperators works out the amplitude cuts, then picks the acyclic block path, the
 * cyclic kernel or the plain sample loop. These paths share the render plan, the envelope settings
 * and the interleaved scratch buffers, and leave their state in the voices.
 */
#include "synth/Engine.h"

#include "synth/Vocabulary.h"
#include "synth/WaveBank.h"
#include "synth/EngineCycle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orb
{
namespace
{
constexpr float pi = 3.14159265358979f;

inline float lfoRate (bool sync, float rate, float beats, double bpm) noexcept
{
    // A synced rate is beats per second over beats per cycle: 120 bpm with half a beat gives 4 Hz.
    return sync ? (float) ((bpm / 60.0) / std::max ((double) beats, 0.01)) : rate;
}

inline float delayFade (float time, float delay) noexcept
{
    if (delay <= 0.001f)
        return 1.0f;
    // Silent for the first half of the delay, then a linear rise: with a delay of 1 s the factor
    // is 0 until 0.5 s, 0.5 at 0.75 s and 1 from 1 s on.
    return juce::jlimit (0.0f, 1.0f, (time - delay * 0.5f) / (delay * 0.5f));
}

/** Every lane of an interleaved stretch holds its value. */
inline void fillLanes (float* x, const float* values, int count) noexcept
{
    constexpr int lanes = Engine::maxLanes;
    for (int i = 0; i < count; ++i)
        for (int l = 0; l < lanes; ++l)
            x[i * lanes + l] = values[l];
}

/** OpWaveBank::mipFor, taken from the range of frequencies already seen to give one mip where f lies in it:
    the mip never falls as a positive frequency rises, so it is the same anywhere between two that agree. */
int cachedMip (Engine::OpCache& c, float f, float sampleRate) noexcept
{
    // The range holds for one sample rate only, which is not compared here. A NaN fails both tests
    // and goes on to the lookup.
    if (f >= c.mipLow && f <= c.mipHigh)
        return c.mip;
    const int mip = OpWaveBank::mipFor (f, sampleRate);
    // Zero, negative, infinite and NaN frequencies get their mip but stay out of the range, where
    // they would break the ordering it relies on.
    if (! (f > 0.0f && f <= std::numeric_limits<float>::max()))
        return mip;
    // Widening the range saves later lookups: once 200 and 300 Hz have given the same mip, 250 Hz
    // needs no call.
    if (mip == c.mip)
    {
        c.mipLow = std::min (c.mipLow, f);
        c.mipHigh = std::max (c.mipHigh, f);
    }
    else
    {
        c.mip = mip;
        c.mipLow = c.mipHigh = f;
    }
    return mip;
}

/** The lanes of voices whose operator did not run hold its last output; other lanes are left as they are. */
void holdLanes (float* mod, Engine::Voice* const* group, int n, const bool* runs, int s, int count) noexcept
{
    constexpr int lanes = Engine::maxLanes;
    float held[lanes] = {};
    for (int l = 0; l < n; ++l)
        held[l] = group[l]->out[s];
    // With four voices and none running, whole frames can be written. Otherwise the lanes that ran
    // already hold fresh samples, so the others are filled one by one.
    if (n == lanes && ! (runs[0] || runs[1] || runs[2] || runs[3]))
    {
        fillLanes (mod, held, count);
        return;
    }
    for (int l = 0; l < n; ++l)
        if (! runs[l])
            for (int i = 0; i < count; ++i)
                mod[i * lanes + l] = held[l];
}

/** Each lane's matrix-LFO amp cut for the stretch, moving for a first stretch, then holding (the padding lanes hold 0). */
void computeCut (Engine::Voice* const* group, int n, int count, float* cut) noexcept
{
    constexpr int maxLanes = Engine::maxLanes;
    float heldCut[maxLanes] = {};
    int moved[maxLanes] = {};
    int allMoved = 0;
    for (int l = 0; l < n; ++l)
    {
        auto& v = *group[l];
        float ampCut = v.ampCut, step = v.ampCutStep;
        const float target = v.ampCutTarget;
        int i = 0;
        // The ramp may end inside the stretch. It then lands exactly on the target and the step
        // becomes 0, so rounding can't carry it past. A ramp that is still moving at the end keeps
        // its step for the next stretch.
        for (; i < count && step != 0.0f; ++i)
        {
            ampCut += step;
            if ((step > 0.0f && ampCut >= target) || (step < 0.0f && ampCut <= target))
            {
                ampCut = target;
                step = 0.0f;
            }
            cut[i * maxLanes + l] = ampCut;
        }
        v.ampCut = ampCut;
        v.ampCutStep = step;
        heldCut[l] = ampCut;
        moved[l] = i;
        allMoved = std::max (allMoved, i);
    }
    // Lanes that stopped early are filled up to the longest ramp, so that one interleaved fill can
    // do the rest. If one lane moves for 10 samples and another for none, the second is filled
    // over samples 0 to 9 here and both are filled from sample 10 below.
    for (int l = 0; l < maxLanes; ++l)
        for (int i = moved[l]; i < allMoved; ++i)
            cut[i * maxLanes + l] = heldCut[l];
    fillLanes (cut + allMoved * maxLanes, heldCut, count - allMoved);

}
} // namespace

// Works out the matrix LFO once per control step of dt seconds. Its value feeds the pitch and tone
// in updateTables, while the amplitude part becomes a per-sample ramp that computeCut plays out.
void Engine::advanceLfo (Voice& v, const Settings& settings, float dt) noexcept
{
    const auto& ml = settings.mlfo;
    v.mlfoPhase += lfoRate (ml.sync, ml.rate, ml.beats, settings.bpm) * dt;
    if (v.mlfoPhase >= 1.0f)
    {
        // The whole cycles are dropped, and a new random value is drawn once per wrap, so a shape
        // that reads mlfoHeld stays constant within a cycle.
        v.mlfoPhase = fractionOf (v.mlfoPhase);
        v.mlfoHeld = nextRandom();
    }
    v.mlfoTime += dt;

    const float value = matrixLfoShape (ml.wave, v.mlfoPhase, v.mlfoHeld) * delayFade (v.mlfoTime, ml.delay);
    v.mlfoValue = value;

    // Depth in semitones, with the wheel and pressure adding to the fixed part. The limit applies
    // to their sum.
    const float pitchDepth = juce::jlimit (0.0f, 24.0f, ml.pmd + wheel * ml.wpmd + pressure * ml.apmd);
    v.mlfoPitch = pitchDepth * value;

    const float ampDepth = juce::jlimit (0.0f, 1.0f, ml.amd + wheel * ml.wamd + pressure * ml.aamd);
    // Maps the LFO's 1 to -1 onto a cut of 0 to ampDepth: with depth 0.5, a value of 0 cuts by
    // 0.25. The LFO can thus only lower the level.
    v.ampCutTarget = (1.0f - value) * 0.5f * ampDepth;

    // With no time passing there is nothing to ramp over, so the cut jumps to its target.
    // Otherwise the step is sized to arrive after controlPeriod samples.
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
    // Skipping the slots is allowed only after a full pass has put each one at its neutral values.
    // Testing the plan alone would leave the last pitch offset and amplitude of an LFO that was
    // just turned off.
    if (shortcuts && rendering && ! plan.anyOwnLfo && v.ownAtRest)
        return;
    bool atRest = true;
    for (int s = 0; s < numSlots; ++s)
    {
        const auto& slot = routing.slots[s];
        const auto& d = settings.def[slot.def & 7];
        // The plan is consulted only while rendering; at other times the same question is answered
        // from the slot and its pitch, amplitude and tone depths.
        const bool moving = rendering ? plan.ownLfo[s] : slot.used && (d.lp > 0.0f || d.la > 0.0f || d.lt > 0.0f);
        if (! moving)
        {
            // Neutral values: no pitch or tone offset, full amplitude and no ramp.
            v.ownValue[s] = 0.0f;
            v.ownAmp[s] = 1.0f;
            v.ownAmpStep[s] = 0.0f;
            continue;
        }
        atRest = false;

        v.ownPhase[s] += lfoRate (d.lsync, d.lr, d.lbeats, settings.bpm) * dt;
        if (v.ownPhase[s] >= 1.0f)
        {
            v.ownPhase[s] = fractionOf (v.ownPhase[s]);
            v.ownHeld[s] = nextRandom();
        }

        const float value = matrixLfoShape (d.lw, v.ownPhase[s], v.ownHeld[s]) * delayFade (v.ownTime, d.ld);
        v.ownValue[s] = value;
        // The amplitude lies between 1 - la and 1: with la = 0.6, LFO values 1, 0 and -1 give 1,
        // 0.7 and 0.4.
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
    v.ownAtRest = atRest;
}

// Brings each used slot's level, table and type-specific coefficients up to date. A cache entry
// stores the inputs of the last calculation beside its results, so a new input to a formula must
// also join the matching comparison, or its changes go unnoticed. With shortcuts off everything is
// recalculated.
void Engine::updateTables (Voice& v, const Settings& settings, const Routing& routing) noexcept
{
    const auto& bank = OpWaveBank::get();
    const float sr = (float) sampleRate;
    const bool cached = shortcuts;

    // The matrix LFO's pitch once for the voice; each operator multiplies in its own constant ratio.
    if (! cached || v.mlfoPitch != v.lfoPitchIn)
    {
        v.lfoPitchIn = v.mlfoPitch;
        v.lfoPitchFactor = std::exp2 (v.mlfoPitch / 12.0f);
    }
    v.pitchHz = v.freqHz * v.lfoPitchFactor;

    for (int s = 0; s < numSlots; ++s)
    {
        const auto& slot = routing.slots[s];
        if (! slot.used)
        {
            // A null table is the mark by which the run methods leave a slot out.
            v.level[s] = 0.0f;
            v.table[s] = nullptr;
            continue;
        }

        const auto& d = settings.def[slot.def & 7];
        const auto& in = settings.inst[s];
        auto& c = v.cache[s];

        if (! cached || d.ratio != c.ratioIn || in.rmul != c.rmulIn || in.detune != c.detuneIn)
        {
            c.ratioIn = d.ratio;
            c.rmulIn = in.rmul;
            c.detuneIn = in.detune;
            // Detune is in cents: ratio 2 with rmul 1 and detune 1200 gives 4.
            c.ratio = d.ratio * in.rmul * std::exp2 (in.detune / 1200.0f);
        }
        const float ownSemis = d.lp * v.ownValue[s];
        float f;
        // The common cases avoid an exponential per operator. Full LFO sensitivity, or an LFO at
        // zero, uses the voice's shared factor, and zero sensitivity uses the plain frequency.
        if (ownSemis == 0.0f && (d.pms == 1.0f || v.mlfoPitch == 0.0f))
        {
            f = v.pitchHz * c.ratio;
        }
        else if (ownSemis == 0.0f && d.pms == 0.0f)
        {
            f = v.freqHz * c.ratio;
        }
        else
        {
            // Partial sensitivity: an LFO pitch of 2 semitones at pms 0.5 plus 1 semitone from the
            // own LFO makes 2 semitones, a factor of about 1.12.
            const float semis = v.mlfoPitch * d.pms + ownSemis;
            if (! cached || semis != c.pitchSemisIn)
            {
                c.pitchSemisIn = semis;
                c.pitchFactor = std::exp2 (semis / 12.0f);
            }
            f = v.freqHz * c.ratio * c.pitchFactor;
        }
        const int wave = juce::jlimit (0, OpWaveBank::numWaves - 1, d.wave);
        // The null test matters for a slot that comes back into use: its cached frequency and wave
        // may still match although the pointer was cleared.
        if (! cached || f != c.tableF || wave != c.tableWave || v.table[s] == nullptr)
        {
            c.tableF = f;
            if (! cached || wave != c.tableWave)
            {
                c.tableWave = wave;
                c.waveTable = bank.table (wave);
            }
            v.inc[s] = (double) f / sampleRate;
            // Whole cycles per sample don't change the phase, so only the fraction is kept.
            // Converting through 64 bits lets a product that rounds up to 2^32 wrap to 0, where a
            // direct conversion would be undefined.
            v.phaseStep[s] = (uint32_t) (int64_t) (fractionOf (v.inc[s]) * phaseScale + 0.5); // rounded: it is not negative
            const int mip = cached ? cachedMip (c, f, sr) : OpWaveBank::mipFor (f, sr);
            v.table[s] = c.waveTable + mip * OpWaveBank::mipSize;
        }
        // vel blends between a fixed level and one that follows velocity: vel 0.5 at velocity 0.4
        // gives 0.7 before level and trim.
        v.level[s] = (d.vel * v.velocity + 1.0f - d.vel) * d.level * in.trim;

        const float tone = d.cms * v.mlfoValue + d.lt * v.ownValue[s];

        if (d.type == WaveFilter)
        {
            // Cutoff offset in octaves above the operator's frequency: c1 = 1 alone puts a 100 Hz
            // operator at 12800 Hz. The envelope level is part of it when c3 is not 0, so the
            // coefficients follow the envelope from call to call.
            const float toneExp = 7.0f * d.c1 + 6.0f * d.c3 * v.env[s].level + 4.0f * d.cms * v.mlfoValue
                                  + 4.0f * d.lt * v.ownValue[s];
            if (! cached || f != c.toneF || toneExp != c.toneExp || d.c2 != c.toneC2)
            {
                c.toneF = f;
                c.toneExp = toneExp;
                c.toneC2 = d.c2;
                // The cutoff must stay below half the sample rate, where the tangent in the next
                // step goes to infinity.
                const float fc = juce::jlimit (10.0f, 0.45f * sr, f * std::exp2 (toneExp));
                const float k = 2.0f - 1.9f * d.c2;
                v.wfFilter[s].setCoefs (std::tan (pi * fc / sr), k);
                // Turns the level down as resonance rises: c2 = 0 gives k = 2 and gain 1, c2 = 1
                // gives k = 0.1 and gain 1 / 3.375, about 0.3.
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

                // Low notes go up by octaves until they reach 30 Hz, so 10 Hz becomes 40 Hz, and
                // the period never exceeds sr / 30 samples. The loop count and the final floor
                // cover a frequency of zero or below, which doubling can't raise.
                float fp = std::min (f, sr / 6.0f);
                for (int i = 0; i < 64 && fp < 30.0f; ++i)
                    fp *= 2.0f;
                fp = std::max (fp, 30.0f);

                const float h = brightness < 0.0f ? 0.2f : 0.2f + 0.8f * std::min (brightness, 1.0f);
                const float w = 2.0f * pi * fp / sr;
                // x and y are the real and imaginary parts of 1 - (1 - h)e^(-jw), the denominator
                // of a one-pole lowpass with coefficient h. They give the filter's phase lag and
                // gain at the string's frequency.
                const float x = 1.0f - (1.0f - h) * std::cos (w);
                const float y = (1.0f - h) * std::sin (w);
                const float lag = std::atan2 (y, x);
                const float mag = h / std::sqrt (x * x + y * y);

                v.period[s] = sr / fp;
                // The lowpass delays the loop by lag / w samples, so the read delay is shortened
                // by that much; without this, darker strings would sound flat.
                v.readDelay[s] = std::max (sr / fp - lag / w, 2.0f);
                // Kept apart from the rest because the power depends on c2 alone, while the pitch
                // may move at each call.
                if (! cached || d.c2 != c.pluckLengthC2)
                {
                    c.pluckLengthC2 = d.c2;
                    c.pluckLength = 0.05f * std::pow (200.0f, d.c2); // the 60 dB decay time
                }
                const float decay = std::exp (-6.9077553f / (c.pluckLength * fp)); // 10^(-3 / (T fp))
                // decay is the loss wanted per period. Dividing by mag makes up for what the
                // lowpass already takes at this frequency, and the cap keeps the gain below 1
                // however large that correction is.
                v.loopGain[s] = std::min (decay / mag, 0.9995f);
                v.loopCoef[s] = h;
                // The longer the string rings, the less input it gets: a loop product of 0.99
                // gives 0.02. The floor keeps some input for the longest decays.
                v.inputGain[s] = std::max (2.0f * (1.0f - v.loopGain[s] * mag), 0.01f);

                const float fc = juce::jlimit (10.0f, 0.45f * sr, std::min (16.0f * fp, 0.35f * sr));
                v.pluckFilter[s].setCoefs (std::tan (pi * fc / sr), 1.414f);
            }
            // Stays outside the comparison, since c3 is not one of the inputs tested there.
            v.excite[s] = d.c3;
        }
        else if (d.type == Modal)
        {
            const int mat = juce::jlimit (0, numMaterials - 1, d.mat);
            // Ranges from 0.5 to 1.5. With c3 = 0.5 and no tone it is 1, which leaves the
            // material's ratios as they are.
            const float spread = juce::jlimit (0.0f, 1.0f, d.c3 + 0.5f * tone) + 0.5f;
            auto& m = v.modal[s];
            const auto& material = materials[mat];
            bool refresh = ! cached || f != c.modalF;

            // The mode ratios and decay radii do not depend on the frequency.
            if (! cached || spread != c.modalS || d.c1 != c.modalC1 || d.c2 != c.modalC2 || mat != c.modalMat)
            {
                c.modalS = spread;
                c.modalC1 = d.c1;
                c.modalC2 = d.c2;
                c.modalMat = mat;
                refresh = true;

                m.modeCount = std::min ((int) material.ratios.size(), maxModes);
                const float u = std::pow (200.0f, d.c1);
                for (int j = 0; j < m.modeCount; ++j)
                {
                    // Spread stretches the distance from ratio 1, so the fundamental stays put: a
                    // ratio of 3 becomes 2 at spread 0.5 and 4 at 1.5.
                    const float r = std::max ((material.ratios[(size_t) j] - 1.0f) * spread + 1.0f, 0.1f);
                    // c1 sets the decay time from 0.05 s to 10 s, and c2 shortens that of higher
                    // modes: at c2 = 0.5 a mode of ratio 2 rings half as long.
                    const float t = std::max (0.05f * u * std::pow (r, -2.0f * d.c2), 0.005f);
                    m.ratio[j] = r;
                    // A pole radius whose power after t seconds of samples is 0.001, a fall of 60
                    // dB.
                    m.radius[j] = std::pow (10.0f, -3.0f / (t * sr));
                }
            }

            if (refresh)
            {
                c.modalF = f;
                float largest = 0.0f;
                for (float g : material.gains)
                    largest = std::max (largest, g);
                // Keeps the division by largest defined when the material has no positive gain.
                if (largest <= 0.0f)
                    largest = 1.0f;

                float energy = 0.0f;
                for (int j = 0; j < maxModes; ++j)
                {
                    // Unused modes are cleared, so a material with fewer modes leaves none of the
                    // previous one's coefficients behind.
                    if (j >= m.modeCount)
                    {
                        m.c1A[j] = m.c2A[j] = m.gainA[j] = m.sinA[j] = 0.0f;
                        m.c1B[j] = m.c2B[j] = m.inB[j] = m.gainB[j] = 0.0f;
                        continue;
                    }
                    const float gain = j < (int) material.gains.size() ? material.gains[(size_t) j] : 0.0f;
                    const float rho = m.radius[j];
                    const float fm = m.ratio[j] * f;
                    // A mode outside this range is muted through its gains, but still gets poles
                    // at a limited frequency, so its recursion stays stable and can come back when
                    // the pitch moves.
                    const bool inRange = fm > 20.0f && fm < 0.45f * sr;
                    const float w = 2.0f * pi * (fm < 20.0f ? 20.0f : std::min (fm, 0.45f * sr)) / sr;
                    const float cw = std::cos (w), sw = std::sin (w);

                    m.c1A[j] = 2.0f * rho * cw;
                    m.c2A[j] = rho * rho;
                    m.sinA[j] = sw;
                    m.gainA[j] = inRange ? gain : 0.0f;
                    energy += m.gainA[j] * m.gainA[j];

                    // The second set of resonators has a bandwidth of a third of the mode's
                    // frequency instead of a decay time, so it responds broadly to incoming
                    // signal.
                    const float radius = fm > 20.0f ? std::exp (-pi * (fm / 3.0f) / sr) : std::exp (-20.94395f / sr);
                    m.c1B[j] = 2.0f * radius * cw;
                    m.c2B[j] = radius * radius;
                    m.inB[j] = 2.0f * (1.0f - radius) * sw;
                    m.gainB[j] = inRange ? gain / largest : 0.0f;
                }
                // Scales the first set to unit energy: gains 3 and 4 become 0.6 and 0.8. The small
                // constant prevents a division by zero when all modes are muted.
                const float norm = std::sqrt (1.0e-9f + energy);
                for (int j = 0; j < m.modeCount; ++j)
                    m.gainA[j] /= norm;
            }
        }
    }
}

float Engine::tickOperator (Voice& v, int s, int type, float pm, float fb, float amp) noexcept
{
    return tickOne (v, s, type, pm, fb, amp, stringLen, stringMask);
}

// Runs routings with feedback between operators through one kernel, for all voices of a group
// together. It gathers the operators that run into a compact list, lends the kernel the voices'
// last outputs and stores them back afterwards. Returning false sends the stretch to runLiteral.
bool Engine::runCyclic (Voice* const* group, int n, int count, int numOrder, const Settings& settings,
                        const Routing& routing, Scratch& sc) noexcept
{
#if ORB_ENGINE_SSE2
    CycleOp ops[numSlots];
    int numOps = 0;
    bool seen[numSlots] = {};
    for (int k = 0; k < numOrder; ++k)
    {
        const int s = routing.order[(size_t) k] & 15;
        const auto& slot = routing.slots[(size_t) s];
        if (seen[s] || slot.numMods < 0 || slot.numMods > Routing::maxMods)
            return false; // the scalar loop takes what the kernel's one state per slot cannot
        seen[s] = true;

        auto& op = ops[numOps];
        op.s = s;
        op.type = plan.type[s];
        bool any = false;
        for (int l = 0; l < n; ++l)
        {
            auto& v = *group[l];
            op.runs[l] = v.table[s] != nullptr && ! silentOperator (v, s, op.type, opEnv[s]);
            if (v.table[s] != nullptr && ! op.runs[l])
                skipSilent (v, s, op.type, count);
            any = any || op.runs[l];
        }
        for (int l = n; l < maxLanes; ++l)
            op.runs[l] = false;
        // numOps has not moved yet, so the next operator overwrites this entry.
        if (! any)
            continue; // silent in every voice for the whole stretch: it holds its last output

        op.numMods = slot.numMods;
        for (int j = 0; j < slot.numMods; ++j)
        {
            op.src[j] = slot.modSrc[(size_t) j] & 15;
            op.amount[j] = plan.modAmount[s][j];
        }
        op.self = slot.selfLink >= 0;
        // A quarter of the amount, because the feedback input is the sum of the last two outputs,
        // as in runLiteral.
        op.selfAmount = plan.selfAmount[s] * 0.25f;
        op.ams = settings.def[(size_t) (slot.def & 7)].ams;
        op.env = opEnv[s];
        op.path = slot.out >= 0 ? (slot.out & 3) : -1;
        ++numOps;
    }

    // Holds each slot's output, not just those in the list, since a running operator may be
    // modulated by one that is silent and holding. Padding lanes stay 0.
    alignas (16) float outs[numSlots][maxLanes] = {};
    for (int l = 0; l < n; ++l)
        for (int s = 0; s < numSlots; ++s)
            outs[s][l] = group[l]->out[s];

    runCycle (group, n, count, ops, numOps, sc.cut, sc.pathIn, outs, stringLen, stringMask);
    // Records which lanes received operator output on each path. Earlier marks are kept, as
    // several operators can feed one path.
    for (int k = 0; k < numOps; ++k)
        if (ops[k].path >= 0)
            for (int l = 0; l < maxLanes; ++l)
                sc.pathFed[ops[k].path][l] = sc.pathFed[ops[k].path][l] || ops[k].runs[l];

    for (int l = 0; l < n; ++l)
        for (int s = 0; s < numSlots; ++s)
            group[l]->out[s] = outs[s][l];
    return true;
#else
    juce::ignoreUnused (group, n, count, numOrder, settings, routing, sc);
    return false;
#endif
}

// Works for any order, repeated slots included, as nothing is done in blocks. It doesn't track
// which lanes sound, so it marks each path as fed in each lane.
void Engine::runLiteral (Voice* const* group, int n, int count, int numOrder, const Settings& settings,
                         const Routing& routing, Scratch& sc) noexcept
{
    float* const cut = sc.cut;
    auto& pathIn = sc.pathIn;
    // One sample at a time through the whole matrix: a modulator later in the order gives its previous sample.
    for (auto& fed : sc.pathFed)
        std::fill (std::begin (fed), std::end (fed), true);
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
                // Tested for each sample, because an operator can fall silent in the middle of the
                // stretch.
                if (shortcuts && silentOperator (v, s, type, opEnv[s]))
                {
                    skipSilent (v, s, type, 1);
                    continue;
                }
                const auto& slot = routing.slots[(size_t) s];
                const auto& d = settings.def[(size_t) (slot.def & 7)];

                v.ownAmp[s] += v.ownAmpStep[s];
                const float e = v.env[s].step (opEnv[s]);
                // Both amplitude LFOs scale the envelope: ams 0.5 with a cut of 0.4 leaves a
                // factor of 0.8.
                const float amp = (1.0f - d.ams * cut[i * maxLanes + l]) * e * v.ownAmp[s];
                float pm = 0.0f;
                for (int j = 0; j < slot.numMods; ++j)
                    pm += plan.modAmount[s][j] * v.out[slot.modSrc[(size_t) j] & 15];
                // Averaging two past outputs damps feedback that would flip sign at each sample: 1
                // and -1 sum to 0.
                const float fb = slot.selfLink >= 0 ? (v.y1[s] + v.y2[s]) * (plan.selfAmount[s] * 0.25f) : 0.0f;

                const float out = tickOperator (v, s, type, pm, fb, amp);
                // A pluck modulates others and itself with its filter's low output, while the path
                // gets the unfiltered one. It is read after tickOperator, which must have run for
                // this sample first.
                const float mod = type == Pluck ? v.pluckFilter[s].low : out;
                v.out[s] = mod;
                v.y2[s] = v.y1[s];
                v.y1[s] = mod;
                if (slot.out >= 0)
                    pathIn[slot.out & 3][i * maxLanes + l] += out;
            }
        }
    }
}

// Runs the operators of one or two voice groups for count samples, adding their sound to each
// group's pathIn. The cuts come first and only once, because computeCut moves the voices' ramps on
// and all operators of the stretch read the same result.
void Engine::runOperators (Voice* const* const* groups, const int* sizes, Scratch* const* scratches, int numGroups,
                           int count, const Settings& settings, const Routing& routing) noexcept
{
    for (int g = 0; g < numGroups; ++g)
        computeCut (groups[g], sizes[g], count, scratches[g]->cut);

    const int numOrder = juce::jlimit (0, numSlots, routing.numOrder);

    // Block processing needs each modulator finished before its reader, which a cycle rules out.
    // With shortcuts off, even acyclic routings take the sample loop.
    if (! (shortcuts && plan.acyclic))
    {
        for (int g = 0; g < numGroups; ++g)
        {
            Voice* const* const group = groups[g];
            const int n = sizes[g];
            auto& sc = *scratches[g];
#if ORB_ENGINE_SSE2
            if (shortcuts && runCyclic (group, n, count, numOrder, settings, routing, sc))
                continue;
#endif
            runLiteral (group, n, count, numOrder, settings, routing, sc);
        }
        return;
    }


    if (numGroups == 2)
        runAcyclic<2> (groups, sizes, scratches, count, numOrder, settings, routing);
    else
        runAcyclic<1> (groups, sizes, scratches, count, numOrder, settings, routing);
}

// For each operator in turn it finds the running lanes, sums their modulation into pm, picks a
// kernel, and finally adds the output to the path. The order in routing must put modulators before
// their readers, since these read the buffers in mods as already complete.
template <int numGroups>
void Engine::runAcyclic (Voice* const* const* groups, const int* sizes, Scratch* const* scratches, int count,
                         int numOrder, const Settings& settings, const Routing& routing) noexcept
{
    // No cycles: each operator runs over the whole stretch after its modulators, for all voices of a group, and
    // the groups side by side. Buffers interleave a group's voices: sample i of lane l at i * maxLanes + l.
    const int block = count * maxLanes;
    bool live[2] = {};
    for (int g = 0; g < numGroups; ++g)
    {
        Voice* const* const group = groups[g];
        const int n = sizes[g];
        for (int k = 0; k < numOrder && ! live[g]; ++k)
        {
            const int s = routing.order[(size_t) k] & 15;
            // One running operator in one voice is enough to make the whole group live.
            for (int l = 0; l < n; ++l)
                live[g] = live[g] || (group[l]->table[s] != nullptr && ! silentOperator (*group[l], s, plan.type[s], opEnv[s]));
        }
        if (! live[g])
        {
            // Nothing sounds or modulates: nothing reads the modulation buffers either.
            for (int k = 0; k < numOrder; ++k)
            {
                const int s = routing.order[(size_t) k] & 15;
                for (int l = 0; l < n; ++l)
                    if (group[l]->table[s] != nullptr)
                        skipSilent (*group[l], s, plan.type[s], count);
            }
            continue;
        }
        // A partly filled group has lanes that no voice writes. They are zeroed, because the sums
        // below run over whole blocks and would otherwise pick up old samples.
        if (n < maxLanes)
            for (auto& m : scratches[g]->mods)
                std::fill_n (m, block, 0.0f);
    }

    for (int k = 0; k < numOrder; ++k)
    {
        const int s = routing.order[(size_t) k] & 15;
        const auto& slot = routing.slots[(size_t) s];
        const int type = plan.type[s];
        const bool self = slot.selfLink >= 0;
        const bool modulated = self || slot.numMods > 0;
        const OpShared op { opEnv[s], settings.def[(size_t) (slot.def & 7)].ams, plan.selfAmount[s], count };

        // A feedback wave operator is one long chain from sample to sample: two groups' chains share the registers.
        const bool pairable = wideKernels && type == Wave && self && numGroups == 2;
        const bool zeroPm = slot.numMods == 0 && (self || type == Modal); // the kernels that read pm without modulators
        bool runs[2][maxLanes] = {}, summed[2] = {};
        // -1 means that no paired kernel is waiting; otherwise selfAmp holds the amplitude mode it
        // is to run with.
        int running[2] = {}, selfAmp[2] = { -1, -1 };
        const float* anyTable[2] = {};
        for (int g = 0; g < numGroups; ++g)
        {
            if (! live[g])
                continue;
            Voice* const* const group = groups[g];
            const int n = sizes[g];
            auto& sc = *scratches[g];
            float* const pm = sc.pm;
            float* const sig = sc.sig;
            float* const cut = sc.cut;
            float* const mod = sc.mods[s];

            for (int l = 0; l < n; ++l)
            {
                auto& v = *group[l];
                runs[g][l] = v.table[s] != nullptr && ! silentOperator (v, s, type, opEnv[s]);
                if (runs[g][l])
                {
                    ++running[g];
                    // One table from a running lane, given to the group kernels, as lanes that
                    // don't run may have a null one.
                    anyTable[g] = v.table[s];
                }
                else if (v.table[s] != nullptr)
                {
                    skipSilent (v, s, type, count);
                }
            }
            if (running[g] == 0)
                continue;

            Lane lanes[maxLanes];
            int count2 = 0;
            for (int l = 0; l < n; ++l)
                if (runs[g][l])
                    lanes[count2++] = Lane { group[l], pm + l, cut + l, mod + l, (type == Pluck ? sig : mod) + l, l };

            // Steady when no lane's amplitude can move: envelope settled, own LFO still, no matrix-LFO cut moving.
            bool steady = true;
            for (int r = 0; r < running[g] && steady; ++r)
            {
                const auto& v = *lanes[r].v;
                // The ends of the cut are enough to compare: it moves in one direction to its
                // target and then holds, so equal ends mean that it is constant.
                steady = v.env[s].settled (op.env) && v.ownAmpStep[s] == 0.0f
                         && (op.ams == 0.0f || lanes[r].cut[0] == lanes[r].cut[(count - 1) * maxLanes]);
            }
            // The faster amplitude modes need all running lanes in the same envelope stage; a
            // single lane that differs makes the group use the general one.
            bool decaying = ! steady, releasing = ! steady;
            for (int r = 0; r < running[g]; ++r)
            {
                decaying = decaying && lanes[r].v->env[s].stage == Envelope::Decay;
                releasing = releasing && lanes[r].v->env[s].stage == Envelope::Release;
            }
            const int amp = steady ? AmpMode::steady
                                   : (decaying ? AmpMode::decaying : (releasing ? AmpMode::releasing : AmpMode::moving));

            // The wide kernels take a lone modulator's output and amount as they are, and the paired feedback
            // kernel runs on its feedback alone without a buffer of zeros; every other kernel reads the sum in pm.
            const bool wide = wideKernels && type == Wave && ! self && amp != AmpMode::moving;
            const bool paired = pairable && amp != AmpMode::moving;
            const float* const lone = slot.numMods == 1 ? sc.mods[slot.modSrc[0] & 15] : nullptr;
            if (! (wide && lone != nullptr))
            {
                // (The first product stands for 0 + product: only the sign of a zero can differ, which no operator hears.)
                if (zeroPm && ! paired)
                    std::fill_n (pm, block, 0.0f);
                for (int j = 0; j < slot.numMods; ++j)
                {
                    const float amount = plan.modAmount[s][j];
                    const float* src = sc.mods[slot.modSrc[(size_t) j] & 15];
                    // The first modulator overwrites pm, which saves clearing it; the others add
                    // to it.
                    if (j == 0)
                        for (int x = 0; x < block; ++x)
                            pm[x] = amount * src[x];
                    else
                        for (int x = 0; x < block; ++x)
                            pm[x] += amount * src[x];
                }
            }

            if (type == Modal)
            {
                for (int r = 0; r < running[g]; ++r)
                {
                    // An unmodulated voice still takes the driven variant while its drivenDirty
                    // flag is set.
                    const bool driven = slot.numMods > 0 || self || lanes[r].v->drivenDirty[s];
                    if (self)
                        runModal<true, true> (lanes[r], s, op);
                    else if (driven)
                        runModal<false, true> (lanes[r], s, op);
                    else
                        runModal<false, false> (lanes[r], s, op);
                }
            }
#if ORB_ENGINE_SSE2
            else if (type != Pluck)
            {
                if (paired)
                {
                    selfAmp[g] = amp; // run below, with the other group's
                }
                else if (wide)
                {
                    // Where every lane runs, the kernel adds its outputs into the path's input as it goes.
                    summed[g] = slot.out >= 0 && running[g] == maxLanes;
                    runWaveWideGroup (modulated, amp, group, runs[g], s, op, lone != nullptr ? lone : pm, cut, mod,
                                      anyTable[g], summed[g] ? sc.pathIn[slot.out & 3] : nullptr,
                                      lone != nullptr ? plan.modAmount[s][0] : 1.0f);
                }
                else if (type == WaveFilter)
                    runWaveGroup<true> (self, modulated, amp, group, runs[g], s, op, pm, cut, mod, anyTable[g]);
                else
                    runWaveGroup<false> (self, modulated, amp, group, runs[g], s, op, pm, cut, mod, anyTable[g]);
            }
#endif
#if ORB_ENGINE_SSE2
            else if (running[g] == maxLanes)
            {
                runPluckGroup (self, modulated, steady, group, s, op, pm, cut, mod, sig, stringLen, stringMask);
            }
#endif
            else
            {
                // The number of running lanes becomes a template argument, so each count has its
                // own loop. The packed list makes this possible even when the running voices are
                // not adjacent.
                switch (running[g])
                {
                    case 1: runLanes<1> (type, self, modulated, steady, lanes, s, op, stringLen, stringMask); break;
                    case 2: runLanes<2> (type, self, modulated, steady, lanes, s, op, stringLen, stringMask); break;
                    case 3: runLanes<3> (type, self, modulated, steady, lanes, s, op, stringLen, stringMask); break;
                    default: runLanes<4> (type, self, modulated, steady, lanes, s, op, stringLen, stringMask); break;
                }
            }
        }

#if ORB_ENGINE_SSE2
        // Both groups must be waiting in the same amplitude mode to share the kernel. If one has
        // nothing to run or moves differently, each waiting group runs alone.
        if (selfAmp[0] >= 0 && selfAmp[0] == selfAmp[1])
        {
            runSelfWidePair (selfAmp[0], groups, runs, s, op, zeroPm ? nullptr : scratches[0]->pm,
                             zeroPm ? nullptr : scratches[1]->pm, scratches[0]->cut, scratches[1]->cut,
                             scratches[0]->mods[s], scratches[1]->mods[s], anyTable);
        }
        else
        {
            for (int g = 0; g < numGroups; ++g)
            {
                if (selfAmp[g] < 0)
                    continue;
                // The clearing was left out earlier because the paired kernel can go without pm;
                // the single-group kernel reads it.
                if (zeroPm)
                    std::fill_n (scratches[g]->pm, block, 0.0f);
                runWaveGroup<false> (true, true, selfAmp[g], groups[g], runs[g], s, op, scratches[g]->pm,
                                     scratches[g]->cut, scratches[g]->mods[s], anyTable[g]);
            }
        }
#endif

        // Has to follow the deferred feedback kernels, whose output is not in mods before this
        // point.
        for (int g = 0; g < numGroups; ++g)
        {
            if (! live[g])
                continue;
            auto& sc = *scratches[g];
            float* const mod = sc.mods[s];
            if (running[g] == 0)
            {
                // Nothing goes to the path, but later operators may still read this buffer, and it
                // must not keep samples from an earlier stretch.
                holdLanes (mod, groups[g], sizes[g], runs[g], s, count);
                continue;
            }
            if (slot.out >= 0 && ! summed[g])
            {
                // Lanes that did not run add nothing (a zero leaves the sum as it is).
                float* const from = type == Pluck ? sc.sig : mod;
                // For all types but pluck this clears part of the modulation buffer itself, so the
                // held values are written back only after the mix. Reversing the two would send a
                // constant offset to the path.
                for (int l = 0; l < maxLanes; ++l)
                    if (! runs[g][l])
                        for (int i = 0; i < count; ++i)
                            from[i * maxLanes + l] = 0.0f;
                float* const dst = sc.pathIn[slot.out & 3];
                for (int x = 0; x < block; ++x)
                    dst[x] += from[x];
            }
            if (slot.out >= 0)
                for (int l = 0; l < maxLanes; ++l)
                    sc.pathFed[slot.out & 3][l] = sc.pathFed[slot.out & 3][l] || runs[g][l];

            // Lanes that did not run hold their last output (the padding lanes zero).
            if (running[g] < sizes[g])
                holdLanes (mod, groups[g], sizes[g], runs[g], s, count);
        }
    }
}
} // namespace Orb
