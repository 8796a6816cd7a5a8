/*
 * Builds synth patches, plays them through an engine and turns the rendered stereo output into
 * numbers a test can compare. A test edits a Patch, calls compile() so that the routing matches
 * the layout, and passes the patch to a Rig, which hands its settings and routing to the engine at
 * note on and at each render call. Rig appends every stretch to left and right, and the start
 * index it returns serves as the from argument of the measuring functions. The random helpers draw
 * from the caller's juce::Random, so a fixed seed repeats a patch within one build, and adding or
 * moving a draw changes the ones after it.
 */
#pragma once

// A small rig for engine tests: a patch (settings plus layout), an engine on the heap,
// and measurements of what it renders.

#include "synth/Engine.h"
#include "synth/Layout.h"
#include "synth/Routing.h"
#include "synth/Settings.h"
#include "synth/Vocabulary.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace EngineTest
{
/** Settings and layout of a patch. Starts neutral: ring and morph path off, pad on path A,
    every path unfiltered with a fast flat amp envelope, master low enough to stay linear. */
struct Patch
{
    Orb::Settings settings;
    Orb::Layout layout;
    std::unique_ptr<Orb::Routing> routing;

    Patch()
    {
        settings.ring.on = false;
        settings.morph.pon = false;
        settings.morph.mode = 0;
        settings.morph.x = 0.0f;
        settings.morph.y = 0.0f;
        settings.master = 0.05f;
        for (auto& p : settings.path)
            flatPath (p);
        // The ring path is stored apart from the path array, so the loop above does not reach it.
        flatPath (settings.ringPath);
        for (auto& d : settings.def)
        {
            d.a = 0.001f;
            d.d = 1.0f;
            d.s = 1.0f;
            d.r = 0.05f;
            d.level = 1.0f;
            d.vel = 0.0f;
        }
        // Compiling even the empty layout gives routing a value from the start, which play() and
        // render() rely on when they dereference it.
        compile();
    }

    // The unique_ptr member rules out a default copy, so both copy operations are written out and
    // share one body.
    Patch (const Patch& other) { *this = other; }

    Patch& operator= (const Patch& other)
    {
        settings = other.settings;
        layout = other.layout;
        // The copy owns its own Routing, so recompiling one patch leaves the other alone. The new
        // object is built before the old one is released.
        routing = other.routing != nullptr ? std::make_unique<Orb::Routing> (*other.routing) : nullptr;
        return *this;
    }

    static void flatPath (Orb::PathSettings& p)
    {
        p.ft = Orb::Off;
        p.level = 1.0f;
        p.pan = 0.0f;
        p.drive = 1.0f;
        p.aa = 0.001f;
        p.ad = 1.0f;
        p.as = 1.0f;
        p.ar = 0.01f;
        p.fenv = 0.0f;
        p.kt = 0.0f;
        // Only the amounts are cleared. Shape, rate and target keep what they held, so a test that
        // raises amt has to choose those as well.
        for (auto& l : p.lfo)
            l.amt = 0.0f;
    }

    /** Places an instance of definition def (in the next free cell), feeding path out (-1 none). */
    int op (int def, int out = -1)
    {
        // Cells are tried in order over an 8 by 8 grid: cell 10 gives the coordinates 2 and 1.
        for (int cell = 0; cell < 64; ++cell)
        {
            if (layout.instAt (cell % 8, cell / 8) >= 0)
                continue;
            const int slot = layout.addInst (def, cell % 8, cell / 8);
            // A refusal by the layout reaches the caller as -1, the same answer as for a full
            // grid.
            if (slot < 0)
                return -1;
            layout.inst[(size_t) slot].out = out;
            // Grows to cover def and never shrinks: placing definition 5 makes it at least 6, and
            // placing definition 2 afterwards leaves it at 6.
            layout.numDefs = std::max (layout.numDefs, def + 1);
            return slot;
        }
        return -1;
    }

    // The index from addLink also selects the amount in settings.link, which keeps link and amount
    // together. It is used without a check, so the pair must be one that addLink accepts.
    int link (int from, int to, float amount)
    {
        const int k = layout.addLink (from, to);
        settings.link[(size_t) k] = amount;
        return k;
    }

    // Call this after op() and link(), which leave the routing as it was. Settings are not an
    // input here and go to the engine with every call, so changing them alone needs no recompile.
    // The returned reference lasts only until the routing is next replaced.
    const Orb::Routing& compile()
    {
        routing = layout.compile();
        return *routing;
    }

    Orb::Settings::Def& def (int d) { return settings.def[(size_t) d]; }
    Orb::PathSettings& path (int p) { return settings.path[(size_t) p]; }
};

/** An engine on the heap (it is large) with a buffer of what it rendered. */
struct Rig
{
    std::unique_ptr<Orb::Engine> engine = std::make_unique<Orb::Engine>();
    double rate;
    std::vector<float> left, right;

    // The default seed is a constant, so two rigs built with the same arguments start their
    // engines from the same seed.
    explicit Rig (double sampleRate = 48000.0, int maxBlock = 512, juce::int64 seed = 1) : rate (sampleRate)
    {
        engine->prepare (sampleRate, maxBlock);
        engine->setSeed (seed);
    }

    // These two let a test reach the engine through the rig, as in rig->noteOff (60).
    Orb::Engine& operator*() { return *engine; }
    Orb::Engine* operator->() { return engine.get(); }

    void play (Patch& patch, int note, float velocity = 1.0f)
    {
        engine->noteOn (note, velocity, patch.settings, *patch.routing);
    }

    /** Renders n samples in blocks, appending to left and right; returns the start index of this stretch. */
    size_t render (Patch& patch, int n, int block = 512)
    {
        const size_t start = left.size();
        // Growing the vectors may move their storage, so pointers taken from left or right before
        // a render must not be used after it. Indices stay valid.
        left.resize (start + (size_t) n);
        right.resize (start + (size_t) n);
        for (int done = 0; done < n;)
        {
            // The last block takes what is left: 1000 samples in blocks of 512 are rendered as 512
            // and 488. The block must be above zero or the loop would not advance, and it may
            // exceed the maxBlock given to the constructor.
            const int m = std::min (block, n - done);
            engine->render (left.data() + start + (size_t) done, right.data() + start + (size_t) done, m,
                            patch.settings, *patch.routing);
            done += m;
        }
        return start;
    }

    // Rounds to the nearest sample, so a product that lands just under a whole number does not
    // lose one.
    int samples (double seconds) const { return (int) std::lround (seconds * rate); }

    // Averages the channels: a signal equal in both keeps its level, and one of opposite sign
    // cancels. The stretch must already have been rendered.
    std::vector<float> mono (size_t from, size_t count) const
    {
        std::vector<float> m (count);
        for (size_t i = 0; i < count; ++i)
            m[i] = 0.5f * (left[from + i] + right[from + i]);
        return m;
    }
};

inline float rms (const std::vector<float>& x, size_t from = 0, size_t count = 0)
{
    // Zero stands for the rest of the buffer. The subtraction is unsigned, so from must not exceed
    // the size.
    if (count == 0)
        count = x.size() - from;
    double sum = 0.0;
    for (size_t i = from; i < from + count; ++i)
        sum += (double) x[i] * x[i];
    // An empty stretch gives 0 instead of dividing zero by zero.
    return count == 0 ? 0.0f : (float) std::sqrt (sum / (double) count);
}

inline float peak (const std::vector<float>& x, size_t from = 0, size_t count = 0)
{
    if (count == 0)
        count = x.size() - from;
    float p = 0.0f;
    // A NaN sample leaves p as it was, because std::max finds p < NaN false. A finite peak
    // therefore does not prove that the stretch is free of NaN.
    for (size_t i = from; i < from + count; ++i)
        p = std::max (p, std::fabs (x[i]));
    return p;
}

/** Magnitude spectrum of 2^order samples from `from`, Hann-windowed. */
inline std::vector<float> spectrum (const std::vector<float>& x, size_t from, int order)
{
    const int n = 1 << order;
    // The transform works in place and needs twice as many floats as it has input samples.
    std::vector<float> buf ((size_t) n * 2, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const float w = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) n);
        // Reads 2^order samples without a bounds check, so order 12 needs 4096 samples after from.
        buf[(size_t) i] = x[from + (size_t) i] * w;
    }
    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (buf.data());
    // Keeps bins 0 to n/2 - 1. The magnitudes are not normalised and grow with n, so compare them
    // only between spectra of the same order.
    buf.resize ((size_t) n / 2);
    return buf;
}

