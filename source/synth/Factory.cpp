/*
 * Builds the synth's built-in patches in code and looks them up by index or by name. Two parallel
 * tables hold the names and the functions that set each patch up, joined only by position.
 * Applying a patch first resets the parameters and the layout, then lets its function write
 * through a Recipe, and last reports the changed layout. Recipe turns numbers counted from 1 into
 * indices from 0 and passes the values to a Builder or straight to the processor's parameters.
 */
#include "synth/Factory.h"

#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"
#include "synth/WaveBank.h"

#include <array>
#include <cmath>
#include <initializer_list>

namespace
{
using namespace Orb;

// Path indices, passed on without a shift, unlike operator and instance numbers. A to D must stay
// consecutive, because some recipes loop from A to D; those loops leave RP out.
constexpr int A = 0, B = 1, C = 2, D = 3, RP = 4;
// Given as an instance's out when it feeds no path and serves only as a modulator.
constexpr int none = -1;

// A patch's position here is its index everywhere, so a name may move only together with its entry
// in recipes.
const char* const patchNames[] = {
    "Init",        "Tine Keys",  "Plucked Glass", "Filter Bass", "Vibrato Lead",
    "LFO Sweep",   "Shimmer Pluck", "Slow Drift", "FM Marimba",  "Glass Body",
    "Gong Drift",  "Glass Ring", "Vowel Drift",   "Pulse Steps", "Init Morph",
};

constexpr int numPatches = (int) (sizeof (patchNames) / sizeof (patchNames[0]));

// Finds a wave by its exact name, so recipes do not depend on the order of the bank.
int waveIndex (const char* name)
{
    for (int i = 0; i < OpWaveBank::numWaves; ++i)
        if (OpWaveBank::name (i) == name)
            return i;

    // An unknown name falls back to the first wave without any report, so a misspelt name in a
    // recipe shows only in the sound.
    return 0;
}

/** The recipes' own words: operators and instances numbered from 1, effect slots from 1. */
class Recipe
{
public:
    // The builder and the direct setParam calls write to the same processor, which is held by
    // reference and must outlive the recipe.
    explicit Recipe (OrbalinProcessor& processor) : p (processor), b (processor) {}

    void op (int n, const char* wave, float ratio, float level, float vel, float a, float d, float s, float r)
    {
        b.def (n - 1, waveIndex (wave), ratio, level, vel, a, d, s, r);
    }

    // Reaches an operator parameter that has no method of its own here, such as "cms".
    void opParam (int n, const char* name, float value) { p.setParam (ParamId::op (n - 1, name), value); }
    void sens (int n, float pitch, float amp) { b.sens (n - 1, pitch, amp); }
    void type (int n, int t, float c1, float c2, float c3) { b.opType (n - 1, t, c1, c2, c3); }
    void modal (int n, const char* material, float c1, float c2, float c3) { b.modal (n - 1, material, c1, c2, c3); }

    // Recipes choose only shape, rate, amp and tone; the builder's other arguments are fixed at
    // false and 0.
    void ownLfo (int n, int shape, float rate, float amp, float tone)
    {
        b.ownLfo (n - 1, shape, rate, false, 0.0f, amp, tone, 0.0f);
    }

    // Takes no instance number: the order of the calls decides it, and link counts on that order.
    // Inserting an instance in the middle of a recipe therefore shifts the numbers in its later
    // links.
    void inst (int opNumber, int column, int row, int out, float detune = 0.0f, float trim = 1.0f, int mult = 1)
    {
        b.inst (opNumber - 1, column, row, out, detune, trim, mult);
    }

    // Joins two instances, not two operators; equal numbers make an instance modulate itself.
    // Recipes place both ends before linking them.
    void link (int from, int to, float amount)
    {
        const int k = p.connect (from - 1, to - 1);

        // A negative k means there is no link whose amount could be set, so the amount is dropped.
        if (k >= 0)
            p.setParam (ParamId::link (k), amount);
    }

    // The last four arguments shape the filter's envelope. Recipes leave them at their defaults
    // where fenv is 0 and spell them out where it is not.
    void filt (int path, int t, float cut, float res, float kt, float fenv,
               float fa = 0.005f, float fd = 0.5f, float fs = 0.5f, float fr = 0.5f)
    {
        b.filt (path, t, cut, res, kt, fenv, fa, fd, fs, fr);
    }

    void amp (int path, float a, float d, float s, float r) { b.amp (path, a, d, s, r); }

    // Slots count from 1 here and from 0 in the builder, while path stays as it is. Recipes give
    // time only for Delay and leave it at -1 for other effects.
    void fx (int path, int slot, int t, float mix, float p1, float p2, float p3, int time = -1)
    {
        b.fx (path, slot - 1, t, mix, p1, p2, p3, time);
    }

