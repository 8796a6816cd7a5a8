#pragma once

#include "synth/PathPoint.h"
#include "synth/Routing.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>
#include <vector>

namespace Orb
{
/** The editable structure of a patch: operator instances on the 8 x 8 grid, the links
    between them, the output path colours, the morph path and the patch name.
    A plain value, used on one thread at a time. */
class Layout
{
public:
    static constexpr int numInsts = 16;
    static constexpr int numLinks = 32;
    static constexpr int maxDefs = 8;
    static constexpr int numOuts = 4;
    static constexpr int gridSize = 8;
    static constexpr int maxPoints = 32;

    struct Inst
    {
        bool used = false;
        int def = 0; // operator definition 0..7
        int col = 0; // grid column 0..7
        int row = 0; // grid row 0..7
        int out = -1; // output path 0..3 (A..D), -1 none
    };

    struct Link
    {
        bool used = false;
        int from = 0; // modulating slot
        int to = 0;   // modulated slot; equal to from for self-feedback
    };

    Layout();

    /** Lowest used slot at that grid cell, or -1. */
    int instAt (int col, int row) const;
    /** Places a new instance in the lowest free slot; -1 when the cell is taken, all slots
        are used, or def, col or row is out of range. */
    int addInst (int def, int col, int row);
    /** Frees the slot and every link from or to it; false when slot is out of range. */
    bool removeInst (int slot);

    /** Lowest used link from -> to, or -1. */
    int findLink (int from, int to) const;
    /** The existing link from -> to, else a new one in the lowest free link slot;
        -1 when all links are used or an end is outside 0..15. */
    int addLink (int from, int to);
    /** Frees the link; false when link is out of range. */
    bool removeLink (int link);

    int countDef (int def) const;
    int usedInsts() const;
    /** True when a used slot with a lower index plays the same definition. */
    bool isClone (int slot) const;
    bool outUsed (int path) const;

    /** Spreads the points evenly in time: i / n when looping, else i / (n - 1). */
    void respacePoints (bool loop);

    juce::ValueTree toTree() const;
    /** Replaces the whole layout with the content of a "Layout" tree; an invalid tree
        gives the default layout. */
    void fromTree (const juce::ValueTree& tree);

    /** Builds a routing for the audio thread; the caller owns it. */
    std::unique_ptr<Routing> compile() const;

    std::array<Inst, numInsts> inst {};
    std::array<Link, numLinks> link {};
    int numDefs = 1;
    std::array<juce::Colour, numOuts> colour;
    std::vector<PathPoint> points;
    int loopStart = -1;
    int loopEnd = -1;
    juce::String name { "Init" };

    static const std::array<juce::Colour, numOuts>& defaultColours();
};
} // namespace Orb
