/*
 * Declares the synthesizer's parameters, each with an id, a host name, a range or list of choices,
 * a default and, for floats, a value text. createParameterLayout walks through the groups and
 * calls one LayoutBuilder, whose add methods append to a single layout that is moved out at the
 * end. Ids come from ParamId and the choice lists from the shared tables, gathered once in Lists.
 * The order of the calls is the order of the parameters.
 */
#include "synth/Params.h"

#include "synth/ParamId.h"
#include "synth/Vocabulary.h"
#include "synth/WaveBank.h"

#include <cmath>

namespace Orb
{
namespace
{
using Range = juce::NormalisableRange<float>;

// An interval of 0 leaves the range continuous; an interval of 1 snaps values to whole numbers.
Range linear (float start, float end, float interval = 0.0f) { return Range (start, end, interval, 1.0f, false); }

/** A continuous range whose centre value sits at the middle of a control. */
Range centred (float start, float end, float centre)
{
    // NormalisableRange raises the proportion to the power of skew, so this solves proportion ^
    // skew = 0.5 for the centre. For 0..12 with centre 1 it is log 0.5 / log (1/12), about 0.28.
    // The centre must lie strictly between start and end, or the logarithms give no usable skew.
    const float skew = std::log (0.5f) / std::log ((centre - start) / (end - start));
    return Range (start, end, 0.0f, skew, false);
}

// Works for any table whose entries have a name that juce::StringArray accepts. The names are
// copied in table order, so a position in the list equals the table index.
template <typename Entry>
juce::StringArray namesOf (const Entry* entries, int count)
{
    juce::StringArray names;
    for (int i = 0; i < count; ++i)
        names.add (entries[i].name);
    return names;
}

juce::StringArray texts (const char* const* names, int count) { return juce::StringArray (names, count); }

// The texts of the choice parameters. A choice parameter's value is a position in its list, so
// moving or inserting an entry changes the meaning of stored values and of the numeric defaults
// used below. A changed length also shifts the normalised 0..1 values that hosts record.
struct Lists
{
    juce::StringArray waves, ratios, multipliers, letters, taps;
    juce::StringArray filters, lfoShapes, matrixLfoShapes, lfoTargets, divisions, feels, fxTypes, opTypes,
        materials, delayTimes;

    Lists()
    {
        for (int w = 0; w < OpWaveBank::numWaves; ++w)
            waves.add (OpWaveBank::name (w));
        // The Orb:: prefix is needed here and below: inside this constructor the bare name would
        // mean the StringArray member being filled.
        for (float r : Orb::ratios)
            ratios.add (juce::String (r));
        // The sign lies outside ASCII, so it is passed as UTF-8 explicitly; juce::String expects
        // ASCII from a plain char pointer.
        const juce::String times (juce::CharPointer_UTF8 ("\xc3\x97"));
        for (float m : ratioMultipliers)
            multipliers.add (times + juce::String (m));
        for (int p = 0; p < 4; ++p)
            letters.add (outName (p));
        taps = { "Before filter", "After filter" };

        filters = texts (filterNames, numFilterTypes);
        lfoShapes = texts (lfoShapeNames, numLfoShapes);
        matrixLfoShapes = texts (matrixLfoShapeNames, numMatrixLfoShapes);
        lfoTargets = texts (lfoTargetNames, numLfoTargets);
        divisions = namesOf (Orb::divisions, numDivisions);
        feels = namesOf (Orb::feels, numFeels);
        fxTypes = namesOf (fxInfo, numFxTypes);
        opTypes = namesOf (opTypeInfo, numOpTypes);
        materials = namesOf (Orb::materials, numMaterials);
        const auto& delays = Orb::delayTimes();
        delayTimes = namesOf (delays.data(), (int) delays.size());
    }
};

// Collects parameters in layout. The three basic methods real, choice and toggle wrap the JUCE
// parameter types, and the add methods call them for one numbered unit at a time. Ids must be
// unique across all calls, which is why each group puts its own prefix and number in front of the
// short name.
class LayoutBuilder
{
public:
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const Lists lists;

