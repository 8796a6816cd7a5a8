/*
 * Keeps a layout in fixed tables of instances and links plus a list of path points, and converts
 * it to and from a juce::ValueTree. A slot is taken while its used flag is set; removal clears
 * only that flag, so the searches test it before they compare other fields. Links name instances
 * by slot number, so an instance keeps its slot for life and toTree stores the number. fromTree
 * starts from a default Layout and skips or limits slot numbers out of range, so they can index
 * the tables directly.
 */
#include "synth/Layout.h"

#include <array>
#include <cmath>

namespace Orb
{
namespace
{
// Made once: an identifier made from text takes the framework's global string-pool lock, which
// threads saving patches side by side would otherwise queue for.
namespace Key
{
// toTree writes and fromTree reads by these names, so after a change to one, trees saved earlier
// load that value as its default.
const juce::Identifier layout ("Layout"), inst ("Inst"), link ("Link"), point ("Point");
const juce::Identifier name ("name"), numDefs ("numDefs"), loopStart ("loopStart"), loopEnd ("loopEnd");
const juce::Identifier slot ("slot"), def ("def"), col ("col"), row ("row"), out ("out");
const juce::Identifier from ("from"), to ("to"), t ("t"), x ("x"), y ("y");
// With fewer names than paths, std::array would fill the rest with empty identifiers and raise no
// error.
static_assert (Layout::numOuts == 4, "one colour key per output path");
const std::array<juce::Identifier, Layout::numOuts> colour { "colour0", "colour1", "colour2", "colour3" };
} // namespace Key

bool inRange (int v, int lo, int hi) { return v >= lo && v <= hi; }

int intProp (const juce::ValueTree& t, const juce::Identifier& key, int fallback)
{
    return (int) t.getProperty (key, fallback);
}

double doubleProp (const juce::ValueTree& t, const juce::Identifier& key, double fallback)
{
    return (double) t.getProperty (key, fallback);
}

/** A stored path value as a float in 0..1; false when it is not a finite number. */
bool readUnit (const juce::ValueTree& t, const juce::Identifier& key, double fallback, float& result)
{
    const double v = doubleProp (t, key, fallback);
    // Tested before the limit because jlimit lets NaN through, as its comparisons are all false.
    // Infinity is refused too, while 1.7 becomes 1.
    if (! std::isfinite (v))
        return false;
    result = (float) juce::jlimit (0.0, 1.0, v);
    return true;
}

} // namespace

const std::array<juce::Colour, Layout::numOuts>& Layout::defaultColours()
{
    static const std::array<juce::Colour, numOuts> colours { juce::Colour (0xff8b6cffu), juce::Colour (0xff19c9b6u),
                                                             juce::Colour (0xffff7043u), juce::Colour (0xfff2c230u) };
    return colours;
}

Layout::Layout() : colour (defaultColours()) {}

int Layout::instAt (int col, int row) const
{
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
            i.used = true;
            i.def = def;
            i.col = col;
            i.row = row;
            // The slot may still hold the output path of a removed instance; -1 stands for none.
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
    // Links at either end go too; otherwise the next instance that addInst puts in this slot would
    // inherit them.
    for (auto& l : link)
        if (l.used && (l.from == slot || l.to == slot))
            l.used = false;
    return true;
}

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