/** Frequency of the strongest bin between lo and hi hertz, refined by a parabola through its neighbours. */
inline double peakFrequency (const std::vector<float>& x, size_t from, int order, double rate, double lo = 20.0,
                             double hi = 1.0e9)
{
    const auto mag = spectrum (x, from, order);
    // At 48000 Hz and order 12 a bin is about 11.7 Hz wide, which is why the result is refined
    // between bins below.
    const double binHz = rate / (double) (1 << order);
    int best = -1;
    // The first and last bins are left out so that the parabola has a neighbour on both sides.
    for (int b = 1; b + 1 < (int) mag.size(); ++b)
    {
        const double f = b * binHz;
        if (f < lo || f > hi)
            continue;
        if (best < 0 || mag[(size_t) b] > mag[(size_t) best])
            best = b;
    }
    // No bin centre lay inside lo..hi, which a range narrower than one bin can cause.
    if (best < 0)
        return 0.0;
    const double a = mag[(size_t) best - 1], b = mag[(size_t) best], c = mag[(size_t) best + 1];
    const double denom = a - 2.0 * b + c;
    // Offset of the parabola's vertex from the best bin, in bins. Neighbours 1 and 3 around a peak
    // of 4 give a denominator of -4 and a shift of 0.25, towards the stronger side. Three equal
    // values would divide by zero and get no shift.
    const double shift = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
    return (best + shift) * binHz;
}

