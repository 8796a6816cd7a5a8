#pragma once

#include "synth/Effects.h"
#include "synth/EngineDsp.h"
#include "synth/Routing.h"
#include "synth/Settings.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Orb
{
/**
    The synthesizer's sound engine: 16 voices of matrix phase modulation, four output
    paths and a ring-modulator path per voice, morphing, four effect slots per path and
    the master stage. Driven entirely by its owner, from one thread at a time; it takes
    no lock and allocates nothing outside prepare(). Large: hold it by value or on the heap.
*/
class Engine
{
public:
    static constexpr int numVoices = 16;
    static constexpr int numSlots = 16;
    static constexpr int numPaths = 4;
    static constexpr int ringPath = 4;
    static constexpr int maxModes = 16;
    static constexpr int combSize = 4096;
    static constexpr int scopeSize = 2048;
    static constexpr int controlPeriod = 32;
    /** Voices rendered side by side; their per-sample buffers interleave the voices (sample i of lane l at 4 i + l). */
    static constexpr int maxLanes = 4;
    static constexpr int laneBlock = controlPeriod * maxLanes;
    /** An operator envelope decaying towards a sustain of 0 is silent below this level (about -100 dB):
        it holds 0 and the operator does no work until its envelope moves again. */
    static constexpr float silentLevel = 1.0e-5f;

    /** Values for the editor, written by the rendering thread and read without locks. */
    struct Display
    {
        Display() noexcept;

        std::atomic<float> morphX, morphY;
        std::atomic<float> weights[numPaths];
        std::atomic<int> activeVoices;
        std::atomic<bool> morphLive;
        std::atomic<float> voiceX[numVoices], voiceY[numVoices];
        std::atomic<bool> voiceOn[numVoices];
        // The mono output and the next position written, shared sample by sample with
        // the editor: relaxed stores and loads, a frame may mix two blocks.
        std::atomic<float> scope[scopeSize];
        std::atomic<int> scopePos;
        std::atomic<float> cpu;
        std::atomic<float> mlfoPhase, mlfoValue;
        std::atomic<float> ownLfoPhase[numSlots], ownLfoValue[numSlots];
    };

    /** Envelope coefficients of one path: the filter envelope at control rate, the amp envelope at sample rate. */
    struct PathCoefs
    {
        EnvCoefs filter, amp;
    };

    /** One path LFO: phase, sample-and-hold value and the smooth-random segment. */
    struct PathLfo
    {
        float phase = 0.0f, held = 0.0f, start = 0.0f, target = 0.0f;
    };

    /** One output path of one voice (A to D, then the ring path). */
    struct PathState
    {
        Envelope filterEnv, ampEnv;
        Svf filter;
        Svf vowel[3];
        float comb[combSize] = {};
        int combIndex = 0;
        float combDelay = 100.0f;
        PathLfo lfo[2];
        float levelGain = 0.0f, leftGain = 0.707f, rightGain = 0.707f;
        float tapIn = 0.0f, tapPost = 0.0f, out = 0.0f;

        // Bookkeeping for skipping work that cannot change the sound.
        bool quiet = true;          // every filter state is zero
        bool combDirty = false;     // the comb buffer may hold non-zero samples
        float keyCut = -1.0f, keyExp = 0.0f, keyFc = 0.0f;
        float keyFilterFc = -1.0f, keyRes = -1.0f;
        float keyVowelFc = -1.0f, keyVowelR = -1.0f;
        float keyPan = 2.0f;
    };

    /** The two resonator banks of a modal operator. */
    struct ModalBank
    {
        alignas (16) float y1A[maxModes] = {}, y2A[maxModes] = {}, c1A[maxModes] = {}, c2A[maxModes] = {},
                           gainA[maxModes] = {}, sinA[maxModes] = {};
        alignas (16) float y1B[maxModes] = {}, y2B[maxModes] = {}, c1B[maxModes] = {}, c2B[maxModes] = {},
                           inB[maxModes] = {}, gainB[maxModes] = {};
        int modeCount = 0;
        float ratio[maxModes] = {}, radius[maxModes] = {}; // per mode: frequency ratio after spread, struck radius
    };

    /** Inputs last used for an operator's costly coefficients; equal inputs give equal coefficients. */
    struct OpCache
    {
        float ratioIn = -1.0f, rmulIn = -1.0f, detuneIn = 1.0e30f; // the inputs of `ratio`
        float ratio = 1.0f;                                        // ratio x rmul x the detune's factor
        float pitchSemisIn = 1.0e30f, pitchFactor = 1.0f;          // 2^(semitones / 12) of the LFO pitch given
        float tableF = -1.0f;
        int tableWave = -1;
        const float* waveTable = nullptr;     // the wave bank's table of tableWave
        float mipLow = 1.0f, mipHigh = 0.0f; // frequencies seen to give mip (empty while low > high)
        int mip = -1;
        float toneF = -1.0f, toneExp = 1.0e30f, toneC2 = -1.0f;
        float pluckF = -1.0f, pluckB = 1.0e30f, pluckC2 = -1.0f, pluckLengthC2 = -1.0f, pluckLength = 0.0f;
        float modalF = -1.0f, modalS = -1.0f, modalC1 = -1.0f, modalC2 = -1.0f;
        int modalMat = -1;
    };

    struct Voice
    {
        bool active = false, gate = false;
        int note = -1;
        float velocity = 1.0f, freqHz = 440.0f;
        uint32_t age = 0;

        double phase[numSlots] = {}; // cycles, on a 2^-32 grid
        float out[numSlots] = {}, y1[numSlots] = {}, y2[numSlots] = {}, level[numSlots] = {};
        double inc[numSlots] = {};
        uint32_t phaseStep[numSlots] = {}; // inc as a 32-bit fixed-point step
        const float* table[numSlots] = {};
        Envelope env[numSlots];

        Svf wfFilter[numSlots];
        float wfGain[numSlots] = {};

        float* string = nullptr; // 16 segments of stringLen samples, owned by the engine
        int writeIndex[numSlots] = {};
        float period[numSlots] = {}, readDelay[numSlots] = {}, loopGain[numSlots] = {}, loopCoef[numSlots] = {},
              loopState[numSlots] = {}, excite[numSlots] = {}, inputGain[numSlots] = {};
        Svf pluckFilter[numSlots];

        ModalBank modal[numSlots];
        PathState paths[5];
        float weights[numPaths] = {};

        float envTime = 0.0f, cyclePhase = 0.0f, morphX = 0.5f, morphY = 0.5f;

        float mlfoPhase = 0.0f, mlfoTime = 0.0f, mlfoHeld = 0.0f, mlfoPitch = 0.0f, mlfoValue = 0.0f,
              ampCut = 0.0f, ampCutTarget = 0.0f, ampCutStep = 0.0f;

        float ownPhase[numSlots] = {}, ownHeld[numSlots] = {}, ownValue[numSlots] = {}, ownAmp[numSlots] = {},
              ownAmpStep[numSlots] = {};
        float ownTime = 0.0f;

        // Bookkeeping for skipping work that cannot change the sound.
        bool stringDirty[numSlots] = {};
        bool drivenDirty[numSlots] = {};
        OpCache cache[numSlots];
        int keyNote = -1000;
        float keyBend = 0.0f;
        float lfoPitchIn = 1.0e30f, lfoPitchFactor = 1.0f; // 2^(mlfoPitch / 12) of the mlfoPitch given
        float pitchHz = 440.0f;                            // freqHz at the matrix LFO's pitch, this tick
        bool ownAtRest = false;                            // no own LFO moves, and their values say so
        float weightsXIn = -1.0f, weightsYIn = -1.0f, weightsScanIn = -1.0f; // the inputs of weightsTarget
        int weightsModeIn = -1;
        float weightsTarget[numPaths] = {};
    };

    Engine();
    ~Engine();
    Engine (const Engine&) = delete;
    Engine& operator= (const Engine&) = delete;

    /** Sizes every buffer and resets every voice; before the first render and after any change of rate or block size. */
    void prepare (double sampleRate, int maxBlock);

    /** Puts a prepared engine back in the state of a new engine prepared at the same rate and block size,
        display included, keeping its buffers: only what was used is cleared. The noise source keeps its
        sequence (reseed it with setSeed). */
    void reset() noexcept;

    void noteOn (int note, float velocity, const Settings&, const Routing&);
    void noteOff (int note);

    /** Cuts every voice at once and resets it as a fresh voice; effect tails keep ringing. */
    void allNotesOff();

    /** Writes numSamples stereo samples, overwriting both arrays. */
    void render (float* left, float* right, int numSamples, const Settings&, const Routing&);

    int activeVoices() const noexcept;

    /** How often a value that was not a finite number was caught and cleared: a voice cut, effect
        state cleared, an output sample silenced. It only grows; owners compare it across renders. */
    uint32_t nonFiniteCount() const noexcept { return nonFinite; }

    /** Reseeds the engine's only noise source, for reproducible renders. */
    void setSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    /** With false, the engine also does the work that cannot change its output (for comparison in tests). */
    void setShortcuts (bool on) noexcept { shortcuts = on; }

    /** The four path weights of a morph position (scan mode looks at the scan position only). */
    static void weightsFor (float x, float y, const Settings::Morph& morph, float weights[numPaths]) noexcept;

    /** Advances one morph-path clock by dt seconds and gives the path position. */
    static void advancePath (float& time, float& phase, bool gate, float dt, const Settings& settings,
                             const Routing& routing, bool global, float& outX, float& outY) noexcept;

    Display display;

    /** Written by the owner between render calls: pitch bend in semitones, mod wheel and pressure 0..1. */
    float bend = 0.0f, wheel = 0.0f, pressure = 0.0f;

    const Voice& voice (int index) const noexcept { return voices[index & (numVoices - 1)]; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getStringLength() const noexcept { return stringLen; }
    int getBusLength() const noexcept { return busLen; }

private:
    using PathInputs = float[numPaths][laneBlock];

    /** Working buffers of one stretch between control ticks, for the voices of one group. */
    struct Scratch
    {
        alignas (16) float cut[laneBlock];
        alignas (16) float mods[numSlots][laneBlock];
        alignas (16) float pm[laneBlock];
        alignas (16) float sig[laneBlock];
        alignas (16) PathInputs pathIn;
        alignas (16) float in[maxLanes][controlPeriod];
        alignas (16) float outs[maxLanes][numPaths][controlPeriod];
        alignas (16) float tapIn[maxLanes][numPaths][controlPeriod];
        alignas (16) float tapPost[maxLanes][numPaths][controlPeriod];
        alignas (16) float ringIn[maxLanes][controlPeriod];
        alignas (16) float ringOut[maxLanes][controlPeriod];
        alignas (16) float ringTapIn[maxLanes][controlPeriod];
        alignas (16) float ringTapPost[maxLanes][controlPeriod];
        alignas (16) float junk[controlPeriod];
        bool pathFed[numPaths][maxLanes]; // something added to the lane's path input this stretch
    };

    /** What one render call needs from the snapshot and routing, worked out once per call. */
    struct Plan
    {
        bool ringLive = false;
        bool ringOn = false;
        bool acyclic = true;
        int type[numSlots] = {};
        bool ownLfo[numSlots] = {}; // used, with an own LFO that moves something
        bool anyOwnLfo = false;
        bool pairGroups = false; // two groups of voices through the matrix side by side (for a feedback chain)
        float selfAmount[numSlots] = {};
        float modAmount[numSlots][32] = {};
    };

    // Note handling (Engine.cpp)
    void resetVoice (Voice&) noexcept;
    void clearSlot (Voice&, int slot) noexcept;
    void clearPathFilters (PathState&) noexcept;
    void pluck (Voice&, int slot, float brightness);
    void strike (Voice&, int slot) noexcept;
    static bool ringIsLive (const Settings&, const Routing&) noexcept;
    float nextRandom() noexcept { return random.nextFloat() * 2.0f - 1.0f; }

    // Render loop, control tick and display (EngineRender.cpp)
    void makePlan (const Settings&, const Routing&) noexcept;
    void control (const Settings&, const Routing&);
    void publish (const Settings&, bool pathRuns, float kx, float ky);
    void renderGroups (Voice* const* const* groups, const int* sizes, int numGroups, int start, int count,
                       const Settings&, const Routing&);
    /** True when a sample that was not a finite number had to be silenced. */
    bool masterStage (float* left, float* right, int start, int count, const Settings&) noexcept;

    // Operators and per-voice modulation (EngineOperators.cpp)
    void advanceLfo (Voice&, const Settings&, float dt) noexcept;
    void advanceOwnLfos (Voice&, const Settings&, const Routing&, float dt) noexcept;
    void updateTables (Voice&, const Settings&, const Routing&) noexcept;
    float tickOperator (Voice&, int slot, int type, float pm, float fb, float amp) noexcept;
    /** The operator matrix of one or two groups, each with its own working buffers. */
    void runOperators (Voice* const* const* groups, const int* sizes, Scratch* const* scratches, int numGroups,
                       int count, const Settings&, const Routing&) noexcept;
    /** A routing without cycles, operator by operator over the stretch, for numGroups groups side by side. */
    template <int numGroups>
    void runAcyclic (Voice* const* const* groups, const int* sizes, Scratch* const* scratches, int count,
                     int numOrder, const Settings&, const Routing&) noexcept;
    /** A routing with cycles through the four-lane kernel; false when it cannot take the routing. */
    bool runCyclic (Voice* const* group, int n, int count, int numOrder, const Settings&, const Routing&,
                    Scratch&) noexcept;
    /** One sample at a time through the whole matrix, in the routing's order. */
    void runLiteral (Voice* const* group, int n, int count, int numOrder, const Settings&, const Routing&,
                     Scratch&) noexcept;

    /** What a path's LFOs do to it this tick. */
    struct PathMods
    {
        float cutoff = 0.0f, resonance = 0.0f, levelFactor = 1.0f, pan = 0.0f;
    };

    /** Whether a path of a voice runs: something feeds it, or its filters still hold a tail. A path that does
        not run holds its envelopes and filters and gives nothing; only its LFOs move on. */
    static bool pathLive (const Routing& routing, const PathState& p, int k) noexcept
    {
        return routing.outUsed[(size_t) k] || ! p.quiet;
    }

    // Output paths and ring modulator (EnginePaths.cpp)
    PathMods advancePathLfos (const PathSettings&, PathState&, float dt, double bpm) noexcept;
    void controlPath (const PathSettings&, const PathCoefs&, PathState&, float note, float dt, double bpm) noexcept;
    float tickPath (const PathSettings&, const PathCoefs&, PathState&, float input) noexcept;
    void runPaths (Voice* const* group, int n, int start, int count, const Settings&, const Routing&,
                   const Scratch& fed) noexcept;

    // Morph (EngineMorph.cpp)
    void morphVoice (Voice&, const Settings&, const Routing&, bool pathRuns, float kx, float ky, float dt) noexcept;

    double sampleRate = 48000.0;
    int stringLen = 4096;
    int stringMask = 4095;
    Voice voices[numVoices];
    FxSlot fx[numPaths][4];
    std::vector<float> buses; // A..D left, then A..D right, busLen samples each
    int busLen = 0;
    EnvCoefs opEnv[numSlots];
    PathCoefs pathCoefs[5];
    float ringMix = 0.5f;
    float dcCoef[2] = { 0.999f, 0.999f }, dcX1[2] = {}, dcY1[2] = {};
    juce::Random random;
    uint32_t noteCounter = 0;
    int controlCountdown = 0;
    float globalEnvTime = 0.0f, globalCyclePhase = 0.0f, globalPathX = 0.5f, globalPathY = 0.5f;
    float globalMlfoPhase = 0.0f, globalOwnPhase[8] = {};
    int displayCountdown = 0;

    std::vector<float> strings;    // 16 voices x 16 slots x stringLen
    std::vector<float> burst;      // scratch for the pluck burst
    double ringSmoothing = 0.0;    // 1 - exp(-1 / (0.02 sampleRate))
    float ringWet[controlPeriod] = {}, ringDry[controlPeriod] = {}, ringOver[controlPeriod] = {};
    Plan plan;
    bool rendering = false; // the plan holds for the settings and routing in use
    Scratch scratch, pairScratch; // the second for a second group rendered side by side
    bool shortcuts = true;
    bool wideKernels = false; // the processor runs the AVX2 kernels
    uint32_t nonFinite = 0;
};
} // namespace Orb
