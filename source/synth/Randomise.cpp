// Random patch generation: set-up, attempts, the operator part and naming.

#include "synth/Randomise.h"

#include "synth/Builder.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/RandomiseSections.h"

#include <algorithm>
#include <cmath>

namespace Orb::Randomise
{
namespace
{
// Upper limit on build and audition rounds in one generate call. An eighth patch that renders
// finitely is kept even when it misses the loudness or brightness limits.
constexpr int numAttempts = 8;
constexpr int maxInsts = Layout::numInsts;

// Must cover each suffix that matrixLfo writes. operatorPart resets this list first, so a branch
// that skips a parameter leaves the default there and not the previous patch's value.
const char* const mlfoNames[13] = { "wave", "rate", "sync", "div",  "feel", "delay", "ks",
                                    "pmd",  "amd",  "wpmd", "wamd", "apmd", "aamd" };

// Matrix and own-LFO shapes.
constexpr int triangle = 0, sawDown = 1, sawUp = 2, sine = 4, sampleHold = 5;

// An id without a parameter is skipped silently. The host is told of each reset, just as it would
// be for a user's change.
void resetToDefault (OrbalinProcessor& processor, const juce::String& id)
{
    if (auto* p = processor.params.getParameter (id))
        p->setValueNotifyingHost (p->getDefaultValue());
}

int roundedParam (const OrbalinProcessor& processor, const juce::String& id)
{
    return (int) std::lround (processor.getParam (id));
}

bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}

/** Operator type chances: pluck, modal, wave + filter. */
struct TypeChances
{
    // newDef stacks these three on one draw, so their sum must stay at or below 1. What remains is
    // the chance of a plain wave operator.
    float pluck, modal, filter;
};

// Modulators get their own, mostly lower chances. A name that matches no case takes the last line
// of its half; a Bell modulator, for instance, gets 0.08, 0.05 and 0.1.
TypeChances typeChances (const Profile& profile, bool carrier)
{
    if (! carrier)
    {
        if (profile.is ("Pad"))
            return { 0.05f, 0.03f, 0.2f };
        if (profile.is ("Pluck") || profile.is ("Texture"))
            return { 0.2f, 0.1f, 0.15f };
        return { 0.08f, 0.05f, 0.1f };
    }

    if (profile.is ("Keys"))
        return { 0.15f, 0.1f, 0.15f };
    if (profile.is ("Pad"))
        return { 0.05f, 0.05f, 0.3f };
    if (profile.is ("Pluck"))
        return { 0.35f, 0.15f, 0.1f };
    if (profile.is ("Bass"))
        return { 0.1f, 0.03f, 0.4f };
    if (profile.is ("Bell"))
        return { 0.15f, 0.35f, 0.0f };
    if (profile.is ("Lead"))
        return { 0.0f, 0.0f, 0.35f };
    return { 0.15f, 0.15f, 0.2f };
}

// Repeated entries act as weights: Bell lists five materials with "Bell" twice, so it comes up in
// two picks out of five.
std::vector<const char*> materialsFor (const Profile& profile)
{
    if (profile.is ("Bell"))
        return { "Bell", "Bell", "Glass", "Tube", "Bar" };
    if (profile.is ("Keys"))
        return { "Marimba", "Bar", "Harmonic", "Glass" };
    if (profile.is ("Pluck"))
        return { "Wood", "Marimba", "Membrane", "Steel drum" };
    if (profile.is ("Texture"))
        return { "Plate", "Membrane", "Glass", "Bell" };
    return { "Bar", "Plate", "Harmonic", "Tube", "Steel drum" };
}

// Weighted bands on a 0 to 10 scale: 60 percent wave 0, 25 percent waves 0 to 7, 10 percent waves
// 18 to 27 and 5 percent waves 28 to 38. Wave 0 is also in the second band, which lifts it to
// about 63 percent.
int modulatorWave (Dice& dice)
{
    const float e = dice.u() * 10.0f;
    if (e < 6.0f)
        return 0;
    if (e < 8.5f)
        return dice.nextInt (8);
    if (e < 9.5f)
        return 18 + dice.nextInt (10);
    return 28 + dice.nextInt (11);
}

int waveFor (Dice& dice, bool carrier, const Profile& profile)
{
    if (! carrier)
        return modulatorWave (dice);

    // Both numbers are drawn before the formant test, so either outcome uses up the same two draws
    // here. u2 then serves as the half-and-half choice between waves 39 to 48 and 49 to 56, or as
    // the position in the weighted bands below.
    const float u1 = dice.u();
    const float u2 = dice.u();

    if (u1 < profile.formantChance)
        return u2 < 0.5f ? 39 + dice.nextInt (10) : 49 + dice.nextInt (8);

    const float e = u2 * 9.0f;
    if (e < 4.5f)
        return 0;
    if (e < 6.5f)
        return dice.nextInt (8);
    if (e < 8.0f)
        return 28 + dice.nextInt (11);
    return 18 + dice.nextInt (10);
}

/** The working state of one attempt's operator part. */
class Grid
{
public:
    // Keeps references to the dice, profile and processor, so all three must outlive the grid.
    Grid (OrbalinProcessor& p, Dice& d, const Profile& pr) : builder (p), dice (d), profile (pr), processor (p) {}