/** Fundamental of a harmonic sound: the lowest spectral peak at least a fifth as strong as the strongest. */
inline double fundamental (const std::vector<float>& x, size_t from, int order, double rate, double lo = 20.0)
{
    const auto mag = spectrum (x, from, order);
    const double binHz = rate / (double) (1 << order);
    float top = 0.0f;
    for (size_t b = 1; b < mag.size(); ++b)
        if (b * binHz >= lo)
            top = std::max (top, mag[b]);
    for (int b = 1; b + 1 < (int) mag.size(); ++b)
    {
        // Passes over bins below lo, bins under a fifth of the strongest, and bins lower than a
        // neighbour, which are the flank of a peak. With a strongest partial of 10, a lower one of
        // 2.5 is accepted and one of 1.5 is not.
        if (b * binHz < lo || mag[(size_t) b] < 0.2f * top || mag[(size_t) b] < mag[(size_t) b - 1] || mag[(size_t) b] < mag[(size_t) b + 1])
            continue;
        const double a = mag[(size_t) b - 1], m = mag[(size_t) b], c = mag[(size_t) b + 1];
        const double denom = a - 2.0 * m + c;
        return (b + (denom != 0.0 ? 0.5 * (a - c) / denom : 0.0)) * binHz;
    }
    return 0.0;
}

/** Level of a sine of frequency hz in x (correlation over the stretch), as an amplitude. */
inline double toneLevel (const std::vector<float>& x, size_t from, size_t count, double hz, double rate)
{
    // Correlating with both cosine and sine makes the result independent of the tone's phase.
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const double ph = 2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate;
        re += x[from + i] * std::cos (ph);
        im += x[from + i] * std::sin (ph);
    }
    // A sine of amplitude A correlates to A * count / 2 over whole cycles, hence the factor 2.
    // Other stretches are slightly off, and count must not be zero.
    return 2.0 * std::sqrt (re * re + im * im) / (double) count;
}

/** A value in lo..hi, more often near lo (for times and frequencies). */
inline float skewed (juce::Random& r, float lo, float hi)
{
    // The product of two uniform draws averages 0.25, which pulls the exponent towards 0. For 0.01
    // to 10 an exponent of 0.25 gives about 0.056. Both bounds must be positive.
    return lo * std::pow (hi / lo, r.nextFloat() * r.nextFloat());
}

inline float within (juce::Random& r, float lo, float hi) { return lo + (hi - lo) * r.nextFloat(); }

