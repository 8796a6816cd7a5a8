#pragma once

#include <juce_core/juce_core.h>

class OrbalinProcessor;

namespace Orb
{
/** Writes a patch into a processor role by role, as plain parameter values.

    Indices are 0-based: operator 0..7, instance slot 0..15, path 0..3 for A..D and 4 for the
    ring modulator's path, effect slot 0..3. Nothing is compiled: the caller calls
    OrbalinProcessor::layoutChanged when done.
*/
class Builder
{
public:
    explicit Builder (OrbalinProcessor& processor) : p (processor) {}

    /** An operator definition; the ratio must be one of Orb::ratios, anything else gives 1. */
    void def (int op, int wave, float ratio, float level, float velocity,
              float attack, float decay, float sustain, float release);

    /** Places an instance of op on the grid; the slot, or -1 when the cell or the slots are taken.
        An output path outside 0..3 means none. */
    int inst (int op, int column, int row, int out, float detune = 0.0f, float trim = 1.0f, int ratioMul = 1);

    void filt (int path, int type, float cutoff, float resonance, float keyTrack, float envAmount,
               float attack, float decay, float sustain, float release);
    void amp (int path, float attack, float decay, float sustain, float release);

    /** An effect slot; a synced time index below 0 leaves the slot's synced time alone. */
    void fx (int path, int slot, int type, float mix, float p1, float p2, float p3, int syncedTime);

    void sens (int op, float pitch, float amp);
    void opType (int op, int type, float c1, float c2, float c3);
    void ownLfo (int op, int shape, float rateHz, bool restart, float pitch, float ampDepth, float tone, float delay);

    /** Makes op a modal body of the named material ("Bar" when no material has that name). */
    void modal (int op, const juce::String& material, float c1, float c2, float c3);

    /** One of a path's two LFOs (number 0 or 1; any other number writes nothing). */
    void lfo (int path, int number, int shape, int dest, float amount, float rateHz,
              bool sync, int division, bool restart);

    /** The index of ratio in Orb::ratios (within 0.001), or 3 (ratio 1) when there is none. */
    static int ratioIndex (float ratio);

    /** The index of the named material, or 0 when there is none. */
    static int materialIndex (const juce::String& name);

private:
    OrbalinProcessor& p;
};
} // namespace Orb