    void pathParam (int path, const char* name, float value) { p.setParam (ParamId::path (path, name), value); }
    void mlfo (const char* name, float value) { p.setParam (ParamId::mlfo (name), value); }
    void morph (const char* name, float value) { p.setParam (ParamId::morph (name), value); }
    void ring (const char* name, float value) { p.setParam (ParamId::ring (name), value); }

    // Replaces the whole path rather than adding to it, so a second call discards the first one's
    // points.
    void points (std::initializer_list<std::array<float, 2>> xy, bool loop)
    {
        p.layout.points.clear();

        for (const auto& pt : xy)
            addPoint (pt[0], pt[1]);

        // Comes after the last point, since addPoint leaves every t at 0.
        p.layout.respacePoints (loop);
    }

    // Adds a point without spacing it in time. Code that calls this directly has to clear the old
    // points first and call respacePoints afterwards.
    void addPoint (float x, float y)
    {
        PathPoint point;
        point.t = 0.0f;
        point.x = x;
        point.y = y;
        p.layout.points.push_back (point);
    }

    /** Only path A sounds: ring modulator and morph path off, a still two-point path. */
    void singleOutput()
    {
        ring ("on", 0.0f);
        stillMorph();
    }

    /** Morph path off and the pad in its corner (0, 0), with a two-point path ready for it. */
    void stillMorph()
    {
        morph ("pon", 0.0f);
        morph ("x", 0.0f);
        morph ("y", 0.0f);
        points ({ { 0.1f, 0.1f }, { 0.9f, 0.9f } }, true);
    }

