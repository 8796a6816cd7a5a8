#pragma once

#include "synth/PathPoint.h"

#include <array>

namespace Orb
{
/** The compiled, immutable form of a layout that the engine reads on the audio thread.
    Fixed size, owns no memory; built by Layout::compile. */
struct Routing
{
    static constexpr int numSlots = 16;
    static constexpr int maxMods = 32;
    static constexpr int maxPoints = 32;

    struct Slot
    {
        bool used = false;
        int def = 0;       // operator definition 0..7
        int out = -1;      // output path 0..3, -1 none
        int selfLink = -1; // link feeding the slot back into itself, -1 none
        int numMods = 0;
        std::array<int, maxMods> modSrc {}; // modulating slots, in link order
        std::array<int, maxMods> modLink {}; // link index scaling each modSrc entry
    };

    Routing();

    std::array<Slot, numSlots> slots {};
    std::array<int, numSlots> order {}; // evaluation order, first numOrder meaningful
    int numOrder = 0;
    std::array<bool, 4> outUsed {};
    std::array<PathPoint, maxPoints> points {};
    int numPoints = 0;
    int loopStart = -1;
    int loopEnd = -1;
};
} // namespace Orb
