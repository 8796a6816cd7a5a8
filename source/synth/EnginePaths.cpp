/*
 * Runs the filter paths of a group of voices and mixes them into stereo buses, with an optional
 * ring path fed from taps on two of those paths. controlPath turns settings, envelope and LFO
 * movement into coefficients and gains held in PathState, and runPaths reads them for a stretch of
 * samples. With shortcuts off, tickPath handles one sample at a time; otherwise block kernels
 * specialised by filter type and drive handle several voices together. Both routes write filter
 * state, envelopes and last taps back to PathState, so the next stretch carries on from there. The
 * final mix adds to the buses without clearing them.
 */
#include "synth/Engine.h"

#include "synth/Vocabulary.h"

#include <algorithm>
#include <cmath>

#include "synth/EngineSimd.h"

namespace Orb
{
namespace
{
constexpr float pi = 3.14159265358979f;
// Masking wraps a comb index only while combSize is a power of two.
constexpr int combMask = Engine::combSize - 1;

// Three formant frequencies in Hz for each vowel. controlPath blends neighbouring rows, so the row
// order is the order heard as the cutoff rises.
const float vowels[5][3] = {
    { 730.0f, 1090.0f, 2440.0f }, // A
    { 530.0f, 1840.0f, 2480.0f }, // E
    { 270.0f, 2290.0f, 3010.0f }, // I
    { 570.0f, 840.0f, 2410.0f },  // O
    { 300.0f, 870.0f, 2240.0f },  // U
};

/** A path's filter state, held in locals while a block runs. */
struct FilterState
{
    Svf main;
    Svf vowel[3];
    // Borrowed from the PathState and not copied: filterStep writes the delay line in place, which
    // is why store has no samples to hand back.
    float* comb = nullptr;
    int combIndex = 0;
    float combDelay = 0.0f;

    // Copies only the state that this filter type uses. Type is a template argument, so the tests
    // are settled at compile time and cost nothing per block.
    template <int Type>
    void load (Engine::PathState& p) noexcept
    {
        if (Type >= LowPass && Type <= Notch)
            main = p.filter;
        if (Type == Vowel)
            for (int i = 0; i < 3; ++i)
                vowel[i] = p.vowel[i];
        if (Type == Comb)
        {
            comb = p.comb;
            combIndex = p.combIndex;
            combDelay = p.combDelay;
        }
    }