    int newDef (bool carrier, int depth);
    int place (int def, int column, int row, int out, float detune);
    float amountFor (int fromDef, int toDef, float scale);
    void feedbackMaybe (int slot, float chance);

    /** Links two placed instances; the link index or -1. */
    int connect (int from, int to, float amount);

    Builder builder;
    Dice& dice;
    const Profile& profile;
    // Definition indices by the role they were created for. newDef falls back on them when the
    // table is full, and carrierGroup picks from them to share one definition between several
    // instances.
    std::vector<int> carrierDefs;
    std::vector<int> modulatorDefs;

private:
    OrbalinProcessor& processor;

    /** The first free cell of the square rings around (x0, y0), as column and row; false when full. */
    bool findCell (int x0, int y0, int& column, int& row) const;
    void pluck (int d, bool carrier);
    void modalBody (int d);
    void waveFilter (int d, int wave, bool carrier);
};

// Creates a definition for the given role and returns its index. depth is 1 for a modulator that
// feeds a carrier and 2 for one that feeds another modulator; carriers pass 0 and don't read it.
int Grid::newDef (bool carrier, int depth)
{
    auto& layout = processor.layout;

    // With no free definition left, an existing one is shared, preferably of the same role. If
    // that role has none yet, any definition will do, so a modulator may end up sharing a
    // carrier's settings.
    if (layout.numDefs >= Layout::maxDefs)
    {
        const auto& list = carrier ? carrierDefs : modulatorDefs;
        return list.empty() ? dice.nextInt (layout.numDefs) : dice.pick (list, 0);
    }

    const int d = layout.numDefs;
    const float a = dice.general (profile.attack);
    const float dec = dice.general (profile.decay);
    const float su = dice.u();
    const float rel = dice.general (profile.release);

    int wave;
    float ratio, level, velocity, attack, decay, sustain, release;

    if (carrier)
    {
        wave = waveFor (dice, true, profile);
        ratio = dice.pick (profile.carrierRatios, 1.0f);
        level = dice.uniform (0.75f, 0.95f);
        velocity = dice.uniform (0.3f, 0.6f);
        attack = a * dice.uniform (0.6f, 1.2f);
        decay = dec * dice.uniform (1.0f, 1.8f);
        // The larger value wins, so a carrier's sustain is at least 0.5 even where the profile
        // asks for less. Pluck's range of 0 to 0.15 therefore has no effect here.
        sustain = std::max (dice.uniform (0.5f, 0.9f), Dice::linearAt (profile.sustain, su));
        release = rel * dice.uniform (1.0f, 1.3f);
    }
    else
    {
        wave = waveFor (dice, false, profile);
        ratio = dice.pick (profile.modRatios, 1.0f);
        level = dice.uniform (0.6f, 0.9f);
        velocity = dice.uniform (0.5f, 1.0f);
        attack = a * dice.uniform (0.5f, 1.5f);
        // Modulator decay is a fraction of the profile decay, shortened further at depth 2: 0.5 *
        // 2.0 * 0.6 gives 0.6. The clamp matters for Texture, where 3 * 6 would reach 18 and is
        // held at 9.
        decay = juce::jlimit (0.02f, 9.0f, dice.linear (profile.modDecay) * dec * (depth >= 2 ? 0.6f : 1.0f));
        sustain = dice.linear (profile.modSustain);
        release = rel;
    }

    // The definition is written before its type is chosen, because the type helpers below set
    // further parameters of the same definition and their values have to stand.
    builder.def (d, wave, ratio, level, velocity, attack, decay, sustain, release);

    const auto chances = typeChances (profile, carrier);
    // One draw against running sums. For a Pluck carrier, below 0.35 is pluck, below 0.5 modal,
    // below 0.6 wave + filter, and anything above stays a plain wave.
    const float t = dice.u();

    if (t < chances.pluck)
        pluck (d, carrier);
    else if (t < chances.pluck + chances.modal)
        modalBody (d);
    else if (t < chances.pluck + chances.modal + chances.filter)
        waveFilter (d, wave, carrier);

    (carrier ? carrierDefs : modulatorDefs).push_back (d);
    return d;
}

void Grid::pluck (int d, bool carrier)
{
    float c2;
    if (profile.is ("Bell"))
        c2 = dice.uniform (0.65f, 0.85f);
    else if (profile.is ("Pad"))
        c2 = dice.uniform (0.8f, 0.95f);
    else if (profile.is ("Keys"))
        c2 = dice.uniform (0.5f, 0.7f);
    else if (profile.is ("Bass"))
        c2 = dice.uniform (0.35f, 0.55f);
    else
        c2 = dice.uniform (0.35f, 0.65f);

    const float c1 = dice.uniform (0.4f, 0.85f);
    // Modulators get a fixed 0 without a draw, so the two roles advance the random sequence
    // differently.
    const float c3 = carrier ? dice.uniform (0.0f, 1.0f) : 0.0f;
    builder.opType (d, OpType::Pluck, c1, c2, c3);
    processor.setParam (ParamId::op (d, "s"), dice.uniform (0.7f, 1.0f));
}

void Grid::modalBody (int d)
{
    // Held as a juce::String so that the comparison with "Wood" below compares text and not
    // pointers.
    const juce::String material (dice.pick<const char*> (materialsFor (profile), "Bar"));

    float c1;
    if (profile.is ("Bell"))
        c1 = dice.uniform (0.55f, 0.8f);
    else if (profile.is ("Pad"))
        c1 = dice.uniform (0.75f, 0.9f);
    else if (profile.is ("Texture"))
        c1 = dice.uniform (0.4f, 0.85f);
    else if (profile.is ("Keys"))
        c1 = dice.uniform (0.4f, 0.6f);
    else
        c1 = dice.uniform (0.3f, 0.5f);

    const float c2 = material == "Wood" ? dice.uniform (0.5f, 0.8f) : dice.uniform (0.1f, 0.6f);
    const float c3 = dice.uniform (0.35f, 0.65f);
    builder.modal (d, material, c1, c2, c3);
    processor.setParam (ParamId::op (d, "s"), dice.uniform (0.7f, 1.0f));
}

void Grid::waveFilter (int d, int wave, bool carrier)
{
    // Waves 18 to 38 pass through; the rest, including the frequent wave 0 and the formant waves
    // from 39 up, are swapped for one of that range. With w at 0.7 the new wave lies between 28
    // and 38.
    if (wave < 18 || wave > 38)
    {
        const float w = dice.u();
        const int replacement = w < 0.5f ? 18 + dice.nextInt (10) : 28 + dice.nextInt (11);
        processor.setParam (ParamId::op (d, "wave"), (float) replacement);
    }

    const bool enveloped = profile.is ("Bass") || profile.is ("Pluck") || profile.is ("Keys");
    const float c3 = enveloped ? dice.uniform (0.4f, 0.8f) : dice.uniform (0.0f, 0.5f);
    const float c1 = carrier ? dice.uniform (0.15f, 0.5f) : dice.uniform (0.3f, 0.7f);
    const float c2 = dice.uniform (0.1f, 0.7f);
    builder.opType (d, OpType::WaveFilter, c1, c2, c3);
}

// Searches outwards so that the result is as near to the wanted cell as possible, diagonals
// counting as one step. Within a ring the upper rows come first and left comes before right.
// column and row stay untouched when nothing is found.
bool Grid::findCell (int x0, int y0, int& column, int& row) const
{
    const auto& layout = processor.layout;

    // The instance limit is tested apart from the cells, since free cells are no use once every
    // instance is taken.
    if (layout.usedInsts() >= maxInsts)
        return false;

    const auto inside = [] (int v) { return v >= 0 && v < Layout::gridSize; };
    // The bounds tests come first, so instAt is not asked about a cell outside the grid.
    const auto freeCell = [&] (int x, int y) { return inside (x) && inside (y) && layout.instAt (x, y) < 0; };

    for (int r = 0; r < 16; ++r)
    {
        for (int j = -r; j <= r; ++j)
        {
            const int y = y0 + j;
            if (! inside (y))
                continue;

            // The top and bottom rows of a ring are scanned in full, the rows between only at
            // their two ends, because the inner cells belong to smaller rings. Ring 1 is 3 + 2 + 3
            // = 8 cells; ring 0 is the wanted cell itself.
            if (j == -r || j == r)
            {
                for (int x = x0 - r; x <= x0 + r; ++x)
                    if (freeCell (x, y))
                    {
                        column = x;
                        row = y;
                        return true;
                    }
            }
            else
            {
                for (const int x : { x0 - r, x0 + r })
                    if (freeCell (x, y))
                    {
                        column = x;
                        row = y;
                        return true;
                    }
            }
        }
    }

    return false;
}

// The column and row are a wish, and a crowded grid moves the instance elsewhere. Callers must
// check for -1. Modulators pass -1 as out, which later sorts them apart from carriers.
int Grid::place (int def, int column, int row, int out, float detune)
{
    int x = 0, y = 0;
    if (! findCell (column, row, x, y))
        return -1;
    return builder.inst (def, x, y, out, detune, 1.0f, 1);
}

float Grid::amountFor (int fromDef, int toDef, float scale)
{
    // The "ratio" parameter holds an index into the ratios table, not the ratio itself. The clamp
    // keeps a stray value inside the table.
    const auto ratioOf = [this] (int d) {
        return ratios[juce::jlimit (0, numRatios - 1, roundedParam (processor, ParamId::op (d, "ratio")))];
    };

    const float rf = ratioOf (fromDef);
    const float rt = ratioOf (toDef);
    // q says how far the source's ratio lies above the target's, and a higher one weakens the
    // link. Ratio 7 into ratio 1 gives q = 6 and a divisor of 1.72, so 0.35 becomes about 0.2.
    // Equal or lower ratios give q = 0 and no reduction. The 0.25 floor guards the division.
    const float q = std::max (rf / std::max (rt, 0.25f) - 1.0f, 0.0f);
    const float amount = dice.linear (profile.linkAmount) * scale / (1.0f + 0.12f * q);
    return juce::jlimit (0.03f, 0.9f, amount);
}

int Grid::connect (int from, int to, float amount)
{
    // Accepting -1 lets callers pass on the result of a failed place. The amount is written only
    // after the link exists, because its parameter id is built from the link index.
    if (from < 0 || to < 0)
        return -1;

    const int k = processor.connect (from, to);
    if (k >= 0)
        processor.setParam (ParamId::link (k), amount);
    return k;
}

void Grid::feedbackMaybe (int slot, float chance)
{
    // An unplaced slot costs no random draw, since the test stops before the dice. Passing the
    // same slot twice makes the link a self-feedback loop.
    if (slot >= 0 && dice.chance (chance))
        connect (slot, slot, dice.uniform (0.08f, 0.3f));
}

//==============================================================================
void resetPatch (OrbalinProcessor& processor)
{
    processor.resetAllParams();
    // The colours have to be copied out before the layout is replaced, as they are the one part of
    // it that survives a full reset.
    const auto colours = processor.layout.colour;
    processor.layout = Layout();
    processor.layout.colour = colours;
}

std::vector<int> newOutputs (Dice& dice)
{
    const float e = dice.u() * 10.0f;
    // One, two, three or four outputs with chances of 30, 30, 20 and 20 percent.
    const int n = e < 3.0f ? 1 : e < 6.0f ? 2 : e < 8.0f ? 3 : 4;

    std::vector<int> order { 0, 1, 2, 3 };
    // A full shuffle from the end, so any set of n outputs is equally likely. The sort afterwards
    // lets operatorPart lay them out from left to right: order 2, 0, 3, 1 with n = 3 gives 0, 2,
    // 3.
    for (int i = 3; i >= 1; --i)
        std::swap (order[(size_t) i], order[(size_t) dice.nextInt (i + 1)]);

    std::vector<int> outs (order.begin(), order.begin() + n);
    std::sort (outs.begin(), outs.end());
    return outs;
}

/** One carrier group around column c on output path out. */
void carrierGroup (Grid& grid, OrbalinProcessor& processor, std::vector<int>& modulators, int c, int out)
{
    auto& dice = grid.dice;
    const auto& profile = grid.profile;
    const auto& layout = processor.layout;

    // Shifts the whole group down by 0 or 1 row. The carrier aims for row 5 or 6, its modulator
    // for two rows above and a second-level modulator for two rows above that.
    const int r0 = dice.nextInt (2);

    int carrierDef;
    if (! grid.carrierDefs.empty() && dice.chance (0.35f))
        carrierDef = dice.pick (grid.carrierDefs, 0);
    else
        carrierDef = grid.newDef (true, 0);

    const float detune = dice.chance (0.5f) ? dice.uniform (-9.0f, 9.0f) : 0.0f;

    const int carrier = grid.place (carrierDef, c, r0 + 5, out, detune);
    if (carrier < 0)
        return;

    // Chooses the group's shape. Below 3 is one modulator, 3 to 6 a chain of two, 6 to 8 two
    // modulators side by side, 8 to 10 a twin carrier, 10 to 11 a carrier with self-feedback
    // alone, and from 11 a twin plus a chain. The last shape covers 1.5 of 12.5, or 12 percent.
    const float s = dice.u() * 12.5f;

    if (s >= 10.0f && s < 11.0f)
    {
        grid.connect (carrier, carrier, dice.uniform (0.2f, 0.45f));
        return;
    }

    int m = -1;
    // A quarter of the time a modulator instance from an earlier group is linked in again, which
    // ties the groups together. Otherwise a new instance is placed, which may still share an
    // earlier definition.
    if (! modulators.empty() && dice.chance (0.25f))
    {
        m = dice.pick (modulators, -1);
    }
    else
    {
        int modDef;
        if (! grid.modulatorDefs.empty() && dice.chance (0.25f))
            modDef = dice.pick (grid.modulatorDefs, 0);
        else
            modDef = grid.newDef (false, 1);

        m = grid.place (modDef, c, r0 + 3, -1, 0.0f);
        if (m >= 0)
            modulators.push_back (m);
    }

    const auto defOf = [&layout] (int slot) { return layout.inst[(size_t) slot].def; };

    int mLink = -1;
    if (m >= 0)
        mLink = grid.connect (m, carrier, grid.amountFor (defOf (m), carrierDef, 1.0f));

    if (s >= 3.0f && s < 6.0f && m >= 0)
    {
        const int def2 = grid.newDef (false, 2);
        const int second = grid.place (def2, c, r0 + 1, -1, 0.0f);
        if (second >= 0)
        {
            grid.connect (second, m, grid.amountFor (def2, defOf (m), 0.7f));
            grid.feedbackMaybe (second, profile.selfFeedbackChance);
        }
    }

    if (s >= 6.0f && s < 8.0f)
    {
        const int parDef = grid.newDef (false, 1);
        const int parallel = grid.place (parDef, c + 1, r0 + 3, -1, 0.0f);
        if (parallel >= 0)
            grid.connect (parallel, carrier, grid.amountFor (parDef, carrierDef, 0.7f));
        // With two modulators on one carrier, the first link gets a fresh amount at scale 0.7 in
        // place of its full-scale one, so that the pair doesn't modulate too heavily.
        if (m >= 0 && mLink >= 0)
            processor.setParam (ParamId::link (mLink), grid.amountFor (defOf (m), carrierDef, 0.7f));
        grid.feedbackMaybe (parallel, profile.selfFeedbackChance * 0.5f);
    }

    if ((s >= 8.0f && s < 10.0f) || s >= 11.0f)
    {
        // Size and sign are drawn separately, which keeps the twin's detune at least 4 away from
        // zero in either direction. It shares the carrier's definition and output.
        const float magnitude = dice.uniform (4.0f, 14.0f);
        const float twinDetune = dice.chance (0.5f) ? magnitude : -magnitude;
        const int twin = grid.place (carrierDef, c + 1, r0 + 5, out, twinDetune);
        if (twin >= 0)
        {
            processor.setParam (ParamId::inst (twin, "trim"), dice.uniform (0.6f, 0.9f));
            if (m >= 0)
            {
                const float scale = dice.uniform (0.6f, 1.1f);
                grid.connect (m, twin, grid.amountFor (defOf (m), carrierDef, scale));
            }
        }
    }

    if (s >= 11.0f && m >= 0)
    {
        const int def2 = grid.newDef (false, 2);
        const int second = grid.place (def2, c, r0 + 1, -1, 0.0f);
        if (second >= 0)
            grid.connect (second, m, grid.amountFor (def2, defOf (m), 0.6f));
    }

    grid.feedbackMaybe (m, profile.selfFeedbackChance);
}

// Expects the matrix LFO at its defaults, as most branches set just a few values. A character that
// misses its own chance still reaches the last branch: a Lead gets there with 0.25 * 0.15, about 4
// percent.
void matrixLfo (OrbalinProcessor& processor, Dice& dice, const Profile& profile,
                const std::vector<int>& carrierList, const std::vector<int>& modulatorList)
{
    const auto set = [&processor] (const char* name, float value) { processor.setParam (ParamId::mlfo (name), value); };
    const auto sensitivities = [&] (const std::vector<int>& defs, float lo, float hi) {
        // A definition appears once per instance in these lists, so a shared one is drawn again
        // and its last value stays.
        for (const int d : defs)
            processor.setParam (ParamId::op (d, "ams"), dice.uniform (lo, hi));
    };

    const bool lead = profile.is ("Lead"), keys = profile.is ("Keys"), pad = profile.is ("Pad"),
               texture = profile.is ("Texture");

    if (lead || keys || pad)
        set ("wpmd", dice.chance (0.6f) ? dice.uniform (0.2f, 0.8f) : 0.0f);

    if (lead && dice.chance (0.75f))
    {
        set ("wave", (float) (dice.u() < 0.6f ? sine : triangle));
        set ("rate", dice.uniform (4.5f, 6.5f));
        set ("pmd", dice.uniform (0.1f, 0.35f));
        set ("delay", dice.uniform (0.3f, 1.2f));
    }
    else if (keys && dice.chance (0.45f))
    {
        set ("wave", (float) (dice.u() < 0.5f ? sine : triangle));
        set ("rate", dice.uniform (3.0f, 7.0f));
        set ("amd", dice.uniform (0.2f, 0.5f));
        sensitivities (carrierList, 0.5f, 1.0f);
        if (dice.chance (0.3f))
            set ("pmd", dice.uniform (0.03f, 0.1f));
    }
    else if (pad && dice.chance (0.6f))
    {
        set ("wave", (float) (dice.u() < 0.5f ? triangle : sine));
        set ("rate", dice.logUniform (0.15f, 1.5f));
        set ("ks", 0.0f);
        set ("amd", dice.uniform (0.4f, 0.9f));
        sensitivities (modulatorList, 0.4f, 1.0f);
        if (dice.chance (0.5f))
            set ("pmd", dice.uniform (0.03f, 0.12f));
    }
    else if (texture && dice.chance (0.6f))
    {
        set ("wave", (float) (dice.u() < 0.5f ? sampleHold : 1 + dice.nextInt (3)));
        set ("rate", dice.logUniform (2.0f, 12.0f));
        if (dice.chance (0.5f))
        {
            set ("sync", 1.0f);
            set ("div", (float) (2 + dice.nextInt (3)));
        }
        set ("amd", dice.uniform (0.4f, 1.0f));
        sensitivities (modulatorList, 0.5f, 1.0f);
    }
    else if (dice.chance (0.15f))
    {
        set ("wave", (float) sine);
        set ("rate", dice.uniform (4.0f, 6.0f));
        set ("pmd", dice.uniform (0.03f, 0.12f));
        set ("delay", dice.uniform (0.2f, 0.8f));
    }
}

void operatorLfos (OrbalinProcessor& processor, Dice& dice, const Profile& profile, const std::vector<int>& carrierList)
{
    const bool pad = profile.is ("Pad"), texture = profile.is ("Texture");

    float chance = 0.1f;
    if (texture)
        chance = 0.45f;
    else if (pad)
        chance = 0.35f;
    else if (profile.is ("Lead") || profile.is ("Bell"))
        chance = 0.15f;
    else if (profile.is ("Pluck") || profile.is ("Bass"))
        chance = 0.08f;

    // The doubled sine makes it two picks in five.
    static const std::vector<int> shapes { triangle, sine, sine, sawDown, sawUp };

    for (int d = 0; d < processor.layout.numDefs; ++d)
    {
        if (! dice.chance (chance))
            continue;

        const auto id = [d] (const char* name) { return ParamId::op (d, name); };
        // A definition used in both roles counts as a carrier here and so gets the gentler ranges
        // below.
        const bool carrier = contains (carrierList, d);
        const int type = roundedParam (processor, id ("type"));

        const int shape = texture && dice.chance (0.4f) ? sampleHold : dice.pick (shapes, sine);
        processor.setParam (id ("lw"), (float) shape);

        const float rate = pad ? dice.logUniform (0.05f, 0.5f)
                               : texture ? dice.logUniform (0.5f, 8.0f) : dice.logUniform (0.3f, 3.0f);
        processor.setParam (id ("lr"), rate);
        processor.setParam (id ("lks"), pad ? 0.0f : (dice.u() < 0.4f ? 0.0f : 1.0f));

        // Each chosen definition gets exactly one LFO target. Types other than the plain wave take
        // "lt" 60 percent of the time and otherwise join the remaining choices.
        if (type != OpType::Wave && dice.chance (0.6f))
            processor.setParam (id ("lt"), dice.uniform (0.2f, 0.6f));
        else if (! carrier)
            processor.setParam (id ("la"), dice.uniform (0.3f, 0.8f));
        else if (texture)
            processor.setParam (id ("lp"), dice.uniform (0.05f, 0.3f));
        else
            processor.setParam (id ("la"), dice.uniform (0.1f, 0.3f));
    }
}

void characterSensitivity (OrbalinProcessor& processor, Dice& dice, const Profile& profile)
{
    const float threshold = profile.is ("Pad") || profile.is ("Texture") || profile.is ("Lead") ? 0.35f : 0.12f;

    for (int d = 0; d < processor.layout.numDefs; ++d)
        if (roundedParam (processor, ParamId::op (d, "type")) != OpType::Wave && dice.chance (threshold))
            processor.setParam (ParamId::op (d, "cms"), dice.uniform (0.2f, 0.7f));
}

void operatorPart (OrbalinProcessor& processor, Dice& dice, const Profile& profile, int parts)
{
    auto& layout = processor.layout;

    std::vector<int> outs;
    // The outputs must be read before the instances are cleared below, or a partial run would lose
    // the paths the patch uses. A full run leaves the list empty and draws new ones.
    if (parts != partEverything)
        outs = usedOutputs (layout);

    // Runs over the whole table and not just numDefs, so that a definition added later starts
    // without old values.
    for (int d = 0; d < Layout::maxDefs; ++d)
        for (const auto* name : opParamNames)
            resetToDefault (processor, ParamId::op (d, name));

    for (auto& in : layout.inst)
        in.used = false;
    for (auto& ln : layout.link)
        ln.used = false;
    layout.numDefs = 0;

    if (outs.empty())
        outs = newOutputs (dice);

    Grid grid (processor, dice, profile);
    std::vector<int> modulators;
    const int n = (int) outs.size();

    for (int k = 0; k < n; ++k)
    {
        // Spreads the groups evenly: one output gives column 3, two give 1 and 5, four give 0, 2,
        // 4 and 6. The limit of 6 leaves column c + 1 for a twin or parallel modulator.
        const double wanted = (k + 0.5) * 8.0 / n - 1.0;
        const int c = juce::jlimit (0, 6, (int) std::nearbyint (wanted));
        carrierGroup (grid, processor, modulators, c, outs[(size_t) k]);
    }

    if (layout.numDefs == 0)
        layout.numDefs = 1;

    for (const auto* name : mlfoNames)
        resetToDefault (processor, ParamId::mlfo (name));

    std::vector<int> carrierList, modulatorList;
    // Roles are taken from the placed instances, not from the grid's lists, because a full table
    // can hand a definition to the other role.
    for (const auto& in : layout.inst)
        if (in.used)
            (in.out >= 0 && in.out < Layout::numOuts ? carrierList : modulatorList).push_back (in.def);

    matrixLfo (processor, dice, profile, carrierList, modulatorList);
    operatorLfos (processor, dice, profile, carrierList);
    characterSensitivity (processor, dice, profile);
}

const Profile& chooseProfile (Character character, Dice& dice)
{
    const auto& table = profiles();
    const int k = (int) character;

    // The enum counts from 1 and the table from 0, so Keys (1) reads entry 0. Any, or a value out
    // of range, draws one at random.
    if (k >= 1 && k <= (int) table.size())
        return table[(size_t) k - 1];

    return table[(size_t) dice.nextInt ((int) table.size())];
}
} // namespace

