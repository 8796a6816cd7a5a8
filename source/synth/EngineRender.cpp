/*
 * Renders the synth's audio: it turns the active voices into stereo output, block by block. render
 * first rebuilds the plan from the settings and routing, then splits the block into chunks no
 * longer than the buses and cuts each chunk at control steps. control moves the envelopes, LFOs
 * and morph of the voices and retires finished ones, and renderGroups then computes the samples up
 * to the next control step. Once a chunk's buses are filled, the effects run on them path by path,
 * and masterStage sums them into the output and the scope buffer. The plan, the buses, the ring
 * mix rows and the control countdown are shared state that ties these steps together, so makePlan
 * must come before control and renderGroups. Values that are not finite are caught at several
 * stages and counted in nonFinite.
 */
#include "synth/Engine.h"
#include "synth/EngineSimd.h"
#include "synth/Vocabulary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orb
{
namespace
{
#ifndef ORB_GROUP
 #define ORB_GROUP 4
#endif
// A build may override this, but it must stay from 1 to maxLanes, because render fills a lane row
// up to this count before it hands the group over.
constexpr int groupSize = ORB_GROUP;

inline float noteFrequency (int note, float bend) noexcept
{
    // Note 69 with no bend gives 440 Hz and each 12 semitones double it, so note 81 gives 880. The
    // bend is in semitones and may be fractional.
    return (float) (440.0 * std::exp2 ((note - 69 + (double) bend) / 12.0));
}

// Compares bit patterns instead of values, so a NaN matches an identical NaN, while 0 and -0 count
// as different.
bool sameBits (float a, float b) noexcept
{
    uint32_t x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}

/** Whether either LFO of a path moves anything (advancePathLfos passes over those that do not). */
bool lfosMove (const PathSettings& ps) noexcept
{
    // The tests are negated so that an amount that is NaN counts as moving; a plain "greater or
    // equal" would treat it as still.
    return ! (std::fabs (ps.lfo[0].amt) < 1.0e-6f) || ! (std::fabs (ps.lfo[1].amt) < 1.0e-6f);
}

/** Replaces every sample that is not a finite number with 0; true when there was one. */
bool silenceNonFinite (float* x, int n) noexcept
{
    // An all-ones exponent carries into bit 31: integer work only, so the scan vectorises.
    uint32_t carry = 0;
    for (int i = 0; i < n; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, x + i, sizeof (bits));
        // The mask drops the sign, so negative numbers cannot set bit 31 by themselves. 1.0 gives
        // 0x3f800000 + 0x00800000 = 0x40000000, which leaves the bit clear; infinity gives
        // 0x7f800000 + 0x00800000 = 0x80000000, which sets it.
        carry |= (bits & 0x7f800000u) + 0x00800000u;
    }
    if ((carry & 0x80000000u) == 0)
        return false;
    // The slower pass with a branch per sample runs only after the scan has found something, so
    // clean buffers pay for the scan alone.
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (x[i]))
            x[i] = 0.0f;
    return true;
}

/** Whether every operator and path output and morph weight of a voice is a finite number. */
bool outputsFinite (const Engine::Voice& v) noexcept
{
    // An all-ones exponent carries into bit 31, as in silenceNonFinite.
    uint32_t carry = 0;
    const auto check = [&carry] (float x) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        carry |= (bits & 0x7f800000u) + 0x00800000u;
    };
    for (const float o : v.out)
        check (o);
    for (const auto& p : v.paths)
        check (p.out);
    for (const float w : v.weights)
        check (w);
    return (carry & 0x80000000u) == 0;
}
} // namespace