    template <int Type>
    void store (Engine::PathState& p) const noexcept
    {
        if (Type >= LowPass && Type <= Notch)
            p.filter = main;
        if (Type == Vowel)
            for (int i = 0; i < 3; ++i)
                p.vowel[i] = vowel[i];
        if (Type == Comb)
        {
            // The delay and the coefficients are not changed by filterStep, so only the write
            // position goes back. combDirty makes filtersAtRest answer false, because the delay
            // line may now hold sound that its test does not scan for.
            p.combIndex = combIndex;
            p.combDirty = true;
        }
    }
};

/** The filter of one path for one sample, by filter type. */
template <int Type>
inline float filterStep (FilterState& f, float x, float combFeedback) noexcept
{
    switch (Type)
    {
        case LowPass:
            f.main.step (x);
            return f.main.low;
        case BandPass:
            f.main.step (x);
            // Scaling the band output by k offsets the gain that a low k (high resonance) gives
            // it. The high-pass and notch outputs are the input minus this same term, the
            // high-pass also minus the low output.
            return f.main.k * f.main.band;
        case HighPass:
            f.main.step (x);
            return x - f.main.k * f.main.band - f.main.low;
        case Notch:
            f.main.step (x);
            return x - f.main.k * f.main.band;
        case Comb:
        {
            // Reads combDelay samples behind the write position, interpolating between two slots.
            // With index 200 and delay 100.25, pos is 99.75, so the result is a quarter of slot 99
            // and three quarters of slot 100. One added combSize is enough to wrap only while the
            // delay does not exceed the buffer.
            float pos = (float) f.combIndex - f.combDelay;
            if (pos < 0.0f)
                pos += (float) Engine::combSize;
            const int i = (int) pos;
            const float t = pos - (float) i;
            const float a = f.comb[i & combMask];
            const float r = a + (f.comb[(i + 1) & combMask] - a) * t;
            const float y = combFeedback * r + x;
            // The slot is written after the read. controlPath keeps the delay at 2 or more, so the
            // interpolation's second slot is at most the previous sample and not the one being
            // replaced here.
            f.comb[f.combIndex] = y;
            f.combIndex = (f.combIndex + 1) & combMask;
            return 0.5f * y;
        }
        case Vowel:
        {
            for (auto& v : f.vowel)
                v.step (x);
            // The three formant filters get the same k from controlPath, so the first one's value
            // scales all three bands.
            const float k = f.vowel[0].k;
            return (k * f.vowel[0].band + 0.6f * k * f.vowel[1].band + 0.35f * k * f.vowel[2].band) * 4.0f;
        }
        default:
            return x;
    }
}

/** One voice's part in a path block. */
struct PathLane
{
    Engine::PathState* p;
    const float* in;
    float* out;
    // tapIn receives the input before drive; tapPost receives the signal after the amp envelope
    // but before the path level. The ring path can listen to either.
    float* tapIn;
    float* tapPost;
};

/** One path for N voices over a stretch of samples: drive, filter, amp envelope, level. */
template <int Type, bool Drive, int N>
void runPathLanes (const PathSettings& ps, const EnvCoefs amp, const PathLane* lanes, int count) noexcept
{
    const float drive = ps.drive;
    // Dividing by the square root of drive takes back part of the added loudness: a drive of 4
    // feeds fastTanh four times the input and halves the result.
    const float driveNorm = Drive ? std::sqrt (drive) : 1.0f;
    // Stays below 1 so that the comb's recirculating signal dies away. The other filter types
    // ignore it.
    const float feedback = std::min (ps.res, 0.97f);
    FilterState f[N];
    Envelope env[N];
    bool held[N];
    float levelGain[N];

    for (int l = 0; l < N; ++l)
    {
        f[l].template load<Type> (*lanes[l].p);
        env[l] = lanes[l].p->ampEnv;
        // Decided once for the whole stretch: a settled envelope is read as a constant and not
        // stepped.
        held[l] = env[l].settled (amp);
        levelGain[l] = lanes[l].p->levelGain;
    }

    for (int i = 0; i < count; ++i)
    {
        for (int l = 0; l < N; ++l)
        {
            const float input = lanes[l].in[i];
            const float x = Drive ? fastTanh (input * drive) / driveNorm : input;
            const float y = filterStep<Type> (f[l], x, feedback);
            const float post = y * (held[l] ? env[l].level : env[l].step (amp));
            lanes[l].tapIn[i] = input;
            lanes[l].tapPost[i] = post;
            lanes[l].out[i] = post * levelGain[l];
        }
    }

    for (int l = 0; l < N; ++l)
    {
        auto& p = *lanes[l].p;
        f[l].template store<Type> (p);
        p.ampEnv = env[l];
        // With no samples there is no last element to read, and the earlier taps and output stay
        // as they were.
        if (count > 0)
        {
            p.tapIn = lanes[l].tapIn[count - 1];
            p.tapPost = lanes[l].tapPost[count - 1];
            p.out = lanes[l].out[count - 1];
        }
    }
}

template <int Type, bool Drive>
void runPathCount (const PathSettings& ps, const EnvCoefs& amp, const PathLane* lanes, int n, int count) noexcept
{
    // Turns the lane count into a template argument, so the inner loops have a fixed length. The
    // default case stands for 4, which relies on runPathBlock passing 1 to 4.
    switch (n)
    {
        case 1: runPathLanes<Type, Drive, 1> (ps, amp, lanes, count); break;
        case 2: runPathLanes<Type, Drive, 2> (ps, amp, lanes, count); break;
        case 3: runPathLanes<Type, Drive, 3> (ps, amp, lanes, count); break;
        default: runPathLanes<Type, Drive, 4> (ps, amp, lanes, count); break;
    }
}

template <bool Drive>
void runPathType (const PathSettings& ps, const EnvCoefs& amp, const PathLane* lanes, int n, int count) noexcept
{
    switch (ps.ft)
    {
        case LowPass: runPathCount<LowPass, Drive> (ps, amp, lanes, n, count); break;
        case BandPass: runPathCount<BandPass, Drive> (ps, amp, lanes, n, count); break;
        case HighPass: runPathCount<HighPass, Drive> (ps, amp, lanes, n, count); break;
        case Notch: runPathCount<Notch, Drive> (ps, amp, lanes, n, count); break;
        case Comb: runPathCount<Comb, Drive> (ps, amp, lanes, n, count); break;
        case Vowel: runPathCount<Vowel, Drive> (ps, amp, lanes, n, count); break;
        default: runPathCount<Off, Drive> (ps, amp, lanes, n, count); break;
    }
}

/** One path for any number of voices, four at a time. */
void runPathBlock (const PathSettings& ps, const EnvCoefs& amp, const PathLane* lanes, int n, int count) noexcept
{
    // Six voices run as a group of four and a group of two; with no voices nothing runs. At a
    // drive of 1.01 or less the waveshaper is bypassed altogether.
    for (int first = 0; first < n; first += 4)
    {
        if (ps.drive > 1.01f)
            runPathType<true> (ps, amp, lanes + first, std::min (4, n - first), count);
        else
            runPathType<false> (ps, amp, lanes + first, std::min (4, n - first), count);
    }
}

#if ORB_ENGINE_SSE2
/** How the lanes' amp envelopes move over the stretch. */
enum PathAmp
{
    pathMoving,  // lane by lane
    pathSteady,  // settled in every lane
    pathDecaying // every lane in its decay stage
};

/** A path without a comb for the four voices of a group at once, one to each lane of the SSE registers and
    with the same operations lane by lane as runPathLanes. The input is the group's interleaved path input
    (sample i of lane l at 4 i + l); a null path is a lane that does not run. */
template <int Type, int Amp, bool Drive>
void runPathSse (const PathSettings& ps, const EnvCoefs ec, Engine::PathState* const* paths, const float* pathIn,
                 const float* inputGain, int count, float* const* out, float* const* tapIn, float* const* tapPost,
                 bool withTaps) noexcept
{
    // The interleaving step of pathIn is this same 4, and the aligned loads need pathIn on a
    // 16-byte boundary.
    constexpr int N = 4;
    alignas (16) float levels[N], levelGain[N], gains[N];
    Envelope env[N];
    bool held[N];
    const Svf* mains[N];
    const Svf* vowels[3][N];
    for (int l = 0; l < N; ++l)
    {
        mains[l] = paths[l] != nullptr ? &paths[l]->filter : nullptr;
        for (int f = 0; f < 3; ++f)
            vowels[f][l] = paths[l] != nullptr ? &paths[l]->vowel[f] : nullptr;
        // A lane without a path gets a default envelope, counts as held and has a level gain of 0.
        // It is still computed and still written through its out and tap pointers, so those must
        // be valid for all four lanes.
        env[l] = paths[l] != nullptr ? paths[l]->ampEnv : Envelope();
        held[l] = paths[l] == nullptr || env[l].settled (ec);
        levels[l] = env[l].level;
        levelGain[l] = paths[l] != nullptr ? paths[l]->levelGain : 0.0f;
        gains[l] = inputGain[l];
    }

    Svf4 main, vowel[3];
    if (Type >= LowPass && Type <= Notch)
        main.load (mains);
    if (Type == Vowel)
        for (int f = 0; f < 3; ++f)
            vowel[f].load (vowels[f]);

    __m128 level = _mm_load_ps (levels);
    const __m128 gain = _mm_load_ps (levelGain), inGain = _mm_load_ps (gains), seven = _mm_set1_ps (0.7f),
                 sustain = _mm_set1_ps (ec.sustain), decay = _mm_set1_ps (ec.decayCoef);
    const __m128 drive = _mm_set1_ps (ps.drive), driveNorm = _mm_set1_ps (Drive ? std::sqrt (ps.drive) : 1.0f);
    const __m128 six = _mm_set1_ps (0.6f), threeFive = _mm_set1_ps (0.35f), four = _mm_set1_ps (4.0f);
    alignas (16) float o[N], ti[N], tp[N], lv[N];
    __m128 lastIn = _mm_setzero_ps(), lastPost = _mm_setzero_ps();

    for (int i = 0; i < count; ++i)
    {
        const __m128 input = _mm_mul_ps (_mm_mul_ps (_mm_load_ps (pathIn + i * N), inGain), seven);
        const __m128 x = Drive ? _mm_div_ps (fastTanh4 (_mm_mul_ps (input, drive)), driveNorm) : input;
        __m128 y = x;
        if (Type >= LowPass && Type <= Notch)
        {
            main.step (x);
            if (Type == LowPass)
                y = main.low;
            else if (Type == BandPass)
                y = _mm_mul_ps (main.k, main.band);
            else if (Type == HighPass)
                y = _mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (main.k, main.band)), main.low);
            else
                y = _mm_sub_ps (x, _mm_mul_ps (main.k, main.band));
        }
        else if (Type == Vowel)
        {
            for (auto& f : vowel)
                f.step (x);
            const __m128 k = vowel[0].k;
            y = _mm_mul_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (k, vowel[0].band), _mm_mul_ps (_mm_mul_ps (six, k), vowel[1].band)),
                                        _mm_mul_ps (_mm_mul_ps (threeFive, k), vowel[2].band)),
                            four);
        }
        if (Amp == pathMoving)
        {
            // Envelope stages can differ between lanes, so each is stepped on its own and the
            // results are gathered into the register again.
            for (int l = 0; l < N; ++l)
                lv[l] = held[l] ? env[l].level : env[l].step (ec);
            level = _mm_load_ps (lv);
        }
        else if (Amp == pathDecaying)
        {
            // Moves each level a fixed fraction closer to sustain. With sustain 0.5, level 0.9 and
            // a coefficient of 0.99 the next level is 0.5 + 0.4 * 0.99 = 0.896.
            level = _mm_add_ps (sustain, _mm_mul_ps (_mm_sub_ps (level, sustain), decay));
        }
        const __m128 post = _mm_mul_ps (y, level);
        // Kept even when withTaps is false, since the PathState still needs the last tap values
        // after the loop.
        lastIn = input;
        lastPost = post;
        _mm_store_ps (o, _mm_mul_ps (post, gain));
        for (int l = 0; l < N; ++l)
            out[l][i] = o[l];
        if (withTaps)
        {
            _mm_store_ps (ti, input);
            _mm_store_ps (tp, post);
            for (int l = 0; l < N; ++l)
            {
                tapIn[l][i] = ti[l];
                tapPost[l][i] = tp[l];
            }
        }
    }

    Svf* mainOut[N];
    Svf* vowelOut[3][N];
    for (int l = 0; l < N; ++l)
    {
        mainOut[l] = paths[l] != nullptr ? &paths[l]->filter : nullptr;
        for (int f = 0; f < 3; ++f)
            vowelOut[f][l] = paths[l] != nullptr ? &paths[l]->vowel[f] : nullptr;
    }
    if (Type >= LowPass && Type <= Notch)
        main.store (mainOut);
    if (Type == Vowel)
        for (int f = 0; f < 3; ++f)
            vowel[f].store (vowelOut[f]);

    _mm_store_ps (levels, level);
    _mm_store_ps (ti, lastIn);
    _mm_store_ps (tp, lastPost);
    for (int l = 0; l < N; ++l)
    {
        if (paths[l] == nullptr)
            continue;
        auto& p = *paths[l];
        // A moving envelope goes back whole, as its stage may have changed. A decaying one changed
        // only its level, and a steady one did not change, so nothing is written for it.
        if (Amp == pathMoving)
            p.ampEnv = env[l];
        else if (Amp == pathDecaying)
            p.ampEnv.level = levels[l];
        if (count > 0)
        {
            p.out = out[l][count - 1];
            p.tapIn = ti[l];
            p.tapPost = tp[l];
        }
    }
}