inline void randomPath (juce::Random& r, Orb::PathSettings& p)
{
    p.level = r.nextFloat();
    p.pan = within (r, -1.0f, 1.0f);
    p.drive = r.nextBool() ? 1.0f : within (r, 1.0f, 10.0f);
    p.ft = r.nextInt (Orb::numFilterTypes);
    p.cut = skewed (r, 40.0f, 14000.0f);
    p.res = within (r, 0.0f, 0.97f);
    p.kt = r.nextFloat();
    // Whole numbers from -48 to 48.
    p.fenv = (float) (r.nextInt (97) - 48);
    p.fa = skewed (r, 0.001f, 8.0f);
    p.fd = skewed (r, 0.01f, 10.0f);
    p.fs = r.nextFloat();
    p.fr = skewed (r, 0.01f, 10.0f);
    p.aa = skewed (r, 0.001f, 2.0f);
    p.ad = skewed (r, 0.01f, 10.0f);
    p.as = r.nextFloat();
    p.ar = skewed (r, 0.01f, 2.0f);
    for (auto& l : p.lfo)
    {
        l.shape = r.nextInt (Orb::numLfoShapes);
        l.sync = r.nextBool();
        l.rate = skewed (r, 0.02f, 20.0f);
        l.beats = Orb::divisions[r.nextInt (Orb::numDivisions)].beats * Orb::feels[r.nextInt (Orb::numFeels)].beats;
        l.ks = r.nextBool();
        l.dest = r.nextInt (Orb::numLfoTargets);
        // About half of the amounts are exactly zero, so idle LFOs get covered as well as running
        // ones.
        l.amt = r.nextBool() ? 0.0f : within (r, -1.0f, 1.0f);
    }
}

/** Every setting at a random value inside its parameter's range, and a random layout
    (instances, links with cycles and self links, outputs, morph points and loop). */