// Works out once per render call what stays fixed throughout it: envelope coefficients, link
// amounts and the flags that pick a rendering strategy. The masks and limits on indices keep a
// stray value in the routing from reaching outside the tables.
void Engine::makePlan (const Settings& settings, const Routing& routing) noexcept
{
    plan.ringOn = settings.ring.on;
    plan.ringLive = ringIsLive (settings, routing);

    // Maps a slot to its place in the processing order; -1 marks a slot that is not in it.
    int position[numSlots];
    std::fill (std::begin (position), std::end (position), -1);
    const int numOrder = juce::jlimit (0, numSlots, routing.numOrder);
    for (int k = 0; k < numOrder; ++k)
        position[routing.order[k] & 15] = k;

    // Stays true only while each modulator of a used slot comes earlier in the order than that
    // slot. With order 2, 0, 1, slot 0 may take slot 2 as a modulator, but taking slot 1 (place 2,
    // not before place 1) clears the flag, as does a source that is not in the order.
    plan.acyclic = true;
    plan.anyOwnLfo = false;
    plan.pairGroups = false;
    for (int s = 0; s < numSlots; ++s)
    {
        const auto& slot = routing.slots[s];
        plan.ownLfo[s] = false;
        if (! slot.used)
            continue;
        const auto& d = settings.def[slot.def & 7];
        opEnv[s] = EnvCoefs::make (d.a, d.d, d.s, d.r, sampleRate);
        // Only an operator whose sustain is 0 or less gets a silence threshold above the 0 that
        // the others keep, since a sustained one holds its level until release.
        opEnv[s].silence = d.s <= 0.0f ? silentLevel : 0.0f;
        plan.type[s] = juce::jlimit (0, 3, d.type);
        plan.ownLfo[s] = d.lp > 0.0f || d.la > 0.0f || d.lt > 0.0f;
        plan.anyOwnLfo = plan.anyOwnLfo || plan.ownLfo[s];
        plan.selfAmount[s] = slot.selfLink >= 0 ? settings.link[slot.selfLink & 31] : 0.0f;
        // One used Wave slot with a self link is enough to make render hand over groups in pairs,
        // provided wideKernels is set.
        plan.pairGroups = plan.pairGroups || (wideKernels && slot.selfLink >= 0 && plan.type[s] == Wave);
        for (int j = 0; j < slot.numMods; ++j)
        {
            plan.modAmount[s][j] = settings.link[slot.modLink[j] & 31];
            const int src = position[slot.modSrc[j] & 15];
            if (src < 0 || src >= position[s])
                plan.acyclic = false;
        }
    }

    // The four paths come first and the ring path takes the last index, so all five share one
    // coefficient table.
    for (int p = 0; p < 5; ++p)
    {
        const auto& ps = p < numPaths ? settings.path[p] : settings.ringPath;
        // The filter envelope is built for the control rate and the amplitude envelope for the
        // full sample rate. Stepping either at the other's rate would stretch or shrink its times
        // by controlPeriod.
        pathCoefs[p].filter = EnvCoefs::make (ps.fa, ps.fd, ps.fs, ps.fr, sampleRate / controlPeriod);
        pathCoefs[p].amp = EnvCoefs::make (ps.aa, ps.ad, ps.as, ps.ar, sampleRate);
    }
}

