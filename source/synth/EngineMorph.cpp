/*
 * Turns a point in the morph square, or a scan position, into gains for the paths, and moves that
 * point along a drawn curve. advancePath steps a timer or a cyclic phase and interpolates between
 * the routing's points, which must be in rising time order. morphVoice blends the controller
 * position with the shared global path or the voice's own path, passes the result to weightsFor
 * when an input has changed, and smooths the gains towards the targets.
 */
#include "synth/Engine.h"

#include <algorithm>
#include <cmath>

namespace Orb
{
namespace
{
inline void blend (const PathPoint& a, const PathPoint& b, float g, float& x, float& y) noexcept
{
    x = a.x + g * (b.x - a.x);
    y = a.y + g * (b.y - a.y);
}
} // namespace

void Engine::weightsFor (float x, float y, const Settings::Morph& morph, float weights[numPaths]) noexcept
{
    if (morph.mode == 1)
    {
        for (int k = 0; k < numPaths; ++k)
        {
            // Neighbouring paths crossfade at equal power: scan 1.25 gives cos(0.25 * pi/2) = 0.92
            // for path 1 and 0.38 for path 2, whose squares sum to 1.
            const float d = std::fabs (morph.scan - (float) k);
            weights[k] = d < 1.0f ? std::cos (d * 1.5707963f) : 0.0f;
        }
        return;
    }

    // Outside the unit square the products would go negative.
    x = juce::jlimit (0.0f, 1.0f, x);
    y = juce::jlimit (0.0f, 1.0f, y);
    // Square roots of bilinear weights: the squares sum to 1 anywhere in the square, and the
    // centre gives 0.5 to each corner.
    weights[0] = std::sqrt ((1.0f - x) * (1.0f - y));
    weights[1] = std::sqrt (x * (1.0f - y));
    weights[2] = std::sqrt ((1.0f - x) * y);
    weights[3] = std::sqrt (x * y);
}

void Engine::advancePath (float& time, float& phase, bool gate, float dt, const Settings& settings,
                          const Routing& routing, bool global, float& outX, float& outY) noexcept
{
    const auto& morph = settings.morph;
    const int n = juce::jlimit (0, 32, routing.numPoints);
    const PathPoint* const pts = routing.points.data();

    if (morph.pmode == 0)
    {
        time += dt;
        const float length = std::max (morph.len, 0.05f);
        float c = time / length;

        const int ls = routing.loopStart, le = routing.loopEnd;
        // Loops only while the gate is held. With length 2 and a loop from 0.25 to 0.75, time 1.6
        // gives c = 0.8, which wraps to 0.3. Time is rewritten to 0.6, so that a release goes on
        // from the loop position instead of jumping ahead.
        if (gate && ls >= 0 && ls < le && le < n && pts[ls].t < pts[le].t && c >= pts[le].t)
        {
            c = std::fmod (c - pts[le].t, pts[le].t - pts[ls].t) + pts[ls].t;
            time = length * c;
        }

        if (n == 0)
        {
            outX = outY = 0.5f;
            return;
        }
        const float e = std::min (c, 1.0f);
        if (n == 1 || e <= pts[0].t)
        {
            outX = pts[0].x;
            outY = pts[0].y;
            return;
        }
        for (int i = 1; i < n; ++i)
        {
            if (e < pts[i].t)
            {
                const float g = (e - pts[i - 1].t) / std::max (pts[i].t - pts[i - 1].t, 1.0e-6f);
                blend (pts[i - 1], pts[i], g, outX, outY);
                return;
            }
        }
        outX = pts[n - 1].x;
        outY = pts[n - 1].y;
        return;
    }

    if (global && morph.sync && ! morph.ks && settings.playing)
    {
        // Taken from the song position, not accumulated, so the path follows jumps of the
        // transport: ppq 5 with 4 beats is phase 0.25.
        phase = (float) fractionOf (settings.ppq / std::max ((double) morph.beats, 0.01));
    }
    else
    {
        // Seconds per cycle: 4 beats at 120 bpm last 2 s.
        const double period = morph.sync ? (60.0 / settings.bpm) * (double) morph.beats
                                         : 1.0 / std::max ((double) morph.rate, 0.001);
        phase = (float) fractionOf ((double) phase + (double) dt / std::max (period, 0.001));
    }
    if (phase >= 1.0f) // a fraction just below 1 can round up in single precision
        phase = 0.0f;

    if (n == 0)
    {
        outX = outY = 0.5f;
        return;
    }
    if (n == 1)
    {
        outX = pts[0].x;
        outY = pts[0].y;
        return;
    }

    const PathPoint& last = pts[n - 1];
    if (phase < pts[0].t)
    {
        // Before the first point the cycle is still on its closing segment, from the last point back to the first.
        const float g = (phase + 1.0f - last.t) / std::max (1.0f - last.t + pts[0].t, 1.0e-6f);
        blend (last, pts[0], g, outX, outY);
        return;
    }
    for (int i = 1; i < n; ++i)
    {
        if (phase < pts[i].t)
        {
            const float g = (phase - pts[i - 1].t) / std::max (pts[i].t - pts[i - 1].t, 1.0e-6f);
            blend (pts[i - 1], pts[i], g, outX, outY);
            return;
        }
    }
    const float g = (phase - last.t) / std::max (1.0f - last.t, 1.0e-6f);
    blend (last, pts[0], g, outX, outY);
}

void Engine::morphVoice (Voice& v, const Settings& settings, const Routing& routing, bool pathRuns, float kx,
                         float ky, float dt) noexcept
{
    const auto& morph = settings.morph;
    float qx = kx, qy = ky;
    if (pathRuns)
    {
        // Voices without a path of their own read the global position, so it must be advanced
        // before them.
        float sx = globalPathX, sy = globalPathY;
        if (morph.voice && (morph.pmode == 0 || morph.ks))
            advancePath (v.envTime, v.cyclePhase, v.gate, dt, settings, routing, false, sx, sy);
        qx = kx + morph.amt * (sx - kx);
        qy = ky + morph.amt * (sy - ky);
    }
    v.morphX = qx;
    v.morphY = qy;

    if (! shortcuts || qx != v.weightsXIn || qy != v.weightsYIn || morph.mode != v.weightsModeIn
        || morph.scan != v.weightsScanIn)
    {
        v.weightsXIn = qx;
        v.weightsYIn = qy;
        v.weightsModeIn = morph.mode;
        v.weightsScanIn = morph.scan;
        weightsFor (qx, qy, morph, v.weightsTarget);
    }
    // Each call closes 35% of the gap, even when the targets were reused: from 0 towards 1 it goes
    // 0.35, then 0.58.
    for (int k = 0; k < numPaths; ++k)
        v.weights[k] += (v.weightsTarget[k] - v.weights[k]) * 0.35f;
}
} // namespace Orb