template <int Type, bool Drive>
void runPathSseOf (int amp, const PathSettings& ps, const EnvCoefs& ec, Engine::PathState* const* paths,
                   const float* pathIn, const float* inputGain, int count, float* const* out, float* const* tapIn,
                   float* const* tapPost, bool withTaps) noexcept
{
    // Envelope movement becomes a template argument here, which keeps the choice out of the sample
    // loop.
    switch (amp)
    {
        case pathSteady: runPathSse<Type, pathSteady, Drive> (ps, ec, paths, pathIn, inputGain, count, out, tapIn, tapPost, withTaps); break;
        case pathDecaying: runPathSse<Type, pathDecaying, Drive> (ps, ec, paths, pathIn, inputGain, count, out, tapIn, tapPost, withTaps); break;
        default: runPathSse<Type, pathMoving, Drive> (ps, ec, paths, pathIn, inputGain, count, out, tapIn, tapPost, withTaps); break;
    }
}

template <bool Drive>
void runPathSseType (int amp, const PathSettings& ps, const EnvCoefs& ec, Engine::PathState* const* paths,
                     const float* pathIn, const float* inputGain, int count, float* const* out, float* const* tapIn,
                     float* const* tapPost, bool withTaps) noexcept
{
    switch (ps.ft)
    {
        case LowPass: runPathSseOf<LowPass, Drive> (amp, ps, ec, paths, pathIn, inputGain, count, out, tapIn, tapPost, withTaps); break;
        case BandPass: runPathSseOf<BandPass, Drive> (amp, ps, ec, paths, pathIn, inputGain, count, out, tapIn, tapPost, withTaps); break;
        case HighPass: runPathSseOf<HighPass, Drive> (amp, ps, ec, paths, pathIn, inputGain, count, out, tapIn, tapPost, withTaps); break;
        case Notch: runPathSseOf<Notch, Drive> (amp, ps, ec, paths, pathIn, inputGain, count, out, tapIn, tapPost, withTaps); break;
        case Vowel: runPathSseOf<Vowel, Drive> (amp, ps, ec, paths, pathIn, inputGain, count, out, tapIn, tapPost, withTaps); break;
        default: runPathSseOf<Off, Drive> (amp, ps, ec, paths, pathIn, inputGain, count, out, tapIn, tapPost, withTaps); break;
    }
}
#endif

