/*
 * Writes patch settings for callers who think in operators, paths and effects rather than
 * parameter names. Each call turns its arguments into parameter ids and values and passes them
 * straight to the processor; defining operators and placing instances also edits the layout.
 * Nothing is buffered here, so a later call for the same target replaces what an earlier one
 * wrote. Ratios and materials are stored as table indexes, looked up by value or by name.
 */
#include "synth/Builder.h"

#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"

#include <cmath>

namespace Orb
{
// The tolerance of 0.001 absorbs float rounding. A ratio that isn't in the table gives index 3,
// which a caller can't tell from a real match there.
int Builder::ratioIndex (float ratio)
{
    for (int i = 0; i < numRatios; ++i)
        if (std::abs (ratios[i] - ratio) < 0.001f)
            return i;

    return 3;
}

// The name must match exactly; an unknown one falls back to the first material.
int Builder::materialIndex (const juce::String& name)
{
    for (int i = 0; i < numMaterials; ++i)
        if (name == materials[i].name)
            return i;

    return 0;
}

// Sets the operator's wave, ratio, level, velocity and envelope, but not its type, sensitivities
// or own LFO. The definition count only grows and covers all lower numbers too: defining operator
// 5 alone makes it 6.
void Builder::def (int op, int wave, float ratio, float level, float velocity,
                   float attack, float decay, float sustain, float release)
{
    p.setParam (ParamId::op (op, "wave"), (float) wave);
    p.setParam (ParamId::op (op, "ratio"), (float) ratioIndex (ratio));
    p.setParam (ParamId::op (op, "level"), level);
    p.setParam (ParamId::op (op, "vel"), velocity);
    p.setParam (ParamId::op (op, "a"), attack);
    p.setParam (ParamId::op (op, "d"), decay);
    p.setParam (ParamId::op (op, "s"), sustain);
    p.setParam (ParamId::op (op, "r"), release);

    // An operator past the last names no parameters and must not count as a definition.
    if (op < Layout::maxDefs)
        p.layout.numDefs = std::max (p.layout.numDefs, op + 1);
}

// The processor chooses the slot, so callers must keep the returned number to link or trim the
// instance later. ratioMul is an index into the multiplier table, not the factor itself.
int Builder::inst (int op, int column, int row, int out, float detune, float trim, int ratioMul)
{
    const int slot = p.placeInstance (op, column, row);

    // Nothing was placed, so no parameter is touched and the caller gets -1.
    if (slot < 0)
        return -1;

    // An output outside the valid range becomes -1, the value the DX7 conversion passes for
    // modulators.
    p.layout.inst[(size_t) slot].out = out >= 0 && out < Layout::numOuts ? out : -1;
    p.setParam (ParamId::inst (slot, "detune"), detune);
    p.setParam (ParamId::inst (slot, "trim"), trim);
    p.setParam (ParamId::inst (slot, "rmul"), (float) ratioMul);
    return slot;
}

// Replaces the path's whole filter set, envelope included, so values are needed even when the type
// is Off.
void Builder::filt (int path, int type, float cutoff, float resonance, float keyTrack, float envAmount,
                    float attack, float decay, float sustain, float release)
{
    p.setParam (ParamId::path (path, "ft"), (float) type);
    p.setParam (ParamId::path (path, "cut"), cutoff);
    p.setParam (ParamId::path (path, "res"), resonance);
    p.setParam (ParamId::path (path, "kt"), keyTrack);
    p.setParam (ParamId::path (path, "fenv"), envAmount);
    p.setParam (ParamId::path (path, "fa"), attack);
    p.setParam (ParamId::path (path, "fd"), decay);
    p.setParam (ParamId::path (path, "fs"), sustain);
    p.setParam (ParamId::path (path, "fr"), release);
}

// Uses ids separate from the filter envelope's, so the two can be set in either order.
void Builder::amp (int path, float attack, float decay, float sustain, float release)
{
    p.setParam (ParamId::path (path, "aa"), attack);
    p.setParam (ParamId::path (path, "ad"), decay);
    p.setParam (ParamId::path (path, "as"), sustain);
    p.setParam (ParamId::path (path, "ar"), release);
}

void Builder::fx (int path, int slot, int type, float mix, float p1, float p2, float p3, int syncedTime)
{
    p.setParam (ParamId::fx (path, slot, "type"), (float) type);
    p.setParam (ParamId::fx (path, slot, "mix"), mix);
    p.setParam (ParamId::fx (path, slot, "p1"), p1);
    p.setParam (ParamId::fx (path, slot, "p2"), p2);
    p.setParam (ParamId::fx (path, slot, "p3"), p3);

    // A negative value leaves the stored synced time as it was rather than clearing it.
    if (syncedTime >= 0)
        p.setParam (ParamId::fx (path, slot, "stime"), (float) syncedTime);
}

// An operator that never gets this call keeps the sensitivities it already had.
void Builder::sens (int op, float pitch, float ampSens)
{
    p.setParam (ParamId::op (op, "pms"), pitch);
    p.setParam (ParamId::op (op, "ams"), ampSens);
}

void Builder::opType (int op, int type, float c1, float c2, float c3)
{
    p.setParam (ParamId::op (op, "type"), (float) type);
    p.setParam (ParamId::op (op, "c1"), c1);
    p.setParam (ParamId::op (op, "c2"), c2);
    p.setParam (ParamId::op (op, "c3"), c3);
}

// The delay comes last in the arguments although it is written in the middle, so take care with
// the order of the floats.
void Builder::ownLfo (int op, int shape, float rateHz, bool restart, float pitch, float ampDepth,
                      float tone, float delay)
{
    p.setParam (ParamId::op (op, "lw"), (float) shape);
    p.setParam (ParamId::op (op, "lr"), rateHz);
    p.setParam (ParamId::op (op, "lks"), restart ? 1.0f : 0.0f);
    p.setParam (ParamId::op (op, "ld"), delay);
    p.setParam (ParamId::op (op, "lp"), pitch);
    p.setParam (ParamId::op (op, "la"), ampDepth);
    p.setParam (ParamId::op (op, "lt"), tone);
}

// Goes through opType, so it also overwrites the operator's type and its three controls.
void Builder::modal (int op, const juce::String& material, float c1, float c2, float c3)
{
    opType (op, Modal, c1, c2, c3);
    p.setParam (ParamId::op (op, "mat"), (float) materialIndex (material));
}

// Rate and division are both stored whatever sync says, so switching sync later finds a value for
// either mode.
void Builder::lfo (int path, int number, int shape, int dest, float amount, float rateHz,
                   bool sync, int division, bool restart)
{
    // A path has two LFOs, numbered 0 and 1; for any other number the call writes nothing.
    if (number != 0 && number != 1)
        return;

    // The ids count from 1, so number 1 writes ids such as "l2_rate".
    const juce::String prefix = number == 0 ? "l1_" : "l2_";
    p.setParam (ParamId::path (path, prefix + "shape"), (float) shape);
    p.setParam (ParamId::path (path, prefix + "dest"), (float) dest);
    p.setParam (ParamId::path (path, prefix + "amt"), amount);
    p.setParam (ParamId::path (path, prefix + "rate"), rateHz);
    p.setParam (ParamId::path (path, prefix + "sync"), sync ? 1.0f : 0.0f);
    p.setParam (ParamId::path (path, prefix + "div"), (float) division);
    p.setParam (ParamId::path (path, prefix + "ks"), restart ? 1.0f : 0.0f);
}
} // namespace Orb
