/*
 * Turns an editable layout into the fixed-size form that the engine reads. Slots are checked and
 * copied first, because links are accepted only between used slots. The accepted links then decide
 * the evaluation order, which places modulators before the slots they modulate as far as cycles
 * allow. Path points and loop ends are copied last.
 */
#include "synth/Routing.h"
#include "synth/Layout.h"

namespace Orb
{
Routing::Routing() = default;

std::unique_ptr<Routing> Layout::compile() const
{
    auto r = std::make_unique<Routing>();

    // Direct writers may leave anything in a slot; only valid definitions and paths go through.
    for (int j = 0; j < numInsts; ++j)
    {
        const auto& i = inst[(size_t) j];
        auto& s = r->slots[(size_t) j];
        // The slot keeps its defaults and counts as unused, so links to it are dropped too.
        if (i.def < 0 || i.def >= maxDefs)
            continue;
        s.used = i.used;
        s.def = i.def;
        s.out = (i.out >= 0 && i.out < numOuts) ? i.out : -1;
        if (s.used && s.out >= 0)
            r->outUsed[(size_t) s.out] = true;
    }

    // Checks the range before indexing, as a link may hold any slot number.
    const auto slotUsed = [&r] (int j) { return j >= 0 && j < Routing::numSlots && r->slots[(size_t) j].used; };

    for (int k = 0; k < numLinks; ++k)
    {
        const auto& l = link[(size_t) k];
        if (! l.used || ! slotUsed (l.from) || ! slotUsed (l.to))
            continue;
        auto& target = r->slots[(size_t) l.to];
        if (l.from == l.to)
        {
            // Self-links stay out of modSrc, where a slot would wait for itself. With several, the
            // last wins.
            target.selfLink = k;
        }
        else if (target.numMods < Routing::maxMods)
        {
            target.modSrc[(size_t) target.numMods] = l.from;
            target.modLink[(size_t) target.numMods] = k;
            ++target.numMods;
        }
    }

    std::array<bool, Routing::numSlots> placed {};
    // Places one slot per step, the lowest whose modulators are all placed. If 0 is modulated by
    // 2, the order starts 1, 2, 0.
    for (int step = 0; step < Routing::numSlots; ++step)
    {
        int chosen = -1;
        for (int j = 0; j < Routing::numSlots && chosen < 0; ++j)
        {
            const auto& s = r->slots[(size_t) j];
            if (! s.used || placed[(size_t) j])
                continue;
            bool ready = true;
            for (int m = 0; m < s.numMods && ready; ++m)
                ready = placed[(size_t) s.modSrc[(size_t) m]];
            if (ready)
                chosen = j;
        }

        // Nothing is ready: the rest form or hang on a cycle, so break it at the lowest slot.
        for (int j = 0; j < Routing::numSlots && chosen < 0; ++j)
            if (r->slots[(size_t) j].used && ! placed[(size_t) j])
                chosen = j;

        if (chosen < 0)
            break;
        placed[(size_t) chosen] = true;
        r->order[(size_t) r->numOrder++] = chosen;
    }

    // Points beyond the maximum are dropped.
    r->numPoints = juce::jmin ((int) points.size(), Routing::maxPoints);
    for (int p = 0; p < r->numPoints; ++p)
        r->points[(size_t) p] = points[(size_t) p];

    r->loopStart = loopStart;
    r->loopEnd = loopEnd;
    return r;
}
} // namespace Orb