/** Whether every filter state of the path is 0, so that a silent input keeps it silent. */
bool filtersAtRest (const Engine::PathState& p) noexcept
{
    // The test is for exact zeros and covers the main and vowel filters whatever type is selected,
    // so state left by a previously used type also keeps the path from counting as quiet.
    bool rest = p.filter.ic1 == 0.0f && p.filter.ic2 == 0.0f && ! p.combDirty;
    for (const auto& f : p.vowel)
        rest = rest && f.ic1 == 0.0f && f.ic2 == 0.0f;
    return rest;
}

template <int Type>
float tickFilter (Engine::PathState& p, float x, float feedback) noexcept
{
    // Loads and stores the state around a single sample, so tickPath shares filterStep with the
    // block code and leaves PathState up to date after each call.
    FilterState f;
    f.load<Type> (p);
    const float y = filterStep<Type> (f, x, feedback);
    f.store<Type> (p);
    return y;
}

inline float ringInput (const Settings::Ring& ring, float j, float m) noexcept
{
    // Crossfades a plain average of the two inputs with two kinds of product. For j = 0.4, m =
    // 0.25 and gain 1, dry = 1 gives 0.325; dry = 0 gives 0.3 at blend 1 and 0.2 at blend 0.
    return ((m + j) * 0.5f * ring.dry + (1.0f - ring.dry) * (ring.blend * j * (m + 0.5f) + (1.0f - ring.blend) * 2.0f * j * m))
           * ring.gain;
}
} // namespace

