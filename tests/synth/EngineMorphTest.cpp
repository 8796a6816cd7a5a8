#include "EngineTestKit.h"

#include <gtest/gtest.h>

using namespace EngineTest;

namespace
{
Orb::Routing pathOf (std::initializer_list<Orb::PathPoint> points, int loopStart = -1, int loopEnd = -1)
{
    Orb::Routing r;
    for (const auto& p : points)
        r.points[(size_t) r.numPoints++] = p;
    r.loopStart = loopStart;
    r.loopEnd = loopEnd;
    return r;
}

struct Position
{
    float x, y;
};

Position follow (float& time, float& phase, bool gate, float dt, const Orb::Settings& s, const Orb::Routing& r,
                 bool global = false)
{
    Position p { -1.0f, -1.0f };
    Orb::Engine::advancePath (time, phase, gate, dt, s, r, global, p.x, p.y);
    return p;
}
} // namespace

TEST (EngineMorph, weights_of_the_pad_and_the_scan)
{
    struct Case
    {
        int mode;
        float x, y, scan;
        float w[4];
    };
    const Case cases[] = {
        { 0, 0.0f, 0.0f, 0.0f, { 1.0f, 0.0f, 0.0f, 0.0f } },
        { 0, 1.0f, 1.0f, 0.0f, { 0.0f, 0.0f, 0.0f, 1.0f } },
        { 0, 1.0f, 0.0f, 2.0f, { 0.0f, 1.0f, 0.0f, 0.0f } },
        { 0, 0.5f, 0.5f, 0.0f, { 0.5f, 0.5f, 0.5f, 0.5f } },
        { 1, 0.3f, 0.9f, 0.0f, { 1.0f, 0.0f, 0.0f, 0.0f } },
        { 1, 0.0f, 0.0f, 1.5f, { 0.0f, 0.70710678f, 0.70710678f, 0.0f } },
        { 1, 0.0f, 0.0f, 3.0f, { 0.0f, 0.0f, 0.0f, 1.0f } },
    };
    for (const auto& c : cases)
    {
        Orb::Settings::Morph m;
        m.mode = c.mode;
        m.scan = c.scan;
        float w[4];
        Orb::Engine::weightsFor (c.x, c.y, m, w);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR (w[k], c.w[k], 1.0e-6f) << "mode " << c.mode << " (" << c.x << ", " << c.y << ") scan " << c.scan;
    }
}

TEST (EngineMorph, an_envelope_path_runs_through_its_points_and_holds_the_last)
{
    Orb::Settings s;
    s.morph.pmode = 0;
    s.morph.len = 2.0f;
    const auto r = pathOf ({ { 0.25f, 0.0f, 0.0f }, { 0.5f, 1.0f, 0.0f }, { 1.0f, 1.0f, 1.0f } });
    float time = 0.0f, phase = 0.0f;
    auto p = follow (time, phase, true, 0.25f, s, r); // c = 0.125: before the first point
    EXPECT_FLOAT_EQ (p.x, 0.0f);
    p = follow (time, phase, true, 0.5f, s, r); // c = 0.375: half way from point 0 to 1
    EXPECT_NEAR (p.x, 0.5f, 1.0e-6f);
    EXPECT_NEAR (p.y, 0.0f, 1.0e-6f);
    p = follow (time, phase, true, 0.75f, s, r); // c = 0.75
    EXPECT_NEAR (p.y, 0.5f, 1.0e-6f);
    p = follow (time, phase, false, 10.0f, s, r);
    EXPECT_FLOAT_EQ (p.x, 1.0f);
    EXPECT_FLOAT_EQ (p.y, 1.0f);

    // A length below 0.05 s runs at 0.05 s.
    s.morph.len = 0.01f;
    time = 0.0f;
    p = follow (time, phase, true, 0.0375f, s, r); // c = 0.75 at 0.05 s
    EXPECT_NEAR (p.y, 0.5f, 1.0e-5f);
}