    // The default is in plain units, such as seconds or hertz, not in 0..1, and must lie inside
    // the range. The 1 beside the id is JUCE's version hint, which Audio Units use to order
    // parameters, so parameters added in a later release belong under a higher hint.
    void real (const juce::String& id, const juce::String& name, Range range, float def, ValueText text)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, 1 }, name, range, def,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (std::move (text))));
    }

    // The default is a 0-based position in items, so the list must be longer than def.
    void choice (const juce::String& id, const juce::String& name, const juce::StringArray& items, int def)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, items, def));
    }

    void toggle (const juce::String& id, const juce::String& name, bool def)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, def));
    }

    void addDefinition (int d)
    {
        // Binds the definition number, so the lines below need just the short name: for d = 0,
        // "ratio" becomes op1_ratio and its host name "Op 1 ratio". The short names must stay in
        // step with opParamNames.
        const auto id = [d] (const char* n) { return ParamId::op (d, n); };
        const juce::String dn = "Op " + juce::String (d + 1) + " ";

        choice (id ("wave"), dn + "wave", lists.waves, 0);
        // The 3 is a position in the ratios table, not a ratio of 3.
        choice (id ("ratio"), dn + "ratio", lists.ratios, 3);
        real (id ("level"), dn + "level", linear (0, 1), 0.8f, pctText);
        real (id ("vel"), dn + "velocity", linear (0, 1), 0.5f, pctText);
        // On a linear control 0.25 s would sit about 3% of the way up a range of 0.001..8 s. The
        // centred range moves it to the middle, which gives short attacks half the travel.
        real (id ("a"), dn + "attack", centred (0.001f, 8, 0.25f), 0.005f, secondsText);
        real (id ("d"), dn + "decay", centred (0.01f, 10, 0.8f), 0.6f, secondsText);
        real (id ("s"), dn + "sustain", linear (0, 1), 0.5f, pctText);
        real (id ("r"), dn + "release", centred (0.01f, 10, 0.8f), 0.5f, secondsText);
        choice (id ("type"), dn + "type", lists.opTypes, 0);
        real (id ("c1"), dn + "character 1", linear (0, 1), 0.5f, pctText);
        real (id ("c2"), dn + "character 2", linear (0, 1), 0.5f, pctText);
        real (id ("c3"), dn + "character 3", linear (0, 1), 0.5f, pctText);
        real (id ("pms"), dn + "LFO pitch sensitivity", linear (0, 1), 1.0f, pctText);
        real (id ("ams"), dn + "LFO amp sensitivity", linear (0, 1), 0.0f, pctText);
        real (id ("cms"), dn + "LFO tone sensitivity", linear (0, 1), 0.0f, pctText);
        choice (id ("lw"), dn + "own LFO shape", lists.matrixLfoShapes, 4);
        real (id ("lr"), dn + "own LFO rate", centred (0.02f, 30, 2), 2.0f, hzText);
        toggle (id ("lsync"), dn + "own LFO sync", false);
        choice (id ("ldiv"), dn + "own LFO length", lists.divisions, 4);
        // A skewed range may start at exactly 0, because the curve leaves both ends where they
        // are; just the values between them move.
        real (id ("ld"), dn + "own LFO delay", centred (0, 5, 0.6f), 0.0f, secondsText);
        toggle (id ("lks"), dn + "own LFO restart", true);
        // Half the travel covers depths below one semitone, the region where semitoneDepthText
        // shows two decimals.
        real (id ("lp"), dn + "own LFO pitch", centred (0, 12, 1), 0.0f, semitoneDepthText);
        real (id ("la"), dn + "own LFO amp", linear (0, 1), 0.0f, pctText);
        real (id ("lt"), dn + "own LFO tone", linear (0, 1), 0.0f, pctText);
        choice (id ("mat"), dn + "material", lists.materials, 0);
    }

    void addInstance (int i)
    {
        const juce::String dn = "Inst " + juce::String (i + 1) + " ";
        choice (ParamId::inst (i, "rmul"), dn + "ratio x", lists.multipliers, 1);
        // Steps of whole cents match withUnit, which rounds to an integer, so the text shows the
        // exact value.
        real (ParamId::inst (i, "detune"), dn + "detune", linear (-50, 50, 1), 0.0f, withUnit ("c", true));
        // 1.0 reads as "100%" and leaves room above it, up to "150%".
        real (ParamId::inst (i, "trim"), dn + "trim", linear (0, 1.5f), 1.0f, pctText);
    }

    void addLink (int k)
    {
        real (ParamId::link (k), "Link " + juce::String (k + 1), linear (0, 1), 0.4f, linkAmountText);
    }

    // Serves the four output paths, p = 0..3, and the ring modulator's path, p = 4, which thereby
    // has the same filter, envelopes and LFOs under the rp prefix.
    void addPath (int p)
    {
        const auto id = [p] (const juce::String& n) { return ParamId::path (p, n); };
        // Uses the same p > 3 test as ParamId::path, so host name and id agree on which path is
        // meant, and outName is not asked for a fifth letter.
        const juce::String dn = p > 3 ? juce::String ("RM ") : "Out " + outName (p) + " ";

        real (id ("level"), dn + "level", linear (0, 1), 0.8f, pctText);
        real (id ("pan"), dn + "pan", linear (-1, 1), 0.0f, signedPctText);
        real (id ("drive"), dn + "drive", linear (1, 10), 1.0f, oneDecimalText);
        choice (id ("ft"), dn + "filter", lists.filters, 1);
        real (id ("cut"), dn + "cutoff", centred (40, 14000, 1000), 3000.0f, hzText);
        real (id ("res"), dn + "resonance", linear (0, 0.97f), 0.2f, pctText);
        real (id ("kt"), dn + "key track", linear (0, 1), 0.5f, pctText);
        // Whole semitones, up to four octaves either way, with 0 in the middle of the range.
        real (id ("fenv"), dn + "filter env", linear (-48, 48, 1), 0.0f, withUnit ("st", true));
        real (id ("fa"), dn + "filter attack", centred (0.001f, 8, 0.25f), 0.005f, secondsText);
        real (id ("fd"), dn + "filter decay", centred (0.01f, 10, 0.8f), 0.5f, secondsText);
        real (id ("fs"), dn + "filter sustain", linear (0, 1), 0.5f, pctText);
        real (id ("fr"), dn + "filter release", centred (0.01f, 10, 0.8f), 0.5f, secondsText);
        real (id ("aa"), dn + "amp attack", centred (0.001f, 8, 0.25f), 0.005f, secondsText);
        real (id ("ad"), dn + "amp decay", centred (0.01f, 10, 0.8f), 0.6f, secondsText);
        real (id ("as"), dn + "amp sustain", linear (0, 1), 0.8f, pctText);
        real (id ("ar"), dn + "amp release", centred (0.01f, 10, 0.8f), 0.5f, secondsText);

        // Counts from 1 because n goes straight into the texts: on path 0, n = 2 gives the id
        // A_l2_rate and the name "Out A LFO 2 rate". The id helper above takes a juce::String
        // since these names are joined at run time.
        for (int n = 1; n <= 2; ++n)
        {
            const juce::String ln = "l" + juce::String (n) + "_";
            const juce::String ldn = dn + "LFO " + juce::String (n) + " ";
            choice (id (ln + "shape"), ldn + "shape", lists.lfoShapes, 0);
            toggle (id (ln + "sync"), ldn + "sync", false);
            real (id (ln + "rate"), ldn + "rate", centred (0.02f, 20, 1), 1.0f, hzText);
            choice (id (ln + "div"), ldn + "length", lists.divisions, 4);
            choice (id (ln + "feel"), ldn + "feel", lists.feels, 0);
            toggle (id (ln + "ks"), ldn + "restart", true);
            choice (id (ln + "dest"), ldn + "target", lists.lfoTargets, 0);
            real (id (ln + "amt"), ldn + "amount", linear (-1, 1), 0.0f, signedPctText);
        }
    }

    void addEffectSlot (int p, int s)
    {
        const auto id = [p, s] (const char* n) { return ParamId::fx (p, s, n); };
        const juce::String dn = "Out " + outName (p) + " FX " + juce::String (s + 1) + " ";

        choice (id ("type"), dn + "type", lists.fxTypes, 0);
        // The three numbered controls are shared by all effect types, so their host names carry a
        // number and no meaning of their own.
        real (id ("p1"), dn + "1", linear (0, 1), 0.5f, pctText);
        real (id ("p2"), dn + "2", linear (0, 1), 0.4f, pctText);
        real (id ("p3"), dn + "3", linear (0, 1), 0.5f, pctText);
        real (id ("mix"), dn + "mix", linear (0, 1), 0.35f, pctText);
        toggle (id ("sync"), dn + "sync", true);
        // The free time and the sync time are separate parameters, so switching sync leaves both
        // settings as they were. The default 8 below is a position in delayTimes, which therefore
        // needs at least nine entries.
        real (id ("time"), dn + "time", centred (0.01f, 1.5f, 0.25f), 0.3f, secondsText);
        choice (id ("stime"), dn + "sync time", lists.delayTimes, 8);
    }

    void addRing()
    {
        // There is a single ring modulator, so no number has to be bound and the ParamId function
        // can be used directly.
        const auto id = ParamId::ring;
        toggle (id ("on"), "Ring mod on", true);
        // The letter defaults are positions: inputs 0 and 2 are A and C, and destination 3 is D.
        choice (id ("inA"), "Ring mod input 1", lists.letters, 0);
        choice (id ("inB"), "Ring mod input 2", lists.letters, 2);
        choice (id ("tapA"), "Ring mod tap 1", lists.taps, 0);
        choice (id ("tapB"), "Ring mod tap 2", lists.taps, 0);
        real (id ("blend"), "Ring mod ring/AM", linear (0, 1), 0.0f, pctText);
        real (id ("offset"), "Ring mod offset", linear (-1, 1), 0.0f, signedPctText);
        real (id ("dry"), "Ring mod dry", linear (0, 1), 0.0f, pctText);
        real (id ("gain"), "Ring mod gain", linear (0, 2), 1.0f, pctText);
        choice (id ("dest"), "Ring mod destination", lists.letters, 3);
        real (id ("amt"), "Ring mod amount", linear (0, 1.5f), 1.0f, pctText);
        // The default of 0.5 reads "Both" in ringMixText, halfway between "FM only" and "Ring
        // only".
        real (id ("mix"), "Ring mod mix", linear (0, 1), 0.5f, ringMixText);
    }

    void addMorph()
    {
        const auto id = ParamId::morph;
        choice (id ("mode"), "Morph mode", { "XY pad", "Scan" }, 0);
        real (id ("x"), "Morph X", linear (0, 1), 0.2f, pctText);
        real (id ("y"), "Morph Y", linear (0, 1), 0.2f, pctText);
        // The range ends at 3 because four paths have three gaps between them: the whole part
        // names the gap and the fraction the position in it, as scanText prints it.
        real (id ("scan"), "Morph scan", linear (0, 3), 0.0f, scanText);
        toggle (id ("pon"), "Morph path on", true);
        choice (id ("pmode"), "Morph path runs as", { "Envelope", "Cycle" }, 1);
        real (id ("len"), "Morph path length", centred (0.1f, 30, 2), 4.0f, secondsText);
        toggle (id ("sync"), "Morph path sync", true);
        real (id ("rate"), "Morph path rate", centred (0.01f, 20, 0.5f), 0.25f, hzText);
        choice (id ("div"), "Morph path length (sync)", lists.divisions, 7);
        choice (id ("feel"), "Morph path feel", lists.feels, 0);
        toggle (id ("ks"), "Morph path restart", false);
        toggle (id ("voice"), "Morph path per note", true);
        real (id ("amt"), "Morph path amount", linear (0, 1), 0.85f, pctText);
        // The wheel and pressure amounts are signed, so a controller can be set to move the
        // position either way; 0 is the neutral middle.
        real (id ("wx"), "Mod wheel to morph X", linear (-1, 1), 0.0f, signedPctText);
        real (id ("wy"), "Mod wheel to morph Y", linear (-1, 1), 0.0f, signedPctText);
        real (id ("px"), "Pressure to morph X", linear (-1, 1), 0.0f, signedPctText);
        real (id ("py"), "Pressure to morph Y", linear (-1, 1), 0.0f, signedPctText);
    }

    void addMatrixLfo()
    {
        const auto id = ParamId::mlfo;
        // Takes its shapes from the same list as each operator's own LFO, but starts at position 0
        // where that one starts at 4. A change to the list affects both.
        choice (id ("wave"), "Matrix LFO shape", lists.matrixLfoShapes, 0);
        real (id ("rate"), "Matrix LFO rate", centred (0.05f, 50, 5), 5.0f, hzText);
        toggle (id ("sync"), "Matrix LFO sync", false);
        choice (id ("div"), "Matrix LFO length", lists.divisions, 4);
        choice (id ("feel"), "Matrix LFO feel", lists.feels, 0);
        real (id ("delay"), "Matrix LFO delay", centred (0, 5, 0.6f), 0.0f, secondsText);
        toggle (id ("ks"), "Matrix LFO key sync", true);
        // Pitch and amp each have a basic depth, a wheel depth and a pressure depth. All six start
        // at 0, and the three pitch depths share one range so that equal control positions mean
        // equal semitones.
        real (id ("pmd"), "Matrix LFO pitch depth", centred (0, 12, 1), 0.0f, semitoneDepthText);
        real (id ("amd"), "Matrix LFO amp depth", linear (0, 1), 0.0f, pctText);
        real (id ("wpmd"), "Mod wheel to LFO pitch", centred (0, 12, 1), 0.0f, semitoneDepthText);
        real (id ("wamd"), "Mod wheel to LFO amp", linear (0, 1), 0.0f, pctText);
        real (id ("apmd"), "Pressure to LFO pitch", centred (0, 12, 1), 0.0f, semitoneDepthText);
        real (id ("aamd"), "Pressure to LFO amp", linear (0, 1), 0.0f, pctText);
    }
};
} // namespace

