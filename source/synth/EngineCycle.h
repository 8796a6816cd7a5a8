/*
 * Computes operator samples for routings whose operators feed each other in a loop, where the
 * whole matrix has to advance one sample at a time. tickOne gives one sample of one voice's
 * operator and advances the state kept in that voice. runCycle copies the wave operators of up to
 * four voices into lane registers, steps through the stretch in the order of ops, then writes the
 * state back; it calls tickOne for plucked and modal operators, whose state stays in the voices.
 * Modulation passes between operators through outs, and sound leaves through pathIn. Tables, phase
 * steps and levels must be up to date before the call.
 */
#pragma once

// One sample of one operator, and the kernel that runs routings with cycles, included only by EngineOperators.cpp.

#include "synth/EngineKernels.h"

namespace Orb
{
namespace
{
/** One sample of operator slot s of a voice: pm is its phase modulation, fb its self-feedback, amp its amplitude. */
inline float tickOne (Engine::Voice& v, int s, int type, float pm, float fb, float amp, int stringLen, int mask) noexcept
{
    switch (type)
    {
        case Pluck:
        {
            // Each slot has its own segment of the voice's string memory, so slot 2 with
            // 4096-sample segments starts at sample 8192.
            float* const buf = v.string + (size_t) s * (size_t) stringLen;
            int w = v.writeIndex[s];
            // The loop is read before buf[w] is overwritten below. The one-pole smoothing then
            // damps the high frequencies a little more on each trip round the string.
            const float y = lagrangeRead (buf, w, v.readDelay[s], mask);
            v.loopState[s] += (y - v.loopState[s]) * v.loopCoef[s];
            // The excite value shares out the modulation: at 0.25, a quarter of pm is fed into the
            // string here and three quarters bend the read position below. The clamp bounds what
            // circulates even when the input keeps adding energy.
            buf[w] = clampTo (v.loopState[s] * v.loopGain[s] + v.excite[s] * pm * v.inputGain[s], -4.0f, 4.0f);
            // Wrapping with a mask needs stringLen to be a power of two and mask to be one less:
            // with 4096 samples, 4095 + 1 becomes 0.
            w = (w + 1) & mask;
            v.writeIndex[s] = w;
            v.stringDirty[s] = true;

            // The limits keep the read between 0.05 and 1.95 periods: with a period of 200
            // samples, a bend of 0.5 reads 300 samples back and -0.95 reads 10. Short periods meet
            // the floor of 2 instead: 30 samples at -0.95 would give 1.5.
            const float bendBy = clampTo ((1.0f - v.excite[s]) * pm + fb, -0.95f, 0.95f);
            const float z = lagrangeRead (buf, w, std::max (2.0f, v.period[s] * (1.0f + bendBy)), mask);
            const float r = amp * z * v.level[s];
            // A plucked operator has two outputs: r, returned for the path, and the filter's low
            // output, which the caller picks up as the signal for modulation and self-feedback.
            // The filter must therefore step once per sample, even when nothing listens.
            v.pluckFilter[s].step (r);
            return r;
        }
        case Modal:
        {
            // Marks the resonators as possibly ringing, in the same way as stringDirty does for
            // the string, because any input may leave energy in them after the operator falls
            // silent.
            v.drivenDirty[s] = true;
            return amp * modalStep<true> (v.modal[s], clampTo (pm + fb, -4.0f, 4.0f)) * v.level[s];
        }
        case WaveFilter:
        case Wave:
        default:
        {
            // The phase is kept as a double in cycles but advanced as a 32-bit integer, whose
            // overflow is the wrap: 0.75 plus a step of 0.5 gives 0.25. A double holds every
            // 32-bit value exactly, so converting back and forth loses nothing.
            const uint32_t ph = (uint32_t) (v.phase[s] * phaseScale);
            // Modulation shifts only the position read. The stored phase advances by the plain
            // step, so modulation never builds up into a drift of pitch.
            const float w = readWave (v.table[s], ph + phaseOffset (pm + fb));
            v.phase[s] = (double) (uint32_t) (ph + v.phaseStep[s]) / phaseScale;
            if (type != WaveFilter)
                return amp * w * v.level[s];
            // The filter runs on the bare wave and the amplitude is applied after it, so envelope
            // changes are heard at once instead of being smoothed by the filter.
            v.wfFilter[s].step (w);
            return amp * v.wfGain[s] * v.wfFilter[s].low * v.level[s];
        }
    }
}

/** One operator of a routing with cycles, as the cycle kernel runs it. */
struct CycleOp
{
    // The slot number s selects the state in the voices and the row of outs. It differs from the
    // operator's position in ops, which selects its entry in waves.
    int s = 0, type = Wave;
    int numMods = 0;
    // Only the first numMods entries of src and amount are meaningful; the rest are left unset.
    int src[Routing::maxMods];
    float amount[Routing::maxMods];
    bool self = false;
    float selfAmount = 0.0f; // already scaled by a quarter
    float ams = 0.0f;
    EnvCoefs env;
    int path = -1;             // output path, -1 none
    // Lanes from the number of voices upwards must be false: the wave setup looks at all four
    // lanes and follows the voice pointer of each one marked here.
    bool runs[Engine::maxLanes]; // lanes that run it (the others hold their last output)
};

#if ORB_ENGINE_SSE2
/** A wave operator's four lanes in SSE registers between samples. */
struct CycleWave
{
    const float* table[4];
    __m128i phase, inc, stage;
    __m128 y1, y2, own, ownStep, level, gain, envLevel, amp, held, runs;
    Svf4 filter;
    // The operator's constants, ready for the lanes.
    __m128 amount[Routing::maxMods], selfAmount, ams, sustain, decayCoef, releaseCoef, attackInc, silence;
    // These point at live rows of outs and are not copies. That is what gives a modulator earlier
    // in the order its current sample and a later one its previous sample.
    const float* src[Routing::maxMods]; // the modulators' outputs
    float* path;                        // the path input, null for none
    int numMods;
    bool all; // every lane runs
    bool self, filtered;
    int ampMode; // 0 steady, 1 every lane decaying, 2 every lane releasing, 3 any stage
};

/** A routing with cycles, all voices of the group side by side, one sample at a time through the whole
    matrix in the routing's order: a modulator later in the order gives its previous sample. Wave and
    filtered-wave operators run in the lanes of SSE registers; plucked and modal ones lane by lane.
    Every lane does the operations of the literal scalar loop. `outs` holds each slot's last output per
    lane (the modulation sources, interleaved like the buffers) and is left with the new ones. */
inline void runCycle (Engine::Voice* const* voices, int n, int count, const CycleOp* ops, int numOps, const float* cut,
                      float (*pathIn)[Engine::laneBlock], float (*outs)[4], int stringLen, int mask) noexcept
{
    constexpr int N = 4;
    // Indexed like ops. Entries of plucked and modal operators stay unset, so every loop over
    // waves has to skip those types first.
    CycleWave waves[Engine::numSlots];

    for (int k = 0; k < numOps; ++k)
    {
        const auto& op = ops[k];
        if (op.type != Wave && op.type != WaveFilter)
            continue;
        auto& c = waves[k];
        const int s = op.s;
        alignas (16) uint32_t phase[N], step[N];
        alignas (16) int32_t stage[N], runs[N];
        alignas (16) float y1[N], y2[N], own[N], ownStep[N], level[N], gain[N], envLevel[N], amp[N];
        const Svf* filters[N] = {};
        // The table lookup reads all four lanes without a test, so a lane that does not run
        // borrows the table of one that does. This needs at least one running lane per wave
        // operator.
        const float* anyTable = nullptr;
        bool steady = true, decaying = true, releasing = true;
        for (int l = 0; l < N; ++l)
            if (op.runs[l])
                anyTable = voices[l]->table[s];
        for (int l = 0; l < N; ++l)
        {
            if (op.runs[l])
            {
                const auto& v = *voices[l];
                c.table[l] = v.table[s];
                phase[l] = (uint32_t) (v.phase[s] * phaseScale);
                step[l] = v.phaseStep[s];
                stage[l] = v.env[s].stage;
                y1[l] = v.y1[s];
                y2[l] = v.y2[s];
                own[l] = v.ownAmp[s];
                ownStep[l] = v.ownAmpStep[s];
                level[l] = v.level[s];
                gain[l] = v.wfGain[s];
                envLevel[l] = v.env[s].level;
                // In the steady mode this value serves the whole stretch; the other modes work it
                // out again before each use.
                amp[l] = (1.0f - op.ams * cut[l]) * v.env[s].level * v.ownAmp[s];
                runs[l] = -1;
                filters[l] = &v.wfFilter[s];
                // Steady means that nothing in the amplitude moves: envelope settled, own LFO ramp
                // flat, and cut either unused or equal at both ends of the stretch. Comparing only
                // the ends relies on cut moving in one direction within a stretch.
                steady = steady && v.env[s].settled (op.env) && v.ownAmpStep[s] == 0.0f
                         && (op.ams == 0.0f || cut[l] == cut[(count - 1) * N + l]);
                decaying = decaying && v.env[s].stage == Envelope::Decay;
                releasing = releasing && v.env[s].stage == Envelope::Release;
            }
            else
            {
                c.table[l] = anyTable;
                // With phase and step both 0, an unused lane keeps reading near the start of the
                // borrowed table, and its result is masked away later.
                phase[l] = step[l] = 0u;
                stage[l] = Envelope::Idle;
                runs[l] = 0;
                y1[l] = y2[l] = own[l] = ownStep[l] = level[l] = gain[l] = envLevel[l] = amp[l] = 0.0f;
            }
        }
        c.phase = _mm_load_si128 ((const __m128i*) phase);
        c.inc = _mm_load_si128 ((const __m128i*) step);
        c.stage = _mm_load_si128 ((const __m128i*) stage);
        c.y1 = _mm_load_ps (y1);
        c.y2 = _mm_load_ps (y2);
        c.own = _mm_load_ps (own);
        c.ownStep = _mm_load_ps (ownStep);
        c.level = _mm_load_ps (level);
        c.gain = _mm_load_ps (gain);
        c.envLevel = _mm_load_ps (envLevel);
        c.amp = _mm_load_ps (amp);
        c.runs = _mm_castsi128_ps (_mm_load_si128 ((const __m128i*) runs));
        // The last output of lanes that do not run, with zeros in the running lanes, so that it
        // can later be merged with the new samples by a plain OR.
        c.held = _mm_andnot_ps (c.runs, _mm_load_ps (outs[s]));
        c.all = op.runs[0] && op.runs[1] && op.runs[2] && op.runs[3];
        c.filter.load (filters);
        // The cheapest mode that fits all running lanes wins. Four decaying lanes take mode 1, but
        // three decaying and one releasing need mode 3, which works out every stage.
        c.ampMode = steady ? 0 : (decaying ? 1 : (releasing ? 2 : 3));
        c.numMods = op.numMods;
        for (int j = 0; j < op.numMods; ++j)
        {
            c.amount[j] = _mm_set1_ps (op.amount[j]);
            c.src[j] = outs[op.src[j]];
        }
        c.selfAmount = _mm_set1_ps (op.selfAmount);
        c.ams = _mm_set1_ps (op.ams);
        c.sustain = _mm_set1_ps (op.env.sustain);
        c.decayCoef = _mm_set1_ps (op.env.decayCoef);
        c.silence = _mm_set1_ps (op.env.silence);
        c.releaseCoef = _mm_set1_ps (op.env.releaseCoef);
        c.attackInc = _mm_set1_ps (op.env.attackInc);
        c.path = op.path >= 0 ? pathIn[op.path] : nullptr;
        c.self = op.self;
        c.filtered = op.type == WaveFilter;
    }

    const __m128 one = _mm_set1_ps (1.0f), floor = _mm_set1_ps (1.0e-4f);
    // The top 11 bits of a phase index a table of 2048 steps and the low 21 bits are the fraction.
    // Phase 0x40100000 gives index 512 and fraction 1048576 / 2097152 = 0.5. Reading the next
    // sample at index 2047 needs one extra entry at the table's end.
    const __m128 fracScale = _mm_set1_ps (1.0f / 2097152.0f);
    const __m128i fracMask = _mm_set1_epi32 (0x1FFFFF);
    const __m128i attackStage = _mm_set1_epi32 (Envelope::Attack), decayStage = _mm_set1_epi32 (Envelope::Decay),
                  releaseStage = _mm_set1_epi32 (Envelope::Release);

    for (int i = 0; i < count; ++i)
    {
        const __m128 cutNow = _mm_load_ps (cut + i * N);
        for (int k = 0; k < numOps; ++k)
        {
            const auto& op = ops[k];
            const int s = op.s;

            if (op.type != Wave && op.type != WaveFilter)
            {
                for (int l = 0; l < n; ++l)
                {
                    if (! op.runs[l])
                        continue;
                    auto& v = *voices[l];
                    // The ramp and the envelope both move before the amplitude is formed, and the
                    // wave lanes keep the same order. Swapping it in one place would put the two
                    // kinds of operator a sample apart.
                    v.ownAmp[s] += v.ownAmpStep[s];
                    const float e = v.env[s].step (op.env);
                    const float amp = (1.0f - op.ams * cut[i * N + l]) * e * v.ownAmp[s];
                    float pm = 0.0f;
                    for (int j = 0; j < op.numMods; ++j)
                        pm += op.amount[j] * outs[op.src[j]][l];
                    const float fb = op.self ? (v.y1[s] + v.y2[s]) * op.selfAmount : 0.0f;
                    const float out = tickOne (v, s, op.type, pm, fb, amp, stringLen, mask);
                    // The filtered signal goes to the modulation row and the feedback history,
                    // while the path receives the unfiltered one. For a modal operator they are
                    // the same.
                    const float mod = op.type == Pluck ? v.pluckFilter[s].low : out;
                    outs[s][l] = mod;
                    v.y2[s] = v.y1[s];
                    v.y1[s] = mod;
                    if (op.path >= 0)
                        pathIn[op.path][i * N + l] += out;
                }
                continue;
            }

            auto& c = waves[k];
            float* const dst = outs[s];
            if (c.ampMode != 0)
            {
                c.own = _mm_add_ps (c.own, c.ownStep);
                const __m128 x = c.envLevel;
                if (c.ampMode == 1)
                {
                    const __m128 sustain = c.sustain;
                    const __m128 decay = _mm_add_ps (sustain, _mm_mul_ps (_mm_sub_ps (x, sustain), c.decayCoef));
                    // Lanes under the silence level become exactly 0. The stage remains decay, so
                    // this mode has no stage to write back.
                    c.envLevel = _mm_andnot_ps (_mm_cmplt_ps (decay, c.silence), decay);
                }
                else if (c.ampMode == 2)
                {
                    // Below 1e-4 the level is 0 (and the stage idle, set afterwards), and stays so.
                    const __m128 r = _mm_mul_ps (x, c.releaseCoef);
                    // For example, 1.5e-4 with a coefficient of 0.5 gives 7.5e-5, which is below
                    // the floor and becomes 0.
                    c.envLevel = _mm_andnot_ps (_mm_cmplt_ps (r, floor), r);
                }
                else
                {
                    // Envelope::step in every lane: each stage's result, then the lane's own stage picks one.
                    const __m128 attack = _mm_add_ps (x, c.attackInc);
                    // An attack that reaches 1 is held at exactly 1 for this sample and decays
                    // from the next: 0.98 plus 0.05 gives 1, not 1.03.
                    const __m128 attackDone = _mm_cmpge_ps (attack, one);
                    const __m128 attackLevel = _mm_or_ps (_mm_and_ps (attackDone, one), _mm_andnot_ps (attackDone, attack));
                    const __m128 sustain = c.sustain;
                    const __m128 decayed = _mm_add_ps (sustain, _mm_mul_ps (_mm_sub_ps (x, sustain), c.decayCoef));
                    const __m128 decay = _mm_andnot_ps (_mm_cmplt_ps (decayed, c.silence), decayed);
                    const __m128 release = _mm_mul_ps (x, c.releaseCoef);
                    const __m128 releaseDone = _mm_cmplt_ps (release, floor);
                    const __m128 releaseLevel = _mm_andnot_ps (releaseDone, release);
                    const __m128 inAttack = _mm_castsi128_ps (_mm_cmpeq_epi32 (c.stage, attackStage));
                    const __m128 inDecay = _mm_castsi128_ps (_mm_cmpeq_epi32 (c.stage, decayStage));
                    const __m128 inRelease = _mm_castsi128_ps (_mm_cmpeq_epi32 (c.stage, releaseStage));
                    const __m128 moving = _mm_or_ps (_mm_or_ps (inAttack, inDecay), inRelease);
                    // The masks exclude each other, so OR picks one result per lane; an idle lane
                    // keeps its level. The stages must change only after this, or a lane finishing
                    // its attack would already be treated as decaying.
                    c.envLevel = _mm_or_ps (_mm_or_ps (_mm_and_ps (inAttack, attackLevel), _mm_and_ps (inDecay, decay)),
                                            _mm_or_ps (_mm_and_ps (inRelease, releaseLevel), _mm_andnot_ps (moving, x)));
                    const __m128i toDecay = _mm_castps_si128 (_mm_and_ps (inAttack, attackDone));
                    const __m128i toIdle = _mm_castps_si128 (_mm_and_ps (inRelease, releaseDone));
                    // Attack (1) becomes decay (2) (the mask is -1), release (3) becomes idle (0).
                    c.stage = _mm_sub_epi32 (c.stage, toDecay);
                    c.stage = _mm_andnot_si128 (toIdle, c.stage);
                }
                c.amp = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (one, _mm_mul_ps (c.ams, cutNow)), c.envLevel), c.own);
            }

            __m128i x = c.phase;
            if (c.numMods > 0 || c.self)
            {
                // Feedback uses the sum of the last two outputs, which damps the sample-to-sample
                // flipping that strong feedback on a single sample tends to cause.
                __m128 pm = c.self ? _mm_mul_ps (_mm_add_ps (c.y1, c.y2), c.selfAmount) : _mm_setzero_ps();
                if (c.numMods > 0)
                {
                    __m128 sum = _mm_mul_ps (c.amount[0], _mm_load_ps (c.src[0]));
                    for (int j = 1; j < c.numMods; ++j)
                        sum = _mm_add_ps (sum, _mm_mul_ps (c.amount[j], _mm_load_ps (c.src[j])));
                    pm = c.self ? _mm_add_ps (sum, pm) : sum; // (the sign of a zero sum does not matter)
                }
                x = _mm_add_epi32 (x, phaseOffset4 (pm));
            }
            // SSE2 has no gathered load, so the indices go through memory and each lane fetches
            // its two neighbouring samples by itself. The shift is unsigned, which keeps the index
            // within 0 to 2047.
            alignas (16) int32_t index[N];
            _mm_store_si128 ((__m128i*) index, _mm_srli_epi32 (x, 21));
            const __m128 t = _mm_mul_ps (_mm_cvtepi32_ps (_mm_and_si128 (x, fracMask)), fracScale);
            const float* p0 = c.table[0] + index[0];
            const float* p1 = c.table[1] + index[1];
            const float* p2 = c.table[2] + index[2];
            const float* p3 = c.table[3] + index[3];
            const __m128 a = _mm_setr_ps (p0[0], p1[0], p2[0], p3[0]);
            const __m128 b = _mm_setr_ps (p0[1], p1[1], p2[1], p3[1]);
            const __m128 w = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), t));
            c.phase = _mm_add_epi32 (c.phase, c.inc);

            __m128 out;
            if (c.filtered)
            {
                c.filter.step (w);
                out = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (c.amp, c.gain), c.filter.low), c.level);
            }
            else
            {
                out = _mm_mul_ps (_mm_mul_ps (c.amp, w), c.level);
            }
            // The older sample must be saved before y1 is replaced, or feedback would see the same
            // sample twice.
            c.y2 = c.y1;
            if (c.all)
            {
                c.y1 = out;
                _mm_store_ps (dst, out);
            }
            else
            {
                // Lanes that do not run keep their last output and add nothing to the path.
                out = _mm_and_ps (c.runs, out);
                c.y1 = out;
                _mm_store_ps (dst, _mm_or_ps (out, c.held));
            }
            if (c.path != nullptr)
            {
                float* const to = c.path + i * N;
                // The aligned load and store need pathIn on a 16-byte boundary; each sample then
                // takes exactly four floats. Adding, not storing, lets several operators share a
                // path.
                _mm_store_ps (to, _mm_add_ps (_mm_load_ps (to), out));
            }
        }
    }

    for (int k = 0; k < numOps; ++k)
    {
        const auto& op = ops[k];
        if (op.type != Wave && op.type != WaveFilter)
            continue;
        const auto& c = waves[k];
        const int s = op.s;
        alignas (16) uint32_t phase[N];
        alignas (16) int32_t stage[N];
        alignas (16) float y1[N], y2[N], own[N], envLevel[N];
        _mm_store_si128 ((__m128i*) phase, c.phase);
        _mm_store_si128 ((__m128i*) stage, c.stage);
        _mm_store_ps (y1, c.y1);
        _mm_store_ps (y2, c.y2);
        _mm_store_ps (own, c.own);
        _mm_store_ps (envLevel, c.envLevel);
        Svf* filters[N] = {};
        for (int l = 0; l < N; ++l)
        {
            // A lane that did not run was filled with zeros at the start, so writing it back would
            // wipe the voice's phase and history.
            if (! op.runs[l])
                continue;
            auto& v = *voices[l];
            v.phase[s] = (double) phase[l] / phaseScale;
            v.y1[s] = y1[l];
            v.y2[s] = y2[l];
            // In the steady mode the ramp and envelope did not move, so the voice already holds
            // the right values.
            if (c.ampMode != 0)
            {
                v.ownAmp[s] = own[l];
                v.env[s].level = envLevel[l];
                if (c.ampMode == 3)
                    v.env[s].stage = stage[l];
                else if (c.ampMode == 2 && envLevel[l] == 0.0f)
                    v.env[s].stage = Envelope::Idle;
            }
            if (op.type == WaveFilter)
                filters[l] = &v.wfFilter[s];
        }
        c.filter.store (filters);
    }
}
#endif
} // namespace
} // namespace Orb