TEST (EngineMorph, an_envelope_path_loops_while_a_key_is_held)
{
    Orb::Settings s;
    s.morph.pmode = 0;
    s.morph.len = 1.0f;
    const auto r = pathOf ({ { 0.0f, 0.0f, 0.0f }, { 1.0f / 3.0f, 1.0f, 0.0f }, { 2.0f / 3.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 1.0f } }, 1, 3);
    float time = 0.0f, phase = 0.0f;
    follow (time, phase, true, 0.9f, s, r);
    auto p = follow (time, phase, true, 0.2f, s, r); // 1.1: wraps to 1/3 + 0.1
    EXPECT_NEAR (time, 1.0f / 3.0f + 0.1f, 1.0e-5f);
    EXPECT_NEAR (p.x, 1.0f, 1.0e-5f);
    EXPECT_NEAR (p.y, 0.3f, 1.0e-4f);
    for (int i = 0; i < 50; ++i)
    {
        follow (time, phase, true, 0.05f, s, r);
        EXPECT_GE (time, 1.0f / 3.0f - 1.0e-5f);
        EXPECT_LT (time, 1.0f);
    }

    // Released, it runs on past the loop to the end and holds the last point.
    p = follow (time, phase, false, 2.0f, s, r);
    EXPECT_FLOAT_EQ (p.x, 0.0f);
    EXPECT_FLOAT_EQ (p.y, 1.0f);
}

TEST (EngineMorph, a_cycle_path_wraps_and_can_lock_to_the_host)
{
    Orb::Settings s;
    s.morph.pmode = 1;
    s.morph.sync = false;
    s.morph.rate = 0.5f; // 2 s per cycle
    const auto r = pathOf ({ { 0.0f, 0.0f, 0.0f }, { 0.5f, 1.0f, 1.0f } });
    float time = 0.0f, phase = 0.0f;
    auto p = follow (time, phase, true, 0.5f, s, r); // phase 0.25
    EXPECT_NEAR (p.x, 0.5f, 1.0e-6f);
    p = follow (time, phase, true, 1.0f, s, r); // 0.75: on the closing segment back to the first point
    EXPECT_NEAR (phase, 0.75f, 1.0e-6f);
    EXPECT_NEAR (p.x, 0.5f, 1.0e-6f);
    follow (time, phase, true, 1.0f, s, r);
    EXPECT_NEAR (phase, 0.25f, 1.0e-6f);

    // Synced, free running and on the global clock while the host plays: the phase is the song position.
    s.morph.sync = true;
    s.morph.beats = 4.0f;
    s.playing = true;
    s.ppq = 9.0;
    follow (time, phase, true, 0.01f, s, r, true);
    EXPECT_NEAR (phase, 0.25f, 1.0e-6f);
    s.morph.ks = true; // restarting: runs on its own again
    follow (time, phase, true, 0.5f, s, r, true);
    EXPECT_NEAR (phase, 0.25f + 0.5f / 2.0f, 1.0e-5f); // 4 beats at 120 BPM: 2 s per cycle
}

TEST (EngineMorph, a_cycle_before_its_first_point_is_on_the_closing_segment)
{
    Orb::Settings s;
    s.morph.pmode = 1;
    s.morph.sync = false;
    s.morph.rate = 1.0f;
    const auto r = pathOf ({ { 0.2f, 0.0f, 0.0f }, { 0.6f, 1.0f, 1.0f } });
    float time = 0.0f, phase = 0.0f;
    // Closing segment from (t 0.6) through the wrap to (t 1.2): at phase 0.1 we are 0.5 / 0.6 of the way.
    const auto p = follow (time, phase, true, 0.1f, s, r);
    EXPECT_NEAR (p.x, 1.0f - 0.5f / 0.6f, 1.0e-5f);
    float w[4];
    Orb::Engine::weightsFor (p.x, p.y, s.morph, w);
    for (float v : w)
        EXPECT_TRUE (std::isfinite (v));
}

namespace
{
Patch morphPatch()
{
    Patch p;
    p.op (0, 0);
    p.settings.morph.x = 0.0f;
    p.settings.morph.y = 0.0f;
    p.layout.points = { { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f } };
    p.compile();
    return p;
}
} // namespace

