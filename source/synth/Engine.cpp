/*
 * Sizes the engine's storage and starts, releases and clears its voices. prepare must come first:
 * it allocates the string, burst and bus buffers and leaves busLen above zero, without which
 * noteOn returns at once. noteOn picks one voice, restarts its envelopes, then excites its plucked
 * and struck slots; voices with free-running LFOs join the global phases. noteOff only begins the
 * releases. Dirty flags record which delay buffers hold sound, so with shortcuts on only those are
 * cleared.
 */
#include "synth/Engine.h"
#include "synth/EngineWide.h"

#include "synth/Vocabulary.h"
#include "synth/WaveBank.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Orb
{
static_assert (std::atomic<float>::is_always_lock_free, "the audio thread writes the scope ring without a lock");

Engine::Display::Display() noexcept
{
    morphX = 0.5f;
    morphY = 0.5f;
    for (auto& w : weights)
        w = 0.0f;
    activeVoices = 0;
    morphLive = false;
    for (int i = 0; i < numVoices; ++i)
    {
        voiceX[i] = 0.0f;
        voiceY[i] = 0.0f;
        voiceOn[i] = false;
    }
    for (auto& sample : scope)
        sample.store (0.0f, std::memory_order_relaxed);
    scopePos = 0;
    cpu = 0.0f;
    mlfoPhase = 0.0f;
    mlfoValue = 0.0f;
    for (int i = 0; i < numSlots; ++i)
    {
        ownLfoPhase[i] = 0.0f;
        ownLfoValue[i] = 0.0f;
    }
}

Engine::Engine() = default;
Engine::~Engine() = default;

void Engine::prepare (double newRate, int maxBlock)
{
    sampleRate = newRate;
    // A power of two lets stringMask wrap an index with one AND. At 48 kHz n is 1600 * 2.2 + 15 =
    // 3535, so stringLen becomes 4096.
    const int n = (int) (sampleRate / 30.0 * 2.2) + 15;
    stringLen = 1;
    while (stringLen <= n)
        stringLen <<= 1;
    stringMask = stringLen - 1;

    strings.assign ((size_t) numVoices * numSlots * (size_t) stringLen, 0.0f);
    burst.assign ((size_t) std::min (stringLen / 2, 8192), 0.0f);
    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = voices[v];
        // The old pointer may refer to storage that assign has just replaced. With null,
        // resetVoice skips its clearing, which the zeroed buffer does not need.
        voice.string = nullptr;
        resetVoice (voice);
        voice.string = strings.data() + (size_t) v * numSlots * (size_t) stringLen;
    }

    for (auto& row : fx)
        for (auto& slot : row)
            slot.prepare (sampleRate);

    busLen = std::max (maxBlock, 512);
    buses.assign ((size_t) busLen * 8, 0.0f);

    const float coef = (float) (1.0 + (-31.41592653589793 / sampleRate));
    for (int c = 0; c < 2; ++c)
    {
        dcCoef[c] = coef;
        dcX1[c] = 0.0f;
        dcY1[c] = 0.0f;
    }

    controlCountdown = 0;
    globalEnvTime = 0.0f;
    globalCyclePhase = 0.0f;
    // One-pole factor with a 20 ms time constant: at 48 kHz, 1 - exp (-1 / 960), about 0.00104.
    ringSmoothing = 1.0 - std::exp (-1.0 / (0.02 * sampleRate));

    OpWaveBank::get();
    wideKernels = wideKernelsAvailable();
}

// Keeps the buffers and rate-dependent values that prepare made, and does not seed the noise;
// audition calls setSeed straight afterwards.
void Engine::reset() noexcept
{
    // Rebuilt in place because its atomic members cannot be assigned from a fresh object.
    display.~Display();
    new (&display) Display();

    // A voice that has had no note since it was last reset is as new: nothing else writes to it.
    for (auto& v : voices)
        if (v.active || v.age != 0)
            resetVoice (v);

    // After prepare a slot has no type; the first type it is given clears the storage that type uses.
    for (auto& row : fx)
        for (auto& slot : row)
            slot.resetFor (-1);

    std::fill (std::begin (opEnv), std::end (opEnv), EnvCoefs());
    std::fill (std::begin (pathCoefs), std::end (pathCoefs), PathCoefs());
    ringMix = 0.5f;
    for (int c = 0; c < 2; ++c)
        dcX1[c] = dcY1[c] = 0.0f;
    noteCounter = 0;
    controlCountdown = 0;
    globalEnvTime = globalCyclePhase = 0.0f;
    globalPathX = globalPathY = 0.5f;
    globalMlfoPhase = 0.0f;
    std::fill (std::begin (globalOwnPhase), std::end (globalOwnPhase), 0.0f);
    displayCountdown = 0;
    bend = wheel = pressure = 0.0f;
    plan = Plan();
    rendering = false;
    nonFinite = 0;
}

