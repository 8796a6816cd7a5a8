/*
 * Copies parameter values into a plain Settings structure for the engine. bind looks up the
 * parameters by name once and keeps a pointer and a default for each; read then loads the current
 * values through those pointers without further lookups. On the way, choice indices become ratios,
 * beats or seconds, and values that are not finite are replaced by defaults. bind has to come
 * before read, and the bound state must outlive the reader. The caller puts the tempo into the
 * Settings before read, as synced delay times depend on it.
 */
#include "synth/Settings.h"

#include "synth/ParamId.h"
#include "synth/Vocabulary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace Orb
{
Settings::Settings()
{
    // Placeholders that differ from the parameter defaults; every read overwrites them.
    ring.on = false;
    ring.inB = 1;
    morph.x = 0.5f;
    morph.y = 0.5f;
    morph.pon = false;
    morph.amt = 1.0f;
}

namespace
{
using Ref = ParamReader::Ref;

// Short names in binding order; each enum names the positions that read() indexes by.
const char* const lfoNames[8] = { "shape", "sync", "rate", "div", "feel", "ks", "dest", "amt" };

// Positions in opParamNames.
enum DefParam
{
    // bind fills the references in the order of opParamNames, so an enumerator moved without its
    // name would make read take another parameter's value.
    pWave, pRatio, pLevel, pVel, pA, pD, pS, pR, pType, pC1, pC2, pC3, pPms, pAms, pCms,
    pLw, pLr, pLsync, pLdiv, pLd, pLks, pLp, pLa, pLt, pMat
};

// Has to match the order of instNames; the same holds for the enum and name table pairs that
// follow.
enum InstParam { iRmul, iDetune, iTrim };
const char* const instNames[3] = { "rmul", "detune", "trim" };

enum FxParam { fType, fP1, fP2, fP3, fMix, fSync, fTime, fStime };
const char* const fxNames[8] = { "type", "p1", "p2", "p3", "mix", "sync", "time", "stime" };

enum RingParam { rOn, rInA, rInB, rTapA, rTapB, rBlend, rOffset, rDry, rGain, rDest, rAmt, rMix };
const char* const ringNames[12] = { "on", "inA", "inB", "tapA", "tapB", "blend", "offset", "dry", "gain", "dest", "amt", "mix" };

enum MorphParam
{
    mMode, mX, mY, mScan, mPon, mPmode, mLen, mSync, mRate, mDiv, mFeel, mKs, mVoice, mAmt, mWx, mWy, mPx, mPy
};
const char* const morphNames[18] = { "mode", "x",   "y",  "scan",  "pon", "pmode", "len", "sync", "rate",
                                     "div",  "feel", "ks", "voice", "amt", "wx",    "wy",  "px",   "py" };

enum MatrixLfoParam { lWave, lRate, lSync, lDiv, lFeel, lDelay, lKs, lPmd, lAmd, lWpmd, lWamd, lApmd, lAamd };
const char* const mlfoNames[13] = { "wave", "rate", "sync", "div",  "feel", "delay", "ks",
                                    "pmd",  "amd",  "wpmd", "wamd", "apmd", "aamd" };

// A value that is not a finite number reads as the parameter's default.
inline float valueOf (const Ref& r)
{
    // Relaxed loads promise no order between parameters, so a read during a change may combine old
    // and new values of different parameters.
    const float v = r.raw->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : r.fallback;
}

// An unbound value leaves its member as it is.
inline void plain (const Ref& r, float& out)
{
    // raw is null when the state has no parameter of that id.
    if (r.raw != nullptr)
        out = valueOf (r);
}

inline int nearest (float v) { return (int) std::lrint (v); } // halves to even

inline void index (const Ref& r, int& out)
{
    if (r.raw != nullptr)
        out = nearest (valueOf (r));
}

inline void toggle (const Ref& r, bool& out)
{
    if (r.raw != nullptr)
        out = valueOf (r) > 0.5f;
}

// Reduces a choice to a yes or no: true for exactly one index.
inline void isIndex (const Ref& r, int value, bool& out)
{
    if (r.raw != nullptr)
        out = nearest (valueOf (r)) == value;
}

/** The rounded index clamped to a table of n entries, or -1 when unbound. */
inline int entry (const Ref& r, int n)
{
    if (r.raw == nullptr)
        return -1;
    // A rounded index outside the table is pulled to its nearest end, so with 8 entries a 9 reads
    // as 7 and a -2 as 0.
    return juce::jlimit (0, n - 1, nearest (valueOf (r)));
}

inline void beats (const Ref& div, const Ref& feel, float& out)
{
    // The length of a division times the factor of its feel. Unless both are bound, the previous
    // value remains.
    const int d = entry (div, numDivisions);
    const int f = entry (feel, numFeels);
    if (d >= 0 && f >= 0)
        out = divisions[d].beats * feels[f].beats;
}
// Collects what valueOf needs. The default is stored normalised, so it is converted to the plain
// units that the raw value uses.
Ref bound (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    Ref r;
    r.raw = state.getRawParameterValue (id);
    if (auto* p = state.getParameter (id))
        r.fallback = p->convertFrom0to1 (p->getDefaultValue());
    return r;
}
} // namespace

// Builds id strings and searches the state, work that is done here once so that read can do
// without it.
void ParamReader::bind (juce::AudioProcessorValueTreeState& state)
{
    for (int d = 0; d < 8; ++d)
        for (int k = 0; k < numOpParams; ++k)
            def[(size_t) d][(size_t) k] = bound (state, ParamId::op (d, opParamNames[k]));

    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k)
            inst[(size_t) i][(size_t) k] = bound (state, ParamId::inst (i, instNames[k]));

    for (int k = 0; k < 32; ++k)
        link[(size_t) k] = bound (state, ParamId::link (k));

    // The fifth path is the ring modulator's; read puts it into ringPath rather than among the
    // four outputs.
    for (int p = 0; p < 5; ++p)
        bindPath (state, p, path[(size_t) p]);

    // The slots of all outputs lie in one array, four per output, so output 2 with slot 3 is entry
    // 11. read uses the same formula.
    for (int p = 0; p < 4; ++p)
        for (int s = 0; s < 4; ++s)
            for (int k = 0; k < 8; ++k)
                fx[(size_t) (p * 4 + s)][(size_t) k] = bound (state, ParamId::fx (p, s, fxNames[k]));

    for (int k = 0; k < 12; ++k)
        ring[(size_t) k] = bound (state, ParamId::ring (ringNames[k]));
    for (int k = 0; k < 18; ++k)
        morph[(size_t) k] = bound (state, ParamId::morph (morphNames[k]));
    for (int k = 0; k < 13; ++k)
        mlfo[(size_t) k] = bound (state, ParamId::mlfo (mlfoNames[k]));

    master = bound (state, "master");
    bend = bound (state, "bend");

    delayTimes(); // built here, so that no read on the audio thread has to build it
}

