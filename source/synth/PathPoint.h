#pragma once

namespace Orb
{
/** One point of the morph path: a time along the path and a morph pad position, all 0..1. */
struct PathPoint
{
    float t = 0.0f;
    float x = 0.5f;
    float y = 0.5f;
};
} // namespace Orb