Listen auditionOf (const OrbalinProcessor& processor)
{
    // The processor is captured by reference and must outlive the returned function.
    return [&processor] (const std::vector<int>& notes, double hold, double tail) {
        return processor.audition (notes, hold, tail);
    };
}

void generate (OrbalinProcessor& processor, Character character, int parts, juce::Random& random)
{
    generate (processor, character, parts, random, auditionOf (processor));
}

void generate (OrbalinProcessor& processor, Character character, int parts, juce::Random& random, const Listen& listen)
{
    parts &= partEverything;
    Dice dice (random);
    const Profile& profile = chooseProfile (character, dice);

    // The profile is fixed before the attempts, so retries keep the character. The dice carry on
    // from one attempt to the next, which is what makes each retry a different patch.
    const bool kept = attemptUntilAccepted (processor, profile, listen, numAttempts, [&] (int) {
        if (parts == partEverything)
            resetPatch (processor);
        if ((parts & partOperators) != 0)
            operatorPart (processor, dice, profile, parts);

        // Read after the operator part, which may have chosen new outputs; the sections below have
        // to work on those.
        const auto outs = usedOutputs (processor.layout);

        if ((parts & partPaths) != 0)
            randomisePaths (processor, profile, dice, outs);
        if ((parts & partEffects) != 0)
            randomiseEffects (processor, profile, dice, outs);
        if ((parts & partRing) != 0)
            randomiseRing (processor, profile, dice, outs);
        if ((parts & partMorph) != 0)
            randomiseMorph (processor, profile, dice, outs);

        // Gives every audition the same starting master, so the loudness test compares attempts
        // fairly. Levelling moves it afterwards.
        processor.setParam ("master", 0.8f);
    });

    // The old patch has already been restored at this point, so it is neither renamed nor
    // published.
    if (! kept)
        return;

    if (parts == partEverything)
        processor.layout.name = nameFor (profile, dice);

    // Comes last so that the published layout already carries its new name.
    processor.layoutChanged();
}
} // namespace Orb::Randomise