// Overwrites left and right, which must each hold numSamples values. The block may be longer than
// the buses, as it is worked through in chunks.
void Engine::render (float* left, float* right, int numSamples, const Settings& settings, const Routing& routing)
{
    if (numSamples <= 0)
        return;
    if (busLen <= 0) // not prepared
    {
        std::fill_n (left, numSamples, 0.0f);
        std::fill_n (right, numSamples, 0.0f);
        return;
    }

    const auto startTicks = juce::Time::getHighResolutionTicks();

    makePlan (settings, routing);
    rendering = true;
    // When the ring is not live the mix glides to 0.5, where the wet and dry gains are both 1 and
    // the over gain is 0. A mix of 0.75 gives wet 1, dry 0.5 and over 0.5; a mix of 0.25 gives wet
    // 0.5, dry 1 and over 0.
    const float ringTarget = plan.ringLive ? settings.ring.mix : 0.5f;
    const float smoothing = (float) ringSmoothing;

    for (int done = 0; done < numSamples;)
    {
        const int chunk = std::min (numSamples - done, busLen);
        // The buses still hold the previous chunk, and masterStage reads them even when no voice
        // plays, so they have to be cleared here.
        for (int b = 0; b < 8; ++b)
            std::fill_n (buses.data() + (size_t) b * (size_t) busLen, chunk, 0.0f);

        for (int j = 0; j < chunk;)
        {
            // The countdown outlives the chunk and the call, so control steps stay evenly spaced
            // whatever the block size. Were controlPeriod 16, it would be set to 17; a run of 10
            // samples leaves 7, and the next chunk renders 6 more before control runs again.
            if (controlCountdown <= 1)
            {
                control (settings, routing);
                controlCountdown = controlPeriod + 1;
            }
            const int count = std::min (chunk - j, controlCountdown - 1);
            controlCountdown -= count;

            for (int i = 0; i < count; ++i)
            {
                const float next = ringMix + (ringTarget - ringMix) * smoothing;
                // The glide stops when a step no longer changes the stored float, which may be a
                // hair short of the target. The rest of the run is then filled with constants.
                if (sameBits (next, ringMix))
                {
                    // Settled: every further step gives this value again.
                    std::fill (ringWet + i, ringWet + count, std::min (2.0f * ringMix, 1.0f));
                    std::fill (ringDry + i, ringDry + count, std::min (2.0f * (1.0f - ringMix), 1.0f));
                    std::fill (ringOver + i, ringOver + count, std::max (2.0f * ringMix - 1.0f, 0.0f));
                    break;
                }
                ringMix = next;
                ringWet[i] = std::min (2.0f * ringMix, 1.0f);
                ringDry[i] = std::min (2.0f * (1.0f - ringMix), 1.0f);
                ringOver[i] = std::max (2.0f * ringMix - 1.0f, 0.0f);
            }
            // Each step starts from the last mix, so a value that is not finite would never
            // recover by itself; the mix restarts from its neutral point.
            if (! std::isfinite (ringMix))
            {
                ringMix = 0.5f;
                ++nonFinite;
            }

            // Groups of four voices in index order, two at a time where a feedback chain gains from it.
            Voice* lanes[2][maxLanes];
            Voice* const* const groups[2] = { lanes[0], lanes[1] };
            const int together = plan.pairGroups ? 2 : 1;
            int sizes[2] = {}, g = 0;
            for (auto& v : voices)
            {
                if (! v.active)
                    continue;
                lanes[g][sizes[g]++] = &v;
                // The second test runs only when a group is full, and it moves on to the next
                // group as it tests. With pairs of four, 11 active voices give one call with 4 +
                // 4, and the last 3 stay behind for the call after the loop.
                if (sizes[g] == groupSize && ++g == together)
                {
                    renderGroups (groups, sizes, together, j, count, settings, routing);
                    sizes[0] = sizes[1] = g = 0;
                }
            }
            // Takes what did not fill up: 6 voices in pair mode leave sizes 4 and 2 and go as two
            // groups, while exactly 4 go as one.
            if (sizes[0] > 0)
                renderGroups (groups, sizes, sizes[1] > 0 ? 2 : 1, j, count, settings, routing);

            j += count;
        }

        bool effects[numPaths];
        for (int p = 0; p < numPaths; ++p)
        {
            float* const l = buses.data() + (size_t) p * (size_t) busLen;
            float* const r = buses.data() + (size_t) (p + numPaths) * (size_t) busLen;
            effects[p] = false;
            for (int s = 0; s < 4; ++s)
                effects[p] = effects[p] || settings.fx[p * 4 + s].type != FxType::None;

            // No effect state ever takes in a value that is not a finite number.
            if (effects[p] && (silenceNonFinite (l, chunk) | silenceNonFinite (r, chunk)))
                ++nonFinite;
            // The four slots of a path run in series on the same buffers, and process is called
            // for slots of type None too. Path p owns entries p * 4 to p * 4 + 3 of the effect
            // settings.
            for (int s = 0; s < 4; ++s)
                fx[p][s].process (l, r, chunk, settings.fx[p * 4 + s]);
        }

        if (masterStage (left + done, right + done, 0, chunk, settings))
        {
            // Something gave out a value that is not a finite number: the effect chains it came through start afresh.
            for (int p = 0; p < numPaths; ++p)
            {
                float* const l = buses.data() + (size_t) p * (size_t) busLen;
                float* const r = buses.data() + (size_t) (p + numPaths) * (size_t) busLen;
                // masterStage only reads the buses, so they still hold what the chains gave out
                // and show which path went wrong. The single | makes both channels get cleaned; ||
                // would skip the right one after a hit on the left.
                if (effects[p] && (silenceNonFinite (l, chunk) | silenceNonFinite (r, chunk)))
                    for (auto& slot : fx[p])
                        slot.resetFor (slot.getCurrentType());
            }
        }
        done += chunk;
    }

    rendering = false;
    const double elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    // The load is the time spent divided by the time the audio lasts: 2 ms for 480 samples at
    // 48000 Hz (10 ms) gives 0.2. The display gets a running average that takes in a tenth of each
    // new value.
    const float load = (float) (elapsed / ((double) numSamples / sampleRate));
    display.cpu.exchange (0.9f * display.cpu.load() + 0.1f * load);
}