    // A link has a direction and is held once: asking again for 2 to 5 returns the index of the
    // first, while 5 to 2 is a separate link.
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

// An instance is a clone when a lower used slot has the same def. With def 3 in slots 1, 4 and 6,
// slots 4 and 6 are clones; once slot 1 is removed, 4 no longer is. Ask only about a used slot, as
// a free one keeps its old def.
bool Layout::isClone (int slot) const
{
    if (slot <= 0 || slot >= numInsts)
        return false;
    const int def = inst[(size_t) slot].def;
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

    if (loop)
    {
        // A loop keeps a gap for the way back to the first point: four points get 0, 0.25, 0.5 and
        // 0.75.
        for (int i = 0; i < n; ++i)
            points[(size_t) i].t = (float) i / (float) n;
    }
    else if (n == 1)
    {
        points[0].t = 0.0f;
    }
    else
    {
        // An open path reaches both ends: four points get 0, 1/3, 2/3 and 1. A single point is
        // handled above, as n - 1 would be 0 here.
        for (int i = 0; i < n; ++i)
            points[(size_t) i].t = (float) i / (float) (n - 1);
    }
}

juce::ValueTree Layout::toTree() const
{
    juce::ValueTree tree (Key::layout);
    tree.setProperty (Key::name, name, nullptr);
    tree.setProperty (Key::numDefs, numDefs, nullptr);
    tree.setProperty (Key::loopStart, loopStart, nullptr);
    tree.setProperty (Key::loopEnd, loopEnd, nullptr);
    for (int k = 0; k < numOuts; ++k)
        tree.setProperty (Key::colour[(size_t) k], colour[(size_t) k].toString(), nullptr);

    for (int s = 0; s < numInsts; ++s)
    {
        const auto& i = inst[(size_t) s];
        if (! i.used)
            continue;
        juce::ValueTree c (Key::inst);
        // Free slots are skipped, so a child's position does not tell its slot: used slots 0 and 3
        // become the first two children.
        c.setProperty (Key::slot, s, nullptr);
        c.setProperty (Key::def, i.def, nullptr);
        c.setProperty (Key::col, i.col, nullptr);
        c.setProperty (Key::row, i.row, nullptr);
        c.setProperty (Key::out, i.out, nullptr);
        tree.appendChild (c, nullptr);
    }

    for (int k = 0; k < numLinks; ++k)
    {
        const auto& l = link[(size_t) k];
        if (! l.used)
            continue;
        juce::ValueTree c (Key::link);
        c.setProperty (Key::slot, k, nullptr);
        c.setProperty (Key::from, l.from, nullptr);
        c.setProperty (Key::to, l.to, nullptr);
        tree.appendChild (c, nullptr);
    }

    for (const auto& p : points)
    {
        juce::ValueTree c (Key::point);
        c.setProperty (Key::t, (double) p.t, nullptr);
        c.setProperty (Key::x, (double) p.x, nullptr);
        c.setProperty (Key::y, (double) p.y, nullptr);
        tree.appendChild (c, nullptr);
    }
    return tree;
}

void Layout::fromTree (const juce::ValueTree& tree)
{
    *this = Layout();
    if (! tree.isValid())
        return;

    name = tree.getProperty (Key::name, "Untitled").toString();
    numDefs = juce::jlimit (1, maxDefs, intProp (tree, Key::numDefs, 1));
    loopStart = intProp (tree, Key::loopStart, -1);
    loopEnd = intProp (tree, Key::loopEnd, -1);
    for (int k = 0; k < numOuts; ++k)
        if (tree.hasProperty (Key::colour[(size_t) k]))
            colour[(size_t) k] = juce::Colour::fromString (tree.getProperty (Key::colour[(size_t) k]).toString());

    for (const auto& c : tree)
    {
        if (c.hasType (Key::inst))
        {
            const int s = intProp (c, Key::slot, -1);
            // A bad slot is skipped, not limited, as limiting could overwrite another instance. Of
            // two children with the same slot, the later one wins.
            if (! inRange (s, 0, numInsts - 1))
                continue;
            auto& i = inst[(size_t) s];
            i.used = true;
            i.def = juce::jlimit (0, maxDefs - 1, intProp (c, Key::def, 0));
            i.col = juce::jlimit (0, gridSize - 1, intProp (c, Key::col, 0));
            i.row = juce::jlimit (0, gridSize - 1, intProp (c, Key::row, 0));
            i.out = juce::jlimit (-1, numOuts - 1, intProp (c, Key::out, -1));
        }
        else if (c.hasType (Key::link))
        {
            const int k = intProp (c, Key::slot, -1);
            if (! inRange (k, 0, numLinks - 1))
                continue;
            auto& l = link[(size_t) k];
            l.used = true;
            l.from = juce::jlimit (0, numInsts - 1, intProp (c, Key::from, 0));
            l.to = juce::jlimit (0, numInsts - 1, intProp (c, Key::to, 0));
        }
        else if (c.hasType (Key::point))
        {
            // Surplus points are passed over, but the walk goes on, as instances and links may
            // still follow.
            if ((int) points.size() >= maxPoints)
                continue;
            // A file may hold anything; the audio thread must only ever see finite 0..1 points.
            PathPoint p;
            // One value that is not finite drops the whole point; a missing one takes its
            // fallback.
            if (readUnit (c, Key::t, 0.0, p.t) && readUnit (c, Key::x, 0.5, p.x) && readUnit (c, Key::y, 0.5, p.y))
                points.push_back (p);
        }
    }

    // This waits until the walk is done, since a link may stand before its instances in the tree.
    for (auto& l : link)
        if (l.used && (! inst[(size_t) l.from].used || ! inst[(size_t) l.to].used))
            l.used = false;

    // numDefs must cover each def in use: a stored 2 with an instance of def 5 becomes 6. As def
    // was limited above, the result stays within maxDefs.
    for (const auto& i : inst)
        if (i.used)
            numDefs = juce::jmax (numDefs, i.def + 1);
}
} // namespace Orb
