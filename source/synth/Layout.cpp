/*
 * Edits, searches, saves and loads the structure of a patch, held in fixed arrays of instance and
 * link slots plus a list of path points. A slot is free when its used flag is false, and its other
 * fields may then hold old values. Links name their ends by instance slot number, so slots keep
 * their places through edits and through a save and load. For the same reason, removing an
 * instance and loading a tree both drop links that have lost an end.
 */
#include "synth/Layout.h"

#include <cmath>

namespace Orb
{
namespace
{
bool inRange (int v, int lo, int hi) { return v >= lo && v <= hi; }

// The fallback applies when the property is absent. Stored text is parsed as a number by
// juce::var, and text without digits gives 0, not the fallback.
int intProp (const juce::ValueTree& t, const char* key, int fallback)
{
    return (int) t.getProperty (key, fallback);
}

double doubleProp (const juce::ValueTree& t, const char* key, double fallback)
{
    return (double) t.getProperty (key, fallback);
}

/** A stored path value as a float in 0..1; false when it is not a finite number. */
bool readUnit (const juce::ValueTree& t, const char* key, double fallback, float& result)
{
    const double v = doubleProp (t, key, fallback);
    // Tested before the clamp: a NaN compares false with both limits and would pass through
    // jlimit, and an infinity would turn into a plausible 0 or 1.
    if (! std::isfinite (v))
        return false;
    result = (float) juce::jlimit (0.0, 1.0, v);
    return true;
}

juce::String colourKey (int k) { return "colour" + juce::String (k); }
} // namespace

const std::array<juce::Colour, Layout::numOuts>& Layout::defaultColours()
{
    // Built on the first call, so the palette is ready even for a Layout constructed during static
    // initialisation.
    static const std::array<juce::Colour, numOuts> colours { juce::Colour (0xff8b6cffu), juce::Colour (0xff19c9b6u),
                                                             juce::Colour (0xffff7043u), juce::Colour (0xfff2c230u) };
    return colours;
}

// Without this copy the colours would start as transparent black, the juce::Colour default.
Layout::Layout() : colour (defaultColours()) {}

int Layout::instAt (int col, int row) const
{
    // The used test matters because a freed slot keeps its old col and row.
    for (int s = 0; s < numInsts; ++s)
        if (inst[(size_t) s].used && inst[(size_t) s].col == col && inst[(size_t) s].row == row)
            return s;
    return -1;
}

int Layout::addInst (int def, int col, int row)
{
    if (! inRange (def, 0, maxDefs - 1) || ! inRange (col, 0, gridSize - 1) || ! inRange (row, 0, gridSize - 1))
        return -1;
    if (instAt (col, row) >= 0)
        return -1;

    for (int s = 0; s < numInsts; ++s)
    {
        auto& i = inst[(size_t) s];
        if (! i.used)
        {
            // Each field is written because a reused slot still holds its former values; without
            // the -1 the new instance would inherit an output path. numDefs is left unchanged
            // here.
            i.used = true;
            i.def = def;
            i.col = col;
            i.row = row;
            i.out = -1;
            return s;
        }
    }
    return -1;
}

bool Layout::removeInst (int slot)
{
    if (! inRange (slot, 0, numInsts - 1))
        return false;

    inst[(size_t) slot].used = false;
    // A link left behind would attach itself to the next instance that addInst puts into this
    // slot. Removing a slot that is already free also returns true.
    for (auto& l : link)
        if (l.used && (l.from == slot || l.to == slot))
            l.used = false;
    return true;
}

// Direction counts: a link 3 -> 5 is not found as 5 -> 3.
int Layout::findLink (int from, int to) const
{
    for (int k = 0; k < numLinks; ++k)
        if (link[(size_t) k].used && link[(size_t) k].from == from && link[(size_t) k].to == to)
            return k;
    return -1;
}

int Layout::addLink (int from, int to)
{
    if (! inRange (from, 0, numInsts - 1) || ! inRange (to, 0, numInsts - 1))
        return -1;

    // Asking for the same pair twice returns the same index, so one pair does not take up two link
    // slots.
    const int existing = findLink (from, to);
    if (existing >= 0)
        return existing;

    for (int k = 0; k < numLinks; ++k)
    {
        auto& l = link[(size_t) k];
        if (! l.used)
        {
            l.used = true;
            l.from = from;
            l.to = to;
            return k;
        }
    }
    return -1;
}

bool Layout::removeLink (int index)
{
    if (! inRange (index, 0, numLinks - 1))
        return false;
    link[(size_t) index].used = false;
    return true;
}

int Layout::countDef (int def) const
{
    int n = 0;
    for (const auto& i : inst)
        if (i.used && i.def == def)
            ++n;
    return n;
}

int Layout::usedInsts() const
{
    int n = 0;
    for (const auto& i : inst)
        if (i.used)
            ++n;
    return n;
}

bool Layout::isClone (int slot) const
{
    if (slot <= 0 || slot >= numInsts)
        return false;
    const int def = inst[(size_t) slot].def;
    // The lowest used slot of a definition is the original. With definition 3 in slots 0, 2 and 5,
    // slots 2 and 5 are clones; once slot 0 is freed, slot 2 becomes the original.
    for (int s = 0; s < slot; ++s)
        if (inst[(size_t) s].used && inst[(size_t) s].def == def)
            return true;
    return false;
}

bool Layout::outUsed (int path) const
{
    for (const auto& i : inst)
        if (i.used && i.out == path)
            return true;
    return false;
}

void Layout::respacePoints (bool loop)
{
    const int n = (int) points.size();
    if (n == 0)
        return;

    // Four looping points get 0, 0.25, 0.5 and 0.75, which leaves a quarter for the way back to
    // the first. Without a loop they get 0, 1/3, 2/3 and 1. A single point needs its own case,
    // since n - 1 would divide 0 by 0.
    if (loop)
    {
        for (int i = 0; i < n; ++i)
            points[(size_t) i].t = (float) i / (float) n;
    }
    else if (n == 1)
    {
        points[0].t = 0.0f;
    }
    else
    {
        for (int i = 0; i < n; ++i)
            points[(size_t) i].t = (float) i / (float) (n - 1);
    }
}

juce::ValueTree Layout::toTree() const
{
    juce::ValueTree tree ("Layout");
    tree.setProperty ("name", name, nullptr);
    tree.setProperty ("numDefs", numDefs, nullptr);
    tree.setProperty ("loopStart", loopStart, nullptr);
    tree.setProperty ("loopEnd", loopEnd, nullptr);
    for (int k = 0; k < numOuts; ++k)
        tree.setProperty (colourKey (k), colour[(size_t) k].toString(), nullptr);

    for (int s = 0; s < numInsts; ++s)
    {
        const auto& i = inst[(size_t) s];
        if (! i.used)
            continue;
        juce::ValueTree c ("Inst");
        // The slot number is saved because free slots are skipped: the child's position would not
        // tell which slot the links mean.
        c.setProperty ("slot", s, nullptr);
        c.setProperty ("def", i.def, nullptr);
        c.setProperty ("col", i.col, nullptr);
        c.setProperty ("row", i.row, nullptr);
        c.setProperty ("out", i.out, nullptr);
        tree.appendChild (c, nullptr);
    }

    for (int k = 0; k < numLinks; ++k)
    {
        const auto& l = link[(size_t) k];
        if (! l.used)
            continue;
        juce::ValueTree c ("Link");
        c.setProperty ("slot", k, nullptr);
        c.setProperty ("from", l.from, nullptr);
        c.setProperty ("to", l.to, nullptr);
        tree.appendChild (c, nullptr);
    }

    // Points carry no index; the order of the children is the order of the path.
    for (const auto& p : points)
    {
        juce::ValueTree c ("Point");
        c.setProperty ("t", (double) p.t, nullptr);
        c.setProperty ("x", (double) p.x, nullptr);
        c.setProperty ("y", (double) p.y, nullptr);
        tree.appendChild (c, nullptr);
    }
    return tree;
}

void Layout::fromTree (const juce::ValueTree& tree)
{
    *this = Layout();
    if (! tree.isValid())
        return;

    // A tree without a name gives "Untitled", while an invalid tree has already returned with the
    // default "Init".
    name = tree.getProperty ("name", "Untitled").toString();
    numDefs = juce::jlimit (1, maxDefs, intProp (tree, "numDefs", 1));
    loopStart = intProp (tree, "loopStart", -1);
    loopEnd = intProp (tree, "loopEnd", -1);
    for (int k = 0; k < numOuts; ++k)
        if (tree.hasProperty (colourKey (k)))
            colour[(size_t) k] = juce::Colour::fromString (tree.getProperty (colourKey (k)).toString());

    for (const auto& c : tree)
    {
        if (c.hasType ("Inst"))
        {
            const int s = intProp (c, "slot", -1);
            // A bad slot is skipped, not clamped, since clamping could overwrite another entry.
            // The remaining fields are clamped into range, and a repeated slot takes the values of
            // the later child.
            if (! inRange (s, 0, numInsts - 1))
                continue;
            auto& i = inst[(size_t) s];
            i.used = true;
            i.def = juce::jlimit (0, maxDefs - 1, intProp (c, "def", 0));
            i.col = juce::jlimit (0, gridSize - 1, intProp (c, "col", 0));
            i.row = juce::jlimit (0, gridSize - 1, intProp (c, "row", 0));
            i.out = juce::jlimit (-1, numOuts - 1, intProp (c, "out", -1));
        }
        else if (c.hasType ("Link"))
        {
            const int k = intProp (c, "slot", -1);
            if (! inRange (k, 0, numLinks - 1))
                continue;
            auto& l = link[(size_t) k];
            l.used = true;
            l.from = juce::jlimit (0, numInsts - 1, intProp (c, "from", 0));
            l.to = juce::jlimit (0, numInsts - 1, intProp (c, "to", 0));
        }
        else if (c.hasType ("Point"))
        {
            if ((int) points.size() >= maxPoints)
                continue;
            // A file may hold anything; the audio thread must only ever see finite 0..1 points.
            PathPoint p;
            // One non-finite coordinate drops the whole point, and a dropped point does not count
            // towards maxPoints.
            if (readUnit (c, "t", 0.0, p.t) && readUnit (c, "x", 0.5, p.x) && readUnit (c, "y", 0.5, p.y))
                points.push_back (p);
        }
    }

    // Runs after all children are read, because a Link may come before the Inst it refers to.
    for (auto& l : link)
        if (l.used && (! inst[(size_t) l.from].used || ! inst[(size_t) l.to].used))
            l.used = false;

    // Raises numDefs to cover the definitions in use: a stored 2 with an instance of definition 5
    // becomes 6. As def is clamped to maxDefs - 1, the result stays within maxDefs.
    for (const auto& i : inst)
        if (i.used)
            numDefs = juce::jmax (numDefs, i.def + 1);
}
} // namespace Orb