// Takes one or two groups, as there are two scratch areas. The operators of all groups run in one
// call so that a pair can be worked on together; the paths then run group by group on the scratch
// that belongs to each.
void Engine::renderGroups (Voice* const* const* groups, const int* sizes, int numGroups, int start, int count,
                           const Settings& settings, const Routing& routing)
{
    Scratch* const scratches[2] = { &scratch, &pairScratch };
    for (int g = 0; g < numGroups; ++g)
    {
        for (auto& row : scratches[g]->pathIn)
            std::fill_n (row, count * maxLanes, 0.0f);
        // Clears the flags along with the rows, so that no path counts as fed by an earlier run
        // that used the same scratch.
        for (auto& fed : scratches[g]->pathFed)
            std::fill (std::begin (fed), std::end (fed), false);
    }
    runOperators (groups, sizes, scratches, numGroups, count, settings, routing);
    for (int g = 0; g < numGroups; ++g)
        runPaths (groups[g], sizes[g], start, count, settings, routing, *scratches[g]);
}

// Sums the four path buses per channel, removes DC, shapes the result and records it for the
// scope. Returns true when a sample was not finite, which tells render to look for the effect
// chain behind it.
bool Engine::masterStage (float* left, float* right, int start, int count, const Settings& settings) noexcept
{
    bool caught = false;
    const float g = 3.0f * settings.master;
    const float* bus[8];
    for (int b = 0; b < 8; ++b)
        bus[b] = buses.data() + (size_t) b * (size_t) busLen + (size_t) start;

    // Spans of samples: the bus sums, the shaper and the writes work across a span; only the DC blocker runs
    // sample by sample, both channels side by side.
    constexpr int span = 64;
    // The aligned SSE loads and stores below need this 16-byte alignment.
    alignas (16) float y[2][span];
    const float a[2] = { dcCoef[0], dcCoef[1] };
    float xPrev[2] = { dcX1[0], dcX1[1] }, yPrev[2] = { dcY1[0], dcY1[1] };
    // Wrapping by mask works only while scopeSize is a power of two.
    int pos = display.scopePos.load (std::memory_order_relaxed) & (scopeSize - 1);
    for (int done = 0; done < count; done += span)
    {
        const int m = std::min (span, count - done);
        for (int c = 0; c < 2; ++c)
        {
            const float* const* in = bus + c * numPaths;
            const float *b0 = in[0] + done, *b1 = in[1] + done, *b2 = in[2] + done, *b3 = in[3] + done;
            float* const out = y[c];
            for (int j = 0; j < m; ++j)
                out[j] = g * (b0[j] + b1[j] + b2[j] + b3[j]);
        }

        for (int j = 0; j < m; ++j)
        {
            // A value that is not a finite number is never latched: the sample is silent and the blocker starts afresh.
            for (int c = 0; c < 2; ++c)
            {
                const float x = y[c][j];
                // Passes changes and lets a constant fade: with the state at 0 and a steady input
                // of 0.5, the output is 0.5, then 0.5a, then 0.5a², which dies away for a below 1.
                const float v = a[c] * yPrev[c] + x - xPrev[c];
                if (std::isfinite (v))
                {
                    xPrev[c] = x;
                    yPrev[c] = v;
                    y[c][j] = v;
                }
                else
                {
                    xPrev[c] = yPrev[c] = y[c][j] = 0.0f;
                    caught = true;
                }
            }
        }

        // The shaper gives 0 for a silenced 0.
        for (int c = 0; c < 2; ++c)
        {
            float* const v = y[c];
            int j = 0;
#if ORB_ENGINE_SSE2
            const __m128 scale = _mm_set1_ps (0.89f);
            // Takes whole groups of four, and the scalar loop below finishes the rest: of 30
            // samples, 28 go here and 2 there. Without SSE2 the scalar loop does them all.
            for (; j + 4 <= m; j += 4)
                _mm_store_ps (v + j, _mm_mul_ps (fastTanh4 (_mm_load_ps (v + j)), scale));
#endif
            for (; j < m; ++j)
                v[j] = fastTanh (v[j]) * 0.89f;
        }

        std::copy (y[0], y[0] + m, left + done);
        std::copy (y[1], y[1] + m, right + done);
        for (int j = 0; j < m;)
        {
            // Writes up to the end of the ring buffer, then wraps. With a size of 1024 and
            // position 1000, 64 samples go in as 24 and then 40.
            const int run = std::min (m - j, scopeSize - pos);
            std::atomic<float>* const scope = display.scope + pos;
            for (int k = 0; k < run; ++k)
                scope[k].store ((y[0][j + k] + y[1][j + k]) * 0.5f, std::memory_order_relaxed);
            j += run;
            pos = (pos + run) & (scopeSize - 1);
        }
    }
    for (int c = 0; c < 2; ++c)
    {
        // The blocker worked on local copies; storing them lets the next call continue without a
        // jump.
        dcX1[c] = xPrev[c];
        dcY1[c] = yPrev[c];
    }
    display.scopePos.store (pos, std::memory_order_relaxed);
    if (caught)
        ++nonFinite;
    return caught;
}