void ParamReader::bindPath (juce::AudioProcessorValueTreeState& state, int p, PathRefs& refs)
{
    const auto get = [&state, p] (const juce::String& name) { return bound (state, ParamId::path (p, name)); };

    refs.level = get ("level");
    refs.pan = get ("pan");
    refs.drive = get ("drive");
    refs.ft = get ("ft");
    refs.cut = get ("cut");
    refs.res = get ("res");
    refs.kt = get ("kt");
    refs.fenv = get ("fenv");
    refs.fa = get ("fa");
    refs.fd = get ("fd");
    refs.fs = get ("fs");
    refs.fr = get ("fr");
    refs.aa = get ("aa");
    refs.ad = get ("ad");
    refs.as = get ("as");
    refs.ar = get ("ar");

    for (int n = 0; n < 2; ++n)
    {
        auto& l = refs.lfo[(size_t) n];
        // Must list the members in the order of lfoNames, since both are indexed by k.
        Ref* slots[8] = { &l.shape, &l.sync, &l.rate, &l.div, &l.feel, &l.ks, &l.dest, &l.amt };
        // The ids count LFOs from 1, so n = 0 with k = 2 gives l1_rate.
        for (int k = 0; k < 8; ++k)
            *slots[k] = get ("l" + juce::String (n + 1) + "_" + lfoNames[k]);
    }
}

