#pragma once

// The later sections of one generation attempt: output paths, effects, ring and morph.

#include "synth/RandomiseProfile.h"

namespace Orb
{
class Layout;
}

namespace Orb::Randomise
{
/** The output paths 0..3, ascending, that the layout uses. */
std::vector<int> usedOutputs (const Layout& layout);

void randomisePaths (OrbalinProcessor& processor, const Profile& profile, Dice& dice, const std::vector<int>& outs);
void randomiseEffects (OrbalinProcessor& processor, const Profile& profile, Dice& dice, const std::vector<int>& outs);
void randomiseRing (OrbalinProcessor& processor, const Profile& profile, Dice& dice, const std::vector<int>& outs);
void randomiseMorph (OrbalinProcessor& processor, const Profile& profile, Dice& dice, const std::vector<int>& outs);
} // namespace Orb::Randomise