// Rebuilding the voice would lose its string pointer and dirty flags, so both are saved first; the
// flags then tell which slots need the costly clearing.
void Engine::resetVoice (Voice& v) noexcept
{
    float* const string = v.string;
    bool dirty[numSlots];
    std::copy (std::begin (v.stringDirty), std::end (v.stringDirty), dirty);

    v.~Voice();
    new (&v) Voice();

    v.string = string;
    if (string != nullptr)
        for (int s = 0; s < numSlots; ++s)
            if (dirty[s] || ! shortcuts)
                std::fill_n (string + (size_t) s * (size_t) stringLen, stringLen, 0.0f);
}

// Silences one slot's audio state but leaves its envelope and LFO phases alone. The voice's string
// pointer must already be set.
void Engine::clearSlot (Voice& v, int s) noexcept
{
    v.phase[s] = 0.0;
    v.out[s] = v.y1[s] = v.y2[s] = 0.0f;
    v.wfFilter[s].clear();
    v.pluckFilter[s].clear();
    v.loopState[s] = 0.0f;

    auto& m = v.modal[s];
    for (int j = 0; j < maxModes; ++j)
        m.y1A[j] = m.y2A[j] = m.y1B[j] = m.y2B[j] = 0.0f;
    v.drivenDirty[s] = false;

    if (v.stringDirty[s] || ! shortcuts)
    {
        std::fill_n (v.string + (size_t) s * (size_t) stringLen, stringLen, 0.0f);
        v.stringDirty[s] = false;
    }
}

void Engine::clearPathFilters (PathState& p) noexcept
{
    p.filter.clear();
    for (auto& f : p.vowel)
        f.clear();
    if (p.combDirty || ! shortcuts)
        std::fill (std::begin (p.comb), std::end (p.comb), 0.0f);
    p.combDirty = false;
    p.combIndex = 0;
    p.quiet = true;
}

bool Engine::ringIsLive (const Settings& settings, const Routing& routing) noexcept
{
    const auto& ring = settings.ring;
    // The range tests come before the outUsed lookups, so a bad path number never becomes an
    // index.
    return ring.on && ring.inA != ring.inB && ring.inA >= 0 && ring.inA < numPaths && ring.inB >= 0
           && ring.inB < numPaths && routing.outUsed[ring.inA] && routing.outUsed[ring.inB];
}

void Engine::noteOn (int note, float velocity, const Settings& settings, const Routing& routing)
{
    if (busLen <= 0) // not prepared: there is nowhere to play
        return;

    // Scanned before the new voice is marked, as both flags would otherwise be true for every
    // note.
    bool anyGate = false, anyActive = false;
    for (const auto& v : voices)
    {
        anyGate = anyGate || v.gate;
        anyActive = anyActive || v.active;
    }

    if (! anyGate)
    {
        globalEnvTime = 0.0f;
        if (settings.morph.ks)
            globalCyclePhase = 0.0f;
    }

    // The mix aims at the same target here as in the render loop, so a new note never fades in.
    if (! anyActive)
        ringMix = ringIsLive (settings, routing) ? settings.ring.mix : 0.5f;

    // Order of choice: a voice already sounding this note, a free one, the oldest released one,
    // then the oldest of all.
    int chosen = -1;
    for (int i = 0; i < numVoices && chosen < 0; ++i)
        if (voices[i].active && voices[i].note == note)
            chosen = i;
    for (int i = 0; i < numVoices && chosen < 0; ++i)
        if (! voices[i].active)
            chosen = i;
    if (chosen < 0)
    {
        // A smaller age means an older note. With released voices of age 7 and 9 and a held one of
        // age 4, the voice of age 7 is taken.
        for (int i = 0; i < numVoices; ++i)
            if (! voices[i].gate && (chosen < 0 || voices[i].age < voices[chosen].age))
                chosen = i;
    }
    if (chosen < 0)
    {
        chosen = 0;
        for (int i = 1; i < numVoices; ++i)
            if (voices[i].age < voices[chosen].age)
                chosen = i;
    }

    auto& v = voices[chosen];
    const bool wasActive = v.active;

    v.active = true;
    v.gate = true;
    v.note = note;
    v.velocity = velocity;
    // Incremented first, so a played voice has a nonzero age, which reset relies on to skip
    // untouched voices.
    v.age = ++noteCounter;
    // bend is in semitones: note 69 gives 440 Hz, and a bend of 12 doubles it to 880 Hz.
    v.freqHz = (float) (440.0 * std::exp2 ((note - 69 + (double) bend) / 12.0));
    v.keyNote = note;
    v.keyBend = bend;

    v.envTime = 0.0f;
    v.cyclePhase = settings.morph.ks ? 0.0f : globalCyclePhase;

    const auto& ml = settings.mlfo;
    // A reused voice keeps its LFO phase unless key sync is on, which avoids a jump in the
    // modulation.
    if (ml.ks || ! wasActive)
    {
        v.mlfoPhase = ml.ks ? 0.0f : globalMlfoPhase;
        v.mlfoTime = 0.0f;
        v.mlfoHeld = nextRandom();
    }
    if (! wasActive)
    {
        v.mlfoPitch = 0.0f;
        v.ampCut = 0.0f;
        v.ampCutTarget = 0.0f;
        v.ampCutStep = 0.0f;
    }
    advanceLfo (v, settings, 0.0f);

    v.ownTime = 0.0f;
    for (int s = 0; s < numSlots; ++s)
    {
        const auto& slot = routing.slots[s];
        if (! slot.used)
            continue;
        const int d = slot.def & 7;
        const bool restart = settings.def[d].lks;
        if (! wasActive)
        {
            v.ownPhase[s] = restart ? 0.0f : globalOwnPhase[d];
            v.ownHeld[s] = nextRandom();
        }
        else if (restart)
        {
            v.ownPhase[s] = 0.0f;
            v.ownHeld[s] = nextRandom();
        }
    }
    advanceOwnLfos (v, settings, routing, 0.0f);

    for (int s = 0; s < numSlots; ++s)
    {
        // Tested before start() runs. A slot still sounding keeps its state, so a retrigger does
        // not cut its waveform.
        if (v.env[s].idle())
            clearSlot (v, s);
        v.env[s].start();
    }

    for (int p = 0; p < 5; ++p)
    {
        auto& path = v.paths[p];
        path.filterEnv.start();
        path.ampEnv.start();
        const auto& ps = p < numPaths ? settings.path[p] : settings.ringPath;
        for (int l = 0; l < 2; ++l)
            if (ps.lfo[l].ks)
                path.lfo[l].phase = 0.0f;
        if (! wasActive)
            clearPathFilters (path);
    }

    // A reused voice keeps its current weights instead of jumping to the new morph position.
    if (! wasActive)
        weightsFor (settings.morph.x, settings.morph.y, settings.morph, v.weights);

    // Must precede the loops below: pluck reads the voice's period, and strike its modeCount and
    // sinA.
    updateTables (v, settings, routing);

    for (int s = 0; s < numSlots; ++s)
        if (routing.slots[s].used && settings.def[routing.slots[s].def & 7].type == Pluck)
            pluck (v, s, settings.def[routing.slots[s].def & 7].c1);
    for (int s = 0; s < numSlots; ++s)
        if (routing.slots[s].used && settings.def[routing.slots[s].def & 7].type == Modal)
            strike (v, s);
}