// Serves the four outputs and the ring path alike.
void ParamReader::readPath (const PathRefs& refs, PathSettings& out)
{
    plain (refs.level, out.level);
    plain (refs.pan, out.pan);
    plain (refs.drive, out.drive);
    index (refs.ft, out.ft);
    plain (refs.cut, out.cut);
    plain (refs.res, out.res);
    plain (refs.kt, out.kt);
    plain (refs.fenv, out.fenv);
    plain (refs.fa, out.fa);
    plain (refs.fd, out.fd);
    plain (refs.fs, out.fs);
    plain (refs.fr, out.fr);
    plain (refs.aa, out.aa);
    plain (refs.ad, out.ad);
    plain (refs.as, out.as);
    plain (refs.ar, out.ar);

    for (size_t n = 0; n < 2; ++n)
    {
        const auto& r = refs.lfo[n];
        auto& l = out.lfo[n];
        index (r.shape, l.shape);
        toggle (r.sync, l.sync);
        plain (r.rate, l.rate);
        // Division and feel are merged into one length in beats, so the engine needs neither
        // table.
        beats (r.div, r.feel, l.beats);
        toggle (r.ks, l.ks);
        index (r.dest, l.dest);
        plain (r.amt, l.amt);
    }
}

// Overwrites the bound values in s and leaves unbound ones alone. s.bpm is an input here and is
// not changed.
void ParamReader::read (Settings& s) const
{
    for (size_t d = 0; d < 8; ++d)
    {
        const auto& r = def[d];
        auto& o = s.def[d];
        index (r[pWave], o.wave);
        // The parameter is a position in a table, and the ratio found there is what gets stored.
        // The -1 of an unbound parameter must not reach the table, hence the test.
        if (const int j = entry (r[pRatio], numRatios); j >= 0)
            o.ratio = ratios[j];
        plain (r[pLevel], o.level);
        plain (r[pVel], o.vel);
        plain (r[pA], o.a);
        plain (r[pD], o.d);
        plain (r[pS], o.s);
        plain (r[pR], o.r);
        index (r[pType], o.type);
        plain (r[pC1], o.c1);
        plain (r[pC2], o.c2);
        plain (r[pC3], o.c3);
        index (r[pMat], o.mat);
        plain (r[pPms], o.pms);
        plain (r[pAms], o.ams);
        plain (r[pCms], o.cms);
        index (r[pLw], o.lw);
        plain (r[pLr], o.lr);
        toggle (r[pLsync], o.lsync);
        if (const int j = entry (r[pLdiv], numDivisions); j >= 0)
            o.lbeats = divisions[j].beats * feels[0].beats; // the own LFO has no feel
        plain (r[pLd], o.ld);
        toggle (r[pLks], o.lks);
        plain (r[pLp], o.lp);
        plain (r[pLa], o.la);
        plain (r[pLt], o.lt);
    }

    for (size_t i = 0; i < 16; ++i)
    {
        // Looked up like the ratio above, from the table of multipliers.
        if (const int j = entry (inst[i][iRmul], numRatioMultipliers); j >= 0)
            s.inst[i].rmul = ratioMultipliers[j];
        plain (inst[i][iDetune], s.inst[i].detune);
        plain (inst[i][iTrim], s.inst[i].trim);
    }

    for (size_t k = 0; k < 32; ++k)
        plain (link[k], s.link[k]);

    // Seconds per beat; a tempo the host cannot give counts as 120 BPM, and below 20 as 20.
    const double bpm = std::isfinite (s.bpm) ? s.bpm : 120.0;
    // The lower limit also covers a tempo of zero or below, which gives 60 / 20 = 3 s per beat
    // instead of a division by zero. At 120 BPM a beat lasts 0.5 s.
    const double secondsPerBeat = 60.0 / std::max (bpm, 20.0);
    const auto& delays = delayTimes();

    for (size_t p = 0; p < 4; ++p)
    {
        readPath (path[p], s.path[p]);
        for (size_t slot = 0; slot < 4; ++slot)
        {
            // Same layout as in bind: four slots per output, one output after another.
            const auto& r = fx[p * 4 + slot];
            auto& o = s.fx[p * 4 + slot];
            index (r[fType], o.type);
            plain (r[fP1], o.p1);
            plain (r[fP2], o.p2);
            plain (r[fP3], o.p3);
            plain (r[fMix], o.mix);

            // Starts as false, so an effect whose sync parameter is unbound uses its free time.
            bool synced = false;
            toggle (r[fSync], synced);
            if (synced)
            {
                // Synced times become seconds here, so the effect receives the same unit either
                // way. A length of 0.75 beats at 120 BPM gives 0.375 s. Since the tempo enters at
                // this point, a tempo change takes effect with the next read.
                if (const int j = entry (r[fStime], (int) delays.size()); j >= 0)
                    o.seconds = (float) ((double) delays[(size_t) j].beats * secondsPerBeat);
            }
            else
            {
                plain (r[fTime], o.seconds);
            }
        }
    }

    auto& g = s.ring;
    toggle (ring[rOn], g.on);
    index (ring[rInA], g.inA);
    index (ring[rInB], g.inB);
    isIndex (ring[rTapA], 1, g.tapA); // "After filter"
    isIndex (ring[rTapB], 1, g.tapB);
    plain (ring[rBlend], g.blend);
    plain (ring[rOffset], g.offset);
    plain (ring[rDry], g.dry);
    plain (ring[rGain], g.gain);
    index (ring[rDest], g.dest);
    plain (ring[rAmt], g.amt);
    plain (ring[rMix], g.mix);
    // Filter, envelopes and LFOs of the ring come from the fifth path bound above.
    readPath (path[4], s.ringPath);

    auto& m = s.morph;
    index (morph[mMode], m.mode);
    plain (morph[mX], m.x);
    plain (morph[mY], m.y);
    plain (morph[mScan], m.scan);
    toggle (morph[mPon], m.pon);
    index (morph[mPmode], m.pmode);
    plain (morph[mLen], m.len);
    toggle (morph[mSync], m.sync);
    plain (morph[mRate], m.rate);
    // Stays in beats, unlike the delay times, which are converted with the tempo.
    beats (morph[mDiv], morph[mFeel], m.beats);
    toggle (morph[mKs], m.ks);
    toggle (morph[mVoice], m.voice);
    plain (morph[mAmt], m.amt);
    plain (morph[mWx], m.wx);
    plain (morph[mWy], m.wy);
    plain (morph[mPx], m.px);
    plain (morph[mPy], m.py);

    auto& l = s.mlfo;
    index (mlfo[lWave], l.wave);
    plain (mlfo[lRate], l.rate);
    toggle (mlfo[lSync], l.sync);
    // Combines division and feel, whereas the operators' own LFOs use the division with the first
    // feel.
    beats (mlfo[lDiv], mlfo[lFeel], l.beats);
    plain (mlfo[lDelay], l.delay);
    toggle (mlfo[lKs], l.ks);
    plain (mlfo[lPmd], l.pmd);
    plain (mlfo[lAmd], l.amd);
    plain (mlfo[lWpmd], l.wpmd);
    plain (mlfo[lWamd], l.wamd);
    plain (mlfo[lApmd], l.apmd);
    plain (mlfo[lAamd], l.aamd);

    plain (master, s.master);
    plain (bend, s.bendRange);
}
} // namespace Orb
