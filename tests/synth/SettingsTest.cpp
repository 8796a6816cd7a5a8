#include <gtest/gtest.h>

#include "synth/Settings.h"

TEST (Settings, FreshSnapshotHoldsConvertedDefaultsAndHostDefaults)
{
    const Orb::Settings s;
    EXPECT_EQ (s.bpm, 120.0);
    EXPECT_EQ (s.ppq, 0.0);
    EXPECT_FALSE (s.playing);
    for (float amount : s.link)
        EXPECT_EQ (amount, 0.0f);

    for (const auto& d : s.def)
    {
        EXPECT_EQ (d.ratio, 1.0f);
        EXPECT_EQ (d.lw, 4);
        EXPECT_EQ (d.lbeats, 1.0f);
        EXPECT_TRUE (d.lks);
    }
    for (const auto& i : s.inst)
        EXPECT_EQ (i.rmul, 1.0f);
    for (const auto& f : s.fx)
        EXPECT_FLOAT_EQ (f.seconds, 0.3f);

    EXPECT_EQ (s.morph.beats, 8.0f);
    EXPECT_EQ (s.path[2].ft, 1);
    EXPECT_EQ (s.ringPath.cut, 3000.0f);
    EXPECT_EQ (s.master, 0.8f);
    EXPECT_EQ (s.bendRange, 2.0f);

    // The placeholders that differ from the parameters' defaults.
    EXPECT_FALSE (s.ring.on);
    EXPECT_EQ (s.ring.inB, 1);
    EXPECT_EQ (s.morph.x, 0.5f);
    EXPECT_EQ (s.morph.y, 0.5f);
    EXPECT_FALSE (s.morph.pon);
    EXPECT_EQ (s.morph.amt, 1.0f);
}