Engine::PathMods Engine::advancePathLfos (const PathSettings& ps, PathState& p, float dt, double bpm) noexcept
{
    PathMods mods;
    for (int l = 0; l < 2; ++l)
    {
        const auto& ls = ps.lfo[l];
        // An LFO with practically no amount is skipped entirely: its phase stands still and it
        // draws no random numbers.
        if (std::fabs (ls.amt) < 1.0e-6f)
            continue;
        auto& lfo = p.lfo[l];
        // A synced rate is beats per second divided by the cycle length in beats: 120 bpm over 4
        // beats gives 0.5 cycles per second. The floor of 0.01 prevents a division by zero.
        const float rate = ls.sync ? (float) ((bpm / 60.0) / std::max ((double) ls.beats, 0.01)) : ls.rate;
        lfo.phase += rate * dt;
        if (lfo.phase >= 1.0f)
        {
            lfo.phase = fractionOf (lfo.phase);
            // On a wrap the old target becomes the new start before a fresh target is drawn, so a
            // shape gliding from start to target continues from where it ended.
            lfo.start = lfo.target;
            lfo.target = nextRandom();
            lfo.held = nextRandom();
        }
        const float u = pathLfoShape (ls.shape, lfo.phase, lfo.held, lfo.start, lfo.target) * ls.amt;
        switch (ls.dest)
        {
            // Cutoff movement is in semitones, so u = 0.5 adds 18, or one and a half octaves. Both
            // LFOs may share a destination: offsets add up, while level factors multiply and are
            // stopped at 0 so they cannot invert the signal.
            case 0: mods.cutoff += 36.0f * u; break;
            case 1: mods.resonance += 0.5f * u; break;
            case 2: mods.levelFactor *= std::max (1.0f + u, 0.0f); break;
            case 3: mods.pan += u; break;
            default: break;
        }
    }
    return mods;
}