    OrbalinProcessor& p;
    Builder b;
};

void init (Recipe& r)
{
    r.op (1, "Sine", 1, 0.9f, 0.5f, 0.004f, 1, 0.7f, 0.5f);
    r.op (2, "Sine", 2, 0.6f, 0.7f, 0.002f, 0.6f, 0.3f, 0.4f);
    // Operator 2 is placed first and so becomes instance 1, operator 1 becomes instance 2. The
    // link from 1 to 2 below thus sends operator 2 into operator 1, not the other way round.
    r.inst (2, 3, 2, none);
    r.inst (1, 3, 4, A);
    r.link (1, 2, 0.3f);
    r.filt (A, LowPass, 6000, 0.1f, 0.5f, 0);
    r.stillMorph(); // the ring modulator keeps its defaults
}

// Two separate modulator and carrier pairs share path A: operator 2 drives operator 1, and
// operator 4 drives operator 3. The second carrier is detuned by 3 against the first.
void tineKeys (Recipe& r)
{
    r.op (1, "Sine", 1, 0.9f, 0.6f, 0.001f, 2.5f, 0.25f, 0.6f);
    r.sens (1, 1, 0.9f);
    r.op (2, "Sine", 14, 0.5f, 0.9f, 0.001f, 0.25f, 0, 0.2f);
    r.op (3, "Sine", 1, 0.8f, 0.5f, 0.001f, 3, 0.35f, 0.6f);
    r.sens (3, 1, 0.9f);
    r.op (4, "Sine", 1, 0.6f, 0.8f, 0.001f, 1.5f, 0.2f, 0.5f);
    r.inst (2, 2, 2, none);
    r.inst (1, 2, 4, A);
    r.inst (4, 5, 2, none);
    r.inst (3, 5, 4, A, 3);
    r.link (1, 2, 0.35f);
    r.link (3, 4, 0.4f);
    r.filt (A, LowPass, 9000, 0.1f, 0.5f, 0);
    r.amp (A, 0.001f, 3, 0.6f, 0.6f);
    r.fx (A, 1, Chorus, 0.3f, 0.25f, 0.4f, 0.8f);
    r.fx (A, 2, Reverb, 0.25f, 0.6f, 0.5f, 0.8f);
    r.mlfo ("wave", 4);
    r.mlfo ("rate", 4.8f);
    r.mlfo ("amd", 0.35f);
    r.mlfo ("wpmd", 0.3f);
    r.singleOutput();
}

// One modulator serves two carriers: instance 1, operator 2, feeds the plucked operator 1 with
// 0.45 and operator 3 with 0.2.
void pluckedGlass (Recipe& r)
{
    r.op (1, "Sine", 1, 0.9f, 0.7f, 0.001f, 4, 0.6f, 1.2f);
    r.type (1, Pluck, 0.7f, 0.75f, 0.7f);
    r.op (2, "Sine", 3.5f, 0.7f, 0.9f, 0.001f, 0.6f, 0.1f, 0.4f);
    r.op (3, "Sine", 2, 0.4f, 0.5f, 0.002f, 1.5f, 0, 0.8f);
    r.inst (2, 3, 2, none);
    r.inst (1, 2, 4, A);
    r.inst (3, 4, 4, A);
    r.link (1, 2, 0.45f);
    r.link (1, 3, 0.2f);
    r.filt (A, LowPass, 8000, 0.1f, 0.4f, 0);
    r.amp (A, 0.001f, 4, 0.7f, 1.5f);
    r.fx (A, 1, Compressor, 1, 0.7f, 0.2f, 0.5f);
    r.fx (A, 2, Delay, 0.2f, 0.5f, 0.4f, 1, 7);
    r.fx (A, 3, Reverb, 0.35f, 0.8f, 0.4f, 0.9f);
    r.mlfo ("wave", 4);
    r.mlfo ("rate", 5);
    r.mlfo ("pmd", 0.06f);
    r.mlfo ("delay", 0.6f);
    r.singleOutput();
}

// Operator 1 filters its own wave, so path A's filter is Off. Operator 3 has no link and goes
// straight to the path at ratio 0.5, an octave below operator 1.
void filterBass (Recipe& r)
{
    r.op (1, "All 1/n", 1, 0.9f, 0.6f, 0.001f, 0.5f, 0.5f, 0.2f);
    r.type (1, WaveFilter, 0.2f, 0.55f, 0.5f);
    r.op (2, "Sine", 1, 0.5f, 0.8f, 0.001f, 0.3f, 0.2f, 0.2f);
    r.op (3, "Sine", 0.5f, 0.5f, 0.3f, 0.001f, 1, 0.9f, 0.2f);
    r.inst (2, 2, 2, none);
    r.inst (1, 2, 4, A);
    r.inst (3, 4, 4, A);
    r.link (1, 2, 0.25f);
    r.filt (A, Off, 6000, 0, 0, 0);
    r.amp (A, 0.001f, 0.6f, 0.85f, 0.2f);
    r.fx (A, 1, Drive, 0.2f, 0.4f, 0.5f, 0.5f);
    r.singleOutput();
}

// Operator 1 is placed twice, as instances 2 and 3, the second detuned by 6 and trimmed to 0.8.
// Instance 1 modulates itself and both of them, so a change to operator 1 or 2 reaches both voices
// of the pair.
void vibratoLead (Recipe& r)
{
    r.op (1, "Sine", 1, 0.9f, 0.5f, 0.01f, 1, 0.9f, 0.3f);
    r.op (2, "Sine", 2, 0.6f, 0.6f, 0.01f, 2, 0.7f, 0.3f);
    r.inst (2, 3, 2, none);
    r.inst (1, 2, 4, A);
    r.inst (1, 4, 4, A, 6, 0.8f);
    r.link (1, 1, 0.3f);
    r.link (1, 2, 0.45f);
    r.link (1, 3, 0.35f);
    r.filt (A, LowPass, 4500, 0.25f, 0.5f, 0);
    r.amp (A, 0.01f, 1, 0.9f, 0.4f);
    r.fx (A, 1, Delay, 0.25f, 0.5f, 0.45f, 1, 7);
    r.fx (A, 2, Reverb, 0.2f, 0.6f, 0.4f, 0.8f);
    r.mlfo ("wave", 4);
    r.mlfo ("rate", 5.5f);
    r.mlfo ("pmd", 0.25f);
    r.mlfo ("delay", 0.9f);
    r.mlfo ("wpmd", 0.6f);
    r.mlfo ("apmd", 0.4f);
    r.singleOutput();
}

// As in filterBass the operator's own filter replaces the path's. Two instances of operator 1,
// detuned by 7 against each other, take the same modulator at 0.2.
void lfoSweep (Recipe& r)
{
    r.op (1, "HV Saw", 1, 0.9f, 0.5f, 0.005f, 2, 0.8f, 0.5f);
    r.type (1, WaveFilter, 0.35f, 0.7f, 0.2f);
    r.sens (1, 1, 0);
    r.opParam (1, "cms", 0.6f);
    r.op (2, "Sine", 2, 0.4f, 0.6f, 0.005f, 1.5f, 0.4f, 0.4f);
    r.inst (2, 3, 2, none);
    r.inst (1, 2, 4, A);
    r.inst (1, 4, 4, A, 7, 0.8f);
    r.link (1, 2, 0.2f);
    r.link (1, 3, 0.2f);
    r.filt (A, Off, 6000, 0, 0, 0);
    r.amp (A, 0.01f, 1.5f, 0.85f, 0.6f);
    r.fx (A, 1, Chorus, 0.35f, 0.25f, 0.5f, 0.9f);
    r.fx (A, 2, Delay, 0.25f, 0.5f, 0.45f, 1, 9);
    r.mlfo ("wave", 0);
    r.mlfo ("rate", 0.4f);
    r.mlfo ("ks", 0);
    r.mlfo ("pmd", 0.04f);
    r.singleOutput();
}

// A single pair: operator 2 drives the plucked operator 1 with 0.4. The amp sensitivity is 0 for
// operator 1 and 0.8 for operator 2, so the two answer the shared LFO differently.
void shimmerPluck (Recipe& r)
{
    r.op (1, "Sine", 1, 0.9f, 0.7f, 0.001f, 3, 0.7f, 1.2f);
    r.type (1, Pluck, 0.55f, 0.72f, 0.5f);
    r.sens (1, 1, 0);
    r.opParam (1, "cms", 0.7f);
    r.op (2, "Sine", 2, 0.7f, 0.8f, 0.001f, 1, 0.3f, 0.6f);
    r.sens (2, 1, 0.8f);
    r.inst (2, 3, 2, none);
    r.inst (1, 3, 4, A);
    r.link (1, 2, 0.4f);
    r.filt (A, LowPass, 9000, 0.1f, 0.4f, 0);
    r.amp (A, 0.001f, 3, 0.7f, 1.5f);
    r.fx (A, 1, Compressor, 1, 0.7f, 0.2f, 0.5f);
    r.fx (A, 2, Chorus, 0.3f, 0.3f, 0.5f, 1);
    r.fx (A, 3, Reverb, 0.35f, 0.8f, 0.4f, 0.9f);
    r.mlfo ("wave", 4);
    r.mlfo ("rate", 6);
    r.mlfo ("amd", 0.6f);
    r.mlfo ("delay", 0.3f);
    r.singleOutput();
}

// Three operators have LFOs of their own at rates 0.13, 0.21 and 0.08, which keep falling out of
// step with each other. Those of operators 2 and 3 act through amp, that of operator 4 only
// through tone.
void slowDrift (Recipe& r)
{
    r.op (1, "Sine", 1, 0.85f, 0.4f, 0.6f, 3, 0.9f, 2.5f);
    r.op (2, "Sine", 2, 0.7f, 0.5f, 0.8f, 3, 0.8f, 2.5f);
    r.ownLfo (2, 4, 0.13f, 0.85f, 0);
    r.op (3, "Sine", 3, 0.5f, 0.5f, 1, 3, 0.8f, 2.5f);
    r.ownLfo (3, 0, 0.21f, 0.9f, 0);
    r.op (4, "Odd 1/n", 1, 0.5f, 0.4f, 0.8f, 3, 0.9f, 2.5f);
    r.type (4, WaveFilter, 0.35f, 0.55f, 0);
    r.ownLfo (4, 4, 0.08f, 0, 0.55f);
    r.inst (2, 2, 2, none);
    r.inst (3, 5, 2, none);
    r.inst (1, 2, 4, A);
    r.inst (1, 5, 4, A, 8, 0.8f);
    r.inst (4, 4, 5, A, -5, 0.8f);
    // Instances 1 and 2 are operators 2 and 3, each driving one of the two copies of operator 1;
    // instance 1 also drives operator 4, which is instance 5.
    r.link (1, 3, 0.35f);
    r.link (2, 4, 0.3f);
    r.link (1, 5, 0.15f);
    r.filt (A, Off, 6000, 0, 0, 0);
    r.amp (A, 0.8f, 2, 0.9f, 2.5f);
    r.fx (A, 1, Chorus, 0.4f, 0.2f, 0.6f, 1);
    r.fx (A, 2, Reverb, 0.45f, 0.9f, 0.4f, 1);
    r.singleOutput();
}

// Operators 2 and 3 both drive the modal operator 1 and are not heard themselves. Their d values
// of 0.06 and 0.03 are far below the 3 of operator 1.
void fmMarimba (Recipe& r)
{
    r.op (1, "Sine", 1, 0.9f, 0.7f, 0.001f, 3, 0.8f, 1);
    r.modal (1, "Marimba", 0.45f, 0.55f, 0.5f);
    r.op (2, "Sine", 1, 0.8f, 0.9f, 0.001f, 0.06f, 0, 0.05f);
    r.op (3, "Sine", 4, 0.5f, 0.9f, 0.001f, 0.03f, 0, 0.03f);
    r.inst (2, 2, 2, none);
    r.inst (3, 4, 2, none);
    r.inst (1, 3, 4, A);
    r.link (1, 3, 0.6f);
    r.link (2, 3, 0.3f);
    r.filt (A, LowPass, 9000, 0.1f, 0.4f, 0);
    r.amp (A, 0.001f, 3, 0.8f, 1.2f);
    r.fx (A, 1, Compressor, 1, 0.8f, 0.15f, 0.5f);
    r.fx (A, 2, Reverb, 0.25f, 0.6f, 0.4f, 0.8f);
    r.singleOutput();
}

// Operator 1 plays two parts. Instance 2 has no output and excites the glass of operator 3, while
// instance 4 goes to path A directly, trimmed to 0.4. Operator 2 modulates both.
void glassBody (Recipe& r)
{
    r.op (1, "Sine", 1, 0.9f, 0.6f, 0.001f, 2.5f, 0.3f, 0.6f);
    r.op (2, "Sine", 14, 0.5f, 0.9f, 0.001f, 0.25f, 0, 0.2f);
    r.op (3, "Sine", 1, 0.9f, 0.5f, 0.001f, 4, 0.8f, 1.2f);
    r.modal (3, "Glass", 0.65f, 0.25f, 0.5f);
    r.inst (2, 2, 1, none);
    r.inst (1, 2, 3, none);
    r.inst (3, 2, 5, A);
    r.inst (1, 4, 3, A, 3, 0.4f);
    r.link (1, 2, 0.35f);
    r.link (2, 3, 0.7f);
    r.link (1, 4, 0.3f);
    r.filt (A, LowPass, 10000, 0.1f, 0.4f, 0);
    r.amp (A, 0.001f, 4, 0.6f, 1.5f);
    r.fx (A, 1, Chorus, 0.25f, 0.25f, 0.4f, 0.8f);
    r.fx (A, 2, Reverb, 0.3f, 0.7f, 0.4f, 0.9f);
    r.singleOutput();
}

// The modulator's ratio of 1.5 is three times the plate's 0.5, so changing one of them alone
// changes their interval.
void gongDrift (Recipe& r)
{
    r.op (1, "Sine", 0.5f, 0.9f, 0.6f, 0.002f, 8, 0.9f, 4);
    r.modal (1, "Plate", 0.85f, 0.3f, 0.5f);
    r.ownLfo (1, 4, 0.15f, 0, 0.35f);
    r.op (2, "Sine", 1.5f, 0.6f, 0.8f, 0.002f, 0.4f, 0, 0.3f);
    r.inst (2, 3, 2, none);
    r.inst (1, 3, 4, A);
    r.link (1, 2, 0.5f);
    r.filt (A, Off, 6000, 0, 0, 0);
    r.amp (A, 0.002f, 8, 0.9f, 4);
    r.fx (A, 1, Reverb, 0.4f, 0.9f, 0.4f, 1);
    r.singleOutput();
}

// Operator 1 is heard on path A and again on path C, where it is modulated by operator 3. No
// instance outputs to path B, yet B has its own filter, envelope and effects, and the ring
// modulator's dest is 1, B's number.
void glassRing (Recipe& r)
{
    r.op (1, "Sine", 1, 0.9f, 0.6f, 0.002f, 2.5f, 0.2f, 1.5f);
    r.op (2, "Sine", 3.5f, 0.8f, 0.9f, 0.001f, 1.8f, 0.1f, 1.2f);
    r.op (3, "Half sine", 1, 0.8f, 0.4f, 0.01f, 3, 0.6f, 1.5f);
    r.op (4, "Sine", 7, 0.5f, 1, 0.001f, 0.6f, 0, 0.5f);
    r.inst (2, 2, 2, none);
    r.inst (1, 2, 4, A);
    r.inst (4, 5, 1, none);
    r.inst (3, 5, 3, C, 3);
    r.inst (1, 5, 5, C, -4, 0.7f);
    r.link (1, 2, 0.45f);
    r.link (3, 4, 0.3f);
    // Instance 1, operator 2, feeds itself as well as instance 2.
    r.link (1, 1, 0.15f);
    r.link (4, 5, 0.2f);
    r.filt (A, LowPass, 5000, 0.2f, 0.6f, 12, 0.002f, 1.2f, 0.2f, 1);
    r.amp (A, 0.002f, 3, 0.3f, 2);
    r.filt (C, BandPass, 1800, 0.4f, 0.5f, 0);
    r.amp (C, 0.3f, 2, 0.8f, 2);
    r.filt (B, LowPass, 3500, 0.35f, 0.4f, 0);
    r.amp (B, 0.01f, 2.5f, 0.5f, 2);
    r.fx (A, 1, Reverb, 0.35f, 0.85f, 0.3f, 0.8f);
    r.fx (B, 1, Chorus, 0.4f, 0.2f, 0.6f, 1);
    r.fx (B, 2, Reverb, 0.4f, 0.9f, 0.3f, 1);
    r.fx (C, 1, Delay, 0.3f, 0.5f, 0.5f, 1, 7);
    r.ring ("on", 1);
    r.ring ("inA", 0);
    r.ring ("inB", 2);
    r.ring ("dest", 1);
    r.ring ("amt", 1.2f);
    r.filt (RP, LowPass, 3000, 0.25f, 0.5f, 0);
    r.amp (RP, 0.05f, 2, 0.6f, 2);
    r.morph ("pon", 1);
    r.morph ("pmode", 0);
    r.morph ("len", 3);
    r.morph ("voice", 1);
    r.morph ("amt", 1);
    r.points ({ { 0.05f, 0.05f }, { 0.5f, 0.1f }, { 0.95f, 0.05f }, { 0.7f, 0.6f }, { 0.1f, 0.9f } }, false);
    // The loop bounds are written after points(), so replacing and respacing the path cannot alter
    // them.
    r.p.layout.loopStart = 2;
    r.p.layout.loopEnd = 3;
}

// One modulator, operator 3, drives four instances that each have a path of their own, A to D.
// Operator 1 appears on both A and D, with different settings.
void vowelDrift (Recipe& r)
{
    r.op (1, "Formant 5", 1, 0.9f, 0.4f, 0.2f, 2, 0.8f, 1.5f);
    r.op (2, "Vowel I", 1, 0.8f, 0.4f, 0.3f, 2, 0.8f, 1.5f);
    r.op (3, "Sine", 0.5f, 0.5f, 0.5f, 0.5f, 3, 0.7f, 2);
    r.op (4, "Odd 1/n", 2, 0.7f, 0.5f, 0.4f, 2, 0.6f, 1.5f);
    r.inst (3, 3, 1, none);
    r.inst (1, 1, 4, A);
    r.inst (2, 3, 4, B);
    r.inst (4, 5, 4, C);
    r.inst (1, 7, 4, D, 9, 0.8f, 0);
    r.link (1, 2, 0.2f);
    r.link (1, 3, 0.25f);
    r.link (1, 4, 0.15f);
    r.link (1, 5, 0.3f);

    // The paths share their envelope and the reverb in slot 2; slot 1 stays free here and is
    // filled below for A and D only.
    for (int path = A; path <= D; ++path)
    {
        r.amp (path, 0.6f, 2, 0.9f, 2.5f);
        r.fx (path, 2, Reverb, 0.35f, 0.9f, 0.5f, 0.8f);
    }

    r.filt (A, Vowel, 60, 0.6f, 0.2f, 0);
    r.filt (B, Vowel, 2000, 0.6f, 0.2f, 0);
    r.filt (C, Vowel, 9000, 0.6f, 0.2f, 0);
    r.filt (D, LowPass, 1500, 0.3f, 0.4f, 0);
    r.fx (A, 1, Chorus, 0.5f, 0.2f, 0.7f, 1);
    r.fx (D, 1, Phaser, 0.5f, 0.2f, 0.7f, 0.4f);
    r.ring ("on", 0);
    r.morph ("pon", 1);
    r.morph ("pmode", 1);
    r.morph ("sync", 0);
    r.morph ("rate", 0.08f);
    r.morph ("voice", 0);
    r.morph ("ks", 0);
    r.morph ("amt", 1);

    // A figure of eight through the pad's centre.
    r.p.layout.points.clear();

    // Sixteen steps make one full turn. Step 16 would repeat step 0 and is left out, as the path
    // is respaced as a loop.
    for (int i = 0; i < 16; ++i)
    {
        const float a = (float) i * 0.0625f * 6.2831855f;
        // Doubling the angle for y makes the curve cross itself: steps 0 and 8 both land at (0.5,
        // 0.5). Step 2, an eighth of a turn, gives about (0.80, 0.90). The factors 0.42 and 0.4
        // keep x within 0.08 to 0.92 and y within 0.1 to 0.9.
        r.addPoint (0.5f + 0.42f * std::sin (a), 0.5f + 0.4f * std::sin (2.0f * a));
    }

    // Needed here because the points were added one by one, not through points().
    r.p.layout.respacePoints (true);
}

// Each of the paths A to D has one sounding instance. Operators 1 and 3 are each placed twice, the
// second copy of operator 3 with mult 3.
void pulseSteps (Recipe& r)
{
    r.op (1, "Sine", 1, 0.9f, 0.7f, 0.001f, 0.35f, 0.1f, 0.25f);
    r.op (2, "HV Soft Ramp", 1, 0.7f, 0.8f, 0.001f, 0.2f, 0, 0.2f);
    r.op (3, "Sine", 5, 0.7f, 0.9f, 0.001f, 0.15f, 0, 0.15f);
    r.op (4, "HV Triangle", 0.5f, 0.8f, 0.6f, 0.001f, 0.4f, 0.2f, 0.3f);
    r.inst (3, 1, 2, none);
    r.inst (1, 1, 4, A);
    r.inst (2, 3, 4, B);
    r.inst (3, 5, 2, none, 0, 1, 3);
    r.inst (1, 5, 4, C);
    r.inst (4, 7, 4, D);
    r.link (1, 2, 0.6f);
    // Instance 2 is heard on path A and also modulates instance 3 on path B, so an output does not
    // keep an instance from being a modulator.
    r.link (2, 3, 0.2f);
    r.link (4, 5, 0.7f);
    r.link (6, 6, 0.4f);

    // The paths have the same amplitude envelope; their differences come from the filters and
    // effects below.
    for (int path = A; path <= D; ++path)
        r.amp (path, 0.001f, 0.4f, 0.3f, 0.3f);

    r.filt (A, LowPass, 1200, 0.5f, 0.5f, 30, 0.001f, 0.25f, 0, 0.2f);
    r.filt (B, Comb, 300, 0.8f, 1, 0);
    r.filt (C, BandPass, 2500, 0.5f, 0.3f, 18, 0.001f, 0.2f, 0, 0.2f);
    r.filt (D, LowPass, 600, 0.6f, 0.4f, 24, 0.001f, 0.3f, 0, 0.2f);
    r.fx (A, 1, Delay, 0.3f, 0.5f, 0.5f, 1, 7);
    r.fx (C, 1, Delay, 0.3f, 0.5f, 0.4f, 1, 5);
    r.fx (B, 1, Drive, 0.5f, 0.4f, 0.5f, 0.5f);
    r.fx (D, 1, BitCrusher, 0.3f, 0.4f, 0.1f, 0.5f);
    r.ring ("on", 1);
    r.ring ("inA", 0);
    r.ring ("inB", 2);
    r.ring ("dest", 1);
    r.ring ("amt", 0.6f);
    r.morph ("pon", 1);
    r.morph ("pmode", 1);
    r.morph ("sync", 1);
    r.morph ("div", 6);
    r.morph ("voice", 0);
    r.morph ("ks", 0);
    r.morph ("amt", 1);
    // Pairs of close points make the cycle dwell at each corner.
    r.points ({ { 0.02f, 0.02f }, { 0.04f, 0.02f }, { 0.98f, 0.02f }, { 0.96f, 0.02f },
                { 0.02f, 0.98f }, { 0.04f, 0.98f }, { 0.98f, 0.98f }, { 0.96f, 0.98f } },
              true);
}

// Uses six operators in nine instances, built path by path, with each group's links following its
// instances. Because numbers run on through the whole recipe, path B's pair is 4 and 5 and path
// C's chain is 6 to 8.
void initMorph (Recipe& r)
{
    r.op (1, "Sine", 1, 0.9f, 0.5f, 0.004f, 1.2f, 0.6f, 0.6f);
    r.op (2, "Formant 5", 1, 0.8f, 0.5f, 0.01f, 1.5f, 0.5f, 0.6f);
    r.op (3, "HV Saw", 2, 0.7f, 0.8f, 0.002f, 0.5f, 0.25f, 0.4f);
    r.op (4, "Sine", 3.5f, 0.7f, 0.9f, 0.001f, 0.9f, 0.3f, 0.6f);
    r.op (5, "Vowel A", 1, 0.8f, 0.5f, 0.03f, 1.2f, 0.6f, 0.8f);
    r.op (6, "Sine", 7, 0.6f, 1, 0.001f, 0.3f, 0.05f, 0.3f);

    r.inst (3, 1, 1, none);
    r.inst (1, 1, 4, A);
    r.inst (1, 2, 4, A, 7, 0.8f);
    // Instance 1 feeds itself and both copies of operator 1 on path A, which lie 7 apart in
    // detune.
    r.link (1, 1, 0.25f);
    r.link (1, 2, 0.4f);
    r.link (1, 3, 0.3f);
    r.inst (4, 4, 2, none);
    r.inst (2, 4, 4, B);
    r.link (4, 5, 0.35f);
    r.inst (6, 6, 1, none);
    r.inst (4, 6, 3, none);
    r.inst (1, 6, 5, C);
    // Three operators in a row: 6 drives 4, which drives 1, the only one that reaches path C. The
    // third link also sends instance 6 straight to the end of the chain.
    r.link (6, 7, 0.5f);
    r.link (7, 8, 0.55f);
    r.link (6, 8, 0.2f);
    // The one instance here without any link; it goes to path D unmodulated, trimmed to 0.5.
    r.inst (5, 7, 6, D, 0, 0.5f);

    r.filt (A, LowPass, 900, 0.3f, 0.6f, 28, 0.25f, 1.5f, 0.35f, 0.8f);
    r.amp (A, 0.35f, 1, 0.85f, 1.2f);
    // Recipe has no method for a path's LFO, so this goes to the builder directly and its numbers
    // are not shifted by one.
    r.b.lfo (A, 0, 0, 3, 0.45f, 0.25f, false, 4, false);
    r.filt (B, Vowel, 250, 0.6f, 0.3f, 0);
    r.amp (B, 0.01f, 1.5f, 0.5f, 1);
    r.b.lfo (B, 0, 0, 0, 0.35f, 1, true, 4, true);
    r.filt (C, BandPass, 1100, 0.45f, 0.4f, 24, 0.005f, 0.6f, 0.2f, 0.5f);
    r.amp (C, 0.002f, 0.9f, 0.25f, 0.8f);
    r.pathParam (C, "level", 1);
    r.filt (D, HighPass, 220, 0.2f, 0, 0);
    r.amp (D, 0.05f, 1, 0.7f, 1);
    r.filt (RP, LowPass, 5000, 0.15f, 0.3f, 0);
    r.amp (RP, 0.01f, 1.2f, 0.6f, 1);

    r.fx (A, 1, Chorus, 0.5f, 0.3f, 0.5f, 0.8f);
    r.fx (A, 2, Reverb, 0.3f, 0.7f, 0.4f, 0.5f);
    r.fx (B, 1, Delay, 0.3f, 0.5f, 0.45f, 0.7f, 7);
    r.fx (C, 1, Phaser, 0.5f, 0.3f, 0.6f, 0.5f);
    r.fx (C, 2, Reverb, 0.35f, 0.8f, 0.4f, 0.5f);
    r.fx (D, 1, BitCrusher, 0.25f, 0.5f, 0.2f, 0.5f);
    r.fx (D, 2, Delay, 0.25f, 0.5f, 0.5f, 1, 9);

    r.ring ("on", 1);
    r.ring ("inA", 0);
    r.ring ("inB", 2);
    r.ring ("blend", 0.15f);
    r.ring ("dest", 3);
    r.ring ("amt", 1);

    r.morph ("x", 0.2f);
    r.morph ("y", 0.2f);
    r.morph ("pon", 1);
    r.morph ("pmode", 1);
    r.morph ("sync", 1);
    r.morph ("div", 7);
    r.morph ("ks", 0);
    r.morph ("voice", 1);
    r.morph ("amt", 0.85f);
    r.points ({ { 0.08f, 0.08f }, { 0.92f, 0.08f }, { 0.92f, 0.92f }, { 0.08f, 0.92f } }, true);
}

using RecipeFn = void (*) (Recipe&);

// Must list the functions in the order of patchNames: apply takes the name and the function from
// the same index.
const RecipeFn recipes[] = {
    init,      tineKeys,  pluckedGlass, filterBass, vibratoLead,
    lfoSweep,  shimmerPluck, slowDrift, fmMarimba,  glassBody,
    gongDrift, glassRing, vowelDrift,   pulseSteps, initMorph,
};

// Compares only the lengths. Two entries swapped in one table still compile and give a patch the
// wrong name.
static_assert (sizeof (recipes) / sizeof (recipes[0]) == sizeof (patchNames) / sizeof (patchNames[0]),
               "one recipe per name");
} // namespace

namespace Orb::Factory
{
int count() { return numPatches; }

// An index outside the table gives an empty string instead of reading past the names.
juce::String name (int i)
{
    if (i < 0 || i >= numPatches)
        return {};

    return patchNames[i];
}

// Compares whole names exactly and gives -1 for an unknown one, which name and apply both accept
// as out of range.
int indexOf (const juce::String& patchName)
{
    for (int i = 0; i < numPatches; ++i)
        if (patchName == patchNames[i])
            return i;

    return -1;
}

// Replaces the processor's current patch; with an index out of range it returns before anything is
// touched.
void apply (int i, OrbalinProcessor& p)
{
    if (i < 0 || i >= numPatches)
        return;

    // Recipes set only what they need. filterBass, for one, sets nothing on the shared LFO, so
    // without this reset it would keep the previous patch's vibrato.
    p.resetAllParams();
    p.layout = Layout();
    p.layout.name = patchNames[i];

    // The layout has to be fresh by now, as the recipe adds its instances, links and points to it.
    Recipe recipe (p);
    recipes[i] (recipe);

    // Called once at the end, so the report covers the finished layout and not each single step of
    // the recipe.
    p.layoutChanged();
}
} // namespace Orb::Factory