// Adds about one period of low-passed noise to the string just behind the write index, with its
// mean removed and its level evened out.
void Engine::pluck (Voice& v, int s, float brightness)
{
    const int count = juce::jlimit (2, std::min (stringLen / 2, 8192), (int) std::ceil (v.period[s]));
    // One-pole coefficient: brightness 0 gives 0.05 (dull), 0.5 gives 0.2875, and 1 gives 1, which
    // passes the noise unfiltered.
    const float c = 0.95f * brightness * brightness + 0.05f;

    float acc = 0.0f, sum = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        acc += (nextRandom() - acc) * c;
        burst[(size_t) k] = acc;
        sum += acc;
    }
    const float mean = sum / (float) count;
    float energy = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        burst[(size_t) k] -= mean;
        energy += burst[(size_t) k] * burst[(size_t) k];
    }
    // Brings the burst to an RMS of 0.707 whatever the brightness; the tiny constant prevents
    // division by zero.
    const float scale = 0.707f / std::sqrt ((1.0e-12f + energy) / (float) count);

    float* const buf = v.string + (size_t) s * (size_t) stringLen;
    const int w = v.writeIndex[s];
    // The mask also wraps negative positions: with w 10, count 110 and length 4096, k = 0 lands on
    // 3996. Adding keeps what is still ringing.
    for (int k = 0; k < count; ++k)
        buf[(w - count + k) & stringMask] += burst[(size_t) k] * scale;
    v.stringDirty[s] = true;
}

// Adds to the first state of each mode rather than setting it, so a body that is still ringing
// carries on under the new hit.
void Engine::strike (Voice& v, int s) noexcept
{
    auto& m = v.modal[s];
    for (int j = 0; j < m.modeCount; ++j)
        m.y1A[j] += m.sinA[j];
}

// The voice stays active while it releases. Voices whose gate is already off are skipped, so a
// repeated note-off does not restart a release.
void Engine::noteOff (int note)
{
    for (auto& v : voices)
    {
        if (! v.gate || v.note != note)
            continue;
        v.gate = false;
        for (auto& e : v.env)
            e.release();
        for (auto& p : v.paths)
        {
            p.filterEnv.release();
            p.ampEnv.release();
        }
    }
}

// Cuts the voices at once, without a release stage; the effect slots are not touched.
void Engine::allNotesOff()
{
    for (auto& v : voices)
        resetVoice (v);
}

// Voices in their release count too, since noteOff leaves active set.
int Engine::activeVoices() const noexcept
{
    int n = 0;
    for (const auto& v : voices)
        n += v.active ? 1 : 0;
    return n;
}
} // namespace Orb