void Engine::controlPath (const PathSettings& ps, const PathCoefs& coefs, PathState& p, float note, float dt,
                          double bpm) noexcept
{
    // The LFOs and the filter envelope advance on each call, whether or not the cached values
    // below are reused, so the number of calls sets their speed.
    const auto mods = advancePathLfos (ps, p, dt, bpm);
    const float cutoff = mods.cutoff, resonance = mods.resonance, levelFactor = mods.levelFactor, pan = mods.pan;

    const float sr = (float) sampleRate;
    const bool cached = shortcuts;
    const float fenvLevel = p.filterEnv.step (coefs.filter);

    // Adds the semitone offsets and converts them to octaves. Note 72 with kt = 1 and no other
    // movement gives 1, which doubles a cutoff of 1000 Hz to 2000 Hz.
    const float octaves = (cutoff + (note - 60.0f) * ps.kt + fenvLevel * ps.fenv) / 12.0f;
    // The key fields remember the inputs of the last calculation, so the costly exp2, tan, log,
    // cos and sin calls are repeated only when an input differs. Code that changes a cached result
    // must keep its key in step. With shortcuts off, everything is recomputed.
    if (! cached || ps.cut != p.keyCut || octaves != p.keyExp)
    {
        p.keyCut = ps.cut;
        p.keyExp = octaves;
        // The upper limit keeps the tan argument below a quarter turn, where tan would blow up.
        p.keyFc = juce::jlimit (20.0f, 0.45f * sr, ps.cut * std::exp2 (octaves));
    }
    const float fc = p.keyFc;
    // Below 1, so that the damping 2 - 2r stays above 0: r = 0 gives 2 and r = 0.98 gives 0.04.
    const float r = juce::jlimit (0.0f, 0.98f, ps.res + resonance);

    if (! cached || fc != p.keyFilterFc || r != p.keyRes)
    {
        p.keyFilterFc = fc;
        p.keyRes = r;
        p.filter.setCoefs (std::tan (pi * fc / sr), 2.0f - 2.0f * r);
    }

    // One period of the cutoff in samples: 440 Hz at 48 kHz is about 109.1. The lower bound
    // protects the comb's interpolated read, and the upper bound limits how far back it reaches.
    if (ps.ft == Comb)
        p.combDelay = juce::jlimit (2.0f, 4000.0f, sr / fc);

    if (ps.ft == Vowel && (! cached || fc != p.keyVowelFc || r != p.keyVowelR))
    {
        p.keyVowelFc = fc;
        p.keyVowelR = r;
        // fmax and fmin take a NaN to a bound, so the table index stays inside the table whatever the settings hold.
        const float position = std::fmin (std::fmax (std::log (fc / 40.0f) / 5.857933f * 4.0f, 0.0f), 4.0f);
        // Maps 40 Hz to 0 and about 14 kHz to 4 on a logarithmic scale. At 1000 Hz the position is
        // about 2.2, so the first formant lies a fifth of the way from 270 to 570 Hz, near 329 Hz.
        // Stopping i at 3 keeps row i + 1 in the table; at position 4, t is 1 and the last row is
        // used alone.
        const int i = std::min ((int) position, 3);
        const float t = position - (float) i;
        const float k = 2.0f - 2.0f * std::min (0.27f * r + 0.7f, 0.96f);
        for (int f = 0; f < 3; ++f)
        {
            const float hz = juce::jlimit (10.0f, 0.45f * sr, (1.0f - t) * vowels[i][f] + t * vowels[i + 1][f]);
            p.vowel[f].setCoefs (std::tan (pi * hz / sr), k);
        }
    }

    p.levelGain = levelFactor * ps.level;

    const float position = juce::jlimit (-1.0f, 1.0f, ps.pan + pan);
    if (! cached || position != p.keyPan)
    {
        p.keyPan = position;
        // Constant-power panning: the centre gives about 0.707 on both sides, and the far left
        // gives 1 and 0. The squares of the two gains sum to 1.
        const float angle = (position + 1.0f) * pi / 4.0f;
        p.leftGain = std::cos (angle);
        p.rightGain = std::sin (angle);
    }
}

float Engine::tickPath (const PathSettings& ps, const PathCoefs& coefs, PathState& p, float input) noexcept
{
    const float x = ps.drive > 1.01f ? fastTanh (input * ps.drive) / std::sqrt (ps.drive) : input;
    const float feedback = std::min (ps.res, 0.97f);
    float y;
    switch (ps.ft)
    {
        case LowPass: y = tickFilter<LowPass> (p, x, feedback); break;
        case BandPass: y = tickFilter<BandPass> (p, x, feedback); break;
        case HighPass: y = tickFilter<HighPass> (p, x, feedback); break;
        case Notch: y = tickFilter<Notch> (p, x, feedback); break;
        case Comb: y = tickFilter<Comb> (p, x, feedback); break;
        case Vowel: y = tickFilter<Vowel> (p, x, feedback); break;
        default: y = x; break;
    }
    p.tapIn = input;
    // The tap is taken before levelGain, so path level and LFO level movement affect the path's
    // output but not what the ring path hears.
    p.tapPost = y * p.ampEnv.step (coefs.amp);
    p.out = p.tapPost * p.levelGain;
    return p.out;
}