inline void randomPatch (juce::Random& r, Patch& patch, bool allowCycles = true)
{
    auto& s = patch.settings;
    for (auto& d : s.def)
    {
        d.wave = r.nextInt (57);
        d.ratio = Orb::ratios[r.nextInt (Orb::numRatios)];
        d.level = r.nextFloat();
        d.vel = r.nextFloat();
        d.a = skewed (r, 0.001f, 8.0f);
        d.d = skewed (r, 0.01f, 10.0f);
        d.s = r.nextFloat();
        d.r = skewed (r, 0.01f, 10.0f);
        d.type = r.nextInt (Orb::numOpTypes);
        d.c1 = r.nextFloat();
        d.c2 = r.nextFloat();
        d.c3 = r.nextFloat();
        d.mat = r.nextInt (Orb::numMaterials);
        d.pms = r.nextFloat();
        d.ams = r.nextFloat();
        d.cms = r.nextFloat();
        d.lw = r.nextInt (Orb::numMatrixLfoShapes);
        d.lr = skewed (r, 0.02f, 30.0f);
        d.lsync = r.nextBool();
        d.lbeats = Orb::divisions[r.nextInt (Orb::numDivisions)].beats;
        d.ld = r.nextBool() ? 0.0f : within (r, 0.0f, 5.0f);
        d.lks = r.nextBool();
        d.lp = r.nextBool() ? 0.0f : within (r, 0.0f, 12.0f);
        d.la = r.nextBool() ? 0.0f : r.nextFloat();
        d.lt = r.nextBool() ? 0.0f : r.nextFloat();
    }
    for (auto& in : s.inst)
    {
        in.rmul = Orb::ratioMultipliers[r.nextInt (Orb::numRatioMultipliers)];
        in.detune = (float) (r.nextInt (101) - 50);
        in.trim = within (r, 0.0f, 1.5f);
    }
    for (auto& l : s.link)
        l = r.nextFloat();
    for (auto& p : s.path)
        randomPath (r, p);
    randomPath (r, s.ringPath);

    auto& ml = s.mlfo;
    ml.wave = r.nextInt (Orb::numMatrixLfoShapes);
    ml.rate = skewed (r, 0.05f, 50.0f);
    ml.sync = r.nextBool();
    ml.beats = Orb::divisions[r.nextInt (Orb::numDivisions)].beats * Orb::feels[r.nextInt (Orb::numFeels)].beats;
    ml.delay = r.nextBool() ? 0.0f : within (r, 0.0f, 5.0f);
    ml.ks = r.nextBool();
    ml.pmd = r.nextBool() ? 0.0f : within (r, 0.0f, 12.0f);
    ml.amd = r.nextFloat();
    ml.wpmd = within (r, 0.0f, 12.0f);
    ml.wamd = r.nextFloat();
    ml.apmd = within (r, 0.0f, 12.0f);
    ml.aamd = r.nextFloat();

    for (auto& fx : s.fx)
    {
        // Two effects in three are set to type 0 outright; the rest draw from all types, 0
        // included.
        fx.type = r.nextInt (3) == 0 ? r.nextInt (Orb::numFxTypes) : 0;
        fx.p1 = r.nextFloat();
        fx.p2 = r.nextFloat();
        fx.p3 = r.nextFloat();
        fx.mix = r.nextFloat();
        fx.seconds = within (r, 0.01f, 2.0f);
    }

    auto& ring = s.ring;
    ring.on = r.nextBool();
    ring.inA = r.nextInt (4);
    ring.inB = r.nextInt (4);
    ring.tapA = r.nextBool();
    ring.tapB = r.nextBool();
    ring.blend = r.nextFloat();
    ring.offset = within (r, -1.0f, 1.0f);
    ring.dry = r.nextFloat();
    ring.gain = within (r, 0.0f, 2.0f);
    ring.dest = r.nextInt (4);
    ring.amt = within (r, 0.0f, 1.5f);
    ring.mix = r.nextFloat();

    auto& m = s.morph;
    m.mode = r.nextInt (2);
    m.x = r.nextFloat();
    m.y = r.nextFloat();
    m.scan = within (r, 0.0f, 3.0f);
    m.pon = r.nextBool();
    m.pmode = r.nextInt (2);
    m.len = skewed (r, 0.1f, 30.0f);
    m.sync = r.nextBool();
    m.rate = skewed (r, 0.01f, 20.0f);
    m.beats = Orb::divisions[r.nextInt (Orb::numDivisions)].beats * Orb::feels[r.nextInt (Orb::numFeels)].beats;
    m.ks = r.nextBool();
    m.voice = r.nextBool();
    m.amt = r.nextFloat();
    m.wx = within (r, -1.0f, 1.0f);
    m.wy = within (r, -1.0f, 1.0f);
    m.px = within (r, -1.0f, 1.0f);
    m.py = within (r, -1.0f, 1.0f);

    s.master = r.nextFloat();
    s.bendRange = (float) r.nextInt (25);
    s.bpm = within (r, 20.0f, 300.0f);
    s.ppq = within (r, -8.0f, 64.0f);
    s.playing = r.nextBool();

    // op() and addLink() add to what is there, so a reused patch has to start from an empty
    // layout.
    patch.layout = Orb::Layout();
    const int count = 1 + r.nextInt (16);
    for (int i = 0; i < count; ++i)
        patch.op (r.nextInt (8), r.nextInt (5) - 1);
    const int links = r.nextInt (33);
    for (int k = 0; k < links; ++k)
    {
        int from = r.nextInt (count), to = r.nextInt (count);
        // Ordering the ends makes every link run from a lower to a higher index, which rules out
        // loops through several instances. Equal ends are left alone, so self links still occur.
        if (! allowCycles && from > to)
            std::swap (from, to);
        // Goes to the layout directly, because the amounts for all links were drawn above.
        patch.layout.addLink (from, to);
    }
    const int points = r.nextInt (9);
    for (int i = 0; i < points; ++i)
        patch.layout.points.push_back ({ r.nextFloat(), r.nextFloat(), r.nextFloat() });
    if (r.nextBool())
        patch.layout.respacePoints (r.nextBool());
    // With 3 points this gives -1 to 3, so both no point and one past the last occur. Start and
    // end are drawn separately and may come in either order.
    patch.layout.loopStart = r.nextInt (points + 2) - 1;
    patch.layout.loopEnd = r.nextInt (points + 2) - 1;
    patch.compile();
}

/** Whether two samples are the same to the last bit: a NaN equals itself, -0 is not 0. */
inline bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

/** The first sample at which two renders differ in any bit; the shorter one's length where they agree. */
inline size_t firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    // A difference in length alone is not reported: {1, 2, 3} against {1, 2} returns 2. Callers
    // that care must compare the sizes too.
    const size_t n = std::min (a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (! sameBits (a[i], b[i]))
            return i;
    return n;
}

// Positive when f is above the reference: 441 against 440 is about 3.9 cents. Both frequencies
// must be positive.
inline double cents (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

// Note 69 is 440 Hz and note 60 about 261.6 Hz. Dividing by 12.0 keeps the fraction that integer
// division would drop.
inline double noteHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }
} // namespace EngineTest