TEST (EngineMorph, wheel_and_pressure_move_the_pad_point_within_the_square)
{
    auto patch = morphPatch();
    patch.settings.morph.x = 0.9f;
    patch.settings.morph.wx = 0.5f;
    patch.settings.morph.y = 0.2f;
    patch.settings.morph.py = 0.5f;
    Rig rig;
    rig->wheel = 1.0f;
    rig->pressure = 0.4f;
    rig.play (patch, 60);
    rig.render (patch, 32);
    EXPECT_FLOAT_EQ (rig->voice (0).morphX, 1.0f);
    EXPECT_FLOAT_EQ (rig->voice (0).morphY, 0.4f);
}

TEST (EngineMorph, a_new_voice_starts_on_the_pad_weights_and_then_glides)
{
    auto patch = morphPatch();
    patch.settings.morph.x = 1.0f;
    Rig rig;
    rig.play (patch, 60);
    EXPECT_FLOAT_EQ (rig->voice (0).weights[1], 1.0f); // set at once from the pad

    patch.settings.morph.x = 0.0f; // now aim at A: each tick moves 35 % of the way
    rig.render (patch, 32);
    EXPECT_NEAR (rig->voice (0).weights[0], 0.35f, 1.0e-6f);
    EXPECT_NEAR (rig->voice (0).weights[1], 0.65f, 1.0e-6f);
    rig.render (patch, 32);
    EXPECT_NEAR (rig->voice (0).weights[0], 0.35f + 0.65f * 0.35f, 1.0e-6f);
}

TEST (EngineMorph, the_path_pulls_each_voice_on_its_own_clock_or_the_global_one)
{
    auto patch = morphPatch();
    auto& m = patch.settings.morph;
    m.pon = true;
    m.pmode = 0;
    m.len = 1.0f;
    m.amt = 0.5f;
    m.voice = true;
    Rig rig;
    rig.play (patch, 60);
    rig.render (patch, 24000); // 0.5 s: the path is at (0.5, 0.5), pulled half way from the pad at (0, 0)
    rig.play (patch, 64);
    rig.render (patch, 32);
    EXPECT_NEAR (rig->voice (0).morphX, 0.25f, 0.01f);
    EXPECT_NEAR (rig->voice (1).morphX, 0.0f, 0.01f); // its own clock has just started

    // On the global clock both voices share one position.
    m.voice = false;
    rig.render (patch, 64);
    EXPECT_EQ (rig->voice (0).morphX, rig->voice (1).morphX);

    // A single point or the scan mode switches the path off.
    m.voice = true;
    patch.layout.points.resize (1);
    patch.compile();
    rig.render (patch, 32);
    EXPECT_EQ (rig->voice (0).morphX, 0.0f);
    m.mode = 1;
    m.scan = 2.0f;
    patch.layout.points = { { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f } };
    patch.compile();
    for (int i = 0; i < 60; ++i)
        rig.render (patch, 32);
    EXPECT_NEAR (rig->voice (0).weights[2], 1.0f, 1.0e-4f);
}

TEST (EngineMorph, an_envelope_on_the_global_clock_restarts_only_after_all_keys_are_up)
{
    auto patch = morphPatch();
    auto& m = patch.settings.morph;
    m.pon = true;
    m.pmode = 0;
    m.len = 1.0f;
    m.amt = 1.0f;
    m.voice = false;
    Rig rig;
    rig.play (patch, 60);
    rig.render (patch, 24000);
    rig.play (patch, 64); // a key is still held: the clock runs on
    rig.render (patch, 32);
    EXPECT_NEAR (rig->voice (1).morphX, 0.5f, 0.01f);

    rig->noteOff (60);
    rig->noteOff (64);
    rig.render (patch, 32);
    rig.play (patch, 67); // after a full release the clock restarts
    rig.render (patch, 32);
    EXPECT_LT (rig->voice (2).morphX, 0.01f);
}