void Engine::runPaths (Voice* const* group, int n, int start, int count, const Settings& settings,
                       const Routing& routing, const Scratch& fed) noexcept
{
    const auto& pathIn = fed.pathIn;
    const auto& ring = settings.ring;
    const bool ringLive = plan.ringLive;
    // The mask keeps each choice within 0 to 3, so a setting of 5 selects path 1.
    const int inA = ring.inA & 3, inB = ring.inB & 3, dest = ring.dest & 3;

    auto& outs = scratch.outs;
    auto& tapIn = scratch.tapIn;
    auto& tapPost = scratch.tapPost;
    auto& ringOut = scratch.ringOut;
    // Starts without values; whichever branch runs has to set an entry for each voice and path
    // before the mix reads it.
    bool sounding[maxLanes][numPaths];

    if (! shortcuts)
    {
        // Literal order: every path of the voice sample by sample, then the ring path.
        for (int l = 0; l < n; ++l)
        {
            auto& v = *group[l];
            // Velocity scales the input, ahead of the drive, so it changes distortion as well as
            // loudness. At velocity 0.5 the factor is 0.7, or 0.49 with the fixed 0.7 used below.
            const float inputGain = 0.4f + 0.6f * v.velocity;
            for (int k = 0; k < numPaths; ++k)
                sounding[l][k] = pathLive (routing, v.paths[k], k);
            for (int i = 0; i < count; ++i)
            {
                for (int k = 0; k < numPaths; ++k)
                {
                    if (! sounding[l][k])
                        continue;
                    outs[l][k][i] = tickPath (settings.path[(size_t) k], pathCoefs[k], v.paths[k],
                                              pathIn[k][i * maxLanes + l] * inputGain * 0.7f);
                    tapIn[l][k][i] = v.paths[k].tapIn;
                    tapPost[l][k][i] = v.paths[k].tapPost;
                }
                ringOut[l][i] = 0.0f;
                if (ringLive)
                {
                    const float j = ring.tapA ? tapPost[l][inA][i] : tapIn[l][inA][i];
                    const float m = (ring.tapB ? tapPost[l][inB][i] : tapIn[l][inB][i]) + ring.offset;
                    ringOut[l][i] = tickPath (settings.ringPath, pathCoefs[ringPath], v.paths[ringPath], ringInput (ring, j, m))
                                    * ring.amt * ringWet[i];
                }
            }
            for (int k = 0; k < numPaths; ++k)
            {
                if (sounding[l][k])
                    v.paths[k].quiet = filtersAtRest (v.paths[k]);
                else
                    v.paths[k].tapIn = v.paths[k].tapPost = v.paths[k].out = 0.0f;
            }
        }
    }
    else
    {
        auto& in = scratch.in;
        PathLane lanes[maxLanes] = {};
        for (int k = 0; k < numPaths; ++k)
        {
            const auto& ps = settings.path[(size_t) k];
#if ORB_ENGINE_SSE2
            if (ps.ft != Comb)
            {
                PathState* paths[maxLanes] = {};
                float gains[maxLanes] = {};
                float* o[maxLanes];
                float* ti[maxLanes];
                float* tp[maxLanes];
                bool settled = true, decaying = true;
                // Tap buffers are filled only for the paths the ring listens to.
                const bool withTaps = ringLive && (k == inA || k == inB);
                for (int l = 0; l < maxLanes; ++l)
                {
                    // Lanes beyond the group still get written by the SIMD loop, so their pointers
                    // lead to a scratch buffer whose contents are not used.
                    o[l] = l < n ? outs[l][k] : scratch.junk;
                    ti[l] = l < n ? tapIn[l][k] : scratch.junk;
                    tp[l] = l < n ? tapPost[l][k] : scratch.junk;
                    if (l >= n)
                        continue;
                    auto& v = *group[l];
                    auto& p = v.paths[k];
                    if (! pathLive (routing, p, k))
                    {
                        p.tapIn = p.tapPost = p.out = 0.0f;
                        sounding[l][k] = false;
                        continue;
                    }
                    // A tapped path is excluded because the ring reads its tap buffers, which only
                    // a real run fills. Advancing the envelope by count leaves it ready for the
                    // next stretch.
                    if (p.quiet && ! withTaps && ! fed.pathFed[k][l])
                    {
                        // Empty filters fed with silence stay empty and give silence: only the envelope moves.
                        p.ampEnv.advance (pathCoefs[k].amp, count);
                        p.tapIn = p.tapPost = p.out = 0.0f;
                        sounding[l][k] = false;
                        continue;
                    }
                    paths[l] = &p;
                    gains[l] = 0.4f + 0.6f * v.velocity;
                    settled = settled && p.ampEnv.settled (pathCoefs[k].amp);
                    decaying = decaying && p.ampEnv.stage == Envelope::Decay;
                    sounding[l][k] = true;
                }
                if (paths[0] != nullptr || paths[1] != nullptr || paths[2] != nullptr || paths[3] != nullptr)
                {
                    // Steady wins over decaying, and lanes that do not run have no say in either.
                    // One lane that fits neither case sends the whole group through lane-by-lane
                    // stepping.
                    const int amp = settled ? pathSteady : (decaying ? pathDecaying : pathMoving);
                    const auto& ec = pathCoefs[k].amp;
                    if (ps.drive > 1.01f)
                        runPathSseType<true> (amp, ps, ec, paths, pathIn[k], gains, count, o, ti, tp, withTaps);
                    else
                        runPathSseType<false> (amp, ps, ec, paths, pathIn[k], gains, count, o, ti, tp, withTaps);
                    for (auto* p : paths)
                        if (p != nullptr)
                            p->quiet = filtersAtRest (*p);
                }
                continue;
            }
#endif
            // Live voices are packed without gaps: if voices 0 and 2 sound, they become lanes 0
            // and 1. Each lane carries its own voice's pointers, so the output still lands in that
            // voice's buffers.
            int running = 0;
            for (int l = 0; l < n; ++l)
            {
                auto& v = *group[l];
                auto& p = v.paths[k];
                if (! pathLive (routing, p, k))
                {
                    p.tapIn = p.tapPost = p.out = 0.0f;
                    sounding[l][k] = false;
                    continue;
                }
                const float inputGain = 0.4f + 0.6f * v.velocity;
                for (int i = 0; i < count; ++i)
                    in[running][i] = pathIn[k][i * maxLanes + l] * inputGain * 0.7f;
                lanes[running] = PathLane { &p, in[running], outs[l][k], tapIn[l][k], tapPost[l][k] };
                ++running;
                sounding[l][k] = true;
            }
            runPathBlock (settings.path[(size_t) k], pathCoefs[k].amp, lanes, running, count);
            for (int r = 0; r < running; ++r)
                lanes[r].p->quiet = filtersAtRest (*lanes[r].p);
        }

        // Has to follow the path loop, since it reads the tap buffers that loop fills.
        if (ringLive)
        {
            auto& r = scratch.ringIn;
            auto& ringTapIn = scratch.ringTapIn;
            auto& ringTapPost = scratch.ringTapPost;
            PathLane ringLanes[maxLanes] = {};
            for (int l = 0; l < n; ++l)
            {
                const float* ja = ring.tapA ? tapPost[l][inA] : tapIn[l][inA];
                const float* mb = ring.tapB ? tapPost[l][inB] : tapIn[l][inB];
                for (int i = 0; i < count; ++i)
                    r[l][i] = ringInput (ring, ja[i], mb[i] + ring.offset);
                auto& p = group[l]->paths[ringPath];
                p.quiet = false;
                ringLanes[l] = PathLane { &p, r[l], ringOut[l], ringTapIn[l], ringTapPost[l] };
            }
            runPathBlock (settings.ringPath, pathCoefs[ringPath].amp, ringLanes, n, count);
            // Amount and wet level are applied after the filter run, so they do not alter the ring
            // path's filter state or its stored output.
            for (int l = 0; l < n; ++l)
                for (int i = 0; i < count; ++i)
                    ringOut[l][i] = ringOut[l][i] * ring.amt * ringWet[i];
        }
    }

    for (int l = 0; l < n; ++l)
    {
        const auto& v = *group[l];
        for (int k = 0; k < numPaths; ++k)
        {
            const bool withRing = ringLive && k == dest;
            if (! sounding[l][k] && ! withRing)
                continue;
            // The ring can be mixed into a path that did not run. Its buffer may hold older
            // samples, so it is cleared before the shared mixing loop reads it.
            if (! sounding[l][k])
                std::fill_n (outs[l][k], count, 0.0f);

            const auto& p = v.paths[k];
            const float w = v.weights[k], lg = p.leftGain, rg = p.rightGain;
            const float* const o = outs[l][k];
            // The buses lie one after another, first the left channels of all paths, then the
            // right ones, each busLen long; start is the offset of this stretch.
            float* const left = buses.data() + (size_t) k * (size_t) busLen + (size_t) start;
            float* const right = buses.data() + (size_t) (k + numPaths) * (size_t) busLen + (size_t) start;
            if (withRing)
            {
                for (int i = 0; i < count; ++i)
                {
                    // The weight always applies to the path itself, while ringOver lets the ring
                    // escape it. With w = 0.25 the ring's factor is 0.25 when ringOver is 0 and 1
                    // when it is 1.
                    const float s = o[i] * ringDry[i] * w + ringOut[l][i] * ((1.0f - w) * ringOver[i] + w);
                    left[i] += lg * s;
                    right[i] += rg * s;
                }
            }
            else
            {
                for (int i = 0; i < count; ++i)
                {
                    const float s = o[i] * ringDry[i] * w;
                    left[i] += lg * s;
                    right[i] += rg * s;
                }
            }
        }
    }
}
} // namespace Orb