// Builds the complete parameter set in one pass. Its size cannot follow the patch, so each slot
// that Layout can hold gets its parameters whether or not it is in use.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    LayoutBuilder b;

    // The loop limits are plain numbers that have to agree with Layout: 8 is maxDefs, 16 numInsts,
    // 32 numLinks and 4 numOuts.
    for (int d = 0; d < 8; ++d)
        b.addDefinition (d);
    for (int i = 0; i < 16; ++i)
        b.addInstance (i);
    for (int k = 0; k < 32; ++k)
        b.addLink (k);
    for (int p = 0; p < 4; ++p)
    {
        // Each path is followed directly by its four effect slots, so the parameters of one output
        // stay together.
        b.addPath (p);
        for (int s = 0; s < 4; ++s)
            b.addEffectSlot (p, s);
    }
    b.addRing();
    // The ring modulator's path gets no effect slots; ParamId::fx has no rp case, unlike
    // ParamId::path.
    b.addPath (4);
    b.addMorph();
    b.addMatrixLfo();
    b.real ("master", "Master", linear (0, 1), 0.8f, pctText);
    b.real ("bend", "Pitch bend range", linear (0, 24, 1), 2.0f, withUnit ("st", false));

    // A member of a local object is not moved implicitly on return, and the layout cannot be
    // copied because it owns its parameters through unique pointers. The builder is left with an
    // emptied layout and ends here.
    return std::move (b.layout);
}
} // namespace Orb