// One control step, worth controlPeriod samples. The global phases move first, even when no voice
// sounds; then each active voice is checked, updated and possibly retired.
void Engine::control (const Settings& settings, const Routing& routing)
{
    const float dt = (float) (controlPeriod / sampleRate);
    const auto& morph = settings.morph;

    bool anyGate = false;
    for (const auto& v : voices)
        anyGate = anyGate || v.gate;

    const bool pathRuns = morph.pon && morph.mode == 0 && routing.numPoints >= 2;
    if (pathRuns)
        advancePath (globalEnvTime, globalCyclePhase, anyGate, dt, settings, routing, true, globalPathX, globalPathY);

    const auto& ml = settings.mlfo;
    // A synced rate is beats per second divided by the length in beats: 120 bpm and 4 beats give 2
    // / 4 = 0.5 cycles per second. The floor of 0.01 keeps a length of 0 from dividing by zero.
    const float mlfoRate = ml.sync ? (float) ((settings.bpm / 60.0) / std::max ((double) ml.beats, 0.01)) : ml.rate;
    globalMlfoPhase = fractionOf (globalMlfoPhase + mlfoRate * dt);
    for (int d = 0; d < 8; ++d)
    {
        const auto& def = settings.def[d];
        const float rate = def.lsync ? (float) ((settings.bpm / 60.0) / std::max ((double) def.lbeats, 0.01)) : def.lr;
        globalOwnPhase[d] = fractionOf (globalOwnPhase[d] + rate * dt);
    }

    // Wheel and pressure add to the set position and the sum is clamped: 0.5 + 1 * 0.8 becomes 1,
    // not 1.3.
    const float kx = juce::jlimit (0.0f, 1.0f, morph.x + wheel * morph.wx + pressure * morph.px);
    const float ky = juce::jlimit (0.0f, 1.0f, morph.y + wheel * morph.wy + pressure * morph.py);
    const int ringDest = settings.ring.dest & 3;

    for (auto& v : voices)
    {
        if (! v.active)
            continue;

        if (! outputsFinite (v))
        {
            // A voice whose state went to values that are not finite numbers is cut and starts afresh.
            resetVoice (v);
            ++nonFinite;
            continue;
        }

        // The exponential is worked out again only when the note or bend differs from the cached
        // pair, or at each step when shortcuts is off.
        if (! shortcuts || v.note != v.keyNote || bend != v.keyBend)
        {
            v.keyNote = v.note;
            v.keyBend = bend;
            v.freqHz = noteFrequency (v.note, bend);
        }

        advanceLfo (v, settings, dt);
        advanceOwnLfos (v, settings, routing, dt);
        updateTables (v, settings, routing);

        // Paths that do not run only move their LFOs on, which keep the noise source's sequence; the ring's
        // destination pans the ring's output whether or not anything else feeds it.
        const float note = (float) v.note;
        // Starts true and is cleared by any live path whose amplitude envelope is not idle, so a
        // voice with no live path and no live ring ends at this step.
        bool ended = true;
        for (int p = 0; p < numPaths; ++p)
        {
            const bool live = pathLive (routing, v.paths[p], p);
            if (live || (plan.ringLive && p == ringDest))
                controlPath (settings.path[p], pathCoefs[p], v.paths[p], note, dt, settings.bpm);
            else if (lfosMove (settings.path[p]))
                advancePathLfos (settings.path[p], v.paths[p], dt, settings.bpm);
            ended = ended && (! live || v.paths[p].ampEnv.idle());
        }
        if (plan.ringLive)
            controlPath (settings.ringPath, pathCoefs[ringPath], v.paths[ringPath], note, dt, settings.bpm);
        else if (plan.ringOn && lfosMove (settings.ringPath))
            advancePathLfos (settings.ringPath, v.paths[ringPath], dt, settings.bpm);

        morphVoice (v, settings, routing, pathRuns, kx, ky, dt);

        // A voice lives while the paths that run sound, and the ring path while the ring modulator is live.
        if (plan.ringLive)
            ended = ended && v.paths[ringPath].ampEnv.idle();
        // Decided after the paths have been updated, so an envelope found idle in this step frees
        // the voice before its next samples are rendered.
        if (ended)
        {
            v.active = false;
            v.note = -1;
        }
    }

    const int before = displayCountdown--;
    if (before <= 1)
    {
        // Counts control steps, not samples: at 48000 Hz, 48000 * 0.03125 / 40 = 37.5 is cut to
        // 37. The minimum of 1 covers very low sample rates.
        displayCountdown = std::max (1, (int) (sampleRate * 0.03125 / 40.0));
        publish (settings, pathRuns, kx, ky);
    }
}

// Copies the state to the display atomics. With voices sounding, the one with the highest age
// supplies the LFO, position and weight values; without any, the LFO values stay as they were last
// published.
void Engine::publish (const Settings& settings, bool pathRuns, float kx, float ky)
{
    const auto& morph = settings.morph;
    int count = 0, newest = -1;
    for (int i = 0; i < numVoices; ++i)
    {
        const auto& v = voices[i];
        display.voiceOn[i].exchange (v.active);
        if (! v.active)
            continue;
        display.voiceX[i].exchange (v.morphX);
        display.voiceY[i].exchange (v.morphY);
        ++count;
        // The comparison is strict, so of two voices with equal age the lower index stays chosen.
        if (newest < 0 || v.age > voices[newest].age)
            newest = i;
    }
    display.activeVoices.exchange (count);

    float x, y, w[numPaths];
    bool live;
    if (newest >= 0)
    {
        const auto& v = voices[newest];
        display.mlfoPhase.exchange (v.mlfoPhase);
        display.mlfoValue.exchange (v.mlfoValue);
        for (int s = 0; s < numSlots; ++s)
        {
            display.ownLfoPhase[s].exchange (v.ownPhase[s]);
            display.ownLfoValue[s].exchange (v.ownValue[s]);
        }
        x = v.morphX;
        y = v.morphY;
        std::copy (std::begin (v.weights), std::end (v.weights), w);
        live = true;
    }
    else
    {
        x = kx;
        y = ky;
        // With no voice, the position counts as live only if the global path can stand for all
        // voices: it runs, pmode is 1 and ks is off.
        live = pathRuns && morph.pmode == 1 && ! morph.ks;
        if (live)
        {
            // Blends from the knob position towards the path by amt: kx 0.2, path 0.8 and amt 0.5
            // give 0.5.
            x = kx + morph.amt * (globalPathX - kx);
            y = ky + morph.amt * (globalPathY - ky);
        }
        // There are no voice weights to copy here, so they are worked out from the position just
        // found.
        weightsFor (x, y, morph, w);
    }

    display.morphX.exchange (x);
    display.morphY.exchange (y);
    for (int k = 0; k < numPaths; ++k)
        display.weights[k].exchange (w[k]);
    display.morphLive.exchange (live);
}
} // namespace Orb
